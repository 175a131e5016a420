// Tests the drill-part, factory and cargo upgrade pop-ups inside the launched mining screen, through touches on their tags.
#include "UpgradeScreenFixture.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "core/UtilImage.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "game/LayerDrill.h"
#include "game/LayerFactory.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "upgrade/LayerCargoUpgrade.h"
#include "upgrade/LayerDrillUpgrade.h"
#include "upgrade/LayerFactoryUpgrade.h"
#include "widgets/LayerUI.h"

#include "engine/Armature.h"
#include "engine/SceneQuery.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Line = UpgradeRules::Line;

// The loops over this table open each line's pop-up in turn within one test, so the record carries
// over from one line to the next while the mining screen is entered afresh.
constexpr Line kLines[] = {UpgradeRules::DrillHead, UpgradeRules::Power, UpgradeRules::Engine, UpgradeRules::Factory,
                           UpgradeRules::Cargo};

// The enumerator's value is the index, so the names must stand in the order of the
// UpgradeRules::Line values, and a sixth line would need a sixth name here or the read would run
// past the array.
const char* nameOf(Line line) {
    static const char* const names[] = {"drill head", "power", "engine", "factory", "cargo"};
    return names[line];
}

// Takes a copy of the quantities of minerals 0 to 17 on one planet, so that comparing two copies
// shows a change in any of them. The same 18 is repeated where a test expects a vector of zeros.
std::vector<int64_t> stocks(const MyInfoData& data, int planet) {
    std::vector<int64_t> all;
    for (int id = 0; id < 18; ++id) all.push_back(data.getResourceQt(planet, id));
    return all;
}

// Each comparison adds 1 or 0. The count covers everything since settings.writes was last cleared,
// so a test clears it right before the action it measures.
int keyWrites(const RecordingSettings& settings, const std::string& key) {
    int n = 0;
    for (const auto& w : settings.writes) n += w.key == key;
    return n;
}

// Buys row 5 of each line with nothing to spare and follows the purchase through the record, the
// owned levels, the history, the saved keys and the drawn row. All of that is checked while the
// effect is still running; only the message waits for its end.
TEST_F(UpgradeScreenTest, BuyingWithExactlyThePriceLeavesZerosAndTakesOnlyTheCurrentPlanetsStock) {
    for (Line line : kLines) {
        SCOPED_TRACE(nameOf(line));
        game = nullptr;
        // Planet 1 and not 0, so that a payment taken from planet 0 by mistake shows up against
        // the copy of its stock made below.
        record().info.planet = 1;
        ASSERT_NE(open(line), nullptr);
        LayerUpgrade* shown = screen(line);
        // Row 5 with rows 1 to 4 never bought.
        LevelInfo& five = row(line, 5);
        // Rows 1 to 4 must be unowned beforehand, because the test also shows that a row can be
        // bought over a gap and that the skipped rows are not handed out with it.
        for (int r = 1; r <= 4; ++r) ASSERT_EQ(row(line, r).hold, HoldState::NotOwned) << r;
        ASSERT_EQ(five.hold, HoldState::NotOwned);
        ASSERT_GT(five.price, 0);
        // The later check that all 18 stocks of planet 1 are 0 relies on this leaving no mineral
        // there beyond what the row asks for.
        payableExactly(five);
        // Another planet holding enough changes nothing.
        for (const auto& [k, need] : five.needMinerals) record().setResourceQt(0, need->resourceId, need->amount + 7);
        // Copied after planet 0 has received each asked amount plus 7, so it describes a planet
        // that could have paid too.
        const std::vector<int64_t> elsewhere = stocks(record(), 0);
        // Serves twice: as the count that must grow by one, and as the index of the new entry,
        // since an entry appended to n others sits at index n.
        const int historyBefore = Singleton<HistoryData>::instance()->size();
        const int upgradeSounds = soundCount("fx/fx_upgrade.mp3");
        // Drops the writes made while setting up, so that the key counts below belong to the
        // purchase alone.
        settings.writes.clear();

        buy(line, 5);
        EXPECT_EQ(record().info.coin, 0);
        EXPECT_EQ(stocks(record(), 1), std::vector<int64_t>(18, 0));
        EXPECT_EQ(stocks(record(), 0), elsewhere);
        EXPECT_EQ(UpgradeRules::playerLevel(record(), line), 5);
        EXPECT_EQ(five.hold, HoldState::InUse);
        EXPECT_EQ(row(line, 0).hold, HoldState::Owned) << "the starting part stays the player's";
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(row(line, r).hold, HoldState::NotOwned) << r;
        EXPECT_EQ(shown->getInUseLevel(screenOf(line).kind), 5);
        EXPECT_TRUE(shown->isBusy());
        EXPECT_EQ(soundCount("fx/fx_upgrade.mp3"), upgradeSounds + 1);
        ASSERT_EQ(Singleton<HistoryData>::instance()->size(), historyBefore + 1);
        // The three drill parts share text 314, while the factory has 315 and cargo 316. The same
        // text is expected in the history at once and as the message after the effect.
        const int done = line == UpgradeRules::Factory ? 315 : line == UpgradeRules::Cargo ? 316 : 314;
        EXPECT_EQ(Singleton<HistoryData>::instance()->entries().get(historyBefore)->text, text(done));
        // The record first, then the owned levels.
        ASSERT_EQ(keyWrites(settings, "MYINFO"), 1);
        ASSERT_EQ(keyWrites(settings, "MYHOLD"), 1);
        // The asserts above make sure each key was written exactly once, so a position left at 0
        // cannot pass for a key that was not found.
        size_t info = 0, hold = 0;
        for (size_t i = 0; i < settings.writes.size(); ++i) {
            if (settings.writes[i].key == "MYINFO") info = i;
            if (settings.writes[i].key == "MYHOLD") hold = i;
        }
        EXPECT_LT(info, hold);
        // The bought row is drawn in use: the stamp and a button that does nothing.
        auto* button = rowButton(line, 5);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getNormalPicture(), "game_ui_select_button.png");
        EXPECT_NE(shown->getRow(screenOf(line).kind, 5)->getChildByTag(LayerUpgrade::kStamp), nullptr);

        // Long enough for the effect to run out; the message is set at its end, not at the moment
        // of payment.
        seconds(1.1);
        EXPECT_FALSE(shown->isBusy());
        EXPECT_EQ(message(), text(done));
    }
}

// Each case gives the player exactly the price, then takes away at most one thing, so a refusal
// can have only the one cause the case names. A refused purchase is compared with copies taken
// just before the press, a granted one with the row that was bought.
TEST_F(UpgradeScreenTest, RefusalsPayNothingAndFreeTheScreenAtOnce) {
    const LabData& lab = *Singleton<LabData>::instance();
    struct Case {
        const char* name;
        Line line;
        // The row to buy; no lower row is bought first.
        int row;
        int research;      // the gate research to complete first, or -1
        int64_t coinsOff;  // fewer coins than the price
        int64_t stockOff;  // fewer of the first mineral than asked
        int refusal;       // 0: bought
    };
    // The thresholds are read from the lab table, so the cases move along with its values instead
    // of repeating them.
    const int engineAt = lab.labParams[LabData::EngineGate];
    const int drillAt = lab.labParams[LabData::DrillGate];
    const int factoryAt = lab.labParams[LabData::FactoryGate];
    const int cargoAt = lab.labParams[LabData::CargoGate];
    // A gate refuses the row equal to its threshold and lets the row below pass. The engine shows
    // all three sides: refused at the threshold with 405, bought one below it, and bought at the
    // threshold once its gate research is complete. Power's row 17 is bought with no research at
    // all.
    const Case cases[] = {
        {"a coin short", UpgradeRules::DrillHead, 1, -1, 1, 0, 110},
        {"a mineral short", UpgradeRules::Cargo, 2, -1, 0, 1, 110},
        {"engine at its threshold", UpgradeRules::Engine, engineAt, -1, 0, 0, 405},
        {"engine one below", UpgradeRules::Engine, engineAt - 1, -1, 0, 0, 0},
        {"engine researched", UpgradeRules::Engine, engineAt, Research::EngineGate, 0, 0, 0},
        {"drill head at its threshold", UpgradeRules::DrillHead, drillAt, -1, 0, 0, 406},
        {"drill head one below", UpgradeRules::DrillHead, drillAt - 1, -1, 0, 0, 0},
        {"factory at its threshold", UpgradeRules::Factory, factoryAt, -1, 0, 0, 407},
        {"factory one below", UpgradeRules::Factory, factoryAt - 1, -1, 0, 0, 0},
        {"cargo at its threshold", UpgradeRules::Cargo, cargoAt, -1, 0, 0, 408},
        {"power's last row", UpgradeRules::Power, 17, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = nullptr;
        // Undoes the gate researches left by an earlier case, so the order of the cases does not
        // matter. The loop relies on the ids from EngineGate to CargoGate being consecutive.
        for (int id = Research::EngineGate; id <= Research::CargoGate; ++id) research(id, false);
        if (c.research >= 0) research(c.research);
        ASSERT_NE(open(c.line), nullptr);
        LevelInfo& info = row(c.line, c.row);
        payableExactly(info);
        record().info.coin -= c.coinsOff;
        if (c.stockOff) {
            const NeedMineral* first = info.needMinerals.get(0);
            // The amount must be above 0, or taking one away would leave a negative stock instead
            // of a believable shortage.
            ASSERT_TRUE(first && first->amount > 0);
            record().setResourceQt(record().info.planet, first->resourceId, first->amount - c.stockOff);
        }
        // Read after the shortages are applied, so a refusal is measured against what the player
        // held when pressing the button.
        const int64_t coins = record().info.coin;
        const std::vector<int64_t> stock = stocks(record(), record().info.planet);
        const int levelBefore = UpgradeRules::playerLevel(record(), c.line);
        settings.writes.clear();

        buy(c.line, c.row);
        if (c.refusal) {
            // No time passes between the press and this check: a refusal speaks at once, whereas a
            // purchase speaks when its effect ends.
            EXPECT_EQ(message(), text(c.refusal));
            EXPECT_EQ(record().info.coin, coins);
            EXPECT_EQ(stocks(record(), record().info.planet), stock);
            EXPECT_EQ(info.hold, HoldState::NotOwned);
            EXPECT_EQ(UpgradeRules::playerLevel(record(), c.line), levelBefore);
            EXPECT_FALSE(screen(c.line)->isBusy());
            EXPECT_TRUE(settings.writes.empty());
        } else {
            // The granted cases all have coinsOff 0, so paying the exact price must leave no
            // coins.
            EXPECT_EQ(record().info.coin, 0);
            EXPECT_EQ(info.hold, HoldState::InUse);
            EXPECT_EQ(UpgradeRules::playerLevel(record(), c.line), c.row);
        }
    }
}

// One purchase is followed through three stages that must stay in this order: the count, a second
// press while the screen is busy, and a close while it is still busy. Any wait added between them
// could let the effect end too early.
TEST_F(UpgradeScreenTest, TheEffectCountsToAHundredHoldsOffASecondPurchaseAndEndsEvenWhenClosed) {
    ASSERT_NE(open(UpgradeRules::DrillHead), nullptr);
    LayerUpgrade* shown = screen(UpgradeRules::DrillHead);
    plenty(0);
    buy(UpgradeRules::DrillHead, 1);
    ASSERT_TRUE(shown->isBusy());
    eng::Layout* effect = shown->getEffect();
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->getChildByTag(LayerUpgrade::kGlow)->getBlendFunc(), eng::BlendFunc::kAdditive);
    auto* number = dynamic_cast<eng::Text*>(effect->getChildByTag(LayerUpgrade::kCount));
    ASSERT_NE(number, nullptr);
    // Starts with the figure shown right after the purchase. The label is then read after every
    // single frame and a figure is added only when it differs from the last, so the list keeps
    // each step once and a skipped step would be missing from it.
    std::vector<std::string> counted{number->getString()};
    for (int f = 0; f < 40; ++f) {
        frames(1);
        if (number->getString() != counted.back()) counted.push_back(number->getString());
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));

    // A second purchase during the effect: nothing is paid or said.
    const int64_t coins = record().info.coin;
    // Row 2 is affordable, so only the running effect can be what holds this purchase back.
    buy(UpgradeRules::DrillHead, 2);
    EXPECT_EQ(record().info.coin, coins);
    EXPECT_EQ(row(UpgradeRules::DrillHead, 2).hold, HoldState::NotOwned);
    // Empty also because the first purchase has not announced itself yet; its text 314 is expected
    // only after the effect.
    EXPECT_EQ(message(), "");

    // Closing during the effect closes, and the effect still ends and frees the screen.
    tap(shown->getClosePanel());
    // Closing clears isOpen and the shared isPopupOpen flag right away, while isBusy outlasts both
    // until the effect is over.
    EXPECT_FALSE(shown->isOpen());
    EXPECT_TRUE(shown->isBusy());
    EXPECT_FALSE(Singleton<Static>::instance()->isPopupOpen);
    // Covers the rest of the effect as well as the closing slide, which ends with the screen
    // parked at -960.
    seconds(0.5);
    EXPECT_FALSE(shown->isBusy());
    EXPECT_FALSE(effect->isVisible());
    EXPECT_EQ(message(), text(314));
    EXPECT_EQ(shown->getPositionY(), -960);
}

// Buys rows 1 and 3, then switches back and forth between them. Each switch must act on the row
// its button belongs to, including a button that was in use a moment before.
TEST_F(UpgradeScreenTest, ThePreviousInUseRowTurnsIntoAUseButtonCarryingItsOwnRow) {
    ASSERT_NE(open(UpgradeRules::DrillHead), nullptr);
    auto* shown = dynamic_cast<LayerDrillUpgrade*>(screen(UpgradeRules::DrillHead));
    eng::Node* preview = shown->getPreviewPanel();
    // Looks the child up on every call, so it returns the current text. The cast is not checked,
    // so the tag must belong to an eng::Text of the preview.
    auto label = [&](int tag) { return dynamic_cast<eng::Text*>(preview->getChildByTag(tag))->getString(); };
    const std::string totalAtStart = label(LayerDrillUpgrade::kCurrentTotal);
    plenty(0);
    // The wait is needed because a press during the effect is ignored, and row 3 would then stay
    // unbought.
    buyAndWait(UpgradeRules::DrillHead, 1);
    buyAndWait(UpgradeRules::DrillHead, 3);
    EXPECT_EQ(row(UpgradeRules::DrillHead, 0).hold, HoldState::Owned);
    EXPECT_EQ(row(UpgradeRules::DrillHead, 1).hold, HoldState::Owned);
    EXPECT_EQ(row(UpgradeRules::DrillHead, 3).hold, HoldState::InUse);
    EXPECT_EQ(label(LayerDrillUpgrade::kCurrentTotal), totalAtStart) << "written only when the screen is built";

    // The in-use row's button does nothing.
    buy(UpgradeRules::DrillHead, 3);
    EXPECT_EQ(record().info.drillLevel, 3);
    EXPECT_FALSE(shown->isBusy());

    eng::Button* use = rowButton(UpgradeRules::DrillHead, 1);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->getNormalPicture(), "game_ui_get_button.png");
    EXPECT_EQ(use->getTitleText(), text(103));
    // Taken after both purchases, to show that putting an owned row back in use costs nothing.
    const int64_t coins = record().info.coin;
    tap(use);
    EXPECT_EQ(record().info.drillLevel, 1);
    EXPECT_EQ(record().info.coin, coins);
    // A switch starts no effect, which is why the next tap can follow without waiting.
    EXPECT_FALSE(shown->isBusy());
    EXPECT_EQ(row(UpgradeRules::DrillHead, 1).hold, HoldState::InUse);
    EXPECT_EQ(row(UpgradeRules::DrillHead, 3).hold, HoldState::Owned);
    // Looked up again instead of going through the earlier pointer, so the check does not depend
    // on the row keeping the same button object.
    EXPECT_EQ(rowButton(UpgradeRules::DrillHead, 1)->getNormalPicture(), "game_ui_select_button.png");
    // And the row it turned into an owned one carries 3, not 1.
    tap(rowButton(UpgradeRules::DrillHead, 3));
    EXPECT_EQ(record().info.drillLevel, 3);
    // The in-use figure follows each switch, unlike the current total, which keeps the text it was
    // built with.
    EXPECT_EQ(label(LayerUpgrade::kInUseValue), std::to_string(row(UpgradeRules::DrillHead, 3).power));
    EXPECT_EQ(label(LayerDrillUpgrade::kCurrentTotal), totalAtStart);
}

// Reaches a quest and an achievement by buying, then again by putting the same rows back in use,
// to show that both ways report the new level.
TEST_F(UpgradeScreenTest, SwitchingBackUnlocksAndAdvancesTheSameAsBuying) {
    // Quests 0 to 3 on a new player's board ask for level 1 of the factory, the cargo line, the
    // drill head and the power unit on planet 0.
    struct Case {
        Line line;
        int quest;       // reached at row 1
        int milestone;   // the row that unlocks an achievement
        const char* id;
    };
    // For power, for example, buying row 1 achieves quest 3 and buying row 3 unlocks GS_ID_20;
    // using rows 1 and 3 again must then do both once more.
    const Case cases[] = {
        {UpgradeRules::DrillHead, 2, 2, "GS_ID_18"},
        {UpgradeRules::Power, 3, 3, "GS_ID_20"},
        {UpgradeRules::Factory, 0, 2, "GS_ID_05"},
        {UpgradeRules::Cargo, 1, 5, "GS_ID_14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.line));
        game = nullptr;
        // Emptied for each line, because the last check counts every unlock of the case and
        // expects exactly the two named ones.
        host.unlocked.clear();
        ASSERT_NE(open(c.line), nullptr);
        // The quest must still be open here, or finding it achieved after the purchase would prove
        // nothing.
        ASSERT_EQ(record().quests().get(c.quest)->status, QuestStatus::Active);
        plenty(0);

        buyAndWait(c.line, 1);
        EXPECT_EQ(record().quests().get(c.quest)->status, QuestStatus::Achieved) << "bought";
        buyAndWait(c.line, c.milestone);
        EXPECT_EQ(host.unlocks(c.id), 1) << "bought";

        // Reopens the quest that the purchase achieved, so only the switch below can achieve it
        // again.
        record().setQuestStatus(c.quest, QuestStatus::Active);
        tap(rowButton(c.line, 1));
        EXPECT_EQ(record().quests().get(c.quest)->status, QuestStatus::Achieved) << "put back in use";
        // Row 1 is below the milestone, so going back to it reports no further unlock.
        EXPECT_EQ(host.unlocks(c.id), 1);
        tap(rowButton(c.line, c.milestone));
        // The host is told again each time the milestone row comes into use; the count is not
        // limited to the first time.
        EXPECT_EQ(host.unlocks(c.id), 2) << "put back in use";
        EXPECT_EQ(host.unlocked.size(), 2u);
    }
}

// Leaves planet 2 with factory row 3 in use and row 4 owned, the reverse of the order of buying,
// so the next launch can only get it right from what the switch saved.
TEST_F(UpgradeScreenTest, PurchasesAndSwitchesAreSavedAndReadBackByTheNextLaunch) {
    record().info.planet = 2;
    ASSERT_NE(open(UpgradeRules::Factory), nullptr);
    plenty(2);
    buyAndWait(UpgradeRules::Factory, 3);
    buyAndWait(UpgradeRules::Factory, 4);
    settings.writes.clear();
    tap(rowButton(UpgradeRules::Factory, 3));  // a switch saves too
    EXPECT_EQ(keyWrites(settings, "MYINFO"), 1);
    EXPECT_EQ(keyWrites(settings, "MYHOLD"), 1);
    const int64_t coins = record().info.coin;

    relaunch();
    EXPECT_EQ(record().info.planet, 2);
    EXPECT_EQ(record().getFactoryLevel(2), 3);
    EXPECT_EQ(record().getFactoryLevel(0), 0) << "each planet keeps its own";
    EXPECT_EQ(record().info.coin, coins);
    // Fetched after the relaunch, so the rows checked are those the new launch filled from the
    // saved data.
    LevelData& levels = *Singleton<LevelData>::instance();
    EXPECT_EQ(levels.getCurrentFactoryData(2).get(3)->hold, HoldState::InUse);
    EXPECT_EQ(levels.getCurrentFactoryData(2).get(4)->hold, HoldState::Owned);
    EXPECT_EQ(levels.getCurrentFactoryData(2).get(0)->hold, HoldState::Owned);
    EXPECT_EQ(levels.getCurrentFactoryData(0).get(3)->hold, HoldState::NotOwned);
    // And the next visit's screen shows them so.
    ASSERT_NE(open(UpgradeRules::Factory), nullptr);
    EXPECT_EQ(rowButton(UpgradeRules::Factory, 3)->getNormalPicture(), "game_ui_select_button.png");
    EXPECT_EQ(rowButton(UpgradeRules::Factory, 4)->getNormalPicture(), "game_ui_get_button.png");
}

// Checks the scene behind the pop-up, not the pop-up: after every purchase or switch the matching
// node must already stand in the pose of the new level.
TEST_F(UpgradeScreenTest, APurchaseOrASwitchIsRedrawnOnTheMiningScreenItself) {
    // What each line shows on the mining screen behind the pop-up, found anew each time (a rebuild
    // replaces the node): a part of the drill, or a building, posed for the level in use.
    auto drillPart = [this](int tag) {
        // Captures the fixture and the tag, not a node, so the search goes through game at the
        // time of the call. That matters because game is a new screen for every line.
        return [this, tag]() -> eng::Node* { return game->getLayerDrill()->getContentLayout()->getChildByTag(tag); };
    };
    auto building = [this](int tag) { return [this, tag]() -> eng::Node* { return game->getChildByTag(tag); }; };
    struct Case {
        Line line;
        std::function<eng::Node*()> shown;
        const char* pose;
    };
    const Case cases[] = {
        {UpgradeRules::DrillHead, drillPart(31), "ani_drill_%02d"},
        {UpgradeRules::Power, drillPart(33), "ani_power_%02d"},
        {UpgradeRules::Engine, drillPart(32), "ani_engine_%02d"},
        {UpgradeRules::Factory, building(SceneGame::kFactoryBuilding), "ani%02d"},
        {UpgradeRules::Cargo, building(SceneGame::kCargoBuilding), "ani%02d"},
    };
    // A node that is absent or is no armature gives "none", since the cast of a null pointer is
    // null too; the comparison then fails with a readable text instead of a crash.
    auto poseOf = [](eng::Node* node) {
        auto* armature = dynamic_cast<eng::Armature*>(node);
        return armature ? armature->getAnimation()->getCurrentMovementID() : std::string("none");
    };
    // Fills in the level with at least two digits: "ani_drill_%02d" with 4 gives "ani_drill_04".
    auto posed = [](const char* format, int level) {
        char movement[32];
        std::snprintf(movement, sizeof movement, format, level);
        return std::string(movement);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.line));
        game = nullptr;
        ASSERT_NE(open(c.line), nullptr);
        // Pins the starting pose to level 0, so the pose expected after the first purchase is a
        // real change.
        ASSERT_EQ(poseOf(c.shown()), posed(c.pose, 0));
        plenty(0);
        buyAndWait(c.line, 1);
        EXPECT_EQ(poseOf(c.shown()), posed(c.pose, 1)) << "bought";
        buyAndWait(c.line, 4);
        EXPECT_EQ(poseOf(c.shown()), posed(c.pose, 4)) << "bought";
        tap(rowButton(c.line, 1));
        EXPECT_EQ(poseOf(c.shown()), posed(c.pose, 1)) << "an owned one put back in use";
    }
}

TEST_F(UpgradeScreenTest, MineralsPaidForAnUpgradeLeaveTheMineralPanelsFigures) {
    // The stock labels carry the tag 80 plus the mineral's id; a mineral without such a label
    // reads as "none".
    auto shownStock = [this](int id) {
        const auto* label = findTagged<eng::TextAtlas>(game->getLayerFactory(), 80 + id);
        return label ? UtilImage::countShown(label) : std::string("none");
    };
    // Counts the lines that really paid minerals. Without it the test would pass with nothing
    // checked if no row 5 asked for any.
    int paying = 0;
    for (Line line : kLines) {
        SCOPED_TRACE(nameOf(line));
        game = nullptr;
        // Held before the screen is built, so the panel shows them from the start.
        plenty(0);
        ASSERT_NE(open(line), nullptr);
        std::vector<int> paid;
        for (const auto& [k, need] : row(line, 5).needMinerals)
            if (need->amount > 0) paid.push_back(need->resourceId);
        if (paid.empty()) continue;
        ++paying;
        // The text on the label is passed in as well, so the expected figure is written in the
        // same unit as the one shown.
        for (int id : paid) ASSERT_EQ(shownStock(id), countInUnitOf(1'000'000, shownStock(id)));
        // No wait follows: the panel must show the lower stock at once, while the effect still
        // runs.
        buy(line, 5);
        for (int id : paid) {
            EXPECT_LT(record().getResourceQt(0, id), 1'000'000) << "mineral " << id;
            const std::string shown = shownStock(id);
            EXPECT_EQ(shown, countInUnitOf(record().getResourceQt(0, id), shown)) << "mineral " << id;
        }
    }
    EXPECT_GT(paying, 0) << "no line of the shipped tables asks for minerals at row 5";
}

// Only looks at rows, without buying, and compares the preview with the values on both sides of
// each edge.
TEST_F(UpgradeScreenTest, TheFactoryPreviewStepsItsScaleAndWorkerIconsAtTheirEdges) {
    record().info.planet = 4;  // the factory table of 40 levels
    ASSERT_NE(open(UpgradeRules::Factory), nullptr);
    eng::Node* preview = screen(UpgradeRules::Factory)->getPreviewPanel();
    struct Case {
        int level;
        float scale;
        int workers;
    };
    // Scale and icons change at different levels, so the pairs separate them: from 24 to 25 the
    // scale drops from 0.5 to 0.4 with four icons kept, while from 31 to 32 the scale stays 0.4
    // and a fifth icon appears.
    for (const Case c : {Case{7, 1.0f, 1}, Case{8, 0.8f, 2}, Case{11, 0.7f, 2}, Case{12, 0.5f, 2}, Case{24, 0.5f, 4},
                         Case{25, 0.4f, 4}, Case{31, 0.4f, 4}, Case{32, 0.4f, 5}}) {
        SCOPED_TRACE(c.level);
        tapRow(UpgradeRules::Factory, c.level);
        auto* building = dynamic_cast<eng::Armature*>(preview->getChildByTag(10));
        ASSERT_NE(building, nullptr);
        EXPECT_FLOAT_EQ(building->getScale(), c.scale);
        char movement[8];
        std::snprintf(movement, sizeof movement, "ani%02d", c.level);
        EXPECT_EQ(building->getAnimation()->getCurrentMovementID(), movement);
        EXPECT_FALSE(building->getAnimation()->isPlaying()) << "a still pose";
        int shown = 0;
        // Adds 1 for each visible icon; the five icons have consecutive tags starting at
        // kFirstWorkerIcon.
        for (int i = 0; i < 5; ++i) shown += preview->getChildByTag(LayerFactoryUpgrade::kFirstWorkerIcon + i)->isVisible();
        EXPECT_EQ(shown, c.workers);
        EXPECT_EQ(dynamic_cast<eng::Text*>(preview->getChildByTag(LayerUpgrade::kLookedAtValue))->getString(),
                  std::to_string(row(UpgradeRules::Factory, c.level).power));
    }
}

// Looks at the two rows around the cargo scale's edge, then uses a level planted in the record to
// see which purchase rebuilds the workers.
TEST_F(UpgradeScreenTest, TheCargoPreviewShrinksAbove27AndACargoPurchaseLeavesTheWorkers) {
    ASSERT_NE(open(UpgradeRules::Cargo), nullptr);
    eng::Node* preview = screen(UpgradeRules::Cargo)->getPreviewPanel();
    for (const auto& [level, scale] : {std::pair{27, 1.0f}, std::pair{28, 0.82f}}) {
        tapRow(UpgradeRules::Cargo, level);
        auto* building = dynamic_cast<eng::Armature*>(preview->getChildByTag(10));
        ASSERT_NE(building, nullptr);
        EXPECT_FLOAT_EQ(building->getScale(), scale) << level;
    }

    // A factory level that calls for three workers, which only a factory purchase acts on.
    struct Case {
        Line line;
        int workers;
    };
    // Both cases buy row 8. The factory purchase sets its own level to 8, which calls for two
    // workers; the cargo purchase must leave the single worker, where a rebuild would bring three.
    for (const Case c : {Case{UpgradeRules::Cargo, 1}, Case{UpgradeRules::Factory, 2}}) {
        SCOPED_TRACE(nameOf(c.line));
        game = nullptr;
        // Undoes the 16 left by the case before, so the screen opens with one worker again.
        record().setCurrentFactoryLevel(0);
        ASSERT_NE(open(c.line), nullptr);
        ASSERT_EQ(game->getWorkerCount(), 1);
        // Changed only after the screen is built, so the workers on it do not match the record
        // until something rebuilds them.
        record().setCurrentFactoryLevel(16);
        plenty(0);
        buy(c.line, 8);
        EXPECT_EQ(game->getWorkerCount(), c.workers);
    }
}

// Goes through one visit and the start of a second: choosing a tab, looking at a row, closing, and
// opening again with a changed record.
TEST_F(UpgradeScreenTest, TabsSwapTheListAndTheSlidesParkTheScreenBelowWhenClosed) {
    ASSERT_NE(open(UpgradeRules::DrillHead), nullptr);
    auto* shown = dynamic_cast<LayerDrillUpgrade*>(screen(UpgradeRules::DrillHead));
    EXPECT_TRUE(shown->getTabBar()->isVisible()) << "shown once the slide ends";
    EXPECT_FLOAT_EQ(shown->getListPanel(0)->getPositionX(), 408);
    EXPECT_FLOAT_EQ(shown->getPreviewPanel()->getPositionX(), 0);

    tap(shown->getTabBar()->getChildByTag(LayerUpgrade::kFirstTab + 2));
    EXPECT_EQ(shown->getSelectedKind(), 2);
    // The chosen list stands at x 408 and the other two wait hidden at 1084. The chosen tab is the
    // one that is not bright.
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(shown->getListPanel(kind)->isVisible(), kind == 2) << kind;
        EXPECT_FLOAT_EQ(shown->getListPanel(kind)->getPositionX(), kind == 2 ? 408 : 1084) << kind;
        EXPECT_EQ(shown->getPreviewPanel()->getChildByTag(LayerDrillUpgrade::kFirstCaption + kind)->isVisible(), kind == 2);
        EXPECT_EQ(dynamic_cast<eng::Widget*>(shown->getTabBar()->getChildByTag(LayerUpgrade::kFirstTab + kind))->isBright(),
                  kind != 2);
    }
    // The engine row looked at replaces the engine in the preview and in the looked-at total.
    tapRow(UpgradeRules::Engine, 4);
    auto* engine = dynamic_cast<eng::Armature*>(shown->getPreviewPanel()->getChildByTag(LayerDrillUpgrade::kDrillEngine));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getAnimation()->getCurrentMovementID(), "ani_engine_04");
    // The engine row was only looked at, so the total combines the head and power levels in use
    // with engine row 4.
    const MyInfo& info = record().info;
    EXPECT_EQ(dynamic_cast<eng::Text*>(shown->getPreviewPanel()->getChildByTag(LayerDrillUpgrade::kLookedAtTotal))->getString(),
              std::to_string(shown->getPowerValue(info.drillLevel, info.powerLevel, 4)));

    const int touches = soundCount("fx/fx_touch.mp3");
    tap(shown->getClosePanel());
    EXPECT_TRUE(shown->isClosing());
    EXPECT_FALSE(shown->getTabBar()->isVisible());
    // Called directly so that it reaches the handler while the screen is closing; the touch sound
    // counted once shows it was ignored.
    shown->clickClose(nullptr, eng::TouchEventType::Ended);  // a second close during the slide
    EXPECT_EQ(soundCount("fx/fx_touch.mp3"), touches + 1);
    EXPECT_EQ(shown->getPositionY(), 0) << "still sliding";
    seconds(0.4);
    EXPECT_EQ(shown->getPositionY(), -960);

    // Opened again, it reads the in-use level from the record once more.
    record().info.engineLevel = 3;
    tap(eng::nodeCentreInWorld(game->getTouchGroup()->getWidgetByTag(SceneGame::kDrillArea)));
    EXPECT_FALSE(shown->isClosing());
    // The engine tab was chosen before closing; opening goes back to the first one.
    EXPECT_EQ(shown->getSelectedKind(), 0);
    // The tab bar is shown only after the opening slide, so the tap on it has to wait.
    seconds(0.6);
    tap(shown->getTabBar()->getChildByTag(LayerUpgrade::kFirstTab + 2));
    EXPECT_EQ(shown->getInUseLevel(2), 3);
}

// Uses enter and not open, so the pop-up comes and goes while the landing is still under way. The
// map button must stay hidden through the close and appear only once the landing is done.
TEST_F(UpgradeScreenTest, APopUpClosedBeforeTheLandingEndsLeavesTheMapButtonToTheLanding) {
    ASSERT_NE(enter(), nullptr);
    eng::Widget* map = game->getLayerUI()->getButton(SceneGame::kMapButton);
    tap(eng::nodeCentreInWorld(game->getTouchGroup()->getWidgetByTag(SceneGame::kFactoryArea)));
    seconds(0.6);
    // A factory bought meanwhile rebuilds the workers, which must not end the setting up either.
    plenty(0);
    buy(UpgradeRules::Factory, 8);
    // Confirms that the purchase really rebuilt the workers; otherwise the check on the map button
    // would not cover that case.
    ASSERT_EQ(game->getWorkerCount(), 2);
    tap(screen(UpgradeRules::Factory)->getClosePanel());
    EXPECT_FALSE(map->isVisible());
    ASSERT_TRUE(land());
    EXPECT_TRUE(map->isVisible());
}

}  // namespace
