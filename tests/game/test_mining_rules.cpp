// The mining screen's rules without a screen: the cube's prize, the amplifiers' and the collector's cycles, digging and charges, production, the fill, the sale and the spaceship's theft.
#include "ForcedDraw.h"
#include "ScreenFixture.h"

#include "core/Amount.h"
#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/UserMath.h"
#include "data/CubeData.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "player/MiningRules.h"
#include "player/MyInfoData.h"
#include "player/MyLab.h"
#include "player/MyPlanet.h"
#include "player/SaleRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Kind = MiningRules::CubeKind;
using Step = MiningRules::AmplifierStep;

// Rare finds 7, 11 or 13 half the time, coins three times in ten, stars 2, 3 or 5 otherwise.
void makePlain(CubeBase& row) {
    // The weights split the rolls 0 to 99 in order: 0 to 49 a find, 50 to 79 coins, 80 to 99
    // stars. The cases test both ends of each range.
    row.weights = {50, 30, 20};
    row.findAmounts = {7, 11, 13};
    row.starAmounts = {2, 3, 5};
    row.coinFactor = 10;
    // With limits one apart, the test that draws for real can expect a divisor of 100: 10 x (12345
    // / 100) is 1230, where 101 would give 1220.
    row.divisorLow = 100;
    row.divisorHigh = 101;
}

// A timed research's record as a test writes it.
struct Timed {
    int ampState;
    float timer1 = 0;
    float timer2 = 0;
    // Researched unless a test says otherwise, because an amplifier in another state is not
    // stepped at all.
    int state = LabState::Researched;
};

// Writes these four fields only; a test that needs the charge count sets it itself.
void set(MyLab& lab, const Timed& t) {
    lab.state = t.state;
    lab.ampState = t.ampState;
    lab.timer1 = t.timer1;
    lab.timer2 = t.timer2;
}

// The roll and the pick are passed in, so no generator is involved. The roll selects the kind, and
// the pick is then read by that kind: an index into the list for finds and stars, the divisor
// itself for coins.
TEST(MiningRulesCube, ThePrizeFollowsTheRollTheDrawMadeForItAndTheDepth) {
    CubeBase row;
    makePlain(row);
    struct Case {
        const char* name;
        int64_t depth;
        int roll;
        int pick;
        Kind kind;
        int64_t amount;
    };
    // The depth is divided to a whole number before it is multiplied: 12345 / 100 is 123, so the
    // prize is 1230 and not 1234. Likewise 12345 / 7 is 1763, which pays 17630. Picks out of range
    // are brought back in: 3 reads the last of three finds, and a divisor of 0 becomes 1.
    const Case cases[] = {
        {"the first roll: a find, the list's first", 12345, 0, 0, Kind::Find, 7},
        {"the last roll of the finds", 12345, 49, 2, Kind::Find, 13},
        {"a pick past the list takes its last entry", 12345, 10, 3, Kind::Find, 13},
        {"the first roll of the coins: 10 x (12345 / 100)", 12345, 50, 100, Kind::Coins, 1230},
        {"the last roll of the coins, another divisor", 12345, 79, 7, Kind::Coins, 10 * 1763},
        {"a divisor below 1 counts as 1", 12345, 60, 0, Kind::Coins, 123450},
        {"no depth, no coins", 0, 60, 100, Kind::Coins, 0},
        {"coins stay below the amounts' ceiling", Amount::kMax, 60, 1, Kind::Coins, Amount::kMax},
        {"the first roll of the stars", 12345, 80, 1, Kind::Stars, 3},
        {"the top roll", 12345, 99, 2, Kind::Stars, 5},
        {"a roll below the ranges falls to the last kind", 12345, -1, 0, Kind::Stars, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MiningRules::cubeKind(row, c.roll), c.kind);
        // 14 is the resource a find would go to. It is passed for each kind, so the -1 expected
        // for coins and stars must come from the rule itself.
        const MiningRules::CubePrize prize = MiningRules::cubePrize(row, c.depth, 14, c.roll, c.pick);
        EXPECT_EQ(prize.kind, c.kind);
        EXPECT_EQ(prize.amount, c.amount);
        EXPECT_EQ(prize.resource, c.kind == Kind::Find ? 14 : -1) << "only a find names the resource it credits";
    }

    row.findAmounts.clear();
    row.starAmounts.clear();
    EXPECT_EQ(MiningRules::cubePrize(row, 12345, 14, 0, 0).amount, 0) << "an empty list of finds pays nothing";
    EXPECT_EQ(MiningRules::cubePrize(row, 12345, 14, 99, 0).amount, 0) << "nor one of stars";
}

TEST(MiningRulesAmplifier, OneCycleFromTheTouchToTheNextReadyState) {
    // These times and the 0.25 step are exact in binary, so the timers meet their limits exactly
    // and the frame that ends a phase does not hang on rounding.
    const MiningRules::AmplifierTimes times{1.0f, 0.5f};
    // A cooling timer left over from the last cycle: the cooling starts again from 0.
    MyLab lab;
    set(lab, {.ampState = AmpState::Ready, .timer2 = 7});
    // One pair of clocks serves the whole cycle, handed to each step beside the record, as
    // successive frames of a screen would do.
    PhaseClock run, cool;
    EXPECT_EQ(MiningRules::stepAmplifier(lab, times, run, cool, 0.25).what, Step::Nothing) << "ready: waits";
    ASSERT_TRUE(MiningRules::fireAmplifier(lab));
    EXPECT_EQ(lab.ampState, AmpState::Running);
    EXPECT_FALSE(MiningRules::fireAmplifier(lab)) << "a running boost cannot be fired again";

    struct Frame {
        const char* name;
        Step::What what;
        float bar;  // when the gauge moves
        int ampState;
        float timer1, timer2;
    };
    // The gauge shows the time before the frame is added: the first step reads 1 - 0 / 1 = 1 and
    // then moves timer1 to 0.25. The fourth brings timer1 to 1.0, yet the run ends only on the
    // fifth, which finds the limit reached and adds no time. The cooling goes the same way on
    // timer2, from 0 / 0.5 to 0.25 / 0.5, and leaves timer1 as it was.
    const Frame frames[] = {
        {"the run begins full", Step::Gauge, 1.0f, AmpState::Running, 0.25f, 7},
        {"and shrinks", Step::Gauge, 0.75f, AmpState::Running, 0.5f, 7},
        {"", Step::Gauge, 0.5f, AmpState::Running, 0.75f, 7},
        {"", Step::Gauge, 0.25f, AmpState::Running, 1.0f, 7},
        {"the first frame that finds the time reached ends the run", Step::CoolingBegins, 0, AmpState::Cooling, 1.0f, 0},
        {"the cooling begins empty", Step::Gauge, 0.0f, AmpState::Cooling, 1.0f, 0.25f},
        {"and fills", Step::Gauge, 0.5f, AmpState::Cooling, 1.0f, 0.5f},
        {"cooled: ready", Step::ReadyNow, 0, AmpState::Ready, 1.0f, 0.5f},
        {"and waits for the touch", Step::Nothing, 0, AmpState::Ready, 1.0f, 0.5f},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        const Step step = MiningRules::stepAmplifier(lab, times, run, cool, 0.25);
        EXPECT_EQ(step.what, f.what);
        // The bar has meaning only when the gauge moves; for other results the table's 0 is a
        // filler and is not compared.
        if (f.what == Step::Gauge) {
            EXPECT_FLOAT_EQ(step.bar, f.bar);
        }
        EXPECT_EQ(lab.ampState, f.ampState);
        EXPECT_FLOAT_EQ(lab.timer1, f.timer1);
        EXPECT_FLOAT_EQ(lab.timer2, f.timer2);
    }
}

TEST(MiningRulesAmplifier, StoredTimersMissingTimesAndAnUnresearchedRecord) {
    struct Case {
        const char* name;
        Timed before;
        MiningRules::AmplifierTimes times;
        Step::What what;
        int ampState;
        float timer1, timer2;
    };
    // The limit is compared before time is added, and reaching it is enough. With a time of 0 even
    // a timer at 0 has reached it, so the phase ends on its first step. Ending the cooling keeps
    // timer2 at 0.1, while ending the run sets timer2 to 0.
    const Case cases[] = {
        {"a run come back to continues from its stored timer", {.ampState = AmpState::Running, .timer1 = 0.75f}, {1, 1},
         Step::Gauge, AmpState::Running, 1.0f, 0},
        {"a stored timer that has reached the time ends the run", {.ampState = AmpState::Running, .timer1 = 1.0f}, {1, 1},
         Step::CoolingBegins, AmpState::Cooling, 1.0f, 0},
        {"no running time in the table ends the run at once", {.ampState = AmpState::Running}, {0, 1}, Step::CoolingBegins,
         AmpState::Cooling, 0, 0},
        {"no cooling time ends the cooling at once", {.ampState = AmpState::Cooling, .timer2 = 0.1f}, {1, 0}, Step::ReadyNow,
         AmpState::Ready, 0, 0.1f},
        {"a research not bought does nothing", {.ampState = AmpState::Running, .timer1 = 0.5f, .state = LabState::Available},
         {1, 1}, Step::Nothing, AmpState::Running, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyLab lab;
        set(lab, c.before);
        // New clocks for each case: only the record carries over, so a run must pick up from the
        // stored timer, here from 0.75 to 1.0.
        PhaseClock run, cool;
        const Step step = MiningRules::stepAmplifier(lab, c.times, run, cool, 0.25);
        EXPECT_EQ(step.what, c.what);
        EXPECT_EQ(lab.ampState, c.ampState);
        EXPECT_FLOAT_EQ(lab.timer1, c.timer1);
        EXPECT_FLOAT_EQ(lab.timer2, c.timer2);
    }
    // Firing is refused while cooling and must leave the state untouched, or a touch could cut the
    // cooling short.
    MyLab cooling;
    set(cooling, {.ampState = AmpState::Cooling});
    EXPECT_FALSE(MiningRules::fireAmplifier(cooling)) << "nor can a cooling one";
    EXPECT_EQ(cooling.ampState, AmpState::Cooling);
}

// The collector uses the amplifier's states in its own sense: Cooling is charging and Running is
// charged. Its charge is counted in timer2.
TEST(MiningRulesCollector, ChargesWhileChargingAndIsSpentByACube) {
    // Given a timer1 of 4 below, so that its return to 0 on the charged step can be seen.
    MyLab collector;
    set(collector, {.ampState = AmpState::Cooling, .timer1 = 4});
    struct Frame {
        const char* name;
        bool charged;
        float bar;
        int ampState;
        float timer1, timer2;
    };
    // Each step adds 0.5 to a charge time of 1.0. The bar shows the share before the step, 0 and
    // then 0.5; the third step finds 1.0 reached and changes the state without adding more.
    const Frame frames[] = {
        {"charging from empty", false, 0, AmpState::Cooling, 4, 0.5f},
        {"half charged", false, 0.5f, AmpState::Cooling, 4, 1.0f},
        {"the charge time reached: charged, timer1 from 0", true, 0, AmpState::Running, 0, 1.0f},
        {"charged, it no longer charges", false, 0, AmpState::Running, 0, 1.0f},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        const MiningRules::CollectorStep step = MiningRules::stepCollector(collector, 1.0f, 0.5f);
        EXPECT_EQ(step.charged, f.charged);
        if (!f.charged) {
            EXPECT_FLOAT_EQ(step.bar, f.bar);
        }
        EXPECT_EQ(collector.ampState, f.ampState);
        EXPECT_FLOAT_EQ(collector.timer1, f.timer1);
        EXPECT_FLOAT_EQ(collector.timer2, f.timer2);
    }
    // Spending must also empty timer2. Left at 1.0, it would already meet the charge time, and the
    // next step would charge the collector again at once.
    MiningRules::spendCollector(collector);
    EXPECT_EQ(collector.ampState, AmpState::Cooling);
    EXPECT_FLOAT_EQ(collector.timer2, 0);

    MyLab noTime;
    set(noTime, {.ampState = AmpState::Cooling});
    EXPECT_TRUE(MiningRules::stepCollector(noTime, 0, 0.5f).charged) << "no charge time in the table charges at once";
}

// Two rules with the same caution: digging works with or without an amplifier record, and a charge
// is taken only from a researched record that has one left.
TEST(MiningRulesDrill, AStepDigsAMetreOrThreeAndAChargeIsUsedOnlyWhenThereIsOne) {
    struct Dig {
        const char* name;
        int64_t meter;
        bool boosted;
        int64_t after;
    };
    MyLab boost, idle;
    set(boost, {.ampState = AmpState::Running});
    set(idle, {.ampState = AmpState::Cooling});
    // Only a running amplifier triples the step: 999 + 3 = 1002. The unboosted case passes a
    // cooling record, so having the record is not enough. At the ceiling the depth stays put
    // instead of overflowing.
    for (const Dig& c : {Dig{"a metre", 0, false, 1}, Dig{"three with the engine amplifier", 999, true, 1002},
                         Dig{"not past the ceiling", Amount::kMax, true, Amount::kMax}}) {
        SCOPED_TRACE(c.name);
        MyPlanet planet(c.meter);
        EXPECT_EQ(MiningRules::dig(planet, c.boosted ? &boost : &idle), c.after);
        EXPECT_EQ(planet.meter, c.after);
    }
    MyPlanet planet(5);
    EXPECT_EQ(MiningRules::dig(planet, nullptr), 6) << "no amplifier record digs a metre";

    struct Charge {
        const char* name;
        int state;
        int count;
        bool used;
        int left;
    };
    // A refusal leaves the count alone, so it cannot fall below 0, and charges held without the
    // research stay at 3.
    for (const Charge& c : {Charge{"one of two", LabState::Researched, 2, true, 1}, Charge{"the last", LabState::Researched, 1, true, 0},
                            Charge{"none left", LabState::Researched, 0, false, 0},
                            Charge{"not researched", LabState::Available, 3, false, 3}}) {
        SCOPED_TRACE(c.name);
        MyLab lab;
        lab.state = c.state;
        lab.count = c.count;
        EXPECT_EQ(MiningRules::useCharge(&lab), c.used);
        EXPECT_EQ(lab.count, c.left);
    }
    // A missing record is a plain refusal, so callers need not check for null first.
    EXPECT_FALSE(MiningRules::useCharge(nullptr));
}

// The shipped tables and a new player's record, on planet 0 with an empty stock whose room the
// test sets; no screen is built.
class MiningRulesTest : public ScreenTest {
protected:
    // Sets up what the expected totals rely on: planet 0 is current and its stocks are 0, so the
    // amount held is just what a test puts there.
    MiningRulesTest() {
        record().info.planet = 0;
        for (int id = 0; id < MiningRules::kResourceCount; ++id) record().setResourceQt(0, id, 0);
        // Points at the table's own row. Writing capacity through it changes what the rules later
        // read from tables.
        storage = tables.getStorage(0, record().getCurrentCargoLevel());
        events = Singleton<EventData>::instance();
    }
    ~MiningRulesTest() override {
        // The event record is a singleton and outlives the test, so a breakdown or weather left on
        // would slow or stop production in the next one.
        events->setEvent(EventData::Breakdown, false);
        events->setEvent(EventData::Weather, false);
    }
    // The total over the planet's resources, so it can be checked without knowing which one the
    // production drew.
    int64_t stock() const { return record().currentResourceQt(0); }

    const StorageData& tables = *Singleton<StorageData>::instance();
    // The room of planet 0 at its cargo level, which the tests set.
    Storage* storage = nullptr;
    EventData* events = nullptr;
};

TEST_F(MiningRulesTest, ACubesPrizeIsCreditedWhereItBelongs) {
    // A planet other than the fixture's 0, so a credit that went to a fixed planet would be missed
    // here.
    record().info.planet = 3;
    struct Case {
        const char* name;
        MiningRules::CubePrize prize;
        int64_t find, coins, stars;
    };
    const Case cases[] = {
        {"a find to its resource on the current planet", {Kind::Find, 9, 15}, 9, 0, 0},
        {"coins", {Kind::Coins, 1230, -1}, 0, 1230, 0},
        {"stars", {Kind::Stars, 5, -1}, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three pots are read before and compared after, whatever the prize, so a credit that
        // also landed in a second pot would fail.
        const int64_t find = record().getResourceQt(3, 15), coins = record().info.coin, stars = record().info.star;
        MiningRules::credit(record(), c.prize);
        EXPECT_EQ(record().getResourceQt(3, 15) - find, c.find);
        EXPECT_EQ(record().info.coin - coins, c.coins);
        EXPECT_EQ(record().info.star - stars, c.stars);
    }
}

TEST_F(MiningRulesTest, OpeningACubeDrawsTheRollThenOneDrawForTheKindItPicked) {
    // What keeps a seeded run the same: how many draws the cube takes from the one generator.
    struct Case {
        const char* name;
        std::vector<int> weights, finds, stars;
        Kind kind;
        int draws;
    };
    // A weight of 100 on one kind settles the kind whatever the roll. The lists repeat a single
    // value, so the amount is known whichever index is drawn.
    const Case cases[] = {
        {"a find: the roll and the index", {100, 0, 0}, {4, 4, 4}, {2}, Kind::Find, 2},
        {"a find from an empty list draws no index", {100, 0, 0}, {}, {2}, Kind::Find, 1},
        {"coins: the roll and the divisor", {0, 100, 0}, {4}, {2}, Kind::Coins, 2},
        {"stars: the roll and the index", {0, 0, 100}, {4}, {6, 6}, Kind::Stars, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CubeBase row;
        makePlain(row);
        row.weights = c.weights;
        row.findAmounts = c.finds;
        row.starAmounts = c.stars;
        // The prize goes to just one of these three, so their sum grows by its amount for each
        // kind.
        const int64_t before = record().getResourceQt(0, 12) + record().info.coin + record().info.star;
        // Counts the draws without watching them. After the cube is opened the next number is
        // kept; then the same seed is set again, c.draws numbers are skipped, and the following
        // one must match. One draw too many or too few shifts the sequence.
        srand48(77);
        const MiningRules::CubePrize prize = MiningRules::openCube(record(), row, 12345, 12);
        const long next = lrand48();
        srand48(77);
        for (int i = 0; i < c.draws; ++i) lrand48();
        EXPECT_EQ(lrand48(), next);
        EXPECT_EQ(prize.kind, c.kind);
        // Coins give 10 x (12345 / 100) = 1230, stars the repeated 6, finds the repeated 4, or 0
        // when their list is empty.
        const int64_t expected = c.kind == Kind::Coins ? 1230 : c.kind == Kind::Stars ? 6 : c.finds.empty() ? 0 : 4;
        EXPECT_EQ(prize.amount, expected);
        EXPECT_EQ(record().getResourceQt(0, 12) + record().info.coin + record().info.star - before, expected)
            << "and credited";
    }
}

TEST_F(MiningRulesTest, TheTopDrawStillPicksInsideTheAmountLists) {
    // Shows that the danger is real: the indexes of a three-entry list end at 2, and this draw
    // gives 3. If the helper stopped doing so, the checks below would prove nothing.
    ASSERT_EQ(UserMath::randomLimitFor(kTopDraw, 0, 3), 3) << "the draw that runs off a list of three";
    CubeBase row;
    makePlain(row);
    for (const std::vector<int>& weights : {std::vector<int>{100, 0, 0}, std::vector<int>{0, 0, 100}}) {
        row.weights = weights;
        forceDraw(kTopDraw, 1);  // the roll first, then the amount
        // Index 3 must fall back to the last entry, 13 for finds and 5 for stars, instead of
        // reading past the list.
        EXPECT_EQ(MiningRules::openCube(record(), row, 12345, 12).amount, weights[0] ? 13 : 5);
    }
}

TEST_F(MiningRulesTest, ProductionFillsUpToTheRoomAndStopsWhileTheDrillIsBroken) {
    storage->capacity = 1000;
    MyLab* cargo = record().getLabData(Research::CargoAmplifier);
    cargo->state = LabState::Researched;
    struct Case {
        const char* name;
        int64_t stored;
        bool boosted;
        bool broken;
        int amount;
        bool made;
        int64_t after;
        int fill;  // as the gauge then shows it
    };
    // The room is tested before the step and the step is not cut to fit: 999 is below 1000, so all
    // 6 are added, and the gauge stops at 100 although 1005 are held. Boosted, the room is 2000:
    // 1000 + 1 is 50.05 percent and reads 50, and at 2000 nothing more is made.
    const Case cases[] = {
        {"room left: a whole step, even past the room", 999, false, false, 6, true, 1005, 100},
        {"the room reached: nothing", 1000, false, false, 6, false, 1000, 100},
        {"a broken drill brings nothing up", 0, false, true, 6, false, 0, 0},
        {"the cargo amplifier doubles the room, and halves the gauge", 1000, true, false, 1, true, 1001, 50},
        {"even the doubled room fills", 2000, true, false, 1, false, 2000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record().setResourceQt(0, 0, c.stored);
        cargo->ampState = c.boosted ? AmpState::Running : AmpState::Cooling;
        events->setEvent(EventData::Breakdown, c.broken);
        // The resource is chosen inside the call, so the checks below follow the returned id,
        // which is negative when nothing was made.
        const MiningRules::Production made = MiningRules::produce(record(), *Singleton<ResourceData>::instance(), tables,
                                                                  *events, cargo, 12345, c.amount);
        const int id = made.id;
        EXPECT_EQ(id >= 0, c.made);
        if (c.made) {
            // The stored amount sits on resource 0. It is taken off only if the draw picked that
            // resource; another one started from 0.
            EXPECT_EQ(record().getResourceQt(0, id) - (id == 0 ? c.stored : 0), c.amount);
            EXPECT_EQ(made.stock, record().getResourceQt(0, id));
            EXPECT_EQ(made.fill, c.fill) << "the step's own reading of the gauge";
        }
        EXPECT_EQ(stock(), c.after);
        // Asked again on its own, because the step's reading exists only when something was made,
        // while the gauge must be right in the refused cases too.
        EXPECT_EQ(MiningRules::fillPercent(record(), tables, cargo), c.fill);
        // Empties the drawn resource as well as resource 0, or what this case made would count
        // towards the next case's room.
        record().setResourceQt(0, id < 0 ? 0 : id, 0);
        record().setResourceQt(0, 0, 0);
    }
}

TEST_F(MiningRulesTest, TheFillIsWholePercentOfTheTablesCapacity) {
    MyLab boost;
    set(boost, {.ampState = AmpState::Running});
    struct Case {
        const char* name;
        int64_t stored;
        float capacity;
        int plain, boosted;
    };
    // The percentage is rounded down, and a running amplifier doubles the capacity first: 29 of
    // 200 is 14.5 and reads 14, 499 of 2000 is 24.95 and reads 24. A capacity of 0 has to be
    // caught before the division, and reads as full.
    const Case cases[] = {
        {"29 of 100 is 29, not 28.999", 29, 100, 29, 14},
        {"just under half", 499, 1000, 49, 24},
        {"half", 500, 1000, 50, 25},
        {"full", 1000, 1000, 100, 50},
        {"no room at all reads full, boosted or not", 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage->capacity = c.capacity;
        // Put on one resource and overwritten in each case, so the planet's total is exactly this
        // amount.
        record().setResourceQt(0, 3, c.stored);
        EXPECT_EQ(MiningRules::fillPercent(record(), tables, nullptr), c.plain);
        EXPECT_EQ(MiningRules::fillPercent(record(), tables, &boost), c.boosted);
    }
}

TEST_F(MiningRulesTest, TheWeatherDoublesTheProductionIntervalAndTheFactoryAmplifierHalvesIt) {
    const FactoryData& factory = *Singleton<FactoryData>::instance();
    Factory* row = factory.getFactory(0, record().getCurrentFactoryLevel());
    ASSERT_NE(row, nullptr);
    // Fixes the base time in the table row that the rule reads, so the intervals below do not
    // depend on the shipped value.
    row->productTime = 3;
    MyLab boost, idle;
    set(boost, {.ampState = AmpState::Running});
    set(idle, {.ampState = AmpState::Ready});
    struct Case {
        const char* name;
        bool weather;
        MyLab* amplifier;
        float interval;
    };
    // The two factors multiply: 3 x 2 / 2 is 3 again. The idle record is Ready, so an amplifier
    // waiting for its touch does not speed anything up.
    for (const Case& c : {Case{"the table's time", false, &idle, 3}, Case{"halved", false, &boost, 1.5f},
                          Case{"doubled by the weather", true, &idle, 6}, Case{"both: the two cancel", true, &boost, 3}}) {
        SCOPED_TRACE(c.name);
        events->setEvent(EventData::Weather, c.weather);
        EXPECT_FLOAT_EQ(MiningRules::productionInterval(record(), factory, c.amplifier), c.interval);
    }
}

TEST_F(MiningRulesTest, ASaleEmptiesEveryUnlockedStockOfThePlanetAtItsPrice) {
    const ResourceData& prices = *Singleton<ResourceData>::instance();
    struct Held {
        int id;
        int64_t qt;
        bool locked;
    };
    struct Case {
        const char* name;
        std::vector<Held> stock;
        int64_t multiplier;
        int64_t coins, sold;
    };
    // Taken from the table rather than written out, so new prices do not break the test.
    const int64_t iron = prices.getSalePrice(2), find = prices.getSalePrice(12);
    // The sold count is in units and the multiplier touches only the coins: 10 iron at 3 pay 30 x
    // iron but count as 10. In the first case the 3 locked units are left out of the 14.
    const Case cases[] = {
        {"every unlocked stock, the locked one kept", {{2, 10, false}, {12, 4, false}, {5, 3, true}}, 1, 10 * iron + 4 * find, 14},
        {"at the refinery's multiplier", {{2, 10, false}}, 3, 30 * iron, 10},
        {"only locked stock: nothing sold", {{5, 3, true}}, 1, 0, 0},
        {"nothing held", {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one record, so both the stocks and the locks are cleared; a lock left
        // from the first case would hold back a later sale.
        for (int id = 0; id < MiningRules::kResourceCount; ++id) {
            record().setResourceQt(0, id, 0);
            record().info.planetResources.get(0)->resources.get(id)->locked = 0;
        }
        for (const Held& h : c.stock) {
            record().setResourceQt(0, h.id, h.qt);
            record().info.planetResources.get(0)->resources.get(h.id)->locked = h.locked ? 1 : 0;
        }
        // The same resource that is sold on planet 0, so a sale by resource alone, without regard
        // to the planet, would be caught.
        record().setResourceQt(1, 2, 50);
        const int64_t coins = record().info.coin;
        const SaleRules::Sale sale = SaleRules::sellPlanet(record(), prices, c.multiplier);
        EXPECT_EQ(sale.coins, c.coins);
        EXPECT_EQ(sale.sold, c.sold);
        EXPECT_EQ(record().info.coin - coins, c.coins);
        for (const Held& h : c.stock) EXPECT_EQ(record().getResourceQt(0, h.id), h.locked ? h.qt : 0) << h.id;
        EXPECT_EQ(record().getResourceQt(1, 2), 50) << "another planet's stock is not sold";
    }
}

TEST_F(MiningRulesTest, ALockSwitchesEachTimeOnTheCurrentPlanetOnly) {
    record().info.planet = 2;
    // The result is the new state: true when the switch has just locked the stock, false when it
    // has just unlocked it.
    EXPECT_TRUE(MiningRules::switchLock(record(), 4));
    EXPECT_EQ(record().info.planetResources.get(2)->resources.get(4)->locked, 1);
    EXPECT_EQ(record().info.planetResources.get(0)->resources.get(4)->locked, 0) << "another planet's lock is its own";
    EXPECT_FALSE(MiningRules::switchLock(record(), 4));
    EXPECT_EQ(record().info.planetResources.get(2)->resources.get(4)->locked, 0);
    // kResourceCount is one past the last id. It also returns false, so false alone does not tell
    // an unlocked stock from one that does not exist.
    EXPECT_FALSE(MiningRules::switchLock(record(), MiningRules::kResourceCount)) << "no such stock";
}

TEST_F(MiningRulesTest, AnUntouchedSpaceshipTakesAFifthOfTheCoinsOrThreeTenthsOfTheLargestStock) {
    struct Coins {
        int64_t held, left;
    };
    // The fifth is rounded down in the player's favour: from 7 coins 1.4 becomes 1, and 6 are
    // left. With no coins nothing is taken and the balance stays at 0.
    for (const Coins& c : {Coins{1000, 800}, Coins{7, 6}, Coins{0, 0}}) {
        SCOPED_TRACE(c.held);
        record().info.coin = c.held;
        // stealCoins returns the amount taken, not the balance that is left.
        EXPECT_EQ(MiningRules::stealCoins(record()), c.held - c.left);
        EXPECT_EQ(record().info.coin, c.left);
    }
    // Resources 1 and 2 tie for the largest, which brings out the order of choice: a later stock
    // must be larger, not equal, to take over.
    const int64_t stocks[] = {5, 9, 9, 2};
    for (int id = 0; id < 4; ++id) record().setResourceQt(0, id, stocks[id]);
    // Unlike stealCoins, this returns the id of the robbed resource; the loss of 2 shows only in
    // the stocks read below, where the other three must be unchanged.
    EXPECT_EQ(MiningRules::stealStock(record()), 1) << "the first of the largest";
    const std::vector<int64_t> left = {record().getResourceQt(0, 0), record().getResourceQt(0, 1), record().getResourceQt(0, 2),
                                       record().getResourceQt(0, 3)};
    EXPECT_EQ(left, (std::vector<int64_t>{5, 7, 9, 2})) << "9 less 2.7 rounded down";
}

}  // namespace
