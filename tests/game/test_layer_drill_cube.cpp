// The treasure cube's life in the drill panel (what it pays is the mining rules' and the screen's tests'), and the treasure collector.
#include "LayerDrillFixture.h"

#include "core/UserMath.h"
#include "game/LayerEvent.h"

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Widget.h"

namespace {

// Follows the treasure cube from surfacing to its end, either sinking unpaid or being opened by a
// touch, by the screen's call or by the charged collector. SetUp gives planet 0 a plain table row,
// and the tests then build the panel, call startCube() and step time forward. A cube waiting to be
// taken sits in the panel group, and once opened it is found in the screen group instead, so the
// group a test looks in tells which stage it has reached. The end is seen as one "endEvent 3" on
// the scene, and a payout as one history entry.
class LayerDrillCubeTest : public LayerDrillTest {
protected:
    void SetUp() override {
        LayerDrillTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is tested here
        // before the row is fetched and changed.
        if (HasFatalFailure()) return;
        // Planet 0's row, made plain so each payout can be told apart.
        row = Singleton<CubeData>::instance()->getData(0);
        ASSERT_NE(row, nullptr);
        row->weights = {50, 30, 20};
        row->findAmounts = {7, 11, 13};
        row->starAmounts = {2, 3, 5};
        row->coinFactor = 10;
        row->divisorLow = 100;
        row->divisorHigh = 101;
        me().info.planet = 0;
    }

    // The panel shown, so that its touch areas are on screen.
    LayerDrill& buildShown() {
        LayerDrill& panel = build();
        panel.showLayer(true);
        wait(0.2);
        return panel;
    }

    // Null when there is no touch area, which the tests use as the sign that the player cannot
    // touch a cube.
    eng::Widget* cubeTouch() const { return drill->getPanelGroup()->getWidgetByTag(LayerDrill::kCubeTouch); }
    int64_t rareFinds() const { return me().getResourceQt(0, 12); }

    CubeBase* row = nullptr;
};

bool isSpot(eng::Vec2 p) {
    for (const eng::Vec2& spot : LayerDrill::kCubeSpots)
        if (spot == p) return true;
    return false;
}

TEST_F(LayerDrillCubeTest, UntouchedCubeWaitsThirtySecondsThenSinksAndPaysNothing) {
    LayerDrill& panel = build();
    // Read before the cube starts, so the checks at the end compare against the state it found.
    const int64_t coins = me().info.coin, stars = me().info.star, finds = rareFinds();
    panel.startCube();
    const eng::Armature* cube = cubeIn(panel.getPanelGroup());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(movementOf(cube), "ani_05");
    EXPECT_TRUE(isSpot(panel.getCubeSpot()));
    EXPECT_EQ(cube->getPosition(), panel.getCubeSpot());
    ASSERT_NE(cubeTouch(), nullptr) << "the cube can be touched from the moment it surfaces";
    // Half of the 50 x 50 size comes off each axis, which centres the touch area on the cube's
    // spot.
    EXPECT_EQ(cubeTouch()->getPosition(), panel.getCubeSpot() - eng::Vec2(25, 25));
    EXPECT_EQ(cubeTouch()->getContentSize(), eng::Size(50, 50));

    wait(1);
    EXPECT_EQ(movementOf(cubeIn(panel.getPanelGroup())), "ani_04");
    // The wait is counted from the end of surfacing: 1 + 29 = 30 s after the start the cube still
    // waits, at 31 s it is sinking, and at 32 s it is gone.
    wait(29);
    EXPECT_EQ(movementOf(cubeIn(panel.getPanelGroup())), "ani_04") << "still waiting just before 30 s";
    wait(1);
    EXPECT_EQ(movementOf(cubeIn(panel.getPanelGroup())), "ani_06");
    // Sinking has begun but the event is not over yet; the end is reported once the cube has left
    // the panel.
    EXPECT_EQ(scene.count("endEvent 3"), 0);
    wait(1);
    EXPECT_EQ(cubeIn(panel.getPanelGroup()), nullptr);
    EXPECT_EQ(cubeTouch(), nullptr);
    EXPECT_EQ(scene.count("endEvent 3"), 1);
    EXPECT_EQ(me().info.coin, coins);
    EXPECT_EQ(me().info.star, stars);
    EXPECT_EQ(rareFinds(), finds);
    EXPECT_EQ(Singleton<HistoryData>::instance()->size(), 0);
}

TEST_F(LayerDrillCubeTest, TouchDuringSurfacingOpensAtOnceAndTheTimeoutNeverComes) {
    LayerDrill& panel = buildShown();
    panel.startCube();
    // Cleared first, so the 1 expected below can only have been set by the opening.
    isGShake = 0;
    eng::LogCapture log;
    tap(onPanel(panel.getCubeSpot()));
    EXPECT_EQ(cubeIn(panel.getPanelGroup()), nullptr);
    EXPECT_EQ(cubeTouch(), nullptr);
    EXPECT_EQ(movementOf(cubeIn(panel.getScreenGroup())), "ani_01");
    EXPECT_EQ(cubeIn(panel.getScreenGroup())->getPosition(), eng::Vec2(480, 320));
    EXPECT_EQ(isGShake, 1) << "a shake must not open it a second time";
    EXPECT_TRUE(log.contains(">>>>>click cube"));
    EXPECT_EQ(effects("fx/fx_cube0.mp3"), 1);

    // The opening has two parts: 1.2 s after the touch the second movement plays, and by 2.7 s the
    // cube is gone, the event has ended and the payout is recorded.
    wait(1.2);
    EXPECT_EQ(movementOf(cubeIn(panel.getScreenGroup())), "ani_02");
    EXPECT_EQ(scene.count("endEvent 3"), 0);
    wait(1.5);
    EXPECT_EQ(cubeIn(panel.getScreenGroup()), nullptr);
    EXPECT_EQ(scene.count("endEvent 3"), 1);
    EXPECT_EQ(effects("fx/fx_cube1.mp3"), 1);
    EXPECT_EQ(Singleton<HistoryData>::instance()->size(), 1) << "one payout";

    // Longer than the 30 s wait and the sinking together, so a timeout left running would show up
    // as a second "endEvent 3".
    wait(40);
    EXPECT_EQ(scene.count("endEvent 3"), 1);
    EXPECT_EQ(cubeIn(panel.getPanelGroup()), nullptr);
    EXPECT_EQ(Singleton<HistoryData>::instance()->size(), 1);
}

TEST_F(LayerDrillCubeTest, TouchWhileWaitingAndTheScreensCallBothOpenIt) {
    LayerDrill& panel = buildShown();
    panel.startCube();
    wait(1);
    ASSERT_EQ(movementOf(cubeIn(panel.getPanelGroup())), "ani_04");
    tap(onPanel(panel.getCubeSpot()));
    EXPECT_EQ(movementOf(cubeIn(panel.getScreenGroup())), "ani_01");
    wait(3);
    EXPECT_EQ(scene.count("endEvent 3"), 1);

    // The next cube gets its own 30 s: the opened one's timeout must not sink it early.
    panel.startCube();
    // With the next line this is 29 s into the second cube's life, but 1 + 3 + 29 = 33 s after the
    // first one started. The first cube's timeout would have come at about 31 s, so it would have
    // struck by now.
    wait(1);
    wait(28);
    EXPECT_EQ(movementOf(cubeIn(panel.getPanelGroup())), "ani_04");

    // The screen's own call after a shake, with no sender.
    panel.clickCube(nullptr, eng::TouchEventType::Ended);
    EXPECT_EQ(movementOf(cubeIn(panel.getScreenGroup())), "ani_01");
    wait(3);
    EXPECT_EQ(scene.count("endEvent 3"), 2);
}

TEST_F(LayerDrillCubeTest, NoCubeNothingToOpen) {
    LayerDrill& panel = build();
    // startCube() was not called, so this must do nothing. The 3 s wait that follows is long
    // enough for a whole opening to reach its end event.
    panel.clickCube(nullptr, eng::TouchEventType::Ended);
    EXPECT_EQ(cubeIn(panel.getScreenGroup()), nullptr);
    wait(3);
    EXPECT_EQ(scene.count("endEvent 3"), 0);
    EXPECT_EQ(Singleton<HistoryData>::instance()->size(), 0);
}

TEST_F(LayerDrillCubeTest, TheTopDrawStillSurfacesAtASpot) {
    LayerDrill& panel = build();
    // The draw is forced before startCube(), where the spot is chosen. The highest draw has to
    // give index 2 and not run past the table.
    forceDraw(kTopDraw);
    panel.startCube();
    EXPECT_EQ(panel.getCubeSpot(), LayerDrill::kCubeSpots[2]);
    EXPECT_EQ(cubeIn(panel.getPanelGroup())->getPosition(), LayerDrill::kCubeSpots[2]);
}

TEST_F(LayerDrillCubeTest, ChargedCollectorFetchesTheCubeItself) {
    MyLab& collector = lab(11);
    // The collector's record is filled in before build(), so the panel comes up with the badge and
    // the blink already shown. An ampState of 1 means charged, and the timer of 123 is just a
    // figure whose reset is easy to see.
    collector.state = 2;
    collector.level = 0;
    collector.ampState = 1;
    collector.timer2 = 123;
    LayerDrill& panel = build();
    const eng::Node* content = panel.getContentLayout();
    EXPECT_TRUE(content->getChildByTag(LayerDrill::kTresureBadge)->isVisible());
    EXPECT_TRUE(content->getChildByTag(LayerDrill::kTresureBlink)->isVisible());

    panel.startCube();
    EXPECT_EQ(cubeTouch(), nullptr) << "nothing to touch: the collector takes it";
    wait(1);
    const eng::Armature* flying = cubeIn(panel.getPanelGroup());
    ASSERT_NE(flying, nullptr);
    // The cube shrinks as it flies, so a scale between 0.25 and 0.75 shows it part of the way,
    // neither just started nor arrived.
    frames(15);  // half-way there
    EXPECT_LT(flying->getScale(), 0.75f);
    EXPECT_GT(flying->getScale(), 0.25f);
    wait(0.5);
    EXPECT_EQ(cubeIn(panel.getPanelGroup()), nullptr);
    EXPECT_EQ(movementOf(cubeIn(panel.getScreenGroup())), "ani_01");
    EXPECT_EQ(collector.ampState, 0);
    // Not compared with exactly 0, because charging resumes as soon as the cube is fetched and a
    // few frames have passed since.
    EXPECT_LT(collector.timer2, 0.5f) << "the charge starts over from nothing";
    EXPECT_FALSE(content->getChildByTag(LayerDrill::kTresureBadge)->isVisible());
    EXPECT_FALSE(content->getChildByTag(LayerDrill::kTresureBlink)->isVisible());
    wait(3);
    EXPECT_EQ(scene.count("endEvent 3"), 1);
    EXPECT_EQ(Singleton<HistoryData>::instance()->size(), 1);
    EXPECT_GT(collector.timer2, 0) << "charging again";
}

TEST_F(LayerDrillCubeTest, CollectorChargesOnlyWhileNotCharged) {
    const float charge = static_cast<float>(Singleton<LabData>::instance()->getUpgradeData(11, 0)->value);
    // Keeps the starting timer below, charge - 0.5, above zero.
    ASSERT_GT(charge, 1);
    MyLab& collector = lab(11);
    collector.state = 2;
    collector.level = 0;
    collector.ampState = 0;
    collector.timer2 = charge - 0.5f;
    LayerDrill& panel = build();
    const eng::Node* content = panel.getContentLayout();
    EXPECT_FALSE(content->getChildByTag(LayerDrill::kTresureBadge)->isVisible());
    frames(10);
    // The bar's scale is the timer's share of the full charge. If the charge were 100, the
    // expected value would be (99.5 + 0.133) / 100, or about 0.996.
    EXPECT_NEAR(content->getChildByTag(LayerDrill::kTresureBar)->getScaleX(), (charge - 0.5f + 8.0f / 60) / charge, 0.01f);
    EXPECT_EQ(collector.ampState, 0);
    // The 10 frames and this half second add up to about 0.67 s, enough to cover the 0.5 s that
    // was missing.
    wait(0.5);
    EXPECT_EQ(collector.ampState, 1);
    EXPECT_TRUE(content->getChildByTag(LayerDrill::kTresureBadge)->isVisible());
    const float charged = collector.timer2;
    // Two seconds of frames in which the full timer must not move at all, hence the exact
    // comparison.
    frames(120);
    EXPECT_EQ(collector.timer2, charged);
    EXPECT_EQ(collector.ampState, 1);
}

TEST_F(LayerDrillCubeTest, UnchargedCollectorLeavesTheCubeToThePlayer) {
    lab(11).state = 2;
    lab(11).ampState = 0;
    lab(11).timer2 = 0;
    LayerDrill& panel = build();
    panel.startCube();
    EXPECT_NE(cubeTouch(), nullptr);
    // Past the 1 s of surfacing and the collector's half-second flight, so a cube still waiting in
    // the panel shows that it was not fetched.
    wait(2);
    EXPECT_EQ(movementOf(cubeIn(panel.getPanelGroup())), "ani_04");
}

}  // namespace
