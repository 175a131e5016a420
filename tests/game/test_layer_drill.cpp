// The drill panel's clock, depth display, ground, breakdown and engine amplifier, driven frame by frame.
#include "LayerDrillFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextAtlas.h"

namespace {

// Gives "missing" when the tag has no child or the child is no TextAtlas, because dynamic_cast of
// a null pointer yields null, so a lost label shows up as a failed comparison and not as a crash.
// Returning std::string lets the tests compare with plain character pointers by content.
std::string label(const LayerDrill& drill, int tag) {
    const auto* atlas = dynamic_cast<const eng::TextAtlas*>(drill.getContentLayout()->getChildByTag(tag));
    return atlas ? atlas->getString() : "missing";
}

// The heights come in tag order, unsorted, so index 3 means the same strip in two snapshots and a
// scroll can be measured as their difference. It needs a built panel, since the ground and its
// strips are dereferenced at once.
std::vector<float> stripHeights(const LayerDrill& drill) {
    const eng::Node* ground = drill.getPanelGroup()->getChildByTag(LayerDrill::kGroundLayout);
    std::vector<float> ys;
    for (int tag = LayerDrill::kFirstStrip; tag < LayerDrill::kFirstStrip + 4; ++tag) {
        ys.push_back(ground->getChildByTag(tag)->getPositionY());
    }
    return ys;
}

// The depth in metres ahead of the step, and what the two labels read after it. 1000522 becomes
// 1000523, which splits into 1000 and the remainder 523. The metres are not padded with zeros: 999
// becomes 1000 and reads "1" and "0".
struct DepthCase {
    int64_t before;
    const char* km;
    const char* m;
};

TEST_F(LayerDrillTest, AStepAddsOneMetreAndShowsKilometresAndMetres) {
    const DepthCase cases[] = {{999, "1", "0"}, {1000522, "1000", "523"}, {0, "0", "1"}, {1998, "1", "999"}};
    LayerDrill& panel = build();
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.before);
        depth() = c.before;
        // Cleared for each case, so that comparing the whole list below proves exactly one
        // stepDrill and no other recorded call.
        scene.calls.clear();
        // Called directly, without a frame, so the clock has no say in whether a step is due.
        panel.checkDrillStep();
        EXPECT_EQ(depth(), c.before + 1);
        EXPECT_EQ(label(panel, LayerDrill::kKilometres), c.km);
        EXPECT_EQ(label(panel, LayerDrill::kMetres), c.m);
        EXPECT_EQ(scene.calls, std::vector<std::string>{"stepDrill"});
    }
}

TEST_F(LayerDrillTest, NeverMoreThanOneStepInAFrameHoweverShortThePeriod) {
    depth() = 0;
    // Guards the premise of the test. Below 1/600 s, more than ten periods fit into a frame of
    // 1/60 s, so a clock that caught up on them all would add over 200 metres in the twenty frames
    // below and not 20.
    ASSERT_LT(velocity(1), 1.0f / 600) << "the shipped drill at the surface should be far faster than a frame";
    build();
    frames(1);  // the panel is running from here on
    const int64_t start = depth();
    scene.calls.clear();
    frames(20);
    EXPECT_EQ(depth(), start + 20);
    EXPECT_EQ(scene.count("stepDrill"), 20);
}

TEST_F(LayerDrillTest, StepsComeEveryPeriodFromTheDrillTableAndTheRemainderIsDropped) {
    const float dt = 1.0f / 60;
    // A depth at which a period is 15.5 frames: a clock that carried the remainder would step
    // 16 and 15 frames apart in turn, one that drops it always 16 apart.
    const float perKilometre = velocity(1000);
    // Takes the period as proportional to the depth and solves for the depth: velocity(1000) *
    // depth / 1000 should equal 15.5 frames, about 0.258 s.
    depth() = std::llround(15.5 * dt * 1000 / perKilometre);
    const float period = velocity(depth());
    const double framesPerStep = period / dt;
    // The two asserts keep the period well away from a whole number of frames. Close to one,
    // carrying and dropping the remainder would give the same gaps and the test would prove
    // nothing.
    ASSERT_GT(framesPerStep - std::floor(framesPerStep), 0.2);
    ASSERT_LT(framesPerStep - std::floor(framesPerStep), 0.8);
    // A period of 15.5 frames is first used up on the sixteenth frame.
    const int every = static_cast<int>(std::ceil(framesPerStep));

    LayerDrill& panel = build();
    EXPECT_FLOAT_EQ(panel.getStepPeriod(), period);
    std::vector<int> stepFrames;
    // With a gap of 16 the limit is 80 frames, room enough for four steps, and it ends the loop if
    // the clock stands still.
    for (int frame = 1; stepFrames.size() < 4 && frame <= 5 * every; ++frame) {
        const int64_t before = depth();
        director.stepFrame();
        if (depth() != before) stepFrames.push_back(frame);
    }
    ASSERT_EQ(stepFrames.size(), 4u);
    // Starts from the second step, because the gaps are what is tested and the first step has no
    // earlier one to be measured from.
    for (size_t i = 1; i < stepFrames.size(); ++i) EXPECT_EQ(stepFrames[i] - stepFrames[i - 1], every) << i;
    EXPECT_FLOAT_EQ(panel.getStepPeriod(), velocity(depth())) << "the period follows the depth";
}

TEST_F(LayerDrillTest, ScrollSpeedFallsWithThePeriodToAFloor) {
    struct Case {
        int64_t depth;
        bool slowest;
    };
    LayerDrill& panel = build();
    // The formula 10 - 2 * period comes down to the floor of 0.1 at a period of 4.95 s. The second
    // depth lies five metres beyond that point, so rounding cannot leave it short, while the first
    // is near the surface, where the formula itself applies.
    for (const Case c : {Case{1, false}, Case{std::llround(4.95f * 1000 / velocity(1000)) + 5, true}}) {
        SCOPED_TRACE(c.depth);
        depth() = c.depth;
        // Taken anew for each case, because the case before has already moved the strips.
        const std::vector<float> before = stripHeights(panel);
        panel.moveLand(0);
        const float period = velocity(depth());
        const float expected = c.slowest ? 0.1f : 10 - 2 * period;
        EXPECT_FLOAT_EQ(panel.getScrollSpeed(), expected);
        if (c.slowest) {
            EXPECT_GE(period, 4.95f);
        }
        // One call moves the strip by the scroll speed itself, so the speed is a distance per call
        // and not per second.
        EXPECT_NEAR(stripHeights(panel)[3] - before[3], expected, 1e-3);
    }
}

TEST_F(LayerDrillTest, GroundStripsWrapRoundAndKeepTheirSpacing) {
    // A small depth keeps the scroll near its top speed of 10 units a frame. Four strips 197 apart
    // make a loop of 788 units, so the 3000 units below are nearly four laps.
    depth() = 1;
    LayerDrill& panel = build();
    frames(300);  // about 3000 units: every strip has wrapped several times
    std::vector<float> ys = stripHeights(panel);
    // Wrapping changes which strip is on top, so tag order is no longer height order and
    // neighbours can be compared only after sorting.
    std::sort(ys.begin(), ys.end());
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 197, 0.05f);
    // The extra 10 is the most that one move can carry a strip past 679.
    EXPECT_LT(ys.back(), 679 + 10.0f);
    EXPECT_GE(ys.front(), -112.0f);
}

// One amplifier setting with the metres per step and the scroll factor it should give. The boost
// needs state 2 and ampState 1 together: the last case has ampState 1 but state 1, and gets a
// single metre.
struct AmplifierCase {
    const char* name;
    int state;
    int ampState;
    int64_t metres;
    float scrollFactor;
};

TEST_F(LayerDrillTest, EngineAmplifierGivesThreeMetresAndDoubleScrollOnlyWhileRunning) {
    const AmplifierCase cases[] = {
        {"running", 2, 1, 3, 2},
        {"cooling", 2, 0, 1, 1},
        {"ready", 2, 2, 1, 1},
        {"not researched", 1, 1, 1, 1},
    };
    for (const AmplifierCase& c : cases) {
        SCOPED_TRACE(c.name);
        lab(6).state = c.state;
        lab(6).ampState = c.ampState;
        // The lab is set before the panel is built, and both timers go back to zero so that no
        // case inherits time from the one before.
        lab(6).timer1 = 0;
        lab(6).timer2 = 0;
        depth() = 10;
        LayerDrill& panel = build();
        panel.checkDrillStep();
        EXPECT_EQ(depth(), 10 + c.metres);
        EXPECT_EQ(panel.isEngineAmplifierActive(), c.metres == 3);
        panel.moveLand(0);
        // The period is read after the step, because moveLand sees the new depth too. In the
        // running case that is 13, so the speed should be twice 10 - 2 * velocity(13).
        EXPECT_FLOAT_EQ(panel.getScrollSpeed(), (10 - 2 * velocity(depth())) * c.scrollFactor);
    }
}

TEST_F(LayerDrillTest, EngineAmplifierCyclesFromReadyThroughRunningAndCoolingBack) {
    // The two phases take their lengths from different places: running from the upgrade row of
    // level 0, the level set below, and cooling from the lab's own row.
    const float runTime = static_cast<float>(Singleton<LabData>::instance()->getUpgradeData(6, 0)->value);
    const float coolTime = static_cast<float>(Singleton<LabData>::instance()->getData(6)->param);
    ASSERT_GT(runTime, 0);
    ASSERT_GT(coolTime, 0);
    MyLab& amp = lab(6);
    amp.state = 2;
    amp.level = 0;
    amp.ampState = 2;
    LayerDrill& panel = build();
    const eng::Node* content = panel.getContentLayout();
    // Glow and blink are looked up once and kept, because the cycle shows and hides them. The
    // touch area 405 is removed and made again, so it is looked up each time.
    const eng::Node* glow = content->getChildByTag(400);
    const eng::Node* blink = content->getChildByTag(404);
    ASSERT_TRUE(glow && blink);
    EXPECT_FALSE(glow->isVisible());
    EXPECT_TRUE(blink->isVisible());
    ASSERT_NE(panel.getPanelGroup()->getWidgetByTag(405), nullptr);

    // The tap below can land on the area only when the panel has finished sliding in.
    panel.showLayer(true);
    wait(0.2);
    tap(onPanel({50, 330}));
    EXPECT_EQ(amp.ampState, 1);
    EXPECT_EQ(effects("fx/fx_buff.mp3"), 1);
    EXPECT_EQ(panel.getPanelGroup()->getWidgetByTag(405), nullptr) << "the area exists only while ready";
    EXPECT_TRUE(glow->isVisible());
    tap(onPanel({50, 330}));
    EXPECT_EQ(effects("fx/fx_buff.mp3"), 1) << "a second touch while running does nothing";

    // Running: the bar empties, and the phase ends on the frame the run time is reached.
    int ran = 0;
    // The limit ends the loop after about 166 s of frames if the phase never finishes, and the
    // check of the count then fails.
    while (amp.ampState == 1 && ran < 10000) {
        director.stepFrame();
        ++ran;
        // Half the run time in frames. A run time of 30 s, for example, gives frame 900, where 15
        // of 30 s are left and the bar stands at 0.5.
        if (ran == 60 * static_cast<int>(runTime) / 2) {
            EXPECT_NEAR(content->getChildByTag(403)->getScaleX(), 0.5f, 0.02f);
        }
    }
    EXPECT_NEAR(ran, runTime * 60, 2);
    EXPECT_EQ(amp.ampState, 0);
    EXPECT_FALSE(glow->isVisible());
    EXPECT_FALSE(blink->isVisible());
    const int64_t before = depth();
    panel.checkDrillStep();
    EXPECT_EQ(depth(), before + 1) << "no boost while cooling";

    // Cooling, taken up near its end as a stored timer would be.
    amp.timer2 = coolTime - 0.5f;
    wait(0.5);
    EXPECT_EQ(amp.ampState, 2);
    EXPECT_TRUE(blink->isVisible());
    EXPECT_NE(panel.getPanelGroup()->getWidgetByTag(405), nullptr);
}

TEST_F(LayerDrillTest, TheShadowDarkensWhatIsBelowAndTheGlowLightsIt) {
    lab(6).state = 2;
    LayerDrill& panel = build();
    const eng::Node* content = panel.getContentLayout();
    ASSERT_TRUE(content->getChildByTag(14) && content->getChildByTag(400));
    // Destination colour by the picture, plus what its alpha leaves: a multiply where it is opaque.
    EXPECT_EQ(content->getChildByTag(14)->getBlendFunc(), (eng::BlendFunc{eng::BlendFactor::DstColor, eng::BlendFactor::OneMinusSrcAlpha}));
    EXPECT_EQ(content->getChildByTag(400)->getBlendFunc(), eng::BlendFunc::kAdditive);
}

// The stored time leaves one second, or 60 frames: after 55 the amplifier must still run, after 65
// it must have stopped. The glow must be on straight after building, with no tap to start it.
TEST_F(LayerDrillTest, EngineAmplifierContinuesFromTheStoredRunningTime) {
    const float runTime = static_cast<float>(Singleton<LabData>::instance()->getUpgradeData(6, 0)->value);
    lab(6).state = 2;
    lab(6).level = 0;
    lab(6).ampState = 1;
    lab(6).timer1 = runTime - 1;
    LayerDrill& panel = build();
    EXPECT_TRUE(panel.getContentLayout()->getChildByTag(400)->isVisible());
    frames(55);
    EXPECT_EQ(lab(6).ampState, 1);
    frames(10);
    EXPECT_EQ(lab(6).ampState, 0);
}

// This needs lab 13 to hold no usable charge, because with one startTroubleDrill repairs the drill
// before it returns.
TEST_F(LayerDrillTest, BreakdownStopsTheDepthButNotTheGround) {
    depth() = 1;
    LayerDrill& panel = build();
    frames(2);
    scene.calls.clear();
    panel.startTroubleDrill();
    EXPECT_TRUE(panel.isBroken());
    EXPECT_EQ(scene.count("stopWorker"), 1);
    EXPECT_EQ(effects("fx/fx_trouble.mp3"), 1);
    const eng::Node* screenGroup = panel.getScreenGroup();
    EXPECT_NE(screenGroup->getChildByTag(LayerDrill::kShade), nullptr);
    EXPECT_NE(screenGroup->getChildByTag(LayerDrill::kOverlay), nullptr);
    EXPECT_TRUE(shows(screenGroup, text(160)));
    EXPECT_TRUE(shows(screenGroup, text(161)));
    auto* stones = dynamic_cast<eng::Armature*>(panel.getContentLayout()->getChildByTag(34));
    auto* head = dynamic_cast<eng::Armature*>(panel.getContentLayout()->getChildByTag(31));
    ASSERT_TRUE(stones && head);
    EXPECT_FALSE(stones->isVisible());
    EXPECT_FALSE(head->getAnimation()->isPlaying());

    // This near the surface a working drill steps on each frame, so an unchanged depth after 30
    // frames cannot be a mere wait for the next step.
    const int64_t stopped = depth();
    const std::vector<float> ground = stripHeights(panel);
    frames(30);
    EXPECT_EQ(depth(), stopped);
    EXPECT_EQ(scene.count("stepDrill"), 0);
    EXPECT_NE(stripHeights(panel)[3], ground[3]) << "the ground keeps scrolling";

    // A drill part changed meanwhile stays still too.
    panel.setDrill();
    // Looked up again rather than through `head`, because setDrill may have put a new node under
    // the tag.
    EXPECT_FALSE(dynamic_cast<eng::Armature*>(panel.getContentLayout()->getChildByTag(31))->getAnimation()->isPlaying());
}

TEST_F(LayerDrillTest, TouchAnywhereRepairsAndShowsTheRepairNotice) {
    depth() = 1;
    LayerDrill& panel = build();
    frames(2);
    panel.startTroubleDrill();
    scene.calls.clear();
    tap({900, 600});  // far from the panel: the overlay covers the whole screen
    EXPECT_FALSE(panel.isBroken());
    // The whole list is compared, so the order counts too: the event ends first, then the workers
    // start. The breakdown's own stopWorker was cleared away before the tap.
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"endEvent 1", "startWorker"}));
    EXPECT_EQ(host.increments("GS_ID_29"), 1);
    EXPECT_EQ(effects("fx/fx_cube1.mp3"), 1);
    const eng::Node* screenGroup = panel.getScreenGroup();
    EXPECT_TRUE(shows(screenGroup, text(829)));
    EXPECT_FALSE(shows(screenGroup, text(160)));
    EXPECT_TRUE(dynamic_cast<eng::Armature*>(panel.getContentLayout()->getChildByTag(34))->isVisible());

    const int64_t repaired = depth();
    frames(5);
    EXPECT_GT(depth(), repaired);
    tap({900, 600});
    EXPECT_EQ(scene.count("endEvent 1"), 1) << "the notice takes no touches";
    wait(1.5);
    EXPECT_FALSE(shows(screenGroup, text(829)));
    // Shade, overlay and notice must all be gone, or a leftover would still cover the screen.
    EXPECT_EQ(screenGroup->getChildrenCount(), 0u);
}

TEST_F(LayerDrillTest, ANoticeStillShowingDoesNotKeepTheBreakdownOverlay) {
    LayerDrill& panel = build();
    panel.showMessage("earlier notice");  // same tags as the overlay, in the same group
    panel.startTroubleDrill();
    tap({480, 320});
    EXPECT_FALSE(panel.isBroken());
    EXPECT_FALSE(shows(panel.getScreenGroup(), text(160)));
    // The notice was added first, so a repair that removed the first child with the overlay's tag
    // would take the notice and leave the overlay to catch the second tap.
    EXPECT_TRUE(shows(panel.getScreenGroup(), "earlier notice"));
    tap({480, 320});
    EXPECT_EQ(scene.count("endEvent 1"), 1);
}

// Being signed in decides only whether the repair is counted. The drill is repaired either way.
TEST_F(LayerDrillTest, SignedOutRepairReportsNothing) {
    host.signedIn = false;
    LayerDrill& panel = build();
    panel.startTroubleDrill();
    tap({480, 320});
    EXPECT_FALSE(panel.isBroken());
    EXPECT_EQ(host.increments("GS_ID_29"), 0);
}

// The repair happens inside startTroubleDrill, so the checks follow with no frame between. It
// needs state 2 and a charge: 2 goes to 1 and 1 to 0, while 0 stays at 0 and leaves the drill
// broken.
TEST_F(LayerDrillTest, AutomaticRepairSpendsOneCharge) {
    struct Case {
        const char* name;
        int state;
        int charges;
        bool repaired;
        int left;
    };
    const Case cases[] = {
        {"two charges", 2, 2, true, 1},
        {"last charge", 2, 1, true, 0},
        {"no charge", 2, 0, false, 0},
        {"not researched", 1, 3, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lab(13).state = c.state;
        lab(13).count = c.charges;
        // Both call lists are cleared so that the counts below belong to this case alone.
        host.calls.clear();
        scene.calls.clear();
        LayerDrill& panel = build();
        panel.startTroubleDrill();
        EXPECT_EQ(panel.isBroken(), !c.repaired);
        EXPECT_EQ(lab(13).count, c.left);
        EXPECT_EQ(scene.count("endEvent 1"), c.repaired ? 1 : 0);
        EXPECT_EQ(host.increments("GS_ID_29"), c.repaired ? 1 : 0);
        EXPECT_EQ(panel.getScreenGroup()->getChildByTag(LayerDrill::kOverlay) != nullptr, !c.repaired);
    }
}

TEST_F(LayerDrillTest, PanelSlidesInAndOutToFixedPlaces) {
    LayerDrill& panel = build();
    EXPECT_FLOAT_EQ(panel.getPanelGroup()->getPositionX(), -401);
    panel.showLayer(true);
    EXPECT_TRUE(panel.isShown());
    EXPECT_EQ(effects("fx/fx_drillrectouch.mp3"), 1);
    frames(3);
    panel.showLayer(true);  // a repeated call must not push it further
    wait(0.2);
    EXPECT_FLOAT_EQ(panel.getPanelGroup()->getPositionX(), 0);
    EXPECT_FLOAT_EQ(panel.getPanelGroup()->getPositionY(), 3);
    panel.showLayer(false);
    wait(0.2);
    EXPECT_FALSE(panel.isShown());
    EXPECT_FLOAT_EQ(panel.getPanelGroup()->getPositionX(), -401);
    // Both calls with true made a sound, the repeated one in mid-slide included, and the call with
    // false added none.
    EXPECT_EQ(effects("fx/fx_drillrectouch.mp3"), 2) << "only showing plays the slide sound";
    ASSERT_NE(panel.getCloseButton(), nullptr);
    EXPECT_EQ(panel.getCloseButton()->getTag(), 70);
}

TEST_F(LayerDrillTest, DrillAssemblyFollowsThePartsAndIsRebuiltInPlace) {
    me().info.drillLevel = 3;
    me().info.engineLevel = 5;
    me().info.powerLevel = 7;
    LayerDrill& panel = build();
    // Runs on a panel that is already built, so that parts left over from before would show up as
    // extra copies.
    panel.setDrill();
    const eng::Node* content = panel.getContentLayout();
    const std::pair<int, const char*> expected[] = {
        {30, "ani_base"}, {31, "ani_drill_03"}, {32, "ani_engine_05"}, {33, "ani_power_07"}, {34, "ani_stone2"}};
    // A level becomes a two-digit suffix, so level 3 gives "ani_drill_03". The base and the stones
    // do not depend on a level.
    for (const auto& [tag, movement] : expected) {
        SCOPED_TRACE(tag);
        auto* part = dynamic_cast<eng::Armature*>(content->getChildByTag(tag));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getAnimation()->getCurrentMovementID(), movement);
        EXPECT_EQ(part->getPosition(), eng::Vec2(193, 328));
        // getChildByTag returns one match and would hide a leftover part, so the children are
        // counted.
        int copies = 0;
        for (const auto& child : content->getChildren()) copies += child->getTag() == tag ? 1 : 0;
        EXPECT_EQ(copies, 1);
    }
}

}  // namespace
