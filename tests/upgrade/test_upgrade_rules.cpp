// Tests the purchase rules of the upgrade screens on the shipped tables: the price test, the payment, the research gates and the milestones.
#include "SceneGameFixture.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "player/MyInfoData.h"
#include "upgrade/UpgradeRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Line = UpgradeRules::Line;

// Checks the purchase rules directly, with no pop-up open: a test sets up the player record, asks
// one rule and compares the answer. Rows are made up where the amounts matter, while the gate
// thresholds come from the loaded research data, so the cases follow the table. The rules build on
// each other in the order of a purchase: the price is tested, the research gate may refuse, the
// payment is taken, and the level reached may earn an achievement.
class UpgradeRulesTest : public SceneGameTest {
protected:
    // A made-up row, so the amounts can go past 32 bits and two entries can ask for one mineral.
    static eng::RefPtr<LevelInfo> rowAsking(int64_t price, std::initializer_list<std::pair<int, int64_t>> needs) {
        eng::RefPtr<LevelInfo> row(new LevelInfo());
        row->price = price;
        int k = 0;
        for (const auto& [id, amount] : needs) {
            eng::RefPtr<NeedMineral> need(new NeedMineral());
            need->resourceId = id;
            need->amount = amount;
            row->needMinerals.set(k++, need);
        }
        // Fills the rest of the six slots with blank entries, which must not add to the price: two
        // needs take slots 0 and 1 and leave 2 to 5 blank.
        for (; k < 6; ++k) row->needMinerals.set(k, eng::RefPtr<NeedMineral>(new NeedMineral()));
        return row;
    }
    void stock(int planet, int id, int64_t qt) const { record().setResourceQt(planet, id, qt); }
};

TEST_F(UpgradeRulesTest, APriceIsMetByTheCurrentPlanetsStockAndTheCoinsAlone) {
    // Cut to 32 bits this would become 705,032,704, so a narrowed amount would give a wrong
    // answer.
    constexpr int64_t kBig = 5'000'000'000LL;  // past 32 bits
    struct Case {
        const char* name;
        int64_t coin;
        int64_t iron;      // resource 2 on the current planet
        int64_t ironElsewhere;
        bool affordable;
    };
    // The row asks for iron twice, 5,000,000,000 and 3. The "one unit short" stock of
    // 5,000,000,002 covers either entry by itself but not both, so a test of each entry alone
    // would wrongly pass it.
    const Case cases[] = {
        {"exactly the price", 700, kBig + 3, 0, true},
        {"a coin short", 699, kBig + 3, 0, false},
        {"one unit short", 700, kBig + 2, 0, false},
        {"the other planet holds it", 700, 0, kBig + 3, false},
        {"plenty", 1'000'000, kBig * 2, 0, true},
    };
    // Two entries of iron are paid from one stock, so they must be there together.
    const auto row = rowAsking(700, {{2, kBig}, {5, 0}, {2, 3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one record, so planet, coins and both stocks are set again on each pass.
        record().info.planet = 1;
        record().info.coin = c.coin;
        stock(1, 2, c.iron);
        stock(3, 2, c.ironElsewhere);
        EXPECT_EQ(UpgradeRules::canAfford(record(), *row), c.affordable);
    }
}

TEST_F(UpgradeRulesTest, PayingTakesEveryEntryFromTheCurrentPlanetAndThePriceFromTheCoins) {
    record().info.planet = 2;
    record().info.coin = 900;
    stock(2, 0, 40);
    stock(2, 13, 6'000'000'000LL);
    // The same mineral in the same amount on another planet, so taking it from the wrong stock
    // would be seen.
    stock(0, 0, 40);
    const auto row = rowAsking(900, {{0, 40}, {13, 6'000'000'000LL}});
    // Paying is preceded by the price test, as a purchase does it.
    ASSERT_TRUE(UpgradeRules::canAfford(record(), *row));
    UpgradeRules::pay(record(), *row);
    EXPECT_EQ(record().info.coin, 0);
    EXPECT_EQ(record().getResourceQt(2, 0), 0);
    EXPECT_EQ(record().getResourceQt(2, 13), 0);
    EXPECT_EQ(record().getResourceQt(0, 0), 40) << "another planet's stock is not touched";
}

TEST_F(UpgradeRulesTest, RowsAtTheirLinesThresholdNeedTheGateResearch) {
    const LabData& lab = *Singleton<LabData>::instance();
    // The row at which each line starts to need its research.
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
    // The gate starts at the threshold row itself and holds beyond it, as engineAt + 3 shows,
    // while the row just below is free. Research that is merely available refuses like locked
    // research. Power has no gate, even at row 1000.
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
    // Indexed by the line's value, so the order must follow the enum. The 0 fills the place of
    // Power, which the loop does not look up.
    const int gateOf[] = {Research::DrillGate, 0, Research::EngineGate, Research::FactoryGate, Research::CargoGate};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " row " + std::to_string(c.row) + " state " + std::to_string(c.researchState));
        // Locks all four gates before setting the line's own, so nothing carries over from the
        // case before. The loop takes their ids to form one run from EngineGate to CargoGate.
        for (int id = Research::EngineGate; id <= Research::CargoGate; ++id) record().getLabData(id)->state = LabState::Locked;
        if (c.line != UpgradeRules::Power) record().getLabData(gateOf[c.line])->state = c.researchState;
        EXPECT_EQ(UpgradeRules::gateRefusal(record(), lab, c.line, c.row), c.refusal);
    }
    // Someone short of coins for a gated row hears about the coins first.
    record().getLabData(Research::EngineGate)->state = LabState::Locked;
    record().info.coin = 0;
    // Both reasons apply here, and 110, the price, wins. With the one coin paid for below, the
    // gate's 405 comes through.
    EXPECT_EQ(UpgradeRules::refusal(record(), lab, UpgradeRules::Engine, engineAt, *rowAsking(1, {})), 110);
    record().info.coin = 1;
    EXPECT_EQ(UpgradeRules::refusal(record(), lab, UpgradeRules::Engine, engineAt, *rowAsking(1, {})), 405);
}

TEST_F(UpgradeRulesTest, MilestonesGoByLineLevelAndForTheFactoryAndCargoByPlanet) {
    struct Case {
        Line line;
        int planet;
        int level;
        const char* id;  // nullptr: none
    };
    // Milestones are met at the exact level, not from it on: the drill head unlocks at 2 and 20
    // but not at 3. Its planet makes no difference, whereas factory level 2 counts on planet 0 and
    // not on planet 1, and factory level 30 earns a different id on planets 1 and 3.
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
            // The value is streamed only if the check fails, and then it is not null.
            EXPECT_EQ(got, nullptr) << got;
        } else {
            ASSERT_NE(got, nullptr) << c.id;
            // Compares the characters, not the pointers.
            EXPECT_STREQ(got, c.id);
        }
    }
}

}  // namespace
