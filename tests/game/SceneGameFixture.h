// A launched game (shipped content, a new player's record) in which tests build and drive the mining screen.
#pragma once

#include "GameTestSupport.h"

#include "app/SceneNavigator.h"
#include "game/SceneGame.h"

#include "engine/Audio.h"
#include "engine/SettingsStore.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Widget;
}

class MyInfoData;

// The first node of type T with that tag below root, depth first in drawing order.
template <class T>
T* findTagged(const eng::Node* root, int tag) {
    if (!root) return nullptr;
    for (const auto& child : root->getChildren()) {
        if (child->getTag() == tag)
            if (auto* hit = dynamic_cast<T*>(child.get())) return hit;
        if (T* below = findTagged<T>(child.get(), tag)) return below;
    }
    return nullptr;
}

// A settings store that remembers the order of its writes, and for each whether the history file
// was on disk at that moment, so a test can tell the order of the three saves.
class RecordingSettings final : public eng::SettingsStore {
public:
    explicit RecordingSettings(std::string historyPath) : historyPath_(std::move(historyPath)) {}

    int getIntegerForKey(const std::string& key, int def) override { return store_.getIntegerForKey(key, def); }
    int64_t getInt64ForKey(const std::string& key, int64_t def) override { return store_.getInt64ForKey(key, def); }
    std::string getStringForKey(const std::string& key, const std::string& def) override {
        return store_.getStringForKey(key, def);
    }
    bool setIntegerForKey(const std::string& key, int value) override;
    bool setInt64ForKey(const std::string& key, int64_t value) override;
    bool setStringForKey(const std::string& key, const std::string& value) override;
    bool setStrings(const std::vector<std::pair<std::string, std::string>>& values) override;

    // While on, every write is refused, as by a full disk.
    void setFailWrites(bool fail) { store_.setFailWrites(fail); }

    struct Write {
        std::string key;
        bool historyOnDisk;
    };
    std::vector<Write> writes;

private:
    void record(const std::string& key);
    eng::MemorySettingsStore store_;
    std::string historyPath_;
};

// The ways between screens as the application takes them, each counted; a way given a stand-in
// runs that instead (a stand-in screen, or nothing, to stay on the screen under test).
class TestNavigator final : public Navigator {
public:
    enum Way { kTitle, kStory, kMap, kGame, kCenter, kEnding, kWays };

    int count(Way way) const { return counts_[way]; }
    void standIn(Way way, std::function<void()> instead) { standIns_[way] = std::move(instead); }

    void toTitle() override { take(kTitle, &SceneNavigator::toTitle); }
    void toStory() override { take(kStory, &SceneNavigator::toStory); }
    void toMap() override { take(kMap, &SceneNavigator::toMap); }
    void toGame() override { take(kGame, &SceneNavigator::toGame); }
    void toCenter() override { take(kCenter, &SceneNavigator::toCenter); }
    void toEnding() override { take(kEnding, &SceneNavigator::toEnding); }

private:
    void take(Way way, void (SceneNavigator::*real)()) {
        ++counts_[way];
        if (standIns_[way]) standIns_[way]();
        else (app_.*real)();
    }

    SceneNavigator app_;
    std::array<int, kWays> counts_{};
    std::array<std::function<void()>, kWays> standIns_;
};

class SceneGameTest : public ::testing::Test {
protected:
    SceneGameTest();
    ~SceneGameTest() override;

    // The application's launch in English: tables, the player record, the owned levels, history.
    void launch();
    MyInfoData& record() const;
    // What a purchase leaves in memory: a coin more and the drill's first two levels swapped in
    // use, so that a save has both records to store (a save stores only what changed).
    void changeBothRecords() const;
    // Researched (state 2) or locked again.
    void research(int id, bool on = true) const;

    // Builds the screen as the map would open it and enters it.
    SceneGame* enter();
    // Runs frames of 1/60 s.
    void frames(int n);
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Frames until the drill-ship has landed (its landing animation lasts 1.5 s); false if it never does.
    bool land();
    void tap(eng::Vec2 at);
    void tap(const eng::Node* node);
    int soundCount(const std::string& file) const;

    SceneGame* game = nullptr;
    TempDir dir;
    eng::FileUtils files;
    RecordingSettings settings{dir.file("history.dat")};
    eng::HeadlessAudio audio;
    // Installed for the whole test.
    TestNavigator navigator;
    // Last, so it goes first: the screen it still runs uses the services above as it goes.
    eng::Director director;
};
