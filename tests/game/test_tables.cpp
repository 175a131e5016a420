// The table readers on small files, and the lookups the screens make on what they read.
#include "GameTestSupport.h"

#include "core/Singleton.h"
#include "core/Static.h"
#include "core/Util.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A level block of the 9-line layout.
std::string levelBlock(const std::string& name, int power, long long price) {
    // The nine lines are the name, the power, six "resource;amount" pairs and the price. Only the
    // first and last pair are filled, 1;5 and 2;7, so a reader that starts a line too early or too
    // late, or stops short of six pairs, gives visibly wrong minerals or a wrong price.
    return name + "\n" + std::to_string(power) + "\n1;5\n0;0\n0;0\n0;0\n0;0\n2;7\n" + std::to_string(price) + "\n";
}

using TableTest = GameTest;

}  // namespace

// Five rows are written but id 11 appears twice, so the table counts four distinct ids. In row 605
// the text stops at the second semicolon, and "extra text" is not part of what the lookup returns.
TEST_F(TableTest, StringTableKeepsTheFirstTextAndTheLaterDuplicate) {
    // Windows line ends: every "\r" goes except in the last line, which has no "\n".
    write("string_en.dat", "10;Earth\r\n605;Bought %d stars;extra text\r\n11;Mars\r\n11;Mars again\r\n12;Last line\r");
    GlobalString strings;
    ASSERT_TRUE(strings.readStringFile(files, "string_en.dat"));
    EXPECT_STREQ(strings.getString(10), "Earth");
    EXPECT_STREQ(strings.getString(605), "Bought %d stars");
    EXPECT_EQ(strings.getString2(11), "Mars again");
    EXPECT_EQ(strings.getString2(12), "Last line\r");
    EXPECT_EQ(strings.strings().size(), 4u);

    // The capture starts after the table is read and the known ids are looked up, so the count
    // covers just the two misses on id 999.
    eng::LogCapture log;
    EXPECT_STREQ(strings.getString(999), "");
    EXPECT_STREQ(strings.getString(999), "");
    ASSERT_EQ(log.lines().size(), 1u);  // a miss is logged once, not every time a screen asks
    EXPECT_NE(log.lines()[0].find("999"), std::string::npos);
}

// Neither readString nor readQuestData is given a file name. They follow the language held by the
// Static singleton, so setLanguage has to run before the reads. Each pass uses new table objects,
// so nothing read for "ko" can satisfy the checks for "en".
TEST_F(TableTest, LanguagePicksTheFileNames) {
    write("string_ko.dat", "10;지구\n");
    write("string_en.dat", "10;Earth\n");
    write("quest.dat", "1;0;퀘스트;0;1;0;end;끝\n");
    write("quest_en.dat", "1;0;Quest;0;1;0;end;The end\n");
    for (const char* code : {"ko", "en"}) {
        Singleton<Static>::instance()->setLanguage(code);
        GlobalString strings;
        QuestData quests;
        ASSERT_TRUE(strings.readString());
        ASSERT_TRUE(quests.readQuestData());
        EXPECT_EQ(strings.getString2(10), std::string(code) == "ko" ? "지구" : "Earth");
        EXPECT_EQ(quests.getQuest(0)->title, std::string(code) == "ko" ? "퀘스트" : "Quest");
    }
    // A language without its own tables ends up as English, both in the flag and in the stored
    // code, so "ja" itself is not kept.
    Singleton<Static>::instance()->setLanguage("ja");
    EXPECT_TRUE(Singleton<Static>::instance()->isEnglish);
    EXPECT_EQ(Singleton<Static>::instance()->language, "en");
}

TEST_F(TableTest, ResourceBaseGettersAndUnknownIds) {
    write("resource_base.dat", "2\nIron;10;3;100\nGold;50;5;20\n");
    ResourceData data;
    ASSERT_TRUE(data.readResourceBaseFile(files, "resource_base.dat"));
    EXPECT_EQ(data.resourceCount, 2);
    EXPECT_EQ(data.getResourceName(1), "Gold");
    EXPECT_EQ(data.getSalePrice(1), 50);
    EXPECT_EQ(data.getStarCount(0), 3);
    EXPECT_EQ(data.getResCount(0), 100);
    // Id 2 is one past the last of the two rows and -1 is below the first. A name lookup then
    // gives an empty text and a price lookup 0, and each of the two misses logs its own line.
    eng::LogCapture log;
    EXPECT_EQ(data.getResourceName(2), "");
    EXPECT_EQ(data.getSalePrice(-1), 0);
    EXPECT_EQ(log.lines().size(), 2u);
}

// Rows at 100, 500 and 1000 m on planet 0; planet 1 lists its rows out of order; planet 2 has a
// row keyed 0, which depths beyond its deepest row fall back to.
class DepthRowTest : public GameTest {
protected:
    // The file starts with the number of planets and the number of resources. Each planet then
    // gives its index, its row count and its rows, where a row is the depth key followed by one
    // probability per resource. For example, 1000;30;70 is the row keyed 1000 m, with 30 for
    // resource 0 and 70 for resource 1.
    void SetUp() override {
        write("resource_info.dat",
              "3\n2\n"
              "0\n3\n100;100;0\n500;0;100\n1000;30;70\n"
              "1\n2\n500;0;100\n100;100;0\n"
              "2\n2\n0;0;100\n200;100;0\n");
        ASSERT_TRUE(data.readResourceInfoFile(files, "resource_info.dat"));
    }
    // GoogleTest builds a new fixture object for each test, so the table is read afresh every time
    // and nothing a lookup remembers in it carries over to the next test.
    ResourceData data;
};

// getDepth returns the key of the first row whose key is at least the depth asked for, without
// sorting the rows. On planet 0 a depth of 101 passes over 100 and stops at 500, while 1001 passes
// over all three rows and gives 0. A result of 0 is therefore ambiguous: on planet 2 it can also
// be the key of a real row.
TEST_F(DepthRowTest, FirstQualifyingRowInFileOrder) {
    struct Case {
        int planet;
        long long depth;
        int key;
    };
    const Case cases[] = {
        {0, 0, 100},    {0, 100, 100}, {0, 101, 500}, {0, 1000, 1000}, {0, 1001, 0}, {0, -5, 100},
        {1, 50, 500},   // 500 comes first in the file and is deep enough
        {1, 501, 0},    {2, 0, 0},     {2, 150, 200}, {2, 201, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(data.getDepth(c.planet, c.depth), c.key) << c.planet << " @ " << c.depth;
    EXPECT_EQ(data.planetCount, 3);
    EXPECT_EQ(data.resourceCount, 2);
}

TEST_F(DepthRowTest, BeyondTheDeepestRowUsesRowZeroOrResourceZero) {
    // A row 0;100 still gives resource 0 on a roll of 0 (one draw in a hundred).
    srand48(1);
    // The ids are only 0 or 1, so adding them up counts the draws that gave resource 1. With one
    // roll in a hundred going to resource 0, about 396 of 400 are expected, and the bound of 380
    // leaves room for chance. The fixed seed keeps the outcome repeatable.
    int fallbackRow = 0;
    int deepRow = 0;
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(data.getResourceID(0, 5000), 0);  // no row keyed 0: resource 0
        EXPECT_EQ(data.getResourceID(0, 50), 0);    // 100;0
        const int beyond = data.getResourceID(2, 5000);  // the row keyed 0: 0;100
        const int deep = data.getResourceID(0, 400);     // the 500 m row: 0;100
        ASSERT_TRUE(beyond == 0 || beyond == 1);
        ASSERT_TRUE(deep == 0 || deep == 1);
        fallbackRow += beyond;
        deepRow += deep;
    }
    EXPECT_GT(fallbackRow, 380);
    EXPECT_GT(deepRow, 380);
    // getProbablity wants an exact row key, not a depth: 123 lies between two rows and finds
    // nothing, while 500 is a key. A raw depth has to go through getDepth first.
    EXPECT_EQ(data.getProbablity(0, 123), nullptr);
    ASSERT_NE(data.getProbablity(0, 500), nullptr);
    EXPECT_EQ(*data.getProbablity(0, 500), (std::vector<float>{0, 100}));
}

// Three different lookups on the same missing planet leave one line between them, so the record of
// what was already reported is shared by the getters rather than kept by each one.
TEST_F(DepthRowTest, UnknownPlanetIsResourceZeroAndLoggedOnce) {
    eng::LogCapture log;
    EXPECT_EQ(data.getDepth(7, 100), 0);
    EXPECT_EQ(data.getResourceID(7, 100), 0);
    EXPECT_EQ(data.getProbablity(7, 100), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("planet 7"), std::string::npos);
}

// The first resource whose running sum is at least the roll wins. For {30, 70} the sums are 30 and
// 100, so roll 30 still gives resource 0 and roll 31 gives resource 1. For {10, 0, 90} the sums
// are 10, 10 and 100, so roll 11 skips resource 1. An empty row, or one with nothing but zeros,
// gives resource 0.
TEST(ResourceForRoll, RunningSumReachesTheRoll) {
    struct Case {
        std::vector<float> row;
        int roll;
        int expected;
    };
    const Case cases[] = {
        {{30, 70}, 0, 0},   {{30, 70}, 30, 0}, {{30, 70}, 31, 1}, {{30, 70}, 99, 1},
        {{0, 100}, 0, 0},   // a roll of 0 is always resource 0
        {{0, 100}, 1, 1},   {{0, 100}, 100, 1},
        {{10, 0, 90}, 10, 0}, {{10, 0, 90}, 11, 2},  // a probability of 0 after the first never wins
        {{50, 40, 0}, 95, 1},  // short of 100: the last resource that can occur
        {{0, 0}, 50, 0},       {{}, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ResourceData::resourceForRoll(c.row, c.roll), c.expected) << "roll " << c.roll;
}

TEST_F(TableTest, VelocityFromPlanetAndPartConstants) {
    write("drill_info.dat", "1;2\n2\n0.5\n1\n3\n0\n2\n7\n4\n0\n0\n0\n3\n");
    DrillData data;
    ASSERT_TRUE(data.readDrillFile(files, "drill_info.dat"));
    struct Case {
        long long depth;
        float expected;
    };
    // Planet 1 (2), drill 1 (1), engine 1 (2), power 3 (3): s = 12.
    const Case cases[] = {{0, 0.012f}, {1, 0.012f}, {500, 6.0f}, {1000, 12.0f}, {2000, 24.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(data.getVelocity(1, 1, 3, 1, c.depth), c.expected) << c.depth;
    EXPECT_EQ(data.drills().size(), 2u);
    EXPECT_EQ(data.engines().size(), 3u);
    EXPECT_EQ(data.powers().size(), 4u);

    eng::LogCapture log;
    // A drill level above the table counts as its top level, every frame without a new log line.
    EXPECT_FLOAT_EQ(data.getVelocity(9, 1, 3, 1, 1000), 12.0f);
    EXPECT_FLOAT_EQ(data.getVelocity(9, 1, 3, 1, 1000), 12.0f);
    EXPECT_EQ(log.lines().size(), 1u);
    // With no table read there are no constants to multiply, and the result is a plain 1 instead
    // of 0 or an out-of-range access.
    DrillData empty;
    EXPECT_FLOAT_EQ(empty.getVelocity(0, 0, 0, 0, 0), 1.0f);
}

TEST_F(TableTest, LevelTablesBlocksOrderAndPower) {
    // Two levels in 19 lines: the 19th is not read.
    write("lv_drill_en.dat", "2\n" + levelBlock("Head A", 3, 0) + levelBlock("Head B", 5, 1500) + "stray line\n");
    // Power and engine tables use different magnitudes so that swapped levels show up in the
    // total: engine level 3 adds 800, while engine level 2 would add only 400.
    write("lv_power_en.dat", "3\n" + levelBlock("P0", 10, 0) + levelBlock("P1", 20, 1) + levelBlock("P2", 40, 2));
    write("lv_engine_en.dat", "4\n" + levelBlock("E0", 100, 0) + levelBlock("E1", 200, 1) + levelBlock("E2", 400, 2) +
                                  levelBlock("E3", 800, 3));
    for (int n = 1; n <= 5; ++n) {
        write("lv_cargo" + std::to_string(n) + "_en.dat", "1\n" + levelBlock("Cargo " + std::to_string(n), n, 0));
        write("lv_factory" + std::to_string(n) + "_en.dat", "1\n" + levelBlock("Factory " + std::to_string(n), n, 0));
    }
    LevelData data;
    ASSERT_TRUE(data.readLevelData());
    ASSERT_EQ(data.getDrillData().size(), 2u);
    const LevelInfo* b = data.getDrillData().get(1);
    EXPECT_EQ(b->name, "Head B");
    EXPECT_EQ(b->power, 5);
    EXPECT_EQ(b->price, 1500);
    EXPECT_EQ(b->hold, 0);
    // The nine-line block has no line for hold, so it stays 0. The four 0;0 pairs are kept as
    // entries, which is why there are six minerals and the 2;7 pair is found at index 5 rather
    // than 1.
    EXPECT_EQ(b->needMinerals.size(), 6u);
    EXPECT_EQ(b->needMinerals.get(0)->resourceId, 1);
    EXPECT_EQ(b->needMinerals.get(0)->amount, 5);
    EXPECT_EQ(b->needMinerals.get(5)->resourceId, 2);
    EXPECT_EQ(b->needMinerals.get(5)->amount, 7);

    struct Case {
        int planet;
        const char* factory;
    };
    // Planet indexes count from 0 and the table files from 1, so planet 3 uses factory table 4.
    // Indexes outside the five tables, such as 7 and -1, get the fifth one.
    const Case cases[] = {{0, "Factory 1"}, {3, "Factory 4"}, {4, "Factory 5"}, {7, "Factory 5"}, {-1, "Factory 5"}};
    for (const Case& c : cases) EXPECT_EQ(data.getCurrentFactoryData(c.planet).get(0)->name, c.factory) << c.planet;
    EXPECT_EQ(data.getCurrentCargoData(1).get(0)->name, "Cargo 2");

    // Drill level 1, power level 2, engine level 3 — not engine 2 and power 3.
    EXPECT_EQ(data.getTotalPower(1, 2, 3), 5 + 40 + 800);
    eng::LogCapture log;
    EXPECT_EQ(data.getTotalPower(8, 2, 3), 5 + 40 + 800);  // beyond the table: its top level
    EXPECT_EQ(log.lines().size(), 1u);
}

// A row reads id, type, title, a further field, target, reward type, reward and message. The
// reward field doubles as the end marker: exactly "end" sets isEnd and stores -999 as the reward,
// and other text is turned into a number.
TEST_F(TableTest, QuestEndMarkerIsExactlyLowerCaseEnd) {
    write("quest_en.dat",
          "1;0;Dig;0;5;0;end;Finished\n"
          "2;5;Earn;0;1000;0;End;Got %lld\n"
          "3;1;Power;0;2;1;6;Lab open\n");
    Singleton<Static>::instance()->setLanguage("en");
    QuestData data;
    // The capture has to exist before the read, because the SIZE::3 line is logged while the
    // quests are being loaded.
    eng::LogCapture log;
    ASSERT_TRUE(data.readQuestData());
    EXPECT_EQ(MAXQUESTCOUNT, 3);
    EXPECT_TRUE(log.contains("SIZE::3"));

    const Quest* last = data.getQuest(0);
    EXPECT_TRUE(last->isEnd);
    EXPECT_EQ(last->reward, -999);
    // getQuest takes the row position from 0, not the id in the first column, so position 1 is
    // quest 2. Its reward comes from the character codes less '0': 'E' is 21, 'n' is 62 and 'd' is
    // 52, and 21 * 100 + 62 * 10 + 52 = 2772.
    const Quest* notEnd = data.getQuest(1);
    EXPECT_FALSE(notEnd->isEnd);
    EXPECT_EQ(notEnd->reward, 2772);  // "End" read digit by digit
    EXPECT_EQ(notEnd->target, 1000);
    EXPECT_EQ(notEnd->rewardMsg, "Got %lld");
    const Quest* lab = data.getQuest(2);
    EXPECT_EQ(lab->id, 3);
    EXPECT_EQ(lab->type, 1);
    EXPECT_EQ(lab->rewardType, 1);
    EXPECT_EQ(lab->reward, 6);
    EXPECT_EQ(data.getQuest(3), nullptr);
}

// Blocks have no fixed length. Type 1 has six lines up to its step count and then one
// "value;currency;price" line per step, while types 0 and 2 end with a currency and a price after
// six lines. A wrong length for one block would shift all blocks behind it.
TEST_F(TableTest, LabBlocksByTypeAndStepCount) {
    write("lab_info.dat",
          "3\n"
          "7;5;20;30\n"
          "6\n1\nAmplifier\nRuns %d s|nthen cools\n900\n3\n60;0;100\n90;0;200\n120;1;30\n"  // 9 lines
          "2\n0\nGate\nOne|nTwo\n1\n5000\n"                                                // 6 lines
          "13\n2\nCharges\nStack\n0\n300\n");
    LabData data;
    ASSERT_TRUE(data.readLabFile(files, "lab_info.dat"));
    EXPECT_EQ(std::vector<int>(data.labParams, data.labParams + 4), (std::vector<int>{7, 5, 20, 30}));
    EXPECT_EQ(std::vector<int>(data.labGates, data.labGates + 4), (std::vector<int>{2, 3, 4, 5}));

    const LabBase* amp = data.getData(6);
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->type, 1);
    EXPECT_EQ(amp->param, 900);
    EXPECT_EQ(amp->desc, "Runs %d s\nthen cools");
    EXPECT_EQ(amp->upgrades.size(), 3u);
    EXPECT_EQ(amp->currency, 1);  // coins, coins, stars: the last step's
    EXPECT_EQ(data.getUpgradeData(6, 1)->value, 90);
    EXPECT_EQ(data.getUpgradeData(6, 2)->price, 30);

    // The block after a 3-step research starts 9 lines after it.
    const LabBase* gate = data.getData(2);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->name, "Gate");
    EXPECT_EQ(gate->desc, "One\nTwo");
    EXPECT_EQ(gate->currency, 1);
    EXPECT_EQ(gate->price, 5000);
    EXPECT_EQ(data.getData(13)->price, 300);

    // Four lookups leave three log lines, so not every one of them adds a line of its own. An
    // unknown research and a research without steps both give a null pointer, which callers have
    // to check, whereas a step that is too high still gives a usable entry.
    eng::LogCapture log;
    EXPECT_EQ(data.getData(19), nullptr);
    EXPECT_EQ(data.getUpgradeData(19, 0), nullptr);
    EXPECT_EQ(data.getUpgradeData(6, 5)->value, 120);  // beyond the steps: the last step
    EXPECT_EQ(data.getUpgradeData(2, 0), nullptr);     // a one-off research has no steps
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(TableTest, CubeRowsAndStorageAndFactoryLevels) {
    // The cube file has no count line: it is six blocks of five lines. All blocks carry the same
    // numbers except the first line, so header 5 shows that the last block was reached.
    std::string cube;
    for (int row = 0; row < 6; ++row) cube += std::to_string(row) + "\n50;30;20\n1;2;3\n5;10;15;20\n10;50;100\n";
    write("cube_info.dat", cube);
    // Two groups follow the leading 2, each with its own level count: two levels of 500 and 1000,
    // then one level of 750. The factory file has the same shape, with "time;amount" on each level
    // line.
    write("storage_info.dat", "2\n2\n500\n1000\n1\n750\n");
    write("factory_info.dat", "1\n2\n1.5;1\n0.75;2\n");
    CubeData cubes;
    StorageData storage;
    FactoryData factory;
    ASSERT_TRUE(cubes.readCubeFile(files, "cube_info.dat"));
    ASSERT_TRUE(storage.readStorageFile(files, "storage_info.dat"));
    ASSERT_TRUE(factory.readFactoryFile(files, "factory_info.dat"));

    const CubeBase* hero = cubes.getData(5);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->header, 5);
    EXPECT_EQ(hero->weights, (std::vector<int>{50, 30, 20}));
    EXPECT_EQ(hero->findAmounts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(hero->starAmounts, (std::vector<int>{5, 10, 15, 20}));
    EXPECT_EQ(hero->coinFactor, 10);
    EXPECT_EQ(hero->divisorLow, 50);
    EXPECT_EQ(hero->divisorHigh, 100);
    EXPECT_EQ(cubes.getData(6), nullptr);

    EXPECT_FLOAT_EQ(storage.getStorage(0, 0)->capacity, 500.0f);
    EXPECT_FLOAT_EQ(storage.getStorage(1, 0)->capacity, 750.0f);
    EXPECT_FLOAT_EQ(storage.getStorage(0, 9)->capacity, 1000.0f);  // beyond the table: the top level
    EXPECT_FLOAT_EQ(factory.getFactory(0, 1)->productTime, 0.75f);
    EXPECT_EQ(factory.getFactory(0, 1)->amount, 2);
}

// getProductTime looks at the shared EventData instance, so the event has to be switched on there
// and not on a local object. The hasInstance check comes before the first instance() call on
// EventData in this test, since that call would create the object and make the check pass by
// itself.
TEST_F(TableTest, ProductTimeDoublesWhileTheWeatherRuns) {
    write("factory_info.dat", "1\n2\n1.5;1\n0.75;2\n");
    FactoryData* factory = Singleton<FactoryData>::instance();
    ASSERT_TRUE(Singleton<EventData>::hasInstance());  // created with the factory table
    ASSERT_TRUE(factory->readFactoryFile(files, "factory_info.dat"));
    EventData* events = Singleton<EventData>::instance();
    EXPECT_FLOAT_EQ(factory->getProductTime(0, 0), 1.5f);
    events->setEvent(EventData::Weather, true);
    EXPECT_FLOAT_EQ(factory->getProductTime(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(factory->getProductTime(0, 1), 1.5f);
    events->setEvent(EventData::Breakdown, true);  // only the weather slows production
    EXPECT_FLOAT_EQ(factory->getProductTime(0, 0), 3.0f);
    events->setEvent(EventData::Weather, false);
    EXPECT_FLOAT_EQ(factory->getProductTime(0, 0), 1.5f);
    // The weather is off again by now, so the 1 is the undoubled default of a table that was not
    // read.
    FactoryData unread;
    EXPECT_FLOAT_EQ(unread.getProductTime(0, 0), 1.0f);
}

TEST(EventData, FiveEventsAndSwitchingOnTwice) {
    EventData events;
    const float durations[] = {60, 1800, 10, 10, 30};
    for (int id = 0; id < 5; ++id) {
        ASSERT_NE(events.getEvent(id), nullptr);
        EXPECT_FALSE(events.getEvent(id)->running);
        EXPECT_FLOAT_EQ(events.getEvent(id)->duration, durations[id]);
    }
    eng::LogCapture log;
    // The elapsed time is set to 42 by hand to stand for an event that is partly over. Switching
    // it on again must neither restart that time nor log a second start, while switching it off
    // clears the time to 0 and logs nothing.
    events.setEvent(1, true);
    events.getEvent(1)->elapsed = 42;
    events.setEvent(1, true);
    EXPECT_TRUE(events.getEvent(1)->running);
    EXPECT_FLOAT_EQ(events.getEvent(1)->elapsed, 42);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{">>>>>start event : 1"}));
    events.setEvent(1, false);
    EXPECT_FALSE(events.getEvent(1)->running);
    EXPECT_FLOAT_EQ(events.getEvent(1)->elapsed, 0);
    EXPECT_EQ(log.lines().size(), 1u);
    events.setEvent(9, true);  // no such event: logged, nothing else
    EXPECT_EQ(events.getEvent(9), nullptr);
}
