// The mining screen's own per-frame work and inputs: amplifiers, shakes, the quest check and the exit prompt.
#include "SceneGameFixture.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/QuestData.h"
#include "data/StorageData.h"
#include "game/LayerDrill.h"
#include "game/LayerEvent.h"
#include "game/LayerFactory.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"
#include "player/MyInfoData.h"
#include "widgets/LayerExit.h"
#include "upgrade/LayerQuest.h"

#include "engine/SceneQuery.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// ---- amplifiers --------------------------------------------------------------------------

struct AmpCase {
    const char* name;
    // Key of the research behind the amplifier, used for both the player's entry and the lab's
    // tables.
    int research;
    // The pieces carry tags counted from here: +0 the glow, +1 the icon, +3 the bar and +4 the
    // blink.
    int tagBase;
    // Tag of the widget that takes the touch. It is found while the amplifier is ready and is gone
    // while it runs or cools.
    int touchTag;
    // The engine amplifier lives in the drill panel and is touched there.
    bool inDrillPanel = false;
};
// The order matters: tests about one amplifier take the factory's as kAmps[0] and the cargo's as
// kAmps[1].
const AmpCase kAmps[] = {{"factory", 7, SceneGame::kFactoryAmplifier, SceneGame::kFactoryAmplifierTouch},
                         {"cargo", 8, SceneGame::kCargoAmplifier, SceneGame::kCargoAmplifierTouch}};

// The phase is kept in the player's record as ampState: 2 is ready, 1 running, 0 cooling down.
// timer1 counts up through the run and timer2 through the cool-down. Tests write a phase with
// store(), then build the screen with enter(), which goes on from what it finds there.
class AmplifierTest : public SceneGameTest {
protected:
    // A reference into the record itself, so the progress the screen makes frame by frame can be
    // read back through it.
    MyLab& lab(const AmpCase& c) const { return *record().getLabData(c.research); }
    // Researched at `level`, stored in `ampState` with the given timers.
    void store(const AmpCase& c, int level, int ampState, float timer1, float timer2) const {
        // State 2 means researched; with state 1 the screen builds no amplifier, whatever ampState
        // says.
        MyLab& l = lab(c);
        l.state = 2;
        l.level = level;
        l.ampState = ampState;
        l.timer1 = timer1;
        l.timer2 = timer2;
    }
    // The run's length in seconds depends on the research's level, while the cool-down below has
    // one length for all levels.
    static float runTime(const AmpCase& c, int level) {
        return static_cast<float>(Singleton<LabData>::instance()->getUpgradeData(c.research, level)->value);
    }
    static float coolTime(const AmpCase& c) { return static_cast<float>(Singleton<LabData>::instance()->getData(c.research)->param); }
    // Gives null for a piece that is not there, which suits tests of absence; part() is for pieces
    // that must exist.
    eng::Node* find(const AmpCase& c, int offset) const {
        return findTagged<eng::Node>(game->getTouchGroup(), c.tagBase + offset);
    }
    // A missing piece fails the test instead of crashing it.
    eng::Node* part(const AmpCase& c, int offset) const {
        if (eng::Node* n = find(c, offset)) return n;
        ADD_FAILURE() << "no amplifier piece " << c.tagBase + offset;
        return stub_.get();
    }
    // Stands in for a missing piece. The fixture owns it, so the raw pointer part() hands out
    // stays valid until the test ends.
    eng::RefPtr<eng::Node> stub_ = eng::Node::create();
    eng::Widget* touchArea(const AmpCase& c) const { return game->getTouchGroup()->getWidgetByTag(c.touchTag); }
};

// The timers start at the leftovers 5 and 7, so the later check for 0 shows that the touch itself
// resets timer1; otherwise the run would begin 5 seconds in.
TEST_F(AmplifierTest, ATouchOnTheReadyAmplifierStartsItsRun) {
    for (const AmpCase& c : kAmps) {
        SCOPED_TRACE(c.name);
        store(c, 1, 2, 5, 7);
        ASSERT_NE(enter(), nullptr);
        ASSERT_NE(touchArea(c), nullptr) << "ready: waits for a touch";
        EXPECT_FALSE(part(c, 0)->isVisible()) << "glow";
        EXPECT_EQ(part(c, 0)->getBlendFunc(), eng::BlendFunc::kAdditive) << "the glow lights what is below";
        EXPECT_TRUE(part(c, 4)->isVisible()) << "blink";
        seconds(1);
        EXPECT_EQ(lab(c).ampState, 2) << "ready stays ready";

        // Sounds add up over the whole test and the loop plays this one for each amplifier, so the
        // count is compared with the one just before the touch.
        const int buffs = soundCount("fx/fx_buff.mp3");
        tap(touchArea(c));
        EXPECT_EQ(lab(c).ampState, 1);
        EXPECT_EQ(lab(c).timer1, 0);
        EXPECT_EQ(touchArea(c), nullptr) << "no touch while running";
        EXPECT_TRUE(part(c, 0)->isVisible());
        EXPECT_EQ(soundCount("fx/fx_buff.mp3"), buffs + 1);
        seconds(1);
        EXPECT_NEAR(lab(c).timer1, 1, 0.05);
        EXPECT_NEAR(part(c, 3)->getScaleX(), 1 - 1 / runTime(c, 1), 0.01) << "the bar shrinks while it runs";
    }
}

// Each phase is entered half a second before its end. After 0.4 s there is 0.1 s left and nothing
// may change; 0.2 s more passes the end. The cool-down has then run for about 0.1 s, hence the
// bound of 0.2 on timer2.
TEST_F(AmplifierTest, ARunLastsTheLevelsTimeAndTheCoolDownTheResearchsParam) {
    for (const AmpCase& c : kAmps) {
        SCOPED_TRACE(c.name);
        const int level = 2;
        store(c, level, 1, runTime(c, level) - 0.5f, 0);
        ASSERT_NE(enter(), nullptr);
        seconds(0.4);
        EXPECT_EQ(lab(c).ampState, 1);
        seconds(0.2);
        EXPECT_EQ(lab(c).ampState, 0) << "cooling";
        EXPECT_LT(lab(c).timer2, 0.2f);
        EXPECT_FALSE(part(c, 0)->isVisible());
        EXPECT_FALSE(part(c, 4)->isVisible());
        EXPECT_TRUE(part(c, 1)->isPaused()) << "the icon rests";
        EXPECT_EQ(touchArea(c), nullptr);

        // The cool-down's half: 0.5 s are left, and after 0.4 s timer2 is the cool time less 0.1.
        // The bar shows timer2 / cool time, which is 1 - 0.1 / cool time, so it grows here while
        // it shrank during the run.
        store(c, level, 0, 0, coolTime(c) - 0.5f);
        ASSERT_NE(enter(), nullptr);
        seconds(0.4);
        EXPECT_EQ(lab(c).ampState, 0);
        EXPECT_NEAR(part(c, 3)->getScaleX(), 1 - 0.1 / coolTime(c), 0.001) << "the bar fills while it cools";
        seconds(0.2);
        EXPECT_EQ(lab(c).ampState, 2) << "ready";
        EXPECT_NE(touchArea(c), nullptr);
        EXPECT_TRUE(part(c, 4)->isVisible());
        EXPECT_FALSE(part(c, 1)->isPaused());
    }
}

TEST_F(AmplifierTest, APhaseEndsOnTheFirstFrameAtWhichItsTimeHasBeenReached) {
    const AmpCase& c = kAmps[0];
    const float run = runTime(c, 2);
    store(c, 2, 1, run - 1, 0);
    // Half-second frames keep the sums exact: run - 1, then run - 0.5, then run itself.
    auto scene = SceneGame::scene();
    // The frames are driven by hand, since the test depends on knowing exactly how much time each
    // one adds.
    director.runWithScene(scene);
    director.mainLoop(0.5);
    director.mainLoop(0.5);
    // An exact comparison is right here: halves are exact in binary, so no rounding enters the
    // sum. The extra frame that ends the phase is the + 1 in the frame counts of the cycle tests.
    EXPECT_EQ(lab(c).timer1, run);
    EXPECT_EQ(lab(c).ampState, 1) << "reached only now; the next frame ends it";
    director.mainLoop(0.5);
    EXPECT_EQ(lab(c).ampState, 0);
}

// The stored time is followed through: run - 8 on entry, run - 6 after 2 s, and the same after 5 s
// on another scene. Back on the screen the bar stands at 6 / run; 5.8 s leave 0.2 s of the run,
// and 0.4 s more end it.
TEST_F(AmplifierTest, ItGoesOnFromTheStoredTimersWhenTheScreenIsBuiltAgain) {
    for (const AmpCase& c : kAmps) {
        SCOPED_TRACE(c.name);
        const float run = runTime(c, 0);
        store(c, 0, 1, run - 8, 0);
        ASSERT_NE(enter(), nullptr);
        EXPECT_TRUE(part(c, 0)->isVisible()) << "running";
        seconds(2);
        EXPECT_NEAR(lab(c).timer1, run - 6, 0.05);

        // Away from the screen no time passes.
        director.replaceScene(eng::Scene::create());
        // The scene it pointed to has been replaced; enter() sets it again before the next use.
        game = nullptr;
        seconds(5);
        EXPECT_NEAR(lab(c).timer1, run - 6, 0.05);
        EXPECT_EQ(lab(c).ampState, 1);

        ASSERT_NE(enter(), nullptr);
        EXPECT_NEAR(part(c, 3)->getScaleX(), 6 / run, 0.01);
        seconds(5.8);
        EXPECT_EQ(lab(c).ampState, 1);
        seconds(0.4);
        EXPECT_EQ(lab(c).ampState, 0);
    }
}

// One second of the run is left on entry, so the same screen shows the halved interval first and
// the normal one after the run ends.
TEST_F(AmplifierTest, TheFactoryAmplifierHalvesTheProductionIntervalOnlyWhileItRuns) {
    const AmpCase& c = kAmps[0];
    store(c, 0, 1, runTime(c, 0) - 1, 0);
    const float normal = Singleton<FactoryData>::instance()->getProductTime(record().info.planet, record().getCurrentFactoryLevel());
    ASSERT_GT(normal, 0);
    ASSERT_NE(enter(), nullptr);
    EXPECT_FLOAT_EQ(game->getLayerFactory()->getProductInterval(), normal / 2);
    seconds(1.1);
    ASSERT_EQ(lab(c).ampState, 0);
    seconds(normal + 0.1);  // the panel re-arms its timer at its next step
    EXPECT_FLOAT_EQ(game->getLayerFactory()->getProductInterval(), normal);
}

// Half the normal capacity is stored. Against the doubled room that is a quarter, so the gauge
// reads 25; once the run ends the same amount is half of the room and it reads 50.
TEST_F(AmplifierTest, TheCargoAmplifierDoublesTheStorageOnlyWhileItRuns) {
    const AmpCase& c = kAmps[1];
    store(c, 0, 1, runTime(c, 0) - 1, 0);
    const int planet = record().info.planet;
    const float capacity = Singleton<StorageData>::instance()->getStorage(planet, record().getCurrentCargoLevel())->capacity;
    record().setResourceQt(planet, 0, static_cast<int64_t>(capacity / 2));
    ASSERT_NE(enter(), nullptr);
    // Redraws the panel before reading the number, so this test checks the percentage and not when
    // the screen redraws it. A missing label gives "?", which matches no expected number.
    auto gauge = [&] {
        game->refreshMineralQt();
        auto* number = findTagged<eng::TextAtlas>(game->getLayerFactory()->getTouchGroup(), 105);
        return number ? number->getString() : std::string("?");
    };
    EXPECT_EQ(gauge(), "25");
    seconds(1.1);
    ASSERT_EQ(lab(c).ampState, 0);
    // Production may have added to the stock during the run, so every resource is set again before
    // the second reading; the gauge counts them all together.
    record().setResourceQt(planet, 0, static_cast<int64_t>(capacity / 2));
    for (int id = 1; id < LayerFactory::kResourceCount; ++id) record().setResourceQt(planet, id, 0);
    EXPECT_EQ(gauge(), "50");
}

// Nobody refreshes the panel here: what the gauge shows is what the screen drew by itself.
TEST_F(AmplifierTest, TheStorageGaugeIsRedrawnWhenTheCargoAmplifierStartsAndEnds) {
    const AmpCase& c = kAmps[1];
    const int planet = record().info.planet;
    const auto capacity = static_cast<int64_t>(
        Singleton<StorageData>::instance()->getStorage(planet, record().getCurrentCargoLevel())->capacity);
    ASSERT_GT(capacity, 0);
    // Over the normal room, well inside the doubled one.
    auto fillToHalfAgain = [&] {
        // All other resources are cleared first, because the room is shared. The total is then
        // 150% of the normal room: "full" without the amplifier, 75 with it.
        for (int id = 0; id < LayerFactory::kResourceCount; ++id) record().setResourceQt(planet, id, 0);
        record().setResourceQt(planet, 0, capacity * 3 / 2);
    };
    auto node = [&](int tag) { return findTagged<eng::Node>(game->getLayerFactory()->getTouchGroup(), tag); };
    // "full", or the number shown; the sell picture, the number and its sign must agree.
    auto gauge = [&]() -> std::string {
        // Looks at what is visible without asking for a redraw. "missing" equals neither "full"
        // nor a number, so an absent piece fails the comparison instead of crashing.
        eng::Node* fullAnimation = node(101);
        auto* number = dynamic_cast<eng::TextAtlas*>(node(105));
        if (!fullAnimation || !number || !node(100) || !node(106)) return "missing";
        const bool full = fullAnimation->isVisible();
        EXPECT_EQ(node(100)->isVisible(), !full);
        EXPECT_EQ(number->isVisible(), !full);
        EXPECT_EQ(node(106)->isVisible(), !full);
        return full ? "full" : number->getString();
    };
    // The expected number while the room is doubled: with 1.5 times the capacity stored, 150 / 2 =
    // 75. It is worked out at each call from the current stock, so anything produced meanwhile is
    // counted.
    auto halfOfPercent = [&] { return std::to_string(record().currentResourceQt(planet) * 100 / capacity / 2); };

    {
        SCOPED_TRACE("the run ends with more stored than the normal room");
        fillToHalfAgain();
        store(c, 0, 1, runTime(c, 0) - 1, 0);
        ASSERT_NE(enter(), nullptr);
        EXPECT_EQ(gauge(), halfOfPercent());
        const int fullSounds = soundCount("fx/fx_recfull.mp3");
        seconds(1.1);
        ASSERT_EQ(lab(c).ampState, 0);
        EXPECT_EQ(gauge(), "full");
        EXPECT_GT(soundCount("fx/fx_recfull.mp3"), fullSounds);
        // Taken after the run has ended. Five more seconds must add nothing, as the stock is still
        // over the normal room.
        const int64_t stored = record().currentResourceQt(planet);
        seconds(5);
        EXPECT_EQ(record().currentResourceQt(planet), stored) << "production stays stopped";
        EXPECT_EQ(gauge(), "full");
    }
    {
        SCOPED_TRACE("a touch starts the run on a full storage");
        fillToHalfAgain();
        // Ready but not running, so the normal room applies and the screen opens with a full
        // storage. No frame is stepped between the touch and the reading.
        store(c, 0, 2, 0, 0);
        ASSERT_NE(enter(), nullptr);
        EXPECT_EQ(gauge(), "full");
        tap(touchArea(c));
        ASSERT_EQ(lab(c).ampState, 1);
        EXPECT_EQ(gauge(), halfOfPercent()) << "the doubled room shows at once, not at the next production step";
    }
}

// The engine amplifier is kept out of kAmps because the tests over that list look for the touch
// area in the screen's own touch group, and the engine's is in the drill panel's.
const AmpCase kAllAmps[] = {
    kAmps[0], kAmps[1], {"engine", 6, LayerDrill::kEngineAmplifier, LayerDrill::kEngineAmplifierTouch, true}};

// Half-second frames keep every sum exact, so each phase's length is known to the frame: a phase
// of T seconds takes 2T + 1 frames, the last being the one that finds the time reached.
class AmplifierCycleTest : public AmplifierTest {
protected:
    // Null while the amplifier runs or cools, as with touchArea(), so it has to be asked again for
    // each cycle.
    eng::Widget* area(const AmpCase& c) const {
        return c.inDrillPanel ? game->getLayerDrill()->getPanelGroup()->getWidgetByTag(c.touchTag) : touchArea(c);
    }
    void halfSeconds(int n) {
        for (int i = 0; i < n; ++i) director.mainLoop(0.5);
    }
    // Enters the screen and, for the engine amplifier, slides the drill panel in to reach it.
    void open(const AmpCase& c) {
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void.
        ASSERT_NE(enter(), nullptr);
        if (!c.inDrillPanel) return;
        // The drill panel starts off screen. Its tab slides it in, and half a second must be
        // enough for isShown() to hold.
        tap(findTagged<eng::Widget>(game->getTouchGroup(), SceneGame::kDrillTab));
        halfSeconds(1);
        ASSERT_TRUE(game->getLayerDrill()->isShown());
    }
    // Frames spent in each phase, counting the one on which the phase changed.
    struct Cycle {
        int running = 0;
        int cooling = 0;
    };
    // Touches the ready amplifier and runs it, in frames of `frame` seconds, through its run and
    // its cool-down to ready again.
    Cycle cycle(const AmpCase& c, double frame = 0.5) {
        Cycle took;
        // An event's overlay would take the touch meant for the amplifier.
        if (game->getLayerEvent()->isEventActive()) game->endEvent(game->getLayerEvent()->getCurrentEventId());
        eng::Widget* touch = area(c);
        if (!touch) {
            // The zero counts returned here fail the caller's frame checks too.
            ADD_FAILURE() << "not ready for a touch";
            return took;
        }
        tap(touch);
        EXPECT_EQ(lab(c).ampState, 1) << "the touch starts the run";
        // Ends the loops if a phase gets stuck. An hour at 60 frames a second takes about 216,000
        // frames, so the longest real phase stays well below it.
        constexpr int kLimit = 1000000;
        while (lab(c).ampState == 1 && took.running < kLimit) {
            director.mainLoop(frame);
            ++took.running;
        }
        while (lab(c).ampState == 0 && took.cooling < kLimit) {
            director.mainLoop(frame);
            ++took.cooling;
        }
        EXPECT_EQ(lab(c).ampState, 2) << "ready again";
        return took;
    }
};

// The second round shows that a touch starts from fresh timers: the first leaves both at their
// full times, and without a reset the next phases would end early.
TEST_F(AmplifierCycleTest, EveryCycleRunsAndCoolsDownForItsFullTimesAlsoAfterASave) {
    for (const AmpCase& c : kAllAmps) {
        SCOPED_TRACE(c.name);
        const int level = 1;
        // For a run of 10 seconds this gives 2 x 10 + 1 = 21: twenty frames reach the time and the
        // next one ends the phase.
        const int runFrames = static_cast<int>(2 * runTime(c, level)) + 1;
        const int coolFrames = static_cast<int>(2 * coolTime(c)) + 1;
        store(c, level, 2, 0, 0);
        open(c);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("cycle " + std::to_string(round));
            const Cycle took = cycle(c);
            EXPECT_EQ(took.running, runFrames);
            EXPECT_EQ(took.cooling, coolFrames);
        }

        // Saved after those cycles, read back as the next launch reads it.
        ASSERT_TRUE(record().saveMyInfo());
        // The screen is left before the record is read back, and game is cleared because its scene
        // is gone. open() then builds a new screen from the record as it was read, which must
        // still be in the ready phase.
        director.replaceScene(eng::Scene::create());
        director.stepFrame();
        game = nullptr;
        std::string why;
        ASSERT_TRUE(record().readMyInfo(&why)) << why;
        ASSERT_EQ(lab(c).ampState, 2);
        open(c);
        SCOPED_TRACE("the cycle after the save");
        const Cycle took = cycle(c);
        EXPECT_EQ(took.running, runFrames);
        EXPECT_EQ(took.cooling, coolFrames);
    }
}

// An hour of 1/60 s frames added one by one must still come to an hour; the cargo amplifier's
// run and cool-down are an hour each.
TEST_F(AmplifierCycleTest, PhasesLastTheirTimesToTheFrameAtSixtyFramesASecond) {
    // 1/60 has no exact binary form, so the counts may be off by one frame. The long phases are
    // the hard case: near 3600 a float moves in steps of 1/4096 s, and 1/60 s is about 68.27 of
    // them. A running sum rounded to a float at each frame would lose the fraction and make the
    // hour last hundreds of frames too long.
    for (const AmpCase& c : kAllAmps) {
        SCOPED_TRACE(c.name);
        store(c, 0, 2, 0, 0);
        open(c);
        const Cycle took = cycle(c, 1.0 / 60);
        EXPECT_NEAR(took.running, runTime(c, 0) * 60 + 1, 1);
        EXPECT_NEAR(took.cooling, coolTime(c) * 60 + 1, 1);
        // Both timers keep their final values after their phases end, timer1 even through the
        // whole cool-down.
        EXPECT_NEAR(lab(c).timer1, runTime(c, 0), 1.0 / 60) << "as the save will have it";
        EXPECT_NEAR(lab(c).timer2, coolTime(c), 1.0 / 60);
    }
}

// ampState says ready, so the research's state alone keeps the amplifier away. find() is used
// because part() would report the missing icon as a failure. The stored phase must also stay as it
// was.
TEST_F(AmplifierTest, WithoutTheResearchThereIsNoAmplifier) {
    for (const AmpCase& c : kAmps) {
        SCOPED_TRACE(c.name);
        lab(c).state = 1;
        lab(c).ampState = 2;
        ASSERT_NE(enter(), nullptr);
        EXPECT_EQ(find(c, 1), nullptr);
        EXPECT_EQ(touchArea(c), nullptr);
        seconds(1);
        EXPECT_EQ(lab(c).ampState, 2);
    }
}

// ---- shakes -----------------------------------------------------------------------------------

TEST_F(SceneGameTest, OnlyASuddenMoveToOneSideMoreThanTwentyFramesAfterTheLastCountsAsAShake) {
    struct Reading {
        // Frames stepped before the reading is sent; 0 sends it in the same frame as the one
        // before.
        int framesBefore;
        double x, y, z;
        bool sells;
    };
    struct Case {
        const char* name;
        int vib;
        int shakeSells;
        std::vector<Reading> readings;
    };
    // In the case of twenty frames the first 0.3 is accepted. The next 0.3 comes 10 + 10 = 20
    // frames later and is refused; one frame on, at 21, the same move is accepted. The refused
    // move does not restart the wait, or the last one would come a single frame after it. The
    // zeros between let x rise again.
    const std::vector<Case> cases = {
        {"a sudden move right", 1, 1, {{0, 0, 0, 0, false}, {5, 0.3, 0, 0, true}}},
        {"a rise of exactly 0.2 is not enough", 1, 1, {{0, 0, 0, 0, false}, {5, 0.2, 0, 0, false}}},
        {"the rise is measured from the previous reading", 1, 1, {{0, 0.5, 0, 0, true}, {30, 0.6, 0, 0, false}}},
        {"a move left never counts", 1, 1, {{0, 0.5, 0, 0, true}, {30, -0.5, 0, 0, false}, {30, -1.0, 0, 0, false}}},
        {"the other axes are not used", 1, 1, {{0, 0, 0, 0, false}, {30, 0, 1.0, 0, false}, {30, 0, 0, -1.0, false}}},
        {"twenty frames after the last is too soon, twenty-one is not",
         1,
         1,
         {{0, 0.3, 0, 0, true}, {10, 0, 0, 0, false}, {10, 0.3, 0, 0, false}, {0, 0, 0, 0, false}, {1, 0.3, 0, 0, true}}},
        {"vibration off: no shakes at all", 0, 1, {{0, 0, 0, 0, false}, {30, 0.5, 0, 0, false}}},
        {"shake-to-sell off", 1, 0, {{0, 0, 0, 0, false}, {30, 0.5, 0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gVib = c.vib;
        gSAKCOIN = c.shakeSells;
        ASSERT_NE(enter(), nullptr);
        ASSERT_TRUE(land());  // well past the first 20 frames
        const int planet = record().info.planet;
        for (size_t i = 0; i < c.readings.size(); ++i) {
            const Reading& r = c.readings[i];
            frames(r.framesBefore);
            // Refilled just before each reading, so an empty stock afterwards can only come from a
            // sale by this reading.
            record().setResourceQt(planet, 0, 10);
            director.acceleration({r.x, r.y, r.z, 0});
            EXPECT_EQ(record().getResourceQt(planet, 0) == 0, r.sells) << "reading " << i;
        }
    }
}

TEST_F(SceneGameTest, AnAcceptedShakeAnswersTheRunningEvent) {
    gSAKPOP = 1;
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    director.acceleration({0, 0, 0, 0});
    game->getLayerEvent()->startTroubleDrill();
    ASSERT_TRUE(game->getLayerDrill()->isBroken());
    director.acceleration({0.1, 0, 0, 0});
    EXPECT_TRUE(game->getLayerDrill()->isBroken()) << "not a shake";
    director.acceleration({0.5, 0, 0, 0});
    EXPECT_FALSE(game->getLayerDrill()->isBroken()) << "repaired by the shake";
}

// ---- the quest check --------------------------------------------------------------------------

class QuestCheckTest : public SceneGameTest {
protected:
    // The board of a new player holds quests 0-4; the first is rewritten for each case.
    Quest& firstQuest() const { return *Singleton<QuestData>::instance()->getQuest(0); }
    // The player's own entry for a quest, apart from its definition in QuestData. Its status is 1
    // while the quest is open and 2 once it is achieved.
    MyQuest& mine(int index) const { return *record().activeQuests().get(index); }
    // Its opacity shows the light: 255 when lit, 100 when not.
    eng::Widget* questButton() const { return game->getLayerUI()->getButton(SceneGame::kQuestButton); }
};

TEST_F(QuestCheckTest, ACoinResourceOrDepthQuestThatIsMetLightsTheQuestButton) {
    struct Case {
        const char* name;
        int type;
        // What targetId means depends on the type: for 6 it is the mineral, for 7 the planet. Type
        // 5 counts coins and has no use for it here.
        int64_t targetId, target;
        std::function<void(MyInfoData&)> setUp;
        bool lit;
    };
    const std::vector<Case> cases = {
        {"coins reached", 5, 0, 1000, [](MyInfoData& m) { m.info.coin = 1000; }, true},
        {"coins short", 5, 0, 1000, [](MyInfoData& m) { m.info.coin = 999; }, false},
        {"a mineral summed over the planets", 6, 3, 10,
         [](MyInfoData& m) {
             m.setResourceQt(0, 3, 4);
             m.setResourceQt(1, 3, 6);
         },
         true},
        {"a mineral one short", 6, 3, 10,
         [](MyInfoData& m) {
             m.setResourceQt(0, 3, 4);
             m.setResourceQt(1, 3, 5);
         },
         false},
        {"the depth of the quest's planet", 7, 2, 500, [](MyInfoData& m) { m.getPlanetInfo(2)->meter = 500; }, true},
        {"another planet's depth does not count", 7, 2, 500, [](MyInfoData& m) { m.getPlanetInfo(1)->meter = 900; }, false},
        {"other kinds are settled where they are counted", 0, 0, 0, [](MyInfoData&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(enter(), nullptr);
        ASSERT_TRUE(land());
        // The quest is rewritten after the landing, when the check is already active, so the two
        // frames below are what finds it met.
        firstQuest().type = c.type;
        firstQuest().targetId = c.targetId;
        firstQuest().target = c.target;
        c.setUp(record());
        const int sounds = soundCount("fx/fx_quest.mp3");
        frames(2);
        EXPECT_EQ(game->isQuestReady(), c.lit);
        EXPECT_EQ(mine(0).status, c.lit ? 2 : 1);
        EXPECT_EQ(questButton()->getOpacity(), c.lit ? 255 : 100);
        EXPECT_EQ(soundCount("fx/fx_quest.mp3"), sounds + (c.lit ? 1 : 0));
        // Undo for the next case.
        mine(0).status = 1;
        record().info.coin = 0;
        for (int p = 0; p < 2; ++p) record().setResourceQt(p, 3, 0);
        record().getPlanetInfo(1)->meter = 0;
        record().getPlanetInfo(2)->meter = 0;
    }
}

// Both quests count coins, with targets of 100 and 200. The 50 coins on entry meet neither and the
// later 500 meet both, so any delay of the second quest comes from the check itself.
TEST_F(QuestCheckTest, ALitButtonStopsTheCheckUntilTheBoardIsOpenedClosedOrReset) {
    firstQuest().type = 5;
    firstQuest().target = 100;
    Quest& second = *Singleton<QuestData>::instance()->getQuest(1);
    second.type = 5;
    second.target = 200;
    record().info.coin = 50;
    ASSERT_NE(enter(), nullptr);
    record().info.coin = 500;
    frames(60);
    EXPECT_FALSE(game->isQuestReady()) << "nothing is checked while the ship is landing";
    ASSERT_TRUE(land());
    frames(1);
    ASSERT_TRUE(game->isQuestReady());
    EXPECT_EQ(mine(0).status, 2);
    frames(100);
    EXPECT_EQ(soundCount("fx/fx_quest.mp3"), 1);
    EXPECT_EQ(mine(1).status, 1) << "the second quest waits";

    // Clears the light but not the quest's status of 2, so the next frame's check finds the first
    // quest again, lights the button and plays the sound once more.
    game->resetQuestBtn(false);
    EXPECT_EQ(questButton()->getOpacity(), 100);
    frames(1);
    EXPECT_TRUE(game->isQuestReady()) << "the achieved quest lights it again";
    EXPECT_EQ(soundCount("fx/fx_quest.mp3"), 2);
    EXPECT_EQ(mine(1).status, 1) << "the check stops at the first quest that lights the button";

    // Opening the board clears the light, and the board itself lights it again for the quest it
    // offers to claim; closing it clears the light.
    tap(questButton());
    EXPECT_TRUE(game->isQuestReady());
    EXPECT_EQ(questButton()->getOpacity(), 255);
    EXPECT_EQ(soundCount("fx/fx_quest.mp3"), 2);
    auto* board = dynamic_cast<LayerQuest*>(game->getChildByTag(SceneGame::kLayerQuest));
    ASSERT_NE(board, nullptr);
    tap(board->getCloseButton());
    EXPECT_FALSE(game->isQuestReady());
    EXPECT_EQ(questButton()->getOpacity(), 100);
}

// ---- the back key and the exit prompt ------------------------------------------------------------

int prompts(const SceneGame* game) {
    // Counts the children instead of asking for one by its tag, since a lookup by tag could not
    // reveal a second prompt.
    int n = 0;
    for (const auto& child : game->getChildren())
        if (child->getTag() == LayerExit::kTag) ++n;
    return n;
}

// ISEXIT is set while a prompt is open, and further Back or Menu keys then add none. Cancel must
// clear the flag as well as remove the prompt, or the last Back here would open nothing.
TEST_F(SceneGameTest, TheBackKeyOpensOneExitPromptAndCancelClosesIt) {
    ASSERT_NE(enter(), nullptr);
    director.keyReleased(eng::KeyCode::Back);
    EXPECT_TRUE(ISEXIT);
    EXPECT_EQ(prompts(game), 1);
    director.keyReleased(eng::KeyCode::Back);
    director.keyReleased(eng::KeyCode::Menu);
    EXPECT_EQ(prompts(game), 1);

    auto* prompt = dynamic_cast<LayerExit*>(game->getChildByTag(LayerExit::kTag));
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(land()) << "the screen keeps running under the prompt";
    tap(prompt->getCancelButton());
    EXPECT_FALSE(ISEXIT);
    EXPECT_EQ(prompts(game), 0);
    EXPECT_FALSE(director.isEnded());

    director.keyReleased(eng::KeyCode::Back);
    EXPECT_EQ(prompts(game), 1) << "a fresh prompt";
    EXPECT_EQ(soundCount("fx/fx_touch.mp3"), 0) << "the prompt's buttons are silent";
}

TEST_F(SceneGameTest, SavesThatStartFailingAreToldOnceUntilOneLandsAgain) {
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    const std::string warning = Singleton<GlobalString>::instance()->getString(835);
    ASSERT_FALSE(warning.empty());
    // The warnings on show: the message layer holds one group per message.
    auto warnings = [&] {
        // Without a message layer the loop runs over an empty list and the count is 0. Groups
        // lacking a box or a text are skipped in the same way.
        int n = 0;
        const eng::Node* layer = game->getChildByTag(SceneGame::kLayerMessage);
        for (const auto& group : layer ? layer->getChildren() : std::vector<eng::RefPtr<eng::Node>>{}) {
            const eng::Node* box = group->getChildByTag(LayerMessage::kBox);
            const auto* text = box ? dynamic_cast<const eng::Text*>(box->getChildByTag(LayerMessage::kText)) : nullptr;
            n += text && text->getString() == warning;
        }
        return n;
    };
    EXPECT_EQ(warnings(), 0);

    settings.setFailWrites(true);
    // Gives the save something new to store.
    record().info.coin += 1;
    EXPECT_FALSE(record().saveMyInfo());
    EXPECT_EQ(warnings(), 1);
    EXPECT_FALSE(record().saveMyInfo());
    // Long enough for the first warning to leave the screen. The count of 0 after the third
    // failure therefore shows that no new one was added.
    seconds(3);
    EXPECT_FALSE(record().saveMyInfo());
    EXPECT_EQ(warnings(), 0) << "told once, not at every save";

    settings.setFailWrites(false);
    // A save that succeeds ends the run of failures, so the next failure warns again.
    EXPECT_TRUE(record().saveMyInfo());
    settings.setFailWrites(true);
    record().info.coin += 1;
    EXPECT_FALSE(record().saveMyInfo());
    EXPECT_EQ(warnings(), 1) << "a new run of failures is told again";
}

// The second enter() replaces the screen while its prompt is still open and no button has been
// tapped. ISEXIT outlives the screen, so it has to be cleared on this path too; left set, it would
// keep the Back key from opening a prompt on the new screen.
TEST_F(SceneGameTest, APromptThatGoesWithItsScreenDoesNotLeaveTheBackKeyDead) {
    ASSERT_NE(enter(), nullptr);
    director.keyReleased(eng::KeyCode::Back);
    ASSERT_TRUE(ISEXIT);
    ASSERT_NE(enter(), nullptr);
    EXPECT_FALSE(ISEXIT);
    director.keyReleased(eng::KeyCode::Back);
    EXPECT_EQ(prompts(game), 1);
}

}  // namespace
