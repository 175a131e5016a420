// The mineral panel's sale, locks, refinery badge, and the panel's slide and touch routing.
#include "FactoryTestSupport.h"

#include "core/ScrollBar.h"
#include "core/Singleton.h"
#include "game/LayerFactory.h"
#include "player/HistoryData.h"
#include "core/Amount.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Sells a planet's minerals through the factory panel and checks balance, stock, locks, history,
// saved text and sound against worked-out figures. The constructor stocks the record, a test
// adjusts it, and build() then puts a fresh panel and a hidden coin effect into the scene. From
// there tests call the panel directly or send touches through the director, and read the outcome
// from the record and from nodes found by tag. Where a test builds more than once, it removes the
// old panel first, since the helpers read the one built last.
class FactorySale : public MiningTest {
protected:
    FactorySale() {
        // Sale prices in the fixture are 10 + id.
        info->setResourceQt(0, 0, 5);    // 50 coins
        info->setResourceQt(0, 2, 3);    // locked below
        info->setResourceQt(0, 12, 2);   // a rare find, 44 coins
        info->setResourceQt(1, 4, 9);    // another planet's stock is not for sale here
        lockedStock(2) = 1;
    }
    int& lockedStock(int id) { return info->info.planetResources.get(0)->resources.get(id)->locked; }
    LayerFactory* build() {
        panel = LayerFactory::create(1);
        scene->addChild(panel);
        Director::get().getArmatureDataManager().addArmatureFileInfo("coin.ExportJson");
        // The scene's sale effect, as the mining screen puts it in.
        coin = Armature::create("coin");
        coin->setVisible(false);
        panel->getTouchGroup()->addChild(coin, 5000, 5000);
        return panel.get();
    }
    Node* panelLayout() const { return panel->getTouchGroup()->getChildByTag(0); }
    ScrollView* list() const { return dynamic_cast<ScrollView*>(panelLayout()->getChildByTag(2)); }
    // Tags in the list are offsets from the mineral id: 60 + id is the lock picture and 80 + id
    // the quantity, so mineral 2 has 62 and 82.
    Node* inGrid(int tag) const { return list()->getInnerContainer()->getChildByTag(tag); }
    std::string label(int id) const { return dynamic_cast<TextAtlas*>(inGrid(id + 80))->getString(); }
    const IntMap<History>& history() const { return Singleton<HistoryData>::instance()->entries(); }
    void setRefinery(int state, int ampState, int level) {
        MyLab* lab = info->getLabData(9);
        lab->state = state;
        lab->ampState = ampState;
        lab->level = level;
    }

    RefPtr<LayerFactory> panel;
    RefPtr<Armature> coin;
};

TEST_F(FactorySale, SellsUnlockedStockAtTheRefineryMultiplier) {
    // The fixture's refinery steps are worth 60 and 120.
    struct Case {
        int state, ampState, level;
        int64_t multiplier;
    };
    // In these rows the multiplier rises above 1 when state is 2 and ampState is 1, and level then
    // picks the step: 0 gives 60, 1 gives 120. The first three rows miss one or both conditions.
    const Case cases[] = {{0, 0, 0, 1}, {2, 0, 1, 1}, {2, 2, 1, 1}, {2, 1, 0, 60}, {2, 1, 1, 120}};
    for (const Case& c : cases) {
        const std::string what = "refinery " + std::to_string(c.state) + "/" + std::to_string(c.ampState) + " step " +
                                 std::to_string(c.level);
        // The previous case sold these two minerals out, so they are stocked again; mineral 2
        // stays at 3 because it is locked.
        info->setResourceQt(0, 0, 5);
        info->setResourceQt(0, 12, 2);
        info->info.coin = 1000;
        setRefinery(c.state, c.ampState, c.level);
        build();
        audio.clearCalls();
        const size_t entries = history().size();

        panel->mineralToCoin();

        // 94 is 5 x 10 for mineral 0 plus 2 x 22 for mineral 12. At level 1 that makes 94 x 120 =
        // 11280, and the balance ends at 12280.
        const int64_t credited = 94 * c.multiplier;
        EXPECT_EQ(info->info.coin, 1000 + credited) << what;
        EXPECT_EQ(info->getResourceQt(0, 0), 0) << what;
        EXPECT_EQ(info->getResourceQt(0, 12), 0) << what;
        EXPECT_EQ(info->getResourceQt(0, 2), 3) << what << ": locked";
        EXPECT_EQ(info->getResourceQt(1, 4), 9) << what << ": another planet";
        EXPECT_EQ(label(0), "0") << what;
        EXPECT_EQ(label(2), "3") << what;
        ASSERT_EQ(history().size(), entries + 1) << what;
        const History* entry = history().entries().back().second.get();
        EXPECT_EQ(entry->text, "Coins " + std::to_string(credited)) << what;
        EXPECT_EQ(entry->kind, 1) << what;
        EXPECT_EQ(entry->value, credited) << what;
        // The stored text must equal the record as it stands now, so a save made before the coins
        // or stocks changed would fail here.
        EXPECT_EQ(settings.getStringForKey("MYINFO", ""), info->saveText()) << what << ": saved";
        EXPECT_TRUE(played("fx/fx_coin.mp3")) << what;
        EXPECT_TRUE(coin->isVisible()) << what;
        EXPECT_EQ(coin->getAnimation()->getCurrentMovementID(), "ani00") << what;
        panel->removeFromParent();
    }
}

TEST_F(FactorySale, ASaleAtTheCeilingStopsThereAndIsStillSaved) {
    // Balance and stocks at the most a record holds: the sale cannot overflow, and the record it
    // leaves is one the reader takes back.
    info->info.coin = Amount::kMax - 10;
    info->setResourceQt(0, 0, Amount::kMax);
    info->setResourceQt(0, 12, Amount::kMax);
    setRefinery(2, 1, 1);
    build();
    panel->mineralToCoin();
    EXPECT_EQ(info->info.coin, Amount::kMax);
    EXPECT_EQ(info->getResourceQt(0, 0), 0);
    // The history keeps the capped value of the sale, kMax, and not the 10 coins the balance could
    // still take.
    EXPECT_EQ(history().entries().back().second->value, Amount::kMax);
    EXPECT_EQ(settings.getStringForKey("MYINFO", ""), info->saveText()) << "saved";
    EXPECT_TRUE(MyInfoData::checkSaveText(info->saveText()));
}

TEST_F(FactorySale, NothingToSellChangesNothing) {
    struct Case {
        const char* what;
        bool lockEverything;
    };
    for (const Case& c : {Case{"empty storage", false}, Case{"only locked stock", true}}) {
        for (int id = 0; id < 18; ++id) {
            lockedStock(id) = c.lockEverything ? 1 : 0;
            info->setResourceQt(0, id, c.lockEverything ? 5 : 0);
        }
        info->info.coin = 1000;
        // A marker that no real save would produce: if the sale wrote the record at all, this text
        // would be gone.
        settings.setStringForKey("MYINFO", "as it was");
        build();
        audio.clearCalls();
        const size_t entries = history().size();

        panel->mineralToCoin();

        EXPECT_EQ(info->info.coin, 1000) << c.what;
        EXPECT_EQ(history().size(), entries) << c.what;
        EXPECT_EQ(settings.getStringForKey("MYINFO", ""), "as it was") << c.what;
        EXPECT_TRUE(audio.calls().empty()) << c.what;
        EXPECT_FALSE(coin->isVisible()) << c.what;
        if (c.lockEverything) {
            EXPECT_EQ(info->getResourceQt(0, 0), 5) << c.what;
        }
        panel->removeFromParent();
    }
}

TEST_F(FactorySale, LockTogglesAndDecidesTheNextSale) {
    build();
    EXPECT_TRUE(inGrid(62)->isVisible());   // locked in the save
    EXPECT_FALSE(inGrid(60)->isVisible());

    panel->showLock(0);
    EXPECT_EQ(lockedStock(0), 1);
    EXPECT_TRUE(inGrid(60)->isVisible());
    EXPECT_TRUE(played("fx/fx_rectouch.mp3"));
    panel->showLock(2);
    EXPECT_EQ(lockedStock(2), 0);
    EXPECT_FALSE(inGrid(62)->isVisible());

    info->info.coin = 0;
    panel->mineralToCoin();
    // Minerals 2 and 12 are sold now: 36 + 44 = 80 coins. Mineral 0, locked a moment ago, keeps
    // its 5.
    EXPECT_EQ(info->info.coin, 3 * 12 + 2 * 22);
    EXPECT_EQ(info->getResourceQt(0, 0), 5);
    EXPECT_EQ(info->getResourceQt(0, 2), 0);

    // Ids outside the list are ignored rather than looked up.
    audio.clearCalls();
    // The list's ids run from 0 to 17, so these are the nearest ones outside; a toggle that went
    // through would have played its sound.
    panel->showLock(-1);
    panel->showLock(18);
    EXPECT_TRUE(audio.calls().empty());
}

TEST_F(FactorySale, RefineryBadgeShowsTheMultiplierOnlyWhileSwitchedOn) {
    setRefinery(2, 1, 1);
    build();
    for (int tag : {108, 109, 110, 111}) EXPECT_NE(panelLayout()->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(dynamic_cast<TextAtlas*>(panelLayout()->getChildByTag(112))->getString(), "120");
    // The star keeps turning: 45 degrees every quarter second.
    frames(30);
    EXPECT_NEAR(panelLayout()->getChildByTag(109)->getRotation(), 90, 0.5);
    panel->removeFromParent();

    // With ampState 0 the badge nodes are not created at all, rather than hidden, so the lookups
    // must give null.
    setRefinery(2, 0, 1);
    build();
    for (int tag : {108, 109, 110, 111, 112}) EXPECT_EQ(panelLayout()->getChildByTag(tag), nullptr) << tag;
}

TEST_F(FactorySale, SlidesInFromTheRightAndHandsItsTouchesToTheScene) {
    build();
    std::vector<int> tapped;
    panel->setTouchListener([&tapped](Ref* sender, TouchEventType type) {
        if (type == TouchEventType::Ended) tapped.push_back(dynamic_cast<Node*>(sender)->getTag());
    });
    TouchGroup* group = panel->getTouchGroup();
    EXPECT_FLOAT_EQ(group->getPositionX(), 960);

    panel->showLayer(true);
    panel->showLayer(true);  // a second tap mid-slide must not push it further
    EXPECT_TRUE(played("fx/fx_drillrectouch.mp3"));
    frames(15);
    EXPECT_FLOAT_EQ(group->getPositionX(), 763);
    EXPECT_FLOAT_EQ(group->getPositionY(), 4);

    const auto tap = [this](Vec2 at) {
        director.touchBegan(1, at);
        director.touchEnded(1, at);
    };
    tap({763 + 27 + 90, 4 + 22 + 39});          // the sell area
    tap({763 + 12 + 10, 4 + 301});              // the close tab
    // The list's window starts at 100 and shows 455 of 700, so at its top the content begins 245
    // below the window. Mineral 0 sits 661 up in the content, which gives 4 + 100 - 245 + 661 =
    // 520.
    tap({763 + 61, 4 + 100 + 455 - 700 + 661});  // mineral 0, list at its top
    EXPECT_EQ(tapped, (std::vector<int>{102, 115, 10}));

    panel->showLayer(false);
    frames(15);
    EXPECT_FLOAT_EQ(group->getPositionX(), 960);
}

TEST_F(FactorySale, ScrollBarFollowsTheList) {
    build();
    ScrollBar* bar = nullptr;
    for (const auto& child : panelLayout()->getChildren())
        if (auto* b = dynamic_cast<ScrollBar*>(child.get())) bar = b;
    ASSERT_NE(bar, nullptr);
    const float top = bar->getThumb()->getPositionY();
    list()->jumpToBottom();
    const float bottom = bar->getThumb()->getPositionY();
    // 455 of 700 visible: the thumb is 295.75 long and travels the remaining 159.25.
    EXPECT_NEAR(top - bottom, 455 - 455.0 * 455 / 700, 0.01);
}

}  // namespace
