// The mining screen as the player meets it: landing, workers, panels, pop-ups and leaving for the map.
#include "SceneGameFixture.h"

#include "center/LayerShop.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "core/UtilImage.h"
#include "data/ResourceData.h"
#include "game/LayerDrill.h"
#include "game/LayerEvent.h"
#include "game/LayerFactory.h"
#include "game/LayerTuto.h"
#include "widgets/LayerUI.h"
#include "player/MyInfoData.h"
#include "core/ChangeScene.h"
#include "upgrade/LayerBuy.h"
#include "upgrade/LayerCargoUpgrade.h"
#include "upgrade/LayerDrillUpgrade.h"
#include "upgrade/LayerFactoryUpgrade.h"
#include "upgrade/LayerQuest.h"

#include "engine/Armature.h"
#include "engine/SceneQuery.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays visits to the mining screen and checks what the player would see and hear. A test first
// sets the player record, because the screen takes worker numbers, worker kinds and researched
// buttons from it while being built. Then enter() puts a new screen into game, land() runs the
// ship's landing to its end, and taps and stepped time do the rest. Where building alone is under
// test, SceneGame::create() is used without a visit. Results are read back from tagged nodes, the
// record, the sound counts and the navigator, which counts departures.
eng::Armature* walker(const SceneGame* game, int tag) { return dynamic_cast<eng::Armature*>(game->getChildByTag(tag)); }

eng::Widget* mapButton(const SceneGame* game) { return game->getLayerUI()->getButton(SceneGame::kMapButton); }

// One flag shared by the shops, the quest board and the mineral purchase; while it is set the
// screen keeps its other openers shut.
bool popupOpen() { return Singleton<Static>::instance()->isPopupOpen; }

// Centre of a touch area of the screen's own touch group.
eng::Vec2 area(const SceneGame* game, int tag) {
    const eng::Widget* w = game->getTouchGroup()->getWidgetByTag(tag);
    // A missing area gives a point far off the screen, so the tap hits nothing and the test fails
    // at its next check without a null access.
    return w ? eng::nodeCentreInWorld(w) : eng::Vec2{-1000, -1000};
}

TEST_F(SceneGameTest, LandingSetsTheWorkersWalkingOneAfterAnotherAndShowsTheMapButton) {
    record().info.planet = 4;  // the planet whose factory has 40 levels
    // One worker is there from the start and one more comes with every eight levels: 16 / 8 + 1 =
    // 3.
    record().setCurrentFactoryLevel(16);  // three workers
    ASSERT_NE(enter(), nullptr);

    // The ship is two armatures, one for landing and one for taking off, and just one of them is
    // visible at a time.
    auto* landing = walker(game, SceneGame::kShipLanding);
    ASSERT_NE(landing, nullptr);
    EXPECT_TRUE(landing->isVisible());
    EXPECT_EQ(landing->getAnimation()->getCurrentMovementID(), "ani01");
    EXPECT_FALSE(game->getChildByTag(SceneGame::kShipTakeOff)->isVisible());
    EXPECT_FALSE(mapButton(game)->isVisible());
    ASSERT_EQ(game->getWorkerCount(), 3);
    for (int slot = 0; slot < 3; ++slot) {
        // The outbound walkers are in place from the start but have neither animation nor action
        // yet. Their partners for the way back stay hidden.
        EXPECT_TRUE(walker(game, SceneGame::kOutboundWalker + slot)->isVisible()) << slot;
        EXPECT_FALSE(walker(game, SceneGame::kOutboundWalker + slot)->getAnimation()->isPlaying()) << "stands until landed";
        EXPECT_EQ(walker(game, SceneGame::kOutboundWalker + slot)->getNumberOfRunningActions(), 0u) << slot;
        EXPECT_FALSE(walker(game, SceneGame::kBackWalker + slot)->isVisible()) << slot;
    }

    // The drill-ship's landing runs 1.5 s; nothing moves before it ends.
    frames(80);
    // 80 frames at 60 a second are about 1.33 s, still short of the landing's 1.5 s.
    EXPECT_FALSE(mapButton(game)->isVisible());
    // 660 is where a walk begins, so an unchanged x means that the worker has not set out.
    EXPECT_EQ(walker(game, SceneGame::kOutboundWalker)->getPositionX(), 660);
    ASSERT_TRUE(land());
    EXPECT_TRUE(game->isLanded());
    EXPECT_TRUE(mapButton(game)->isTouchEnabled());
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(walker(game, SceneGame::kOutboundWalker + slot)->getAnimation()->isPlaying()) << slot;
        EXPECT_GT(walker(game, SceneGame::kOutboundWalker + slot)->getNumberOfRunningActions(), 0u) << slot;
    }

    // Slot i waits i seconds before its first walk.
    seconds(0.5);
    // Half a second after the landing slot 0 is on its way and slot 1 has half a second left to
    // wait.
    EXPECT_LT(walker(game, SceneGame::kOutboundWalker)->getPositionX(), 660);
    EXPECT_EQ(walker(game, SceneGame::kOutboundWalker + 1)->getPositionX(), 660);
    seconds(1);
    // Now 1.5 s have passed: slot 1 has been walking for half a second, while slot 2 waits until 2
    // s.
    EXPECT_LT(walker(game, SceneGame::kOutboundWalker + 1)->getPositionX(), 660);
    EXPECT_EQ(walker(game, SceneGame::kOutboundWalker + 2)->getPositionX(), 660);
}

TEST_F(SceneGameTest, AWorkersRoundTripWalksToTheShipWaitsAndWalksBack) {
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    eng::Armature* out = walker(game, SceneGame::kOutboundWalker);
    eng::Armature* back = walker(game, SceneGame::kBackWalker);

    seconds(3);  // walked 2 s to the ship, now waiting there faded out
    // The walk ends at x 330. The walker is faded to opacity 0 there but not yet switched
    // invisible; that happens when its partner takes over.
    EXPECT_FLOAT_EQ(out->getPositionX(), 330);
    EXPECT_EQ(out->getOpacity(), 0);
    EXPECT_FALSE(back->isVisible());

    seconds(2);  // 4.02 s in: the return walker has taken over
    EXPECT_FALSE(out->isVisible());
    EXPECT_TRUE(back->isVisible());
    // About one second into the way back, so the walker must be strictly between the ship at 330
    // and the factory end at 660.
    EXPECT_GT(back->getPositionX(), 330);
    EXPECT_LT(back->getPositionX(), 660);

    seconds(1.3);  // 6.13 s: round trip done, the next one starts at once
    EXPECT_TRUE(out->isVisible());
    EXPECT_FALSE(back->isVisible());
    // The new walk is some 0.17 s old. At 330 units in 2 s that makes about 28 units, enough to
    // tell it from standing at 660.
    EXPECT_LT(out->getPositionX(), 660);
}

TEST_F(SceneGameTest, TheFactoryLevelSetsHowManyWorkersWalkAndTheBuildingsShowTheLevels) {
    struct Case {
        int factoryLevel;
        int cargoLevel;
        int workers;
    };
    record().info.planet = 4;  // the planet whose factory has 40 levels
    // The levels sit on both sides of the steps of eight: 7 / 8 + 1 = 1 worker but 8 / 8 + 1 = 2,
    // and 31 still gives 4 where 32 gives 5.
    for (const Case c : {Case{7, 0, 1}, Case{8, 3, 2}, Case{15, 0, 2}, Case{16, 0, 3}, Case{31, 1, 4}, Case{32, 2, 5}}) {
        SCOPED_TRACE("factory level " + std::to_string(c.factoryLevel));
        record().setCurrentFactoryLevel(c.factoryLevel);
        record().setCurrentCargoLevel(c.cargoLevel);
        // The screen is built but not entered: worker numbers and building looks are settled by
        // create(), with no frame run.
        auto screen = SceneGame::create();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->getWorkerCount(), c.workers);
        for (int slot = 0; slot < SceneGame::kMaxWorkers; ++slot) {
            // Slots beyond the number of workers have no walker nodes at all, so the lookup must
            // give null and not a hidden node.
            const bool used = slot < c.workers;
            EXPECT_EQ(screen->getChildByTag(SceneGame::kOutboundWalker + slot) != nullptr, used) << slot;
            EXPECT_EQ(screen->getChildByTag(SceneGame::kBackWalker + slot) != nullptr, used) << slot;
        }
        // The movement names carry the level with two digits, so level 7 is "ani07". With two
        // digits the text takes six of the eight bytes, the closing zero included.
        char factory[8], cargo[8];
        std::snprintf(factory, sizeof factory, "ani%02d", c.factoryLevel);
        std::snprintf(cargo, sizeof cargo, "ani%02d", c.cargoLevel);
        EXPECT_EQ(walker(screen.get(), SceneGame::kFactoryBuilding)->getAnimation()->getCurrentMovementID(), factory);
        EXPECT_EQ(walker(screen.get(), SceneGame::kCargoBuilding)->getAnimation()->getCurrentMovementID(), cargo);
    }
}

TEST_F(SceneGameTest, WorkerKindsFromTheResearchesGiveTheProductionAmount) {
    struct Case {
        std::vector<int> researched;
        int factoryLevel;
        std::vector<int> kinds;
        int amount;
    };
    // Researches 15 to 19 belong to slots 0 to 4 and turn the worker there into kind id - 14; a
    // slot without its research keeps kind 0. The amount is the highest kind present plus one.
    // Researches 15 and 17 with three workers give kinds 1, 0, 3 and the amount 4, but with a
    // single worker the third slot is missing and the amount is 2.
    const std::vector<Case> cases = {
        {{}, 32, {0, 0, 0, 0, 0}, 1},
        {{15, 17}, 16, {1, 0, 3}, 4},
        {{15, 17}, 1, {1}, 2},
        {{19}, 31, {0, 0, 0, 0}, 1},  // kind 5 belongs to the fifth worker, absent here
        {{19}, 32, {0, 0, 0, 0, 5}, 6},
        {{15, 16, 17, 18, 19}, 24, {1, 2, 3, 4}, 5},
    };
    record().info.planet = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE("factory level " + std::to_string(c.factoryLevel) + ", " + std::to_string(c.researched.size()) +
                     " researches");
        // The record is shared by the cases, so the five researches are taken back before the case
        // sets its own.
        for (int id = 15; id <= 19; ++id) research(id, false);
        for (int id : c.researched) research(id);
        record().setCurrentFactoryLevel(c.factoryLevel);
        auto screen = SceneGame::create();
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->getWorkerCount(), static_cast<int>(c.kinds.size()));
        for (size_t slot = 0; slot < c.kinds.size(); ++slot) {
            EXPECT_EQ(screen->getWorkerKind(static_cast<int>(slot)), c.kinds[slot]) << slot;
            // The way back is named after the kind as well: kind 3 plays "ani_3_02".
            EXPECT_EQ(walker(screen.get(), SceneGame::kBackWalker + static_cast<int>(slot))->getAnimation()->getCurrentMovementID(),
                      "ani_" + std::to_string(c.kinds[slot]) + "_02");
        }
        EXPECT_EQ(screen->getWorkerAmount(), c.amount);
        // The factory layer holds its own copy of the number for production, so it has to agree
        // with the screen's.
        EXPECT_EQ(screen->getLayerFactory()->getWorkerAmple(), c.amount) << "what each production step adds";
    }
}

TEST_F(SceneGameTest, RebuildingTheWorkersCountsThemAnewButKeepsTheKindsOfTheVisit) {
    research(15);
    research(17);
    record().info.planet = 4;
    record().setCurrentFactoryLevel(7);
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    ASSERT_EQ(game->getWorkerCount(), 1);
    // Level 7 gives one worker, of kind 1, so the amount is 2; research 17 has no worker to act on
    // yet.
    EXPECT_EQ(game->getLayerFactory()->getWorkerAmple(), 2);

    // Bought elsewhere during the visit: it shows only when the screen is built again.
    research(16);
    record().setCurrentFactoryLevel(16);
    game->resetWorker();
    ASSERT_EQ(game->getWorkerCount(), 3);
    // Research 16 would make this worker kind 2, but the kinds were fixed when the screen was
    // built. The third worker does get kind 3 from research 17, known since then, which makes the
    // amount 3 + 1 = 4.
    EXPECT_EQ(game->getWorkerKind(1), 0);
    EXPECT_EQ(game->getWorkerAmount(), 4);
    EXPECT_EQ(game->getLayerFactory()->getWorkerAmple(), 4);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_GT(walker(game, SceneGame::kOutboundWalker + slot)->getNumberOfRunningActions(), 0u) << "walks at once";
    // The waits run from the rebuild, not from the landing: slot 1 sets out after one second, slot
    // 2 after two.
    seconds(1.5);
    EXPECT_LT(walker(game, SceneGame::kOutboundWalker + 1)->getPositionX(), 660) << "slot 1 waited its second";
    EXPECT_EQ(walker(game, SceneGame::kOutboundWalker + 2)->getPositionX(), 660) << "slot 2 still waits";

    // A level that keeps the number of workers leaves the walkers alone.
    const eng::Node* before = game->getChildByTag(SceneGame::kOutboundWalker);
    const float x = before->getPositionX();
    // 17 / 8 + 1 is still 3, so the reset finds the number of workers unchanged.
    record().setCurrentFactoryLevel(17);
    game->resetWorker();
    EXPECT_EQ(game->getChildByTag(SceneGame::kOutboundWalker), before);
    // One frame is enough, since a walker covers 165 units a second, almost three in a frame.
    frames(1);
    EXPECT_NE(before->getPositionX(), x) << "still on its walk";
}

TEST_F(SceneGameTest, ARebuildBeforeTheLandingStillLeavesOneWalkPerWorker) {
    record().setCurrentFactoryLevel(1);
    ASSERT_NE(enter(), nullptr);
    // The record now asks for two workers, while the screen was built with one.
    record().setCurrentFactoryLevel(8);
    game->resetWorker();  // a factory purchase while the ship is still coming down
    ASSERT_EQ(game->getWorkerCount(), 2);
    ASSERT_TRUE(land());
    // Both the rebuild and the end of the landing could start the walks. A count of 2 would mean
    // that they both did and that the worker is moved twice over.
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(walker(game, SceneGame::kOutboundWalker + slot)->getNumberOfRunningActions(), 1u) << slot;
    // A single walk has reached about 660 - 165 = 495 by now, which is above the limit of 660 -
    // 198 = 462. Two at once would be near 330 and below it.
    seconds(1);
    // One walk moves 330 units in 2 s; two at once would be twice as far.
    EXPECT_GT(walker(game, SceneGame::kOutboundWalker)->getPositionX(), 660 - 330 * 0.6);
}

TEST_F(SceneGameTest, ABreakdownFreezesTheWalkersWhereTheyAreUntilTheRepair) {
    record().setCurrentFactoryLevel(8);
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    seconds(1);
    eng::Armature* out = walker(game, SceneGame::kOutboundWalker);
    game->getLayerEvent()->startTroubleDrill();
    ASSERT_TRUE(game->getLayerDrill()->isBroken());
    // Place and pose are noted separately, because the walk is an action and the leg movement an
    // animation, and both have to stop.
    const float frozenAt = out->getPositionX();
    const double pose = out->getAnimation()->getElapsed();
    seconds(2);
    // Exact equality is meant here: a frozen walker must not move by even a fraction.
    EXPECT_EQ(out->getPositionX(), frozenAt);
    EXPECT_EQ(out->getAnimation()->getElapsed(), pose);

    game->endEvent(1);  // what a touch on the breakdown overlay does
    EXPECT_FALSE(game->getLayerDrill()->isBroken());
    // The breakdown came one second into a two-second walk, so after another half second the
    // worker is still outbound and its x must have become smaller.
    seconds(0.5);
    EXPECT_LT(out->getPositionX(), frozenAt) << "walks on from where it stopped";
    EXPECT_GT(out->getAnimation()->getElapsed(), pose);
}

TEST_F(SceneGameTest, TheWeatherButtonComesWithItsResearchDimmedAndLightsForTheWeather) {
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    EXPECT_EQ(game->getLayerUI()->getButton(SceneGame::kWeatherButton), nullptr) << "not researched";
    game->resetWeatherButton(true);  // nothing to light

    // The button is made while the screen is built, so the research shows after entering again.
    research(1);
    ASSERT_NE(enter(), nullptr);
    eng::Widget* weather = game->getLayerUI()->getButton(SceneGame::kWeatherButton);
    ASSERT_NE(weather, nullptr);
    // The button exists but is hidden until the ship is down, like the map button.
    EXPECT_FALSE(weather->isVisible());
    ASSERT_TRUE(land());
    EXPECT_TRUE(weather->isVisible());
    // Without weather the button can be seen but is dimmed and takes no touch.
    EXPECT_FALSE(weather->isTouchEnabled());
    EXPECT_FALSE(weather->isBright());

    game->getLayerEvent()->startWeather();
    EXPECT_TRUE(weather->isTouchEnabled());
    EXPECT_TRUE(weather->isBright());
    // The touch ends the event, and ending it must also put the button back to its dimmed state.
    tap(weather);  // dispels it
    EXPECT_FALSE(game->getLayerEvent()->isEventActive());
    EXPECT_FALSE(weather->isTouchEnabled());
    EXPECT_FALSE(weather->isBright());
}

TEST_F(SceneGameTest, TabsSlideThePanelsInAndTheirCloseButtonsOut) {
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    eng::Widget* drillTab = game->getTouchGroup()->getWidgetByTag(SceneGame::kDrillTab);
    eng::Widget* factoryTab = game->getTouchGroup()->getWidgetByTag(SceneGame::kFactoryTab);

    tap(drillTab);
    EXPECT_TRUE(game->getLayerDrill()->isShown());
    EXPECT_FALSE(drillTab->isTouchEnabled());
    // Gives the panel time to slide in, so that it covers the drill area that is touched next.
    seconds(0.3);
    // The drill area under the slid-in panel does not open the drill-part shop.
    tap(area(game, SceneGame::kDrillArea));
    EXPECT_FALSE(dynamic_cast<LayerDrillUpgrade*>(game->getChildByTag(SceneGame::kLayerDrillUpgrade))->isOpen());
    EXPECT_FALSE(popupOpen());
    tap(game->getLayerDrill()->getCloseButton());
    EXPECT_FALSE(game->getLayerDrill()->isShown());
    EXPECT_TRUE(drillTab->isTouchEnabled());
    // One sound for the tab and one for the close button; the touch on the covered area adds none.
    EXPECT_EQ(soundCount("fx/fx_drillrectouch.mp3"), 2);

    tap(factoryTab);
    // The two tabs differ: the factory tab disappears while its panel is out, the drill tab stays
    // and just stops taking touches.
    EXPECT_FALSE(factoryTab->isVisible());
    seconds(0.3);
    eng::TouchGroup* panel = game->getLayerFactory()->getTouchGroup();
    // In the factory panel the widget tagged 115 is the one that closes it.
    tap(findTagged<eng::Widget>(panel, 115));
    EXPECT_TRUE(factoryTab->isVisible());
    EXPECT_TRUE(factoryTab->isTouchEnabled());
    seconds(0.3);
    // Closed means back at the resting place, where the panel stood before the tab was touched.
    EXPECT_FLOAT_EQ(panel->getPositionX(), LayerFactory::kRestX);
}

TEST_F(SceneGameTest, TheMineralPanelLocksOnAButtonAndSellsOnTheSellArea) {
    const int planet = record().info.planet;
    // Mineral 0 is there to be sold and mineral 1 to be locked, so that one sale shows both
    // outcomes.
    record().setResourceQt(planet, 0, 10);
    record().setResourceQt(planet, 1, 7);
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    tap(game->getTouchGroup()->getWidgetByTag(SceneGame::kFactoryTab));
    seconds(0.3);
    eng::TouchGroup* panel = game->getLayerFactory()->getTouchGroup();

    tap(findTagged<eng::Button>(panel, 11));  // mineral 1
    // The lock is kept in the record for this planet, not just on the button.
    EXPECT_EQ(record().info.planetResources.get(planet)->resources.get(1)->locked, 1);

    // Production goes on meanwhile, so the worth is taken right before the sale.
    const ResourceData* prices = Singleton<ResourceData>::instance();
    // Adds up the stock times price of the unlocked minerals, which is what the sale should pay.
    // No frame is run between this sum and the touch on the sell area.
    int64_t worth = 0;
    for (int id = 0; id < LayerFactory::kResourceCount; ++id)
        if (id != 1) worth += record().getResourceQt(planet, id) * prices->getSalePrice(id);
    // The ten units set at the start must be in the sum, and production may have added more, hence
    // not an exact number.
    ASSERT_GE(worth, 10 * prices->getSalePrice(0));
    const int64_t coins = record().info.coin;
    tap(findTagged<eng::Widget>(panel, 102));
    EXPECT_EQ(record().info.coin, coins + worth);
    EXPECT_EQ(record().getResourceQt(planet, 0), 0);
    EXPECT_EQ(record().getResourceQt(planet, 1), 7) << "locked";
    // The bar has to show the new total straight after the sale.
    auto* coinLabel = dynamic_cast<eng::TextAtlas*>(game->getLayerUI()->getBarLayout()->getChildByTag(101));
    ASSERT_NE(coinLabel, nullptr);
    EXPECT_EQ(coinLabel->getString(), std::to_string(record().info.coin));
}

TEST_F(SceneGameTest, TheUpgradeShopsOpenOneAtATimeAndHandTheMapButtonBackWhenClosed) {
    struct Case {
        const char* name;
        int area;
        int layerTag;
    };
    for (const Case c : {Case{"drill", SceneGame::kDrillArea, SceneGame::kLayerDrillUpgrade},
                         Case{"factory", SceneGame::kFactoryArea, SceneGame::kLayerFactoryUpgrade},
                         Case{"cargo", SceneGame::kCargoArea, SceneGame::kLayerCargoUpgrade}}) {
        SCOPED_TRACE(c.name);
        // A new screen for each shop, so that nothing is left over from the one before.
        ASSERT_NE(enter(), nullptr);
        ASSERT_TRUE(land());
        eng::Node* shop = game->getChildByTag(c.layerTag);
        ASSERT_NE(shop, nullptr);
        // The shops are built along with the screen and parked 960 units below it; opening moves a
        // shop to 0 instead of creating it.
        EXPECT_EQ(shop->getPositionY(), -960);
        // The three shops are asked through their own classes. A missing layer counts as closed.
        auto isOpen = [&](int tag) {
            eng::Node* n = game->getChildByTag(tag);
            if (auto* d = dynamic_cast<LayerDrillUpgrade*>(n)) return d->isOpen();
            if (auto* f = dynamic_cast<LayerFactoryUpgrade*>(n)) return f->isOpen();
            if (auto* g = dynamic_cast<LayerCargoUpgrade*>(n)) return g->isOpen();
            return false;
        };

        tap(area(game, c.area));
        EXPECT_TRUE(isOpen(c.layerTag));
        // Already in place with no time passed: opening is immediate, and it is the closing that
        // slides.
        EXPECT_EQ(shop->getPositionY(), 0);
        EXPECT_TRUE(popupOpen());
        EXPECT_FALSE(mapButton(game)->isVisible());
        if (auto* d = dynamic_cast<LayerDrillUpgrade*>(shop)) {
            // The drill shop offers several kinds of part and must start with the first one.
            EXPECT_EQ(d->getSelectedKind(), 0);
        }

        // While one is open the other areas, the tabs and the map button do nothing.
        for (int other : {SceneGame::kDrillArea, SceneGame::kFactoryArea, SceneGame::kCargoArea})
            if (other != c.area) tap(area(game, other));
        // Runs over the three shops, the touched one included, so it shows both that the others
        // stayed shut and that this one stayed open.
        for (int tag : {SceneGame::kLayerDrillUpgrade, SceneGame::kLayerFactoryUpgrade, SceneGame::kLayerCargoUpgrade})
            EXPECT_EQ(isOpen(tag), tag == c.layerTag) << tag;
        tap(game->getTouchGroup()->getWidgetByTag(SceneGame::kDrillTab));
        EXPECT_FALSE(game->getLayerDrill()->isShown());

        eng::Node* closePanel = findTagged<eng::Layout>(shop, 22);
        ASSERT_NE(closePanel, nullptr);
        tap(closePanel);
        // The shop counts as closed at once, but its place, the pop-up flag and the map button are
        // checked after the slide has run out.
        EXPECT_FALSE(isOpen(c.layerTag));
        seconds(0.4);  // the closing slide
        EXPECT_EQ(shop->getPositionY(), -960);
        EXPECT_FALSE(popupOpen());
        EXPECT_TRUE(mapButton(game)->isVisible());
    }
}

TEST_F(SceneGameTest, TheQuestBoardShopAndMineralPurchaseAreEnabledToOpenAndDisabledToClose) {
    // Has to come before enter(), since the screen adds the purchase button while it is being
    // built.
    research(10);  // the mineral purchase button
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    struct Case {
        const char* name;
        // A function and not a fixed point, so that the place is taken from the nodes at the
        // moment of the touch.
        std::function<eng::Vec2()> opener;
        int layerTag;
        int touchSounds;  // on opening
    };
    const std::vector<Case> cases = {
        {"quest board", [&] { return eng::nodeCentreInWorld(game->getLayerUI()->getButton(SceneGame::kQuestButton)); },
         SceneGame::kLayerQuest, 1},
        {"star shop", [&] { return eng::nodeCentreInWorld(game->getLayerUI()->getStarArea()); }, SceneGame::kLayerShop, 1},
        {"mineral purchase", [&] { return area(game, SceneGame::kStarRefineTouch); }, SceneGame::kLayerBuy, 2},
    };
    // Gives whether the layer is open, together with its close button. A missing or unexpected
    // layer gives false and null.
    auto state = [&](int tag) -> std::pair<bool, eng::Widget*> {
        eng::Node* n = game->getChildByTag(tag);
        if (auto* q = dynamic_cast<LayerQuest*>(n)) return {q->isEnable(), q->getCloseButton()};
        if (auto* s = dynamic_cast<LayerShop*>(n)) return {s->isEnable(), s->getCloseButton()};
        if (auto* b = dynamic_cast<LayerBuy*>(n)) return {b->isEnable(), b->getCloseButton()};
        return {false, nullptr};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(state(c.layerTag).first) << "built disabled";
        // The cases share one visit and so one sound history, hence the count is taken before each
        // touch.
        const int touches = soundCount("fx/fx_touch.mp3");
        tap(c.opener());
        EXPECT_TRUE(state(c.layerTag).first);
        EXPECT_TRUE(popupOpen());
        EXPECT_FALSE(mapButton(game)->isVisible());
        EXPECT_EQ(soundCount("fx/fx_touch.mp3"), touches + c.touchSounds);
        for (int other : {SceneGame::kLayerQuest, SceneGame::kLayerShop, SceneGame::kLayerBuy})
            if (other != c.layerTag) {
                EXPECT_FALSE(state(other).first) << other;
            }

        // Unlike the upgrade shops these close without a slide, so the flag and the map button are
        // checked with no time in between.
        tap(state(c.layerTag).second);
        EXPECT_FALSE(state(c.layerTag).first);
        EXPECT_FALSE(popupOpen());
        EXPECT_TRUE(mapButton(game)->isVisible());
    }
    EXPECT_NE(game->getChildByTag(SceneGame::kStarRefine), nullptr);
}

TEST_F(SceneGameTest, TheMapButtonStartsOneDepartureThatTakesOffAndLeaves) {
    navigator.standIn(TestNavigator::kMap, [] {});
    auto leaves = [this] { return navigator.count(TestNavigator::kMap); };
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    EXPECT_EQ(audio.backgroundMusicFile(), "bgm/bgm_stage0.mp3");
    tap(game->getTouchGroup()->getWidgetByTag(SceneGame::kFactoryTab));

    tap(mapButton(game));
    EXPECT_TRUE(game->isLeaving());
    EXPECT_FALSE(game->getLayerDrill()->isShown());
    tap(mapButton(game));  // a second departure is refused
    // 13 frames are about 0.22 s, just past the 0.2 s after which the landing ship is exchanged
    // for the one taking off.
    frames(13);            // 0.2 s
    EXPECT_FALSE(game->isLanded());
    auto* takeOff = walker(game, SceneGame::kShipTakeOff);
    EXPECT_TRUE(takeOff->isVisible());
    EXPECT_FALSE(game->getChildByTag(SceneGame::kShipLanding)->isVisible());
    EXPECT_EQ(takeOff->getAnimation()->getCurrentMovementID(), "ani03");
    EXPECT_EQ(soundCount("fx/fx_ship1.mp3"), 1);
    // A third touch, now during the take-off, which must not start it over.
    tap(mapButton(game));
    // 73 frames since the departure, about 1.2 s; the end is due at 0.2 + 1.5 = 1.7 s.
    frames(60);
    EXPECT_EQ(leaves(), 0) << "the take-off lasts 1.5 s";
    // 113 frames make about 1.9 s, so the take-off is over.
    frames(40);
    EXPECT_EQ(leaves(), 1);
    // Three touches of the button, but a single take-off sound.
    EXPECT_EQ(soundCount("fx/fx_ship1.mp3"), 1);
    EXPECT_EQ(audio.backgroundMusicFile(), "");
    // Two more seconds, to catch a departure that one of the refused touches might still have
    // queued.
    frames(120);
    EXPECT_EQ(leaves(), 1);
}

// Stands in for the planet map: remembers what it found when it was built.
struct StandInMap : eng::Layer {
    // Static, because the scene change builds the map and the test holds no instance to ask. The
    // values outlast the map and have to be reset before a run.
    static inline int built = 0;
    static inline size_t observersAtBuild = 0;
    static inline std::string runningAtBuild;
    static eng::RefPtr<StandInMap> create() { return eng::RefPtr<StandInMap>(new StandInMap()); }
    static eng::RefPtr<eng::Scene> scene() {
        auto s = eng::Scene::create();
        s->addChild(create());
        return s;
    }
    StandInMap() {
        ++built;
        eng::Director& d = eng::Director::get();
        // Read in the constructor, since the moment of building is what matters: a screen still
        // alive then would still have its observers registered.
        observersAtBuild = d.getNotificationCenter().observerCount();
        const eng::Scene* running = d.getRunningScene();
        // The kind of the first node in the running scene, or an empty string when there is no
        // scene or it has no children.
        runningAtBuild = running && running->getChildrenCount() ? running->getChildren().front()->kind() : "";
    }
};

TEST_F(SceneGameTest, LeavingForTheMapReleasesTheMiningScreenBeforeTheMapIsBuilt) {
    StandInMap::built = 0;
    navigator.standIn(TestNavigator::kMap, [] { ChangeScene<StandInMap>::request(); });
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    // Without an observer at this point, finding none later would prove nothing.
    ASSERT_GE(director.getNotificationCenter().observerCount(), 1u) << "the screen listens for star purchases";
    tap(mapButton(game));
    game = nullptr;  // from here on the screen may be gone
    // Stops at the frame in which the map is built. The limit of 200 frames, over 3 s, leaves room
    // for the 1.7 s of the departure.
    for (int i = 0; i < 200 && StandInMap::built == 0; ++i) director.stepFrame();
    ASSERT_EQ(StandInMap::built, 1);
    EXPECT_EQ(StandInMap::observersAtBuild, 0u) << "the mining screen and its layers were gone";
    // A scene of its own runs between the two screens, so the mining screen can go before the map
    // comes.
    EXPECT_EQ(StandInMap::runningAtBuild, "ChangeScene");
    frames(3);
    EXPECT_EQ(StandInMap::built, 1);
    // StandInMap does not override kind(), so the name is the one of its base class.
    EXPECT_EQ(std::string(director.getRunningScene()->getChildren().front()->kind()), "Layer");
}

TEST_F(SceneGameTest, WithNoNavigatorInstalledTheEndOfTheVisitEndsTheRun) {
    Navigator::install(nullptr);
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    tap(mapButton(game));
    // The touch alone does not end the run; the take-off is still played first.
    EXPECT_FALSE(director.isEnded());
    // Longer than the 1.7 s that the departure takes.
    seconds(2);
    EXPECT_TRUE(director.isEnded());
}

TEST_F(SceneGameTest, TheTutorialChainOpensThePanelsItTalksAbout) {
    gTutoPalnet = 0;
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(game->getChildByTag(SceneGame::kLayerTuto), nullptr) << "no card once the first has been seen";

    // With this value the first card on the screen is step 2.
    gTutoPalnet = 1;
    ASSERT_NE(enter(), nullptr);
    auto* card = dynamic_cast<LayerTuto*>(game->getChildByTag(SceneGame::kLayerTuto));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getStep(), 2);
    eng::Widget* drillTab = game->getTouchGroup()->getWidgetByTag(SceneGame::kDrillTab);
    eng::Widget* factoryTab = game->getTouchGroup()->getWidgetByTag(SceneGame::kFactoryTab);

    // Lists the steps of the cards among the screen's children, in child order, so the last entry
    // is the card added last.
    auto cards = [&] {
        std::vector<int> steps;
        for (const auto& child : game->getChildren())
            if (auto* t = dynamic_cast<LayerTuto*>(child.get())) steps.push_back(t->getStep());
        return steps;
    };
    // Step 3 slides the drill panel in, locks its tab and adds a card next to the one for step 2.
    game->setTutoNext(3);
    EXPECT_TRUE(game->getLayerDrill()->isShown());
    EXPECT_FALSE(drillTab->isTouchEnabled());
    EXPECT_EQ(cards(), (std::vector<int>{2, 3}));
    // Step 4 changes over: the drill panel goes and its tab is freed, then the factory panel comes
    // in and its tab is locked.
    game->setTutoNext(4);
    EXPECT_FALSE(game->getLayerDrill()->isShown());
    EXPECT_TRUE(drillTab->isTouchEnabled());
    EXPECT_FALSE(factoryTab->isTouchEnabled());
    seconds(0.3);
    EXPECT_LT(game->getLayerFactory()->getTouchGroup()->getPositionX(), LayerFactory::kRestX) << "slid in";
    // Brings no new card, so the last one is still that of step 4.
    game->setTutoNext(42);
    EXPECT_EQ(cards().back(), 4);
    // Ends the talk about the factory: its tab takes touches again and the panel slides back to
    // rest.
    game->setTutoNext(999);
    EXPECT_TRUE(factoryTab->isTouchEnabled());
    seconds(0.3);
    EXPECT_FLOAT_EQ(game->getLayerFactory()->getTouchGroup()->getPositionX(), LayerFactory::kRestX);
}

}  // namespace
