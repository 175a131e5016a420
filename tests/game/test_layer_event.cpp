// The event roll at each drill step, the weather, the breakdown, the cube, and the answer to a shake.
#include "LayerEventFixture.h"

#include "core/Settings.h"
#include "core/Singleton.h"
#include "data/EventData.h"
#include "data/FactoryData.h"

#include "engine/Armature.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Events = LayerEventTest;

// Checks which event a drill step starts, what each event does to the layer, the game and the
// player's records, how it ends, and how a shake answers it. The table tests build a fresh
// EventHarness for each case, while the others use the fixture, and both set up coins, stock and
// research before build(). Two states are watched separately: isRunning() for an event's own
// record and isEventActive() for the layer being occupied. They can differ, since the cube
// occupies the layer without its record running, and a breakdown keeps the layer after its record
// has expired. Calls reaching the game are kept as text, so their order can be compared as well as
// their number.
constexpr int kNone = -1;

TEST(LayerEventRoll, StartsOnlyTheFirstEventWhoseConditionsHold) {
    struct Case {
        const char* name;
        int64_t depth;
        int64_t coin;
        int64_t fill;
        int b;
        bool cubeResearched;
        int expected;
    };
    // Each event is tied to multiples of its own depth divisor, and the products in the first rows
    // satisfy two divisors at once to show which event is tried first. At 3512 x 2531, for
    // instance, both weather and breakdown are possible: a b of 6 gives weather, while 5 fails
    // weather's test and falls through to the breakdown. The later rows each miss one condition by
    // the smallest step, such as 9999 coins against 10000.
    const Case cases[] = {
        {"hero before weather at 4989 x 3512", 4989LL * 3512, 10000, 0, 9, false, EventData::Hero},
        {"weather before breakdown at 3512 x 2531", 3512LL * 2531, 10000, 0, 6, false, EventData::Weather},
        {"b of 5 is too low for weather, enough for the breakdown", 3512LL * 2531, 10000, 0, 5, false,
         EventData::Breakdown},
        {"breakdown before cube at 2531 x 150", 2531LL * 150, 0, 49, 5, true, EventData::Breakdown},
        {"spaceship before cube at 1857 x 50", 1857LL * 50, 100000, 50, 1, true, EventData::Spaceship},
        {"hero before cube at 4989 x 50", 4989LL * 50, 0, 0, 1, true, EventData::Hero},
        {"weather needs 10000 coins", 3512, 9999, 0, 9, false, kNone},
        {"breakdown needs b of 5", 2531, 0, 0, 4, false, kNone},
        {"breakdown needs a fill of at most 49", 2531, 0, 50, 9, false, kNone},
        {"spaceship needs 100000 coins", 1857, 99999, 100, 9, false, kNone},
        {"spaceship needs a fill above 49", 1857, 100000, 49, 9, false, kNone},
        {"cube needs its research", 150, 0, 0, 9, false, kNone},
        {"cube at the planet's interval", 300, 0, 0, 1, true, EventData::Cube},
        {"no divisor", 4990, 1000000, 0, 9, true, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventHarness fresh;  // each case starts from a new screen and new event records
        fresh.info().info.coin = c.coin;
        fresh.stock(0, c.fill);
        if (c.cubeResearched) fresh.research(0);
        fresh.build();
        fresh.rollAt(c.depth, c.b);

        EXPECT_EQ(fresh.layer->isEventActive(), c.expected != kNone);
        // With no event expected, isEventActive() alone settles the case and the id is left
        // unread.
        if (c.expected != kNone) {
            EXPECT_EQ(fresh.layer->getCurrentEventId(), c.expected);
        }
        // Going through all five ids also catches a second event started beside the expected one.
        // The cube is left out of the expected value because its record stays off even while it is
        // in progress.
        for (int id : {EventData::Weather, EventData::Breakdown, EventData::Spaceship, EventData::Cube, EventData::Hero})
            EXPECT_EQ(fresh.isRunning(id), id == c.expected && id != EventData::Cube) << "event " << id;
        EXPECT_EQ(fresh.game->count("resetWeatherButton 1"), c.expected == EventData::Weather ? 1 : 0);
        EXPECT_EQ(fresh.game->count("startTroubleDrill"), c.expected == EventData::Breakdown ? 1 : 0);
        EXPECT_EQ(fresh.game->count("startCube"), c.expected == EventData::Cube ? 1 : 0);
        EXPECT_EQ(fresh.child(LayerEvent::kShipArrival) != nullptr, c.expected == EventData::Spaceship);
        // The cast is what tells the two apart: in the weather case this tag holds a rain Sprite,
        // so a plain null check would take it for the hero.
        EXPECT_EQ(dynamic_cast<eng::Armature*>(fresh.child(LayerEvent::kHero)) != nullptr, c.expected == EventData::Hero)
            << "the hero shares a tag with the rain";
    }
}

TEST_F(Events, NoEventStartsWhileOneIsInProgress) {
    // Enough for both the weather's 10000 and the spaceship's 100000, so coins are not what holds
    // those events back below.
    info().info.coin = 200000;
    build();
    rollAt(2531, 9);
    ASSERT_EQ(layer->getCurrentEventId(), EventData::Breakdown);
    // 3512 would bring the weather and 4989 the hero. 1857 x 2531 fits both the spaceship and the
    // breakdown, whichever the fill allows, so a repeated breakdown would be caught too.
    for (int64_t depth : {3512LL, 4989LL, 1857LL * 2531}) rollAt(depth, 9);
    for (LayerEvent::Tag tag : {LayerEvent::kShipArrival, LayerEvent::kHero, LayerEvent::kFirstRain})
        EXPECT_EQ(child(tag), nullptr) << tag;
    EXPECT_EQ(layer->getCurrentEventId(), EventData::Breakdown);
    EXPECT_FALSE(isRunning(EventData::Weather));
    EXPECT_EQ(game->count("startTroubleDrill"), 1);
}

TEST(LayerEventStart, LeavesItsHistoryAndSoundAndWarnsWithTheResearch) {
    struct Case {
        const char* name;
        std::function<void(LayerEvent&)> start;
        const char* history;  // empty: the start writes none
        const char* sound;
    };
    const Case cases[] = {
        {"weather", [](LayerEvent& l) { l.startWeather(); }, "Heavy rain began", "fx/fx_weather.mp3"},
        {"breakdown", [](LayerEvent& l) { l.startTroubleDrill(); }, "The drill broke down", nullptr},
        {"spaceship", [](LayerEvent& l) { l.startSpaceship(); }, "A spaceship appeared", "fx/fx_ufo0.mp3"},
        {"hero", [](LayerEvent& l) { l.startHero(); }, "A hero appeared", "fx/fx_hero.mp3"},
        {"cube", [](LayerEvent& l) { l.startCube(); }, "", nullptr},
    };
    for (const Case& c : cases) {
        // Each start runs with and without research 12, so the warning sound and the vibration are
        // checked for being absent as well as present.
        for (bool warning : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (warning ? " with the early warning" : ""));
            EventHarness fresh;
            if (warning) fresh.research(12);
            fresh.build();
            c.start(*fresh.layer);
            const std::vector<std::string> history = fresh.historyTexts();
            if (*c.history) {
                EXPECT_EQ(history, std::vector<std::string>{c.history});
            } else {
                EXPECT_TRUE(history.empty());
            }
            // A null sound means only that the event's own sound is not checked, not that the
            // start must be silent.
            if (c.sound) {
                EXPECT_TRUE(fresh.played(c.sound));
            }
            EXPECT_EQ(fresh.played("fx/fx_warning.mp3"), warning);
            const auto& calls = fresh.audio.calls();
            // Vibration is logged among the audio calls, so it is counted there by its text, and
            // must occur once and no more.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "vibrate 500"), warning ? 1 : 0);
        }
    }
}

// ---- weather ----------------------------------------------------------------------------------

TEST_F(Events, WeatherDoublesTheProductionIntervalAndRainsOverTheScreen) {
    build();
    const FactoryData& factories = *Singleton<FactoryData>::instance();
    // Read before the weather starts, because the same call returns the doubled time while it
    // rains.
    const float normal = factories.getProductTime(0, 0);
    // With a time of 0 the doubling below would hold without proving anything.
    ASSERT_GT(normal, 0);
    layer->startWeather();
    EXPECT_FLOAT_EQ(factories.getProductTime(0, 0), normal * 2);

    // Two rows of three, 300 apart both ways, filled from left to right with the row at y 454
    // first. Sprite 4, for example, is the middle one of the second row, at (485, 154).
    const eng::Vec2 spots[] = {{185, 454}, {485, 454}, {785, 454}, {185, 154}, {485, 154}, {785, 154}};
    for (int i = 0; i < 6; ++i) {
        auto* rain = dynamic_cast<eng::Sprite*>(child(LayerEvent::kFirstRain + i));
        ASSERT_NE(rain, nullptr) << i;
        EXPECT_EQ(rain->getPosition(), spots[i]);
        EXPECT_EQ(rain->getLocalZOrder(), LayerEvent::kFirstRain + i);
    }
    EXPECT_EQ(game->calls, std::vector<std::string>{"resetWeatherButton 1"});
}

TEST_F(Events, WeatherButtonDispelsTheRainAndCountsIt) {
    // Set before the dispel so that the achievement call gets through to the host, where it is
    // checked below.
    host.signedIn = true;
    build();
    const float normal = Singleton<FactoryData>::instance()->getProductTime(0, 0);
    layer->startWeather();
    // Well inside the 60 s the rain lasts, so its end is the button's doing and not the timeout's.
    seconds(10);
    layer->clickWeather();

    EXPECT_FLOAT_EQ(Singleton<FactoryData>::instance()->getProductTime(0, 0), normal);
    EXPECT_FALSE(layer->isEventActive());
    for (int tag = LayerEvent::kFirstRain; tag <= LayerEvent::kLastRain; ++tag) EXPECT_EQ(child(tag), nullptr) << tag;
    // The whole list is compared, so the button must be reset before the message is shown and no
    // other call may slip in.
    EXPECT_EQ(game->calls, (std::vector<std::string>{"resetWeatherButton 1", "resetWeatherButton 0",
                                                     "showMessage The rain has cleared!"}));
    EXPECT_EQ(historyTexts(), (std::vector<std::string>{"Heavy rain began", "The rain cleared"}));
    EXPECT_EQ(progress(kWeatherQuest), 1);
    EXPECT_EQ(host.achievements, std::vector<std::string>{"incrementAchievement GS_ID_30 1"});
    EXPECT_TRUE(played("fx/fx_cube1.mp3"));

    // The button is dimmed now; a late tap is no second dispel.
    layer->clickWeather();
    EXPECT_EQ(progress(kWeatherQuest), 1);
    EXPECT_EQ(historyTexts().size(), 2u);
}

TEST_F(Events, WeatherBlowsOverAfterSixtySecondsWithoutCountingADispel) {
    build();
    layer->startWeather();
    // 59.5 s and then 0.6 s make 60.1 s, which puts the 60 s limit between the two groups of
    // checks.
    seconds(59.5);
    EXPECT_TRUE(isRunning(EventData::Weather));
    EXPECT_NE(child(LayerEvent::kFirstRain), nullptr);
    seconds(0.6);

    EXPECT_FALSE(isRunning(EventData::Weather));
    EXPECT_FALSE(layer->isEventActive());
    EXPECT_EQ(child(LayerEvent::kFirstRain), nullptr);
    // Unlike after a dispel, there is no message here, and the lines below expect no quest
    // progress and no second history entry.
    EXPECT_EQ(game->calls, (std::vector<std::string>{"resetWeatherButton 1", "resetWeatherButton 0"}));
    EXPECT_EQ(progress(kWeatherQuest), 0);
    EXPECT_EQ(historyTexts(), std::vector<std::string>{"Heavy rain began"});
}

// ---- breakdown and cube -------------------------------------------------------------------------

TEST_F(Events, BreakdownRecordExpiresButTheDrillWaitsForItsRepair) {
    build();
    layer->startTroubleDrill();
    // Steps of one second: after 1799 the record still runs, and the single step that follows
    // brings it to its limit of 1800 s.
    for (int s = 0; s < 1799; ++s) director.mainLoop(1.0);
    EXPECT_TRUE(isRunning(EventData::Breakdown));
    director.mainLoop(1.0);
    EXPECT_FALSE(isRunning(EventData::Breakdown)) << "production resumes";
    // The record's expiry does not free the layer. Until endEvent() is called, no other event can
    // start and the drill is not told to resume.
    EXPECT_TRUE(layer->isEventActive()) << "the drill stays stopped";
    EXPECT_EQ(game->count("stopTroubleDrill"), 0);

    layer->endEvent(EventData::Breakdown);  // the overlay touched
    EXPECT_FALSE(layer->isEventActive());
    // Only the repair sends this call, and the same step counts for the quest and writes the
    // second history line.
    EXPECT_EQ(game->count("stopTroubleDrill"), 1);
    EXPECT_EQ(progress(kBreakdownQuest), 1);
    EXPECT_EQ(historyTexts(), (std::vector<std::string>{"The drill broke down", "The drill was repaired"}));
}

TEST_F(Events, CubeHoldsTheLayerUntilTheDrillPanelEndsIt) {
    research(0);
    build();
    rollAt(150, 1);
    ASSERT_EQ(game->calls, std::vector<std::string>{"startCube"});
    EXPECT_FALSE(isRunning(EventData::Cube)) << "the cube never switches its record on";
    // This depth brings the hero when the layer is free. The same roll succeeds after endEvent()
    // below, which shows that the cube alone was blocking it here.
    rollAt(4989, 9);
    EXPECT_EQ(child(LayerEvent::kHero), nullptr);

    layer->endEvent(EventData::Cube);
    EXPECT_FALSE(layer->isEventActive());
    rollAt(4989, 9);
    EXPECT_EQ(layer->getCurrentEventId(), EventData::Hero);
}

// ---- shake ------------------------------------------------------------------------------------

TEST(LayerEventShake, AnswersTheEventInProgressAsTheSettingsAllow) {
    // sakPop and sakQub are the two shake settings copied into the globals, setUp prepares the
    // research before the layer is built, and answered tells whether the shake should take effect.
    struct Case {
        const char* name;
        int event;
        int sakPop;
        int sakQub;
        std::function<void(EventHarness&)> setUp;
        bool answered;
    };
    const auto none = [](EventHarness&) {};
    // Weather, breakdown and hero obey gSAKPOP, and the cube obeys gSAKQUB. Where a case turns on
    // the setting alone, the other one has the opposite value, so reading the wrong one would
    // fail. A charged collector also keeps a shake from opening the cube, since it fetches the
    // cube itself.
    const Case cases[] = {
        {"weather with its research", EventData::Weather, 1, 0, [](EventHarness& t) { t.research(1); }, true},
        {"weather without its research", EventData::Weather, 1, 1, none, false},
        {"weather with shakes off for events", EventData::Weather, 0, 1, [](EventHarness& t) { t.research(1); }, false},
        {"breakdown", EventData::Breakdown, 1, 0, none, true},
        {"breakdown with shakes off for events", EventData::Breakdown, 0, 1, none, false},
        {"cube", EventData::Cube, 0, 1, none, true},
        {"cube with shakes off for the cube", EventData::Cube, 1, 0, none, false},
        {"cube while the collector is charged", EventData::Cube, 1, 1, [](EventHarness& t) { t.research(11, 0, 1); },
         false},
        {"cube while the collector charges", EventData::Cube, 1, 1, [](EventHarness& t) { t.research(11, 0, 0); }, true},
        {"hero", EventData::Hero, 1, 0, none, true},
        {"hero with shakes off for events", EventData::Hero, 0, 1, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventHarness t;
        c.setUp(t);
        gSAKPOP = c.sakPop;
        gSAKQUB = c.sakQub;
        t.build();
        LayerEvent& l = *t.layer;
        // The event is started directly rather than rolled, so depth, coins and stock play no part
        // in these cases.
        switch (c.event) {
        case EventData::Weather: l.startWeather(); break;
        case EventData::Breakdown: l.startTroubleDrill(); break;
        case EventData::Cube: l.startCube(); break;
        default: l.startHero(); break;
        }
        t.frames(1);
        l.checkEvent();
        bool answered = false;
        // Each event shows its answer in a different place: the weather by its record going off,
        // the breakdown and the cube by a call to the game, and the hero by progress in its quest.
        switch (c.event) {
        case EventData::Weather: answered = !t.isRunning(EventData::Weather); break;
        case EventData::Breakdown: answered = t.game->count("stopTroubleDrill") == 1; break;
        case EventData::Cube: answered = t.game->count("clickCube") == 1; break;
        default: answered = t.progress(EventHarness::kHeroQuest) == 1; break;
        }
        EXPECT_EQ(answered, c.answered);
        // The weather, breakdown and hero free the layer when answered; the cube waits for the panel.
        const bool freed = c.answered && c.event != EventData::Cube;
        EXPECT_EQ(l.isEventActive(), !freed);
        // Ending an event clears the flag, so it reads 0 once the layer is free. It stays at 1
        // after a refused shake, and also after an answered cube, whose event is still in
        // progress.
        EXPECT_EQ(isGShake, freed ? 0 : 1) << "a shake is used up even when it does nothing";
    }
}

TEST_F(Events, OnlyTheFirstShakeOfAnEventCounts) {
    build();
    // Without an event the flag must stay at 0, or the first shake of the next event would already
    // count as used.
    layer->checkEvent();
    EXPECT_EQ(isGShake, 0) << "no event, nothing to use the shake on";

    layer->startWeather();
    layer->checkEvent();  // no weather research yet: nothing happens, but the shake is spent
    research(1);
    // The research is there now, but the earlier shake has been spent on this same rain, so the
    // weather must go on.
    layer->checkEvent();
    EXPECT_TRUE(isRunning(EventData::Weather));

    layer->clickWeather();
    EXPECT_EQ(isGShake, 0) << "cleared when the event ends";
    layer->startTroubleDrill();
    layer->checkEvent();
    // The new event accepts a shake of its own, which it could not do if the flag from the rain
    // had been carried over.
    EXPECT_EQ(game->count("stopTroubleDrill"), 1);
}

}  // namespace
