// The spaceship that steals unless it is shot down, and the hero who leaves a treasure cube.
#include "LayerEventFixture.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/EventData.h"

#include "engine/Armature.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Visitors = LayerEventTest;

// Seconds of the shipped movements the flows wait for.
constexpr double kArrival = 1.5;
// For a ship left alone the hover runs from 1.5 s to 6.5 s after the start, and the departure ends
// at 8 s. The tests add these lengths up to land just before or after such a boundary.
constexpr double kHover = 5;
constexpr double kDeparture = 1.5;
constexpr double kExplosion = 1;
constexpr double kCannonShot = 1.2;
constexpr double kHeroWalk = 4;
constexpr double kHeroTouched = 1;
constexpr double kHeroCube = 1.5;

// A missing node and a node of another type both come back as null, so one null check covers both.
eng::Armature* armature(eng::Node* node) { return dynamic_cast<eng::Armature*>(node); }

// ---- spaceship ------------------------------------------------------------------------------

TEST(LayerEventSpaceship, UntouchedItStealsCoinsOrTheLargestStock) {
    struct Case {
        const char* name;
        int draw;  // 0-4 coins, 5-9 minerals
        int64_t coinAfter;
        int64_t ironAfter;  // resource 3, the largest stock
        const char* hover;
        const char* refresh;
    };
    // Draws of 4 and 5 stand on either side of the border between the two kinds of loot. A fifth
    // of 123457 is 24691.4, so 98766 coins remain; 30 % of 47 is 14.1, so 33 units remain.
    const Case cases[] = {
        {"a draw of 4 takes a fifth of the coins, rounded down", 4, 123457 - 24691, 47, "ani_ufo_2_coin", "refreshCoin"},
        {"a draw of 5 takes 30 % of the largest stock", 5, 123457, 47 - 14, "ani_ufo_2_mineral", "refreshMineralQt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventHarness t;
        t.info().info.coin = 123457;
        t.stock(3, 47);
        t.stock(0, 20);
        t.build();
        t.layer->startSpaceship();
        t.seconds(kArrival - 0.1);
        // The loot is drawn when the ship arrives, so the draw has to be set before 1.5 s. The
        // clock stands at 1.4 s here and the next step takes it to 1.6 s, into the hover, whose
        // movement already tells what will be taken.
        t.nextDraw(0, 10, c.draw);
        t.seconds(0.2);
        eng::Armature* hovering = armature(t.child(LayerEvent::kShipHover));
        ASSERT_NE(hovering, nullptr);
        EXPECT_EQ(hovering->getAnimation()->getCurrentMovementID(), c.hover);
        EXPECT_TRUE(t.layer->isShipClickable());
        EXPECT_EQ(t.child(LayerEvent::kShipArrival), nullptr);

        // This ends at 6.3 s, 0.2 s before the hover is over; the step after it reaches 6.5 s,
        // where the theft happens.
        t.seconds(kHover - 0.3);
        EXPECT_EQ(t.info().info.coin, 123457) << "nothing is taken during the hover";
        EXPECT_EQ(t.info().getResourceQt(0, 3), 47);
        t.seconds(0.2);
        EXPECT_EQ(t.info().info.coin, c.coinAfter);
        EXPECT_EQ(t.info().getResourceQt(0, 3), c.ironAfter);
        EXPECT_EQ(t.info().getResourceQt(0, 0), 20);
        EXPECT_EQ(t.game->calls, std::vector<std::string>{c.refresh});
        EXPECT_FALSE(t.isRunning(EventData::Spaceship));
        EXPECT_NE(t.child(LayerEvent::kShipDeparture), nullptr);
        EXPECT_EQ(t.child(LayerEvent::kShipHover), nullptr);
        EXPECT_FALSE(t.layer->isShipClickable());
        EXPECT_TRUE(t.played("fx/fx_ufo1.mp3"));
        EXPECT_TRUE(t.loopStopped("fx/fx_ufo1.mp3")) << "the hovering loop stops with the theft";

        // The touch area stays, but the ship it belonged to has gone.
        eng::Node* area = t.groupChild(LayerEvent::kShipTouch);
        t.tapWidget(area);
        EXPECT_EQ(t.child(LayerEvent::kShipExplosion), nullptr);
        EXPECT_TRUE(t.layer->isEventActive()) << "busy until the ship has left";
        t.seconds(kDeparture);
        EXPECT_FALSE(t.layer->isEventActive());
        EXPECT_EQ(t.child(LayerEvent::kShipDeparture), nullptr);
        EXPECT_EQ(t.progress(EventHarness::kSpaceshipQuest), 0);
    }
}

TEST_F(Visitors, ShipTouchedDuringTheHoverIsDestroyedAndTakesNothing) {
    host.signedIn = true;
    info().info.coin = 500000;
    stock(3, 47);
    build();
    layer->startSpaceship();
    seconds(kArrival + 0.1);
    eng::Node* area = groupChild(LayerEvent::kShipTouch);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getPosition(), eng::Vec2(430, 516));
    EXPECT_EQ(area->getContentSize(), eng::Size(95, 60));
    seconds(kHover - 0.5);
    // The tap comes at 6.1 s, 0.4 s before the theft is due, so even a late touch saves
    // everything.
    tapWidget(area);

    EXPECT_EQ(groupChild(LayerEvent::kShipTouch), nullptr);
    EXPECT_EQ(child(LayerEvent::kShipHover), nullptr);
    eng::Armature* blast = armature(child(LayerEvent::kShipExplosion));
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->getAnimation()->getCurrentMovementID(), "ani_ufo_5");
    EXPECT_TRUE(played("fx/fx_canon.mp3"));
    EXPECT_TRUE(loopStopped("fx/fx_ufo1.mp3"));
    EXPECT_FALSE(layer->isEventActive()) << "a destroyed ship frees the layer at once";
    EXPECT_FALSE(layer->isShipClickable());
    EXPECT_EQ(progress(kSpaceshipQuest), 1);
    EXPECT_EQ(historyTexts(), (std::vector<std::string>{"A spaceship appeared", "Spaceship shot down"}));
    EXPECT_EQ(host.achievements, std::vector<std::string>{"incrementAchievement GS_ID_31 1"});

    // These 6 s run past the moment at which the theft was due, so one still scheduled after the
    // hit would show in the coins or the stock.
    seconds(kHover + kExplosion);
    EXPECT_EQ(info().info.coin, 500000);
    EXPECT_EQ(info().getResourceQt(0, 3), 47);
    EXPECT_EQ(child(LayerEvent::kShipExplosion), nullptr);
    EXPECT_TRUE(game->calls.empty());
}

TEST_F(Visitors, ShakeDuringTheHoverShootsTheShipOnlyWithShakesOnForEvents) {
    info().info.coin = 500000;
    stock(0, 100);
    gSAKPOP = 0;
    build();
    layer->startSpaceship();
    seconds(kArrival + 0.1);
    // checkEvent stands for the shake. With gSAKPOP at 0 it must leave the ship hovering and open
    // to a touch.
    layer->checkEvent();
    EXPECT_TRUE(layer->isShipClickable());
    EXPECT_EQ(child(LayerEvent::kShipExplosion), nullptr);
    // From 1.6 s to 8.1 s, past the departure's end, so the second ship starts on a layer that is
    // free again.
    seconds(kHover + kDeparture);
    // The draw is not fixed here, so the sum is checked. It starts at 500000 + 100 = 500100 and
    // falls either way: to 400100 when coins go, to 500070 when minerals go.
    EXPECT_LT(info().info.coin + info().getResourceQt(0, 0), 500100) << "shakes off: the theft goes ahead";

    gSAKPOP = 1;
    layer->startSpaceship();
    seconds(kArrival + 0.1);
    layer->checkEvent();
    EXPECT_NE(child(LayerEvent::kShipExplosion), nullptr);
    EXPECT_EQ(progress(kSpaceshipQuest), 1);
}

TEST_F(Visitors, ShotShipLeavesNothingBehindForTheNextEvent) {
    info().info.coin = 500000;
    build();
    layer->startSpaceship();
    seconds(kArrival + 0.1);
    tapWidget(groupChild(LayerEvent::kShipTouch));
    ASSERT_FALSE(layer->isEventActive());

    // A weather front that starts during the explosion stays the event in progress after it.
    layer->startWeather();
    // The explosion's end must remove only its own node: if it also cleared the event in progress,
    // the weather would lose its hold on the layer.
    seconds(kExplosion + 0.1);
    EXPECT_TRUE(layer->isEventActive());
    EXPECT_EQ(layer->getCurrentEventId(), EventData::Weather);
    layer->endEvent(EventData::Weather);

    // The next ship cannot be shot before it hovers.
    layer->startSpaceship();
    // At 0.75 s the ship is halfway through its arrival. A clickable state left over from the ship
    // shot before would let this shake destroy it.
    seconds(kArrival / 2);
    layer->checkEvent();
    EXPECT_EQ(child(LayerEvent::kShipExplosion), nullptr);
    seconds(kArrival / 2 + 0.1);
    EXPECT_NE(child(LayerEvent::kShipHover), nullptr);
    EXPECT_TRUE(layer->isEventActive());
}

TEST(LayerEventSpaceship, CannonShootsTheShipAsItArrives) {
    struct Case {
        int shots;
        bool cannonShownAfter;
    };
    // With one shot the cannon is used up and stays hidden afterwards; with two, one is left and
    // the cannon returns once the shot has played.
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(std::to_string(c.shots) + " shots");
        EventHarness t;
        t.info().info.coin = 500000;
        // The shots are the count of research 14, set before build because the ground cannon is
        // expected as soon as the screen is built.
        t.research(14, c.shots);
        t.build();
        eng::Armature* ground = armature(t.game->getChildByTag(LayerEvent::kGroundCannon));
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->getAnimation()->getCurrentMovementID(), "ani_cannon");
        EXPECT_TRUE(ground->isVisible());

        t.layer->startSpaceship();
        t.seconds(kArrival + 0.1);
        // The shot is spent as it is fired, not when its movement ends. Until then the ground
        // cannon is hidden and a separate armature plays in the game node.
        EXPECT_EQ(t.lab(14).count, c.shots - 1);
        EXPECT_FALSE(ground->isVisible());
        eng::Armature* shot = armature(t.game->getChildByTag(LayerEvent::kCannonShot));
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->getAnimation()->getCurrentMovementID(), "ani_ufo_3");
        EXPECT_EQ(t.groupChild(LayerEvent::kShipTouch), nullptr) << "the ship never hovers";
        EXPECT_FALSE(t.played("fx/fx_canon.mp3")) << "the shot is heard 0.3 s later";
        t.seconds(0.3);
        EXPECT_TRUE(t.played("fx/fx_canon.mp3"));
        EXPECT_TRUE(t.layer->isEventActive());

        t.seconds(kCannonShot);
        EXPECT_EQ(t.game->getChildByTag(LayerEvent::kCannonShot), nullptr);
        EXPECT_EQ(ground->isVisible(), c.cannonShownAfter);
        EXPECT_FALSE(t.layer->isEventActive());
        EXPECT_EQ(isGShake, 0);
        // Waiting on to 8.1 s passes 6.5 s, when a ship left alone would have stolen, so unchanged
        // coins mean that the shot cancelled the theft.
        t.seconds(kHover);
        EXPECT_EQ(t.info().info.coin, 500000);
        EXPECT_EQ(t.progress(EventHarness::kSpaceshipQuest), 1);
    }
}

TEST_F(Visitors, NoGroundCannonWithoutShots) {
    research(14, 0);
    build();
    EXPECT_EQ(game->getChildByTag(LayerEvent::kGroundCannon), nullptr);
}

// ---- hero -----------------------------------------------------------------------------------

TEST_F(Visitors, HeroCrossesTheSkyWithHisTouchAreaAndLeavesUnpaidWhenUntouched) {
    build();
    layer->startHero();
    eng::Armature* hero = armature(child(LayerEvent::kHero));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(-150, 507));
    // At the start the area stands 75 to the right of the hero and 10 below him; during the walk
    // it is held 50 to the left and 50 below.
    EXPECT_EQ(groupChild(LayerEvent::kHeroTouch)->getPosition(), eng::Vec2(-75, 497));

    seconds(kHeroWalk / 2);
    const eng::Vec2 at = hero->getPosition();
    // The walk covers 1140 in 4 s, so half of it leads from -150 to 420. The tolerance of 5 is
    // just over one frame's walk, 1140 / 4 / 60 = 4.75.
    EXPECT_NEAR(at.x, 420, 5);
    // The area is moved before the frame's actions, so it trails the hero by one frame's walk.
    const eng::Vec2 area = groupChild(LayerEvent::kHeroTouch)->getPosition();
    EXPECT_NEAR(area.x, at.x - 50, 1140.0 / kHeroWalk / 60 + 0.01);
    EXPECT_EQ(area.y, at.y - 50);

    seconds(kHeroWalk / 2 + 0.1);
    EXPECT_FALSE(layer->isEventActive());
    EXPECT_EQ(child(LayerEvent::kHero), nullptr);
    EXPECT_EQ(groupChild(LayerEvent::kHeroTouch), nullptr);
    // A touched hero would need this long to leave his cube and have it pay, so a prize given by
    // mistake would show by now.
    seconds(kHeroTouched + kHeroCube);
    EXPECT_EQ(info().info.star, 0);
    EXPECT_EQ(info().getResourceQt(0, 17), 0);
    EXPECT_EQ(progress(kHeroQuest), 0);
    EXPECT_EQ(historyTexts(), std::vector<std::string>{"A hero appeared"});
}

TEST(LayerEventHero, TouchedHeroLeavesACubeThatPaysFromTheHeroRow) {
    // What each kind of prize pays, tells and saves is the mining rules' and the screen's to test;
    // here, that the touch leads to the cube and the cube pays by row 5 (weights 40, 30, 30): a
    // draw of 40 pays coins, 500 x (12345 / 4).
    EventHarness t;
    t.host.signedIn = true;
    t.info().getPlanetInfo(0)->meter = 12345;
    t.build();
    t.layer->startHero();
    t.seconds(1);
    const eng::Vec2 at = armature(t.child(LayerEvent::kHero))->getPosition();
    t.tapWidget(t.groupChild(LayerEvent::kHeroTouch));

    eng::Armature* touched = armature(t.child(LayerEvent::kHero));
    ASSERT_NE(touched, nullptr);
    EXPECT_EQ(touched->getAnimation()->getCurrentMovementID(), "ani2");
    EXPECT_NEAR(touched->getPosition().x, at.x, 1.0f);
    EXPECT_EQ(t.groupChild(LayerEvent::kHeroTouch), nullptr);
    // The layer is free while the touched hero still plays, so the cube comes when no event is in
    // progress.
    EXPECT_FALSE(t.layer->isEventActive());
    EXPECT_EQ(t.progress(EventHarness::kHeroQuest), 1);
    EXPECT_EQ(t.host.achievements, std::vector<std::string>{"incrementAchievement GS_ID_28 1"});

    t.seconds(kHeroTouched + 0.05);
    EXPECT_EQ(t.child(LayerEvent::kHero), nullptr);
    eng::Armature* cube = armature(t.groupChild(LayerEvent::kHeroCube));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getAnimation()->getCurrentMovementID(), "ani_02");
    EXPECT_TRUE(t.played("fx/fx_cube0.mp3"));

    // The prize is drawn only after the cube has appeared, so setting the draw here is early
    // enough. With these weights the first prize takes 0 to 39, and 40 is the lowest draw for the
    // second.
    t.nextDraw(0, 100, 40);
    t.seconds(kHeroCube);
    EXPECT_EQ(t.groupChild(LayerEvent::kHeroCube), nullptr);
    // The depth is divided first and loses its fraction: 12345 / 4 is 3086, which gives 1543000
    // coins. Multiplying first would give 1543125.
    EXPECT_EQ(t.info().info.coin, 500 * 3086);
    EXPECT_EQ(t.info().info.star, 0);
    EXPECT_EQ(t.info().getResourceQt(0, 17), 0);
}

TEST_F(Visitors, ShakeTouchesTheHeroOnce) {
    build();
    layer->startHero();
    seconds(1);
    layer->checkEvent();
    // The touched hero stays under the kHero tag while he plays, so finding him there is not
    // enough to accept a shake; the second one must not count again.
    layer->checkEvent();
    EXPECT_EQ(progress(kHeroQuest), 1);
    eng::Armature* touched = armature(child(LayerEvent::kHero));
    ASSERT_NE(touched, nullptr);
    EXPECT_EQ(touched->getAnimation()->getCurrentMovementID(), "ani2");
}

}  // namespace
