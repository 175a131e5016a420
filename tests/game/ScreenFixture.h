// A launched game (shipped content, a new player's record) in which tests build and drive its screens.
#pragma once

#include "GameTestSupport.h"

#include "core/Navigator.h"

#include "engine/Audio.h"
#include "engine/Scene.h"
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

// The ways between screens, each counted; a way given a stand-in runs that instead (a stand-in
// screen, or nothing, to stay on the screen under test).
class TestNavigator final : public Navigator {
public:
    enum Way { kTitle, kStory, kMap, kGame, kCenter, kEnding, kWays };

    int count(Way way) const { return counts_[way]; }
    void standIn(Way way, std::function<void()> instead) { standIns_[way] = std::move(instead); }

    void toTitle() override { take(kTitle); }
    void toStory() override { take(kStory); }
    void toMap() override { take(kMap); }
    void toGame() override { take(kGame); }
    void toCenter() override { take(kCenter); }
    void toEnding() override { take(kEnding); }

private:
    void take(Way way) {
        ++counts_[way];
        if (standIns_[way]) standIns_[way]();
        else takeForReal(way);
    }
    // The programs of the screens and of the application have the screens at the end of every
    // way (the application's own navigator builds them in its program); below them a way is
    // counted and the screen under test stays.
    static void takeForReal(Way way);

    std::array<int, kWays> counts_{};
    std::array<std::function<void()>, kWays> standIns_;
};

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest();
    ~ScreenTest() override;

    // The launch's reads in English, in the launch's order: tables, the player record, the owned
    // levels, history.
    void launch();
    MyInfoData& record() const;
    // What a purchase leaves in memory: a coin more and the drill's first two levels swapped in
    // use, so that a save has both records to store (a save stores only what changed).
    void changeBothRecords() const;
    // Researched (state 2) or locked again.
    void research(int id, bool on = true) const;

    // Builds the screen T as a change of scene does (the screen before goes first) and enters it;
    // the screen, also put in `built` before it enters, for what its first frame calls back.
    template <class T>
    T* enterScene(T** built = nullptr) {
        if (built) *built = nullptr;
        if (director.getRunningScene()) {
            director.replaceScene(eng::Scene::create());
            director.stepFrame();
        }
        auto scene = T::scene();
        T* screen = scene->getChildrenCount() ? dynamic_cast<T*>(scene->getChildren().front().get()) : nullptr;
        if (built) *built = screen;
        if (director.getRunningScene()) director.replaceScene(scene);
        else director.runWithScene(scene);
        director.stepFrame();
        return screen;
    }
    // The kind of the running screen, once a requested change has had its frames.
    std::string runningKind() const;
    // Runs frames of 1/60 s.
    void frames(int n);
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    void tap(eng::Vec2 at);
    void tap(const eng::Node* node);
    int soundCount(const std::string& file) const;

    TempDir dir;
    eng::FileUtils files;
    RecordingSettings settings{dir.file("history.dat")};
    eng::HeadlessAudio audio;
    // Installed for the whole test.
    TestNavigator navigator;
    // Last, so it goes first: the screen it still runs uses the services above as it goes.
    eng::Director director;
};
