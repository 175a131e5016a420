// Tests the purchase rules of the upgrade screens: the price test, the research gates and the milestones on the shipped tables; a purchase, a switch and the level of a line on small tables of their own.
#include "ScreenFixture.h"

#include "core/GameIds.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "player/MyQuest.h"
#include "player/QuestRules.h"
#include "player/UpgradeRules.h"

#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Line = UpgradeRules::Line;

// A made-up row, so the amounts can go past 32 bits and two entries can ask for one mineral.
eng::RefPtr<LevelInfo> levelRow(int hold, int64_t price, std::initializer_list<std::pair<int, int64_t>> needs = {}) {
    // The needs fill the entries from 0 in the order given and are not merged, so {2, 30}, {13,
    // n}, {2, 10} become entries 0, 1 and 2.
    eng::RefPtr<LevelInfo> row(new LevelInfo());
    row->hold = hold;
    row->price = price;
    int k = 0;
    for (const auto& [id, amount] : needs) {
        eng::RefPtr<NeedMineral> need(new NeedMineral());
        need->resourceId = id;
        need->amount = amount;
        row->needMinerals.set(k++, need);
    }
    // k carries on from the loop above, so the entries left up to six hold default needs and a
    // reader of all six finds an object in each.
    for (; k < 6; ++k) row->needMinerals.set(k, eng::RefPtr<NeedMineral>(new NeedMineral()));
    return row;
}

// Works on the shipped tables. Rows made here are not owned, so price and research are what
// decide.
class UpgradeRulesTest : public ScreenTest {
protected:
    static eng::RefPtr<LevelInfo> rowAsking(int64_t price, std::initializer_list<std::pair<int, int64_t>> needs) {
        return levelRow(HoldState::NotOwned, price, needs);
    }
    // Writes to the planet named, whichever one is current, so a case can put stock out of reach.
    void stock(int planet, int id, int64_t qt) const { record().setResourceQt(planet, id, qt); }
};

// Checks the price test right at its edge, for coins and for minerals. The row asks 700 coins and
// 5,000,000,003 of mineral 2 in two entries, plus an entry for none of mineral 5, which must not
// stand in the way.
TEST_F(UpgradeRulesTest, APriceIsMetByTheCurrentPlanetsStockAndTheCoinsAlone) {
    // Cut to 32 bits this would be 705,032,704, so a narrowed amount or stock would give a wrong
    // answer.
    constexpr int64_t kBig = 5'000'000'000LL;  // past 32 bits
    struct Case {
        const char* name;
        int64_t coin;
        int64_t iron;      // resource 2 on the current planet
        int64_t ironElsewhere;
        bool affordable;
    };
    // The case one unit short holds kBig + 2, which covers either entry of mineral 2 alone but not
    // the two together. That catches a test that looks at entries one at a time.
    const Case cases[] = {
        {"exactly the price", 700, kBig + 3, 0, true},
        {"a coin short", 699, kBig + 3, 0, false},
        {"one unit short", 700, kBig + 2, 0, false},
        {"the other planet holds it", 700, 0, kBig + 3, false},
        {"plenty", 1'000'000, kBig * 2, 0, true},
    };
    // Two entries of iron are paid from one stock, so they must be there together.
    const auto row = rowAsking(700, {{2, kBig}, {5, 0}, {2, 3}});
    // Coins and both stocks are set again on every pass, so no case leans on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record().info.planet = 1;
        record().info.coin = c.coin;
        stock(1, 2, c.iron);
        stock(3, 2, c.ironElsewhere);
        EXPECT_EQ(UpgradeRules::canAfford(record(), *row), c.affordable);
    }
}

// The gate is checked from both sides: the threshold row and a later one are refused without the
// research, and the row just below is free.
TEST_F(UpgradeRulesTest, RowsAtTheirLinesThresholdNeedTheGateResearch) {
    const LabData& lab = *Singleton<LabData>::instance();
    // The thresholds are read from the lab's parameters and the cases count from them, so a
    // changed table moves the cases with it.
    const int engineAt = lab.labParams[LabData::EngineGate];
    const int drillAt = lab.labParams[LabData::DrillGate];
    const int factoryAt = lab.labParams[LabData::FactoryGate];
    const int cargoAt = lab.labParams[LabData::CargoGate];
    struct Case {
        Line line;
        int row;
        int researchState;  // of the line's gate research
        int refusal;
    };
    // Available is refused just like Locked: being able to start the research is not having it.
    // Power has no gate, so even row 1000 gives 0, which means no refusal.
    const Case cases[] = {
        {UpgradeRules::Engine, engineAt, LabState::Locked, 405},
        {UpgradeRules::Engine, engineAt, LabState::Available, 405},
        {UpgradeRules::Engine, engineAt + 3, LabState::Locked, 405},
        {UpgradeRules::Engine, engineAt - 1, LabState::Locked, 0},
        {UpgradeRules::Engine, engineAt, LabState::Researched, 0},
        {UpgradeRules::DrillHead, drillAt, LabState::Available, 406},
        {UpgradeRules::DrillHead, drillAt - 1, LabState::Locked, 0},
        {UpgradeRules::DrillHead, drillAt, LabState::Researched, 0},
        {UpgradeRules::Factory, factoryAt, LabState::Locked, 407},
        {UpgradeRules::Factory, factoryAt - 1, LabState::Locked, 0},
        {UpgradeRules::Cargo, cargoAt, LabState::Locked, 408},
        {UpgradeRules::Cargo, cargoAt - 1, LabState::Locked, 0},
        {UpgradeRules::Cargo, cargoAt, LabState::Researched, 0},
        {UpgradeRules::Power, 1000, LabState::Locked, 0},
    };
    // Indexed by the line's enum value, so its order must follow the enum. The 0 fills Power's
    // place and is never used as an id, as the loop skips that line.
    const int gateOf[] = {Research::DrillGate, 0, Research::EngineGate, Research::FactoryGate, Research::CargoGate};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " row " + std::to_string(c.row) + " state " + std::to_string(c.researchState));
        // Locks the whole range again, so research done for one case does not open a row in the
        // next.
        for (int id = Research::EngineGate; id <= Research::CargoGate; ++id) record().getLabData(id)->state = LabState::Locked;
        if (c.line != UpgradeRules::Power) record().getLabData(gateOf[c.line])->state = c.researchState;
        EXPECT_EQ(UpgradeRules::gateRefusal(record(), lab, c.line, c.row), c.refusal);
    }
    // Someone short of coins for a gated row hears about the coins first.
    record().getLabData(Research::EngineGate)->state = LabState::Locked;
    // The same row is asked for twice and only the coins differ. With 0 coins against a price of 1
    // the answer is 110, and with 1 coin the price is met and the gate's 405 comes through.
    record().info.coin = 0;
    EXPECT_EQ(UpgradeRules::refusal(record(), lab, UpgradeRules::Engine, engineAt, *rowAsking(1, {})), 110);
    record().info.coin = 1;
    EXPECT_EQ(UpgradeRules::refusal(record(), lab, UpgradeRules::Engine, engineAt, *rowAsking(1, {})), 405);
}

// A milestone belongs to one exact level, not to that level and up: drill head 2 and 20 have one,
// while 3 has none. The drill parts give the same id on any planet tried, but factory and cargo
// levels mean different things by planet.
TEST_F(UpgradeRulesTest, MilestonesGoByLineLevelAndForTheFactoryAndCargoByPlanet) {
    struct Case {
        Line line;
        int planet;
        int level;
        const char* id;  // nullptr: none
    };
    // Factory level 30 shows the planet at work: it gives GS_ID_06 on planet 1, GS_ID_11 on planet
    // 3 and nothing on planet 4.
    const Case cases[] = {
        {UpgradeRules::DrillHead, 0, 2, "GS_ID_18"}, {UpgradeRules::DrillHead, 4, 2, "GS_ID_18"},
        {UpgradeRules::DrillHead, 0, 20, "GS_ID_19"}, {UpgradeRules::DrillHead, 0, 3, nullptr},
        {UpgradeRules::Power, 2, 3, "GS_ID_20"},     {UpgradeRules::Power, 0, 15, "GS_ID_21"},
        {UpgradeRules::Power, 0, 2, nullptr},        {UpgradeRules::Engine, 1, 6, "GS_ID_03"},
        {UpgradeRules::Engine, 0, 10, "GS_ID_04"},   {UpgradeRules::Engine, 0, 2, nullptr},
        {UpgradeRules::Factory, 0, 2, "GS_ID_05"},   {UpgradeRules::Factory, 1, 2, nullptr},
        {UpgradeRules::Factory, 0, 5, "GS_ID_07"},   {UpgradeRules::Factory, 1, 15, "GS_ID_01"},
        {UpgradeRules::Factory, 3, 15, "GS_ID_10"},  {UpgradeRules::Factory, 1, 30, "GS_ID_06"},
        {UpgradeRules::Factory, 3, 30, "GS_ID_11"},  {UpgradeRules::Factory, 2, 10, "GS_ID_08"},
        {UpgradeRules::Factory, 2, 20, "GS_ID_09"},  {UpgradeRules::Factory, 4, 25, "GS_ID_12"},
        {UpgradeRules::Factory, 4, 35, "GS_ID_13"},  {UpgradeRules::Factory, 4, 30, nullptr},
        {UpgradeRules::Cargo, 0, 5, "GS_ID_14"},     {UpgradeRules::Cargo, 1, 5, nullptr},
        {UpgradeRules::Cargo, 1, 20, "GS_ID_15"},    {UpgradeRules::Cargo, 2, 30, "GS_ID_22"},
        {UpgradeRules::Cargo, 3, 30, "GS_ID_23"},    {UpgradeRules::Cargo, 4, 30, "GS_ID_24"},
        {UpgradeRules::Cargo, 0, 30, nullptr},       {UpgradeRules::Cargo, 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " planet " + std::to_string(c.planet) + " level " + std::to_string(c.level));
        const char* got = UpgradeRules::achievement(c.line, c.planet, c.level);
        if (!c.id) {
            // The id is streamed only when this fails, and then it is not null.
            EXPECT_EQ(got, nullptr) << got;
        } else {
            ASSERT_NE(got, nullptr) << c.id;
            EXPECT_STREQ(got, c.id);
        }
    }
}

// ---- a purchase and a switch, over a record and tables of their own ---------------------

constexpr int64_t kBig = 6'000'000'000LL;  // past 32 bits

// index;type;title;targetId;target;rewardType;reward;message
const char* const kLevelQuests =
    "0;0;Drill head 3;0;3;0;100;Coins %lld\n"
    "1;3;Factory 2 on planet 1;1;2;0;100;Coins %lld\n"
    "2;4;Cargo 2 on planet 1;1;2;0;100;Coins %lld\n";

// A player on planet 1 with the drill head's row 0 in use and row 1 owned, the factory's row 0
// in use on every planet, and the cargo line's row 1 in use on planet 1; the three level quests
// on the board. The gates stand at row 4 of each line. start() makes it afresh for each case.
class PurchaseTest : public GameTest {
protected:
    // The settings store and the writable folder go in first, because the files below are written
    // to that folder and read back from it. Quests and strings are read once here, while start()
    // rebuilds what a purchase changes.
    PurchaseTest() {
        director.setSettings(&settings);
        files.setWritablePath(dir.path());
        write("quest_en.dat", kLevelQuests);
        Singleton<QuestData>::instance()->readQuestData();
        write("strings.dat", "314;Drill upgraded\n315;Factory upgraded\n316;Cargo upgraded\n");
        strings.readStringFile(files, "strings.dat");
        // One threshold for all lines keeps rows 0 to 3 free of research, so a case at row 4 is
        // the one that meets a gate.
        for (int& at : lab.labParams) at = 4;
    }
    // The record is a singleton and would otherwise outlive this test and its settings store.
    ~PurchaseTest() override { Singleton<MyInfoData>::destroyInstance(); }

    void start() {
        // The old record goes before the settings are written, so the next instance() makes a new
        // one and nothing bought in the last case remains.
        Singleton<MyInfoData>::destroyInstance();
        settings.setIntegerForKey("FIRST", 1);
        settings.setStringForKey("MYINFO", recordSaveText({{0, 1}, {1, 1}, {2, 1}}, 3, 2));
        UtilImage::loadFirst();
        std::string error;
        EXPECT_TRUE(record().readMyInfo(&error)) << error;
        // The planet is set before the cargo level, as that setter writes to the current planet.
        // Level 1 matches the cargo row marked in use below; a purchase relies on the two
        // agreeing.
        record().info.planet = 1;
        record().setCurrentCargoLevel(1);

        // Buying and switching change the hold states in these tables and add to the history, so
        // both are made new as well.
        levels = std::make_unique<LevelData>();
        history = std::make_unique<HistoryData>();
        // The rows cover one in use, one owned and three for sale, the last of them standing at
        // the gate.
        LevelTable& drill = levels->getDrillData();
        drill.set(0, levelRow(HoldState::InUse, 0));
        drill.set(1, levelRow(HoldState::Owned, 100));
        drill.set(2, levelRow(HoldState::NotOwned, 200));
        // Two entries of one mineral, paid from one stock, and an amount past 32 bits.
        drill.set(3, levelRow(HoldState::NotOwned, 300, {{2, 30}, {13, kBig}, {2, 10}}));
        drill.set(4, levelRow(HoldState::NotOwned, 400));
        // All five planets get the same factory rows, so a purchase that reached the wrong
        // planet's table would show up there.
        for (int planet = 0; planet < 5; ++planet) {
            LevelTable& factory = levels->getCurrentFactoryData(planet);
            for (int r = 0; r < 3; ++r) factory.set(r, levelRow(r == 0 ? HoldState::InUse : HoldState::NotOwned, 50));
        }
        // Only planet 1 gets cargo rows. Nothing lies between rows 3 and 20, so row 20 is the
        // fifth in the table and a row number is not always a position.
        LevelTable& cargo = levels->getCurrentCargoData(1);
        cargo.set(0, levelRow(HoldState::Owned, 0));
        cargo.set(1, levelRow(HoldState::InUse, 10));
        cargo.set(2, levelRow(HoldState::Owned, 20));
        cargo.set(3, levelRow(HoldState::NotOwned, 30));
        // Planet 1's cargo milestone.
        cargo.set(20, levelRow(HoldState::Owned, 200));
    }

    static MyInfoData& record() { return *Singleton<MyInfoData>::instance(); }
    // Follows the order of the quest map, so with quests 0 to 2 the position in the result is the
    // quest's index.
    static std::vector<int> questStatuses() {
        std::vector<int> all;
        for (const auto& [index, quest] : record().quests()) all.push_back(quest->status);
        return all;
    }
    // Lists the states in table order without their row numbers. A caller that wants one row must
    // know its position, which differs from the number once the table has a gap.
    std::vector<int> holds(UpgradeRules::Line line, int planet) const {
        std::vector<int> all;
        for (const auto& [row, info] : UpgradeRules::table(*levels, line, planet)) all.push_back(info->hold);
        return all;
    }
    // The stocks a drill-head row 3 asks for, and the same mineral on another planet.
    static std::vector<int64_t> stocks() {
        // In order: minerals 2 and 13 on the planet mined, then mineral 13 on planet 0.
        return {record().getResourceQt(1, 2), record().getResourceQt(1, 13), record().getResourceQt(0, 13)};
    }

    eng::MemorySettingsStore settings;
    LabData lab;
    GlobalString strings;
    std::unique_ptr<LevelData> levels;
    std::unique_ptr<HistoryData> history;
};

// Each case starts afresh, applies its own setup, notes the state, buys, and compares everything a
// purchase may touch. A refused purchase must leave all of it alone.
TEST_F(PurchaseTest, ABuyPaysFromThePlanetMinedPutsTheRowInUseAndMovesTheQuestsAndTheHistory) {
    using Set = std::function<void(MyInfoData&)>;
    struct Case {
        const char* name;
        UpgradeRules::Line line;
        int row;
        // Runs after start(), which would otherwise wipe out what it sets.
        Set before;
        bool bought;
        int refusal;
        int64_t coinAfter;
        const char* achievement;
        int questMet;  // -1: none
    };
    // Sets the coins alone, for rows that ask for no minerals.
    const auto coins = [](int64_t n) { return [n](MyInfoData& d) { d.info.coin = n; }; };
    const auto exactly = [](int64_t coin, int64_t mineral2, int64_t mineral13Here, int64_t mineral13Elsewhere) {
        // Captures by value, because the lambda is called long after the arguments are gone.
        return [=](MyInfoData& d) {
            d.info.coin = coin;
            d.setResourceQt(1, 2, mineral2);
            d.setResourceQt(1, 13, mineral13Here);
            d.setResourceQt(0, 13, mineral13Elsewhere);
        };
    };
    // Row 3 costs 300 coins, 30 + 10 = 40 of mineral 2 and kBig of mineral 13, so the first case
    // ends with nothing left. Row 2 takes 1000 coins to 800 and row 4 takes them to 600. Row 4 is
    // past the drill quest's target of 3 and still leaves it unmet, as the quest goes by the exact
    // row bought.
    const Case cases[] = {
        {"exactly the price leaves zeros", UpgradeRules::DrillHead, 3, exactly(300, 40, kBig, 0), true, 0, 0, nullptr, 0},
        {"a coin short", UpgradeRules::DrillHead, 3, exactly(299, 40, kBig, 0), false, 110, 299, nullptr, -1},
        {"the two entries of one mineral, together, a unit short", UpgradeRules::DrillHead, 3, exactly(300, 39, kBig, 0), false,
         110, 300, nullptr, -1},
        {"another planet's stock does not pay", UpgradeRules::DrillHead, 3, exactly(300, 40, 0, kBig), false, 110, 300, nullptr, -1},
        {"a row beyond the table is short", UpgradeRules::DrillHead, 9, coins(1000), false, 110, 1000, nullptr, -1},
        {"a row owned already is not sold again", UpgradeRules::DrillHead, 1, coins(1000), false, 0, 1000, nullptr, -1},
        {"rows need not be bought in order; a milestone", UpgradeRules::DrillHead, 2, coins(1000), true, 0, 800, "GS_ID_18", -1},
        {"at the gate without its research", UpgradeRules::DrillHead, 4, coins(1000), false, 406, 1000, nullptr, -1},
        {"at the gate with it", UpgradeRules::DrillHead, 4,
         [](MyInfoData& d) {
             d.info.coin = 1000;
             // Set on the fresh record, so the case before, which lacks the research, and this one
             // differ in nothing else.
             d.getLabData(Research::DrillGate)->state = LabState::Researched;
         },
         true, 0, 600, nullptr, -1},
        {"the factory of the planet mined", UpgradeRules::Factory, 2, coins(50), true, 0, 0, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        c.before(record());
        // Taken after the case's setup, so the comparisons below show what the purchase did and
        // not what the setup did.
        const int levelBefore = UpgradeRules::playerLevel(record(), c.line);
        const std::vector<int64_t> stocksBefore = stocks();
        const std::vector<int> holdsBefore = holds(c.line, 1);
        const std::vector<int> otherPlanet = holds(c.line, 0);
        const std::vector<int> questsBefore = questStatuses();

        // No planet is passed: the purchase takes it from the record, where start() put 1.
        const UpgradeRules::Purchase done = UpgradeRules::buy(record(), *levels, *history, lab, strings, c.line, c.row);

        EXPECT_EQ(done.done, c.bought);
        // A refusal of 0 does not mean bought. The row owned already gives done false and refusal
        // 0, so both have to be checked.
        EXPECT_EQ(done.refusal, c.refusal);
        EXPECT_EQ(record().info.coin, c.coinAfter);
        // Asked of the factory alone, because the drill parts have one table for all planets and a
        // purchase there would show under planet 0 too.
        if (c.line == UpgradeRules::Factory) {
            EXPECT_EQ(holds(c.line, 0), otherPlanet) << "another planet's table";
        }
        if (!c.bought) {
            // Level, rows, stocks, quests and history are checked one by one, as a purchase
            // refused halfway could have changed some and not others.
            EXPECT_EQ(UpgradeRules::playerLevel(record(), c.line), levelBefore);
            EXPECT_EQ(holds(c.line, 1), holdsBefore);
            EXPECT_EQ(stocks(), stocksBefore);
            EXPECT_EQ(questStatuses(), questsBefore);
            EXPECT_EQ(history->size(), 0);
            continue;
        }
        EXPECT_EQ(done.row, c.row);
        EXPECT_EQ(done.previous, levelBefore);
        EXPECT_EQ(UpgradeRules::playerLevel(record(), c.line), c.row);
        std::vector<int> expected = holdsBefore;
        // The level before is the number of the row in use. The tables bought from here have no
        // gaps, so it is also that row's position.
        expected[static_cast<size_t>(levelBefore)] = HoldState::Owned;
        // The row left behind stays owned, so it can be switched back to later. Buying row 3 turns
        // in use, owned, not owned, not owned, not owned into owned, owned, not owned, in use, not
        // owned.
        expected[static_cast<size_t>(c.row)] = HoldState::InUse;
        EXPECT_EQ(holds(c.line, 1), expected);
        // Row 3 is the one that asks for minerals. Its third zero is planet 0's stock, which that
        // case set to 0 beforehand.
        EXPECT_EQ(stocks(), (c.row == 3 ? std::vector<int64_t>{0, 0, 0} : stocksBefore));
        std::vector<int> questsAfter = questsBefore;
        if (c.questMet >= 0) questsAfter[static_cast<size_t>(c.questMet)] = QuestStatus::Achieved;
        EXPECT_EQ(questStatuses(), questsAfter);
        // A missing achievement becomes a word on both sides, so none matches none and differs
        // from any id.
        EXPECT_STREQ(done.achievement ? done.achievement : "none", c.achievement ? c.achievement : "none");
        // Stops the test if there is no entry, because the next line reads entry 0.
        ASSERT_EQ(history->size(), 1);
        EXPECT_EQ(history->entries().get(0)->text, c.line == UpgradeRules::Factory ? "Factory upgraded" : "Drill upgraded");
    }
}

// Follows the same course as the purchase test, but with no price and no history. A row must be
// owned already; rows never bought and rows not in the table are turned down.
TEST_F(PurchaseTest, ASwitchPutsAnOwnedRowBackInUseForNothingWithTheQuestsAndMilestonesOfBuyingIt) {
    struct Case {
        const char* name;
        UpgradeRules::Line line;
        int row;
        bool switched;
        const char* achievement;
        int questMet;  // -1: none
    };
    // Row 20 earns its milestone but leaves the cargo quest for level 2 unmet, while row 2 does
    // the reverse. Choosing the row in use again counts as a switch and changes nothing.
    const Case cases[] = {
        {"an owned row", UpgradeRules::Cargo, 2, true, nullptr, 2},
        {"an owned milestone row", UpgradeRules::Cargo, 20, true, "GS_ID_15", -1},
        {"row 0, owned from the start", UpgradeRules::Cargo, 0, true, nullptr, -1},
        {"the row in use stays in use", UpgradeRules::Cargo, 1, true, nullptr, -1},
        {"a row never bought", UpgradeRules::Cargo, 3, false, nullptr, -1},
        {"a row beyond the table", UpgradeRules::Cargo, 7, false, nullptr, -1},
        {"a drill part", UpgradeRules::DrillHead, 1, true, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // More than any row here costs, so a switch that charged by mistake would have the coins
        // to do it and the total would show it.
        record().info.coin = 1000;
        const int levelBefore = UpgradeRules::playerLevel(record(), c.line);
        const std::vector<int> holdsBefore = holds(c.line, 1);
        const std::vector<int> questsBefore = questStatuses();

        // Takes neither lab, strings nor history, so no research is asked for and no line is
        // written.
        const UpgradeRules::Purchase done = UpgradeRules::switchTo(record(), *levels, c.line, c.row);

        EXPECT_EQ(done.done, c.switched);
        // Stays 0 even when the switch is turned down, so done is what tells the two apart.
        EXPECT_EQ(done.refusal, 0);
        EXPECT_EQ(record().info.coin, 1000);
        EXPECT_EQ(history->size(), 0) << "a switch is not history";
        std::vector<int> expected = holdsBefore;
        std::vector<int> questsAfter = questsBefore;
        if (c.switched) {
            // For the row already in use, previous is that same row.
            EXPECT_EQ(done.previous, levelBefore);
            EXPECT_EQ(UpgradeRules::playerLevel(record(), c.line), c.row);
            // The table's rows in order: the cargo line's 20 stands fifth.
            const auto at = [](int row) { return static_cast<size_t>(row == 20 ? 4 : row); };
            // The old row is marked before the new one. When both are the same row, the second
            // line puts it back in use; the other way round it would end as merely owned.
            expected[at(levelBefore)] = HoldState::Owned;
            expected[at(c.row)] = HoldState::InUse;
            if (c.questMet >= 0) questsAfter[static_cast<size_t>(c.questMet)] = QuestStatus::Achieved;
        } else {
            EXPECT_EQ(UpgradeRules::playerLevel(record(), c.line), levelBefore);
        }
        // Checked after a refused switch too, where the expected states are still those from
        // before.
        EXPECT_EQ(holds(c.line, 1), expected);
        EXPECT_EQ(questStatuses(), questsAfter);
        EXPECT_STREQ(done.achievement ? done.achievement : "none", c.achievement ? c.achievement : "none");
    }
}

// Gives every line and planet its own level, so reading the wrong line or the wrong planet gives a
// number that does not match.
TEST_F(PurchaseTest, TheLevelOfALineIsTheDrillPartsOnEveryPlanetAndTheFactoryAndCargoOfThePlanetAsked) {
    start();
    MyInfoData& d = record();
    d.info.drillLevel = 3;
    d.info.powerLevel = 4;
    d.info.engineLevel = 5;
    for (int planet = 0; planet < 5; ++planet) {
        // The two setters write to the current planet, so it has to move along with the loop. The
        // factory ends up at 10 to 14 and cargo at 20 to 24 on planets 0 to 4.
        d.info.planet = planet;
        d.setCurrentFactoryLevel(10 + planet);
        d.setCurrentCargoLevel(20 + planet);
    }
    // Planet 2 is mined while the cases ask about other planets: the factory on planet 4 must read
    // 14, not the 12 of the current one.
    d.info.planet = 2;
    struct Case {
        UpgradeRules::Line line;
        int planet;
        int level;
    };
    // The drill parts give one level whatever the planet, as the drill head shows on planets 0 and
    // 4.
    const Case cases[] = {
        {UpgradeRules::DrillHead, 0, 3}, {UpgradeRules::DrillHead, 4, 3}, {UpgradeRules::Power, 1, 4},
        {UpgradeRules::Engine, 3, 5},    {UpgradeRules::Factory, 0, 10},  {UpgradeRules::Factory, 4, 14},
        {UpgradeRules::Cargo, 1, 21},    {UpgradeRules::Cargo, 3, 23},
        // A planet the record does not have: nothing reached there.
        {UpgradeRules::Factory, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " on planet " + std::to_string(c.planet));
        EXPECT_EQ(UpgradeRules::level(d, c.line, c.planet), c.level);
        // A quest for that level on that planet reads the same level, whichever planet is mined.
        Quest quest;
        // The quest's type comes from the line and its target planet from the case, so both ways
        // of reading a level are asked the same question.
        quest.type = UpgradeRules::questType(c.line);
        quest.targetId = c.planet;
        const MyQuest mine(0, QuestStatus::Active, 0);
        // A target equal to the level is met and one above is not, which pins the level the quest
        // reads. For planet 7 that makes target 0 met and target 1 unmet.
        quest.target = c.level;
        EXPECT_TRUE(QuestRules::isMet(d, quest, mine));
        quest.target = c.level + 1;
        EXPECT_FALSE(QuestRules::isMet(d, quest, mine));
    }
    // With no planet given, the level is that of planet 2: 10 + 2 for the factory and 20 + 2 for
    // cargo.
    EXPECT_EQ(UpgradeRules::playerLevel(d, UpgradeRules::Factory), 12) << "the current planet's";
    EXPECT_EQ(UpgradeRules::playerLevel(d, UpgradeRules::Cargo), 22);
}

}  // namespace
