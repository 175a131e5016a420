// The event layer in a fake mining screen, with the shipped content and a small player record.
#pragma once

#include "FakeCallerGame.h"
#include "GameTestSupport.h"

#include "bridge/GameServiceHost.h"
#include "game/LayerEvent.h"
#include "player/MyInfoData.h"

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"

#include <string>
#include <vector>

// Answers the sign-in question and records the achievement calls.
class RecordingServiceHost final : public GameServiceHost {
public:
    bool callStatic(const HostCall& call, bool* returned) override;
    // "incrementAchievement GS_ID_28 1" and the like.
    std::vector<std::string> achievements;
    bool signedIn = false;
};

// Quests 0-3 on the board count breakdowns, spaceships, heroes and weather dispels, in that
// order. Planet 0 stores 100 units at its only cargo level, so a stock of n fills n percent. The
// hero's cube row pays 7 ooparts (r 0-39), 500 x (depth / 4) coins (r 40-69) or 11 stars.
// Not a test itself, so that a table of cases can give each case a new one.
class EventHarness {
public:
    enum QuestSlot { kBreakdownQuest = 0, kSpaceshipQuest = 1, kHeroQuest = 2, kWeatherQuest = 3 };

    EventHarness();
    ~EventHarness();
    EventHarness(const EventHarness&) = delete;
    EventHarness& operator=(const EventHarness&) = delete;

    // Puts the layer into the fake screen and runs one frame, as the screen does when it is built.
    void build();
    void frames(int n);
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // The next UserMath::randomLimit(low, high) gives `want`.
    static void nextDraw(int low, int high, int want);
    // The roll at this depth, with its draw b fixed.
    void rollAt(int64_t depth, int b);

    MyInfoData& info() { return *myInfo; }
    MyLab& lab(int id) { return *myInfo->getLabData(id); }
    void research(int id, int count = 0, int ampState = 0);
    void stock(int id, int64_t qt) { myInfo->setResourceQt(0, id, qt); }
    int64_t progress(int quest) const;
    bool isRunning(int eventId) const;
    std::vector<std::string> historyTexts() const;
    bool played(const std::string& effect) const;
    // Whether every looping play of the effect has been stopped.
    bool loopStopped(const std::string& effect) const;
    void tap(eng::Vec2 at);
    void tapWidget(const eng::Node* widget);
    eng::Node* child(int tag) const { return layer->getChildByTag(tag); }
    eng::Node* groupChild(int tag) const;

    void write(const std::string& name, const std::string& bytes) { writeFile(dir.file(name), bytes); }

    // The services outlive the director that points at them.
    TempDir dir;
    eng::FileUtils files;
    eng::MemorySettingsStore settings;
    eng::ManualClock clock;
    eng::HeadlessAudio audio;
    RecordingServiceHost host;
    eng::Director director;
    MyInfoData* myInfo = nullptr;
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<FakeCallerGame> game;
    eng::RefPtr<LayerEvent> layer;
};

class LayerEventTest : public ::testing::Test, public EventHarness {};
