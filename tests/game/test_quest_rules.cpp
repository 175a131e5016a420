// Quest progress: what each report counts, what a claim pays and activates, and the board at load.
#include "GameTestSupport.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/QuestData.h"
#include "data/QuestType.h"
#include "player/MyInfoData.h"
#include "player/QuestRules.h"
#include "player/StarPurchase.h"
#include "data/ResourceData.h"
#include "core/GameIds.h"

#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// index;type;title;targetId;target;rewardType;reward;message
const char* const kQuestTable =
    "0;0;Drill 5;0;5;0;100;Coins %lld\n"
    "1;1;Power 4;0;4;0;100;Coins %lld\n"
    "2;2;Engine 3;0;3;0;100;Coins %lld\n"
    "3;3;Factory 2 on planet 1;1;2;0;100;Coins %lld\n"
    "4;4;Cargo 6 on planet 2;2;6;0;100;Coins %lld\n"
    "5;5;Pay 1000 coins;0;1000;0;500;Coins %lld\n"
    "6;6;Deliver 50 of mineral 3;3;50;1;6;Research 6 open\n"
    "7;7;100 m on planet 2;2;100;0;100;Coins %lld\n"
    "8;8;Two breakdowns;0;2;0;100;Coins %lld\n"
    "9;9;One spaceship;0;1;0;100;Coins %lld\n"
    "10;10;One hero;0;1;0;100;Coins %lld\n"
    "11;11;Three weather taps;0;3;0;100;Coins %lld\n"
    "12;11;Five weather taps;0;5;0;100;Coins %lld\n"
    "13;0;Drill 9;0;9;0;100;Coins %lld\n"
    "14;10;Hero;0;1;0;100;Coins %lld\n"
    "15;10;Hero;0;1;0;100;Coins %lld\n"
    "16;10;Hero;0;1;0;100;Coins %lld\n"
    "17;10;Hero;0;1;0;100;Coins %lld\n"
    "18;10;Hero;0;1;0;100;Coins %lld\n"
    "19;10;Hero;0;1;0;end;The end\n";
// Must equal the number of rows in kQuestTable. It is both the number of quest lines in a full
// save and the current quest once the chain has ended.
const int kQuests = 20;

// Lists the indexes in the order the board iterates them, so a comparison checks the order as well
// as the members.
std::vector<int> board(const MyInfoData& data) {
    std::vector<int> keys;
    for (const auto& [index, quest] : data.activeQuests()) keys.push_back(index);
    return keys;
}

// Runs the quest rules on a small table in which quests 0 to 11 have the type of their own index.
// A test builds a save with recordSaveText(), from the status of chosen quests, the number of
// quest lines and the current quest, and launches from it. The statuses are 0 for not offered, 1
// for on the board, 2 for achieved and 3 for claimed; an achieved quest stays on the board until
// it is claimed.
class QuestRulesTest : public GameTest {
protected:
    QuestRulesTest() {
        Singleton<MyInfoData>::destroyInstance();
        director.setSettings(&settings);
        files.setWritablePath(dir.file("writable"));
        // The table must be in place before readQuestData(), which reads the quests from it.
        write("quest_en.dat", kQuestTable);
        Singleton<QuestData>::instance()->readQuestData();
        settings.setIntegerForKey("FIRST", 1);
    }
    ~QuestRulesTest() override { Singleton<MyInfoData>::destroyInstance(); }

    static const QuestData& quests() { return *Singleton<QuestData>::instance(); }

    // Replaces the stored save and starts from it; the rest of the store stays as it was.
    MyInfoData& launch(const std::string& text) {
        settings.setStringForKey("MYINFO", text);
        return relaunch();
    }
    // Starts again from whatever the store holds, so a test can read back what saveMyInfo() wrote.
    // References to the record from before the call are dangling afterwards.
    MyInfoData& relaunch() {
        Singleton<MyInfoData>::destroyInstance();
        UtilImage::loadFirst();
        MyInfoData& data = *Singleton<MyInfoData>::instance();
        std::string error;
        EXPECT_TRUE(data.readMyInfo(&error)) << error;
        // A refused save would be replaced by another source, and the test would then run on data
        // it did not set up. This makes such a save fail here.
        EXPECT_EQ(data.getReadSource(), MyInfoData::Source::Stored);
        return data;
    }
    // Quests 0-11 on the board, one of every type.
    MyInfoData& launchWithEveryType() {
        std::map<int, int> active;
        // Twelve active quests are more than the load tops up to, so the board stays exactly 0 to
        // 11 and the next quest of the chain is 12.
        for (int q = 0; q < 12; ++q) active[q] = 1;
        return launch(recordSaveText(active, kQuests, 11));
    }

    eng::MemorySettingsStore settings;
};

}  // namespace

// Each case plays its reports in order on one record and checks what every call answers, then the
// quest's final status and progress. The answer and the status are separate things: a coin or
// mineral report can be answered with true while the quest stays at 1.
TEST_F(QuestRulesTest, ReportsMeetConditionsByType) {
    using Set = std::function<void(MyInfoData&)>;
    struct Report {
        // Changes the record just before the report, as the game would have done by then.
        Set before;
        QuestType::Type type;
        // The new level for level types, the depth for depth and the amount to add for counted
        // types. Coin and mineral reports pass 0, so their answer can come only from the record.
        long long value;
        bool met;
    };
    struct Case {
        const char* name;
        int quest;
        std::vector<Report> reports;
        int status;
        // Stays 0 for levels, coins and minerals, which are read from the record; only depth and
        // the counted types store something here.
        long long progress;
    };
    const Set nothing = [](MyInfoData&) {};
    // Some cases depend on earlier reports. Minerals hold 20 + 29 = 49 of 50 until one more
    // arrives on planet 4. For depth, 150 on planet 1 is ignored and 150 on planet 2 is stored but
    // answered with false; the next report finds 150 against a target of 100 and achieves the
    // quest, even with a value of 1 from planet 0. Short of the target the latest depth replaces
    // the earlier one, so 60, 99, 5 ends at 5.
    const Case cases[] = {
        {"drill level is equal, not at least",
         0,
         {{[](MyInfoData& d) { d.info.drillLevel = 6; }, QuestType::DrillLevel, 6, false},
          {[](MyInfoData& d) { d.info.drillLevel = 5; }, QuestType::DrillLevel, 5, true}},
         2, 0},
        {"power level",
         1,
         {{[](MyInfoData& d) { d.info.powerLevel = 3; }, QuestType::PowerLevel, 3, false},
          {[](MyInfoData& d) { d.info.powerLevel = 4; }, QuestType::PowerLevel, 4, true}},
         2, 0},
        {"engine level",
         2,
         {{[](MyInfoData& d) { d.info.engineLevel = 3; }, QuestType::EngineLevel, 3, true}},
         2, 0},
        {"factory level of its own planet",
         3,
         {{[](MyInfoData& d) { d.setCurrentFactoryLevel(2); }, QuestType::FactoryLevel, 2, false},
          {[](MyInfoData& d) { d.info.planet = 1; d.setCurrentFactoryLevel(2); }, QuestType::FactoryLevel, 2, true}},
         2, 0},
        {"cargo level of its own planet",
         4,
         {{[](MyInfoData& d) { d.info.planet = 2; d.setCurrentCargoLevel(5); }, QuestType::CargoLevel, 5, false},
          {[](MyInfoData& d) { d.setCurrentCargoLevel(6); }, QuestType::CargoLevel, 6, true}},
         2, 0},
        {"coins are reported, not achieved",
         5,
         {{[](MyInfoData& d) { d.info.coin = 999; }, QuestType::HaveCoin, 0, false},
          {[](MyInfoData& d) { d.info.coin = 1000; }, QuestType::HaveCoin, 0, true}},
         1, 0},
        {"minerals count over every planet",
         6,
         {{[](MyInfoData& d) { d.setResourceQt(0, 3, 20); d.setResourceQt(1, 3, 29); }, QuestType::HaveResource, 0, false},
          {[](MyInfoData& d) { d.setResourceQt(4, 3, 1); }, QuestType::HaveResource, 0, true}},
         1, 0},
        {"depth is recorded on its planet and achieved by the next report",
         7,
         {{[](MyInfoData& d) { d.info.planet = 1; }, QuestType::Depth, 150, false},
          {[](MyInfoData& d) { d.info.planet = 2; }, QuestType::Depth, 150, false},
          {[](MyInfoData& d) { d.info.planet = 0; }, QuestType::Depth, 1, true}},
         2, 150},
        {"the report that achieves a depth quest records nothing",
         7,
         {{[](MyInfoData& d) { d.info.planet = 2; }, QuestType::Depth, 150, false}, {nothing, QuestType::Depth, 7, true}},
         2, 150},
        {"depth short of the target keeps the latest",
         7,
         {{[](MyInfoData& d) { d.info.planet = 2; }, QuestType::Depth, 60, false},
          {nothing, QuestType::Depth, 99, false},
          {nothing, QuestType::Depth, 5, false}},
         1, 5},
        {"breakdowns add what is reported",
         8,
         {{nothing, QuestType::BreakdownEnd, 2, true}},
         2, 2},
        {"spaceships",
         9,
         {{nothing, QuestType::SpaceshipDown, 1, true}},
         2, 1},
        {"hero taps",
         10,
         {{nothing, QuestType::HeroTap, 1, true}},
         2, 1},
        {"the third weather tap achieves three",
         11,
         {{nothing, QuestType::WeatherTap, 1, false}, {nothing, QuestType::WeatherTap, 1, false}, {nothing, QuestType::WeatherTap, 1, true}},
         2, 3},
        {"an achieved quest counts no more",
         11,
         {{nothing, QuestType::WeatherTap, 3, true}, {nothing, QuestType::WeatherTap, 1, false}},
         2, 3},
        {"a quest not on the board counts nothing",
         13,
         {{[](MyInfoData& d) { d.info.drillLevel = 9; }, QuestType::DrillLevel, 9, false}},
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new launch for each case, since levels, stock and statuses left by the one before
        // could meet a condition early.
        MyInfoData& data = launchWithEveryType();
        for (size_t k = 0; k < c.reports.size(); ++k) {
            const Report& report = c.reports[k];
            // Changes add up over the reports of a case: the second cargo report relies on the
            // planet the first one set.
            report.before(data);
            EXPECT_EQ(data.checkQuest(report.type, report.value), report.met) << "report " << k;
        }
        EXPECT_EQ(data.quests().get(c.quest)->status, c.status);
        EXPECT_EQ(data.quests().get(c.quest)->progress, c.progress);
    }
}

// A claim does four things that are checked together: it takes the price of a coin or mineral
// quest, pays the reward, marks the quest claimed and puts the next quest of the chain on the
// board.
TEST_F(QuestRulesTest, ClaimPaysThePriceAndTheRewardAndActivatesTheNextQuest) {
    using Set = std::function<void(MyInfoData&)>;
    struct Case {
        const char* name;
        int quest;
        Set before;
        long long coinAfter;
        std::vector<long long> mineral3After;  // planets 0, 1, 2
        // 0 is closed, 1 available and 2 researched. The reward of quest 6 raises 0 to 1 and
        // leaves 1 and 2 alone.
        int lab6State;
        const char* message;
    };
    // The coin quest ends at 1500 - 1000 + 500 = 1000. The mineral quest needs 50: planet 0 gives
    // its 30, planet 1 gives 20 of its 40 and planet 2 is not touched, which leaves 0, 20 and 10.
    // The level quest takes no price, so 1 + 100 = 101.
    const Case cases[] = {
        {"coin quest takes its target and pays its reward", 5, [](MyInfoData& d) { d.info.coin = 1500; }, 1000, {0, 0, 0}, 0,
         "Coins 500"},
        {"mineral quest drains planets in order and opens a research", 6,
         [](MyInfoData& d) {
             d.info.coin = 10;
             d.setResourceQt(0, 3, 30);
             d.setResourceQt(1, 3, 40);
             d.setResourceQt(2, 3, 10);
         },
         10, {0, 20, 10}, 1, "Research 6 open"},
        {"level quest pays its coins", 0, [](MyInfoData& d) { d.info.coin = 1; }, 101, {0, 0, 0}, 0, "Coins 100"},
        // A reward never takes a research back.
        {"a research already available stays so", 6,
         [](MyInfoData& d) {
             d.setResourceQt(0, 3, 50);
             d.getLabData(6)->state = 1;
         },
         0, {0, 0, 0}, 1, "Research 6 open"},
        {"a research already researched stays researched", 6,
         [](MyInfoData& d) {
             d.setResourceQt(0, 3, 50);
             d.getLabData(6)->state = 2;
         },
         0, {0, 0, 0}, 2, "Research 6 open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyInfoData& data = launchWithEveryType();
        c.before(data);
        // Set by hand because reports leave coin and mineral quests at 1, as the test above shows.
        // It comes after the set-up, so each claim starts from an achieved quest.
        data.setQuestStatus(c.quest, 2);
        const QuestRules::Claim claim = QuestRules::claim(data, quests(), c.quest);
        EXPECT_TRUE(claim.claimed);
        EXPECT_EQ(claim.message, c.message);
        EXPECT_EQ(data.info.coin, c.coinAfter);
        EXPECT_EQ((std::vector<long long>{data.getResourceQt(0, 3), data.getResourceQt(1, 3), data.getResourceQt(2, 3)}), c.mineral3After);
        EXPECT_EQ(data.getLabData(6)->state, c.lab6State);
        // The quest leaves the board but keeps its entry in the record, which is how a later load
        // knows it was claimed.
        EXPECT_EQ(data.quests().get(c.quest)->status, 3);

        // The claimed quest leaves the board and the next of the chain joins it at the end.
        std::vector<int> expected;
        // For quest 5 this gives 0 to 4, then 6 to 11, and 12 is added after the loop.
        for (int q = 0; q < 12; ++q) {
            if (q != c.quest) expected.push_back(q);
        }
        expected.push_back(12);
        EXPECT_EQ(board(data), expected);
        EXPECT_EQ(data.getCurrentQuest(), 12);
        EXPECT_EQ(data.quests().get(12)->status, 1);
        // Compares the objects, not their contents: the board and the full list must share one
        // entry, or progress counted on the board would be missing from the save.
        EXPECT_EQ(data.activeQuests().get(12), data.quests().get(12));
    }
}

// Quest 19 is the last row, so there is no next quest to activate and the claim must still
// succeed.
TEST_F(QuestRulesTest, ClaimingTheLastQuestEndsTheChain) {
    MyInfoData& data = launch(recordSaveText({{19, 2}}, kQuests, 19));
    // The load finds nothing after 19 to add, so the board starts with a single quest instead of
    // five.
    ASSERT_EQ(board(data), (std::vector<int>{19}));
    EXPECT_TRUE(QuestRules::claim(data, quests(), 19).claimed);
    // One past the last index marks the end of the chain.
    EXPECT_EQ(data.getCurrentQuest(), kQuests);
    EXPECT_TRUE(data.activeQuests().empty());
    // Its reward column is the marker "end", read as -999: nothing is paid.
    EXPECT_EQ(data.info.coin, 0);
    // Moving past the end must not create an entry for a quest 20 that the table does not have.
    EXPECT_EQ(data.quests().size(), static_cast<size_t>(kQuests));
}

// Quest 15 has status 0. Its claim is refused with a log line, and coins, board and current quest
// stay the same; otherwise a stray call could pay a reward and skip part of the chain.
TEST_F(QuestRulesTest, ClaimOfAQuestNotOnTheBoardDoesNotAdvanceTheChain) {
    MyInfoData& data = launchWithEveryType();
    data.info.coin = 5;
    eng::LogCapture log;
    EXPECT_FALSE(QuestRules::claim(data, quests(), 15).claimed);
    EXPECT_EQ(data.quests().get(15)->status, 0);
    EXPECT_EQ(data.info.coin, 5);
    EXPECT_EQ(data.getCurrentQuest(), 11);
    EXPECT_EQ(data.activeQuests().size(), 12u);
    EXPECT_TRUE(log.contains("not on the board"));
}

// The load fills the board up to five quests, taking those after the highest active one in order,
// passing over claimed ones and stopping at the end of the table. With nothing active it starts
// from quest 1. The current quest then becomes the highest index on the board.
TEST_F(QuestRulesTest, LoadTopsTheBoardUpFromTheHighestActiveQuest) {
    struct Case {
        const char* name;
        // Status by quest index; a quest not listed is saved with 0, provided the save has a line
        // for it.
        std::map<int, int> saved;
        // Number of quest lines in the save, which may be fewer than the table has. The load has
        // to add the others before it can activate them.
        int savedQuests;
        int currentQuest;
        std::vector<int> board;
        int currentAfter;
    };
    // With 6 active and 7 and 9 claimed, four places are free: 8 is taken, 9 passed over, then 10,
    // 11 and 12 follow, giving 6, 8, 10, 11, 12. In the short save only quests 0 to 9 have lines,
    // yet 10, 11 and 12 can still join. With 18 active only 19 is left, so the board holds two.
    const Case cases[] = {
        {"nothing active: quest 0 is not taken again", {}, kQuests, 0, {1, 2, 3, 4, 5}, 5},
        {"two active, achieved kept", {{3, 2}, {7, 1}}, kQuests, 7, {3, 7, 8, 9, 10}, 10},
        {"near the end of the chain", {{18, 1}}, kQuests, 18, {18, 19}, 19},
        {"six active: nothing added", {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}}, kQuests, 5, {0, 1, 2, 3, 4, 5}, 5},
        {"short save padded first", {{8, 1}, {9, 1}}, 10, 9, {8, 9, 10, 11, 12}, 12},
        {"no quest lines saved", {}, 0, 20, {1, 2, 3, 4, 5}, 5},
        // Claimed quests stay claimed: back on the board their rewards could be claimed twice.
        {"nothing active, the first quests claimed", {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, kQuests, 4, {4, 5, 6, 7, 8}, 8},
        {"claimed quests among those never offered", {{2, 3}, {4, 3}}, kQuests, 4, {1, 3, 5, 6, 7}, 7},
        {"claimed quests after the highest active one", {{6, 1}, {7, 3}, {9, 3}}, kQuests, 9, {6, 8, 10, 11, 12}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyInfoData& data = launch(recordSaveText(c.saved, c.savedQuests, c.currentQuest));
        EXPECT_EQ(board(data), c.board);
        EXPECT_EQ(data.getCurrentQuest(), c.currentAfter);
        for (int index : c.board) {
            // A quest that was saved keeps its status, so an achieved one is still at 2; one that
            // the load added has 1.
            const auto found = c.saved.find(index);
            EXPECT_EQ(data.quests().get(index)->status, found == c.saved.end() ? 1 : found->second) << index;
            EXPECT_EQ(data.activeQuests().get(index), data.quests().get(index)) << index;
        }
        // Quest 0 is left out when nothing is active, and filling starts above the highest active
        // quest otherwise, so without a saved status it must still be 0.
        if (c.saved.count(0) == 0) {
            EXPECT_EQ(data.quests().get(0)->status, 0);
        }
    }
}

// Quests that join at load or after a claim have to write their progress to the same entries that
// are saved. The test counts on several of them, saves, launches again and compares.
TEST_F(QuestRulesTest, ProgressOfQuestsActivatedDuringTheRunIsSaved) {
    // Only quest 7 was saved active: 8-11 join the board at load, 12 when quest 10 is claimed.
    MyInfoData& data = launch(recordSaveText({{7, 1}}, kQuests, 7));
    ASSERT_EQ(board(data), (std::vector<int>{7, 8, 9, 10, 11}));
    // After these three reports quest 11 stands at 2 of 3, quest 8 at 1 of 2, and quest 10 is
    // achieved at 1 of 1.
    EXPECT_FALSE(data.checkQuest(QuestType::WeatherTap, 2));
    EXPECT_FALSE(data.checkQuest(QuestType::BreakdownEnd, 1));
    EXPECT_TRUE(data.checkQuest(QuestType::HeroTap, 1));
    // Has to come before the next weather tap: quest 12 counts taps only once it is on the board,
    // so it ends at 1 and not at 3.
    QuestRules::claim(data, quests(), 10);
    EXPECT_TRUE(data.checkQuest(QuestType::WeatherTap, 1));  // 11 reaches 3; 12 counts its first
    data.info.planet = 2;
    EXPECT_FALSE(data.checkQuest(QuestType::Depth, 40));
    ASSERT_TRUE(data.saveMyInfo());

    // Reads the text just saved into a new record, so nothing below can come from memory of the
    // first run.
    MyInfoData& again = relaunch();
    struct Expect {
        int quest;
        int status;
        long long progress;
    };
    // Quest 7 keeps the depth of 40 reported on its planet. Quest 10 keeps its count of 1 although
    // it was claimed.
    for (const Expect& e : {Expect{7, 1, 40}, Expect{8, 1, 1}, Expect{10, 3, 1}, Expect{11, 2, 3}, Expect{12, 1, 1}}) {
        EXPECT_EQ(again.quests().get(e.quest)->status, e.status) << e.quest;
        EXPECT_EQ(again.quests().get(e.quest)->progress, e.progress) << e.quest;
    }
    EXPECT_EQ(again.getCurrentQuest(), 12);
    // The claimed quest 10 stays off the board. Five quests are left, the achieved 11 among them,
    // so this load adds none.
    EXPECT_EQ(board(again), (std::vector<int>{7, 8, 9, 11, 12}));
}

namespace {

// Sets just the fields a condition needs; the others keep the defaults of Quest. A test that needs
// a reward fills it in afterwards.
eng::RefPtr<Quest> questOf(int type, int64_t targetId, int64_t target) {
    eng::RefPtr<Quest> q(new Quest);
    q->type = type;
    q->targetId = targetId;
    q->target = target;
    return q;
}

}  // namespace

// Checks the rules directly, with a quest and a player's entry built by hand instead of taken from
// the board. evaluate() settles the status, isMet() must agree with it, and progressText() gives
// what is held against the target.
TEST_F(QuestRulesTest, TheBoardReadsEachTypeAndWritesItsProgress) {
    using Set = std::function<void(MyInfoData&, MyQuest&)>;
    struct Case {
        const char* name;
        eng::RefPtr<Quest> quest;
        // Also gets the player's entry, since counted types keep their number there and not in the
        // record.
        Set before;
        int status;  // after the board's evaluation
        const char* progress;
    };
    const Set nothing = [](MyInfoData&, MyQuest&) {};
    // Levels are shown with their prefix and depth in kilometres with one decimal, so 1500 reads
    // 1.5Km. A counted quest at 4 of 1 stays at 1, because its status is settled by the reports
    // and not here. 12345678901 and 9000000000 do not fit in 32 bits, so a narrower type anywhere
    // on the way would change the text.
    const Case cases[] = {
        {"drill head at its target", questOf(0, 0, 5), [](MyInfoData& d, MyQuest&) { d.info.drillLevel = 5; }, 2, "No.5 / No.5"},
        {"drill head past it: levels must be equal", questOf(0, 0, 5), [](MyInfoData& d, MyQuest&) { d.info.drillLevel = 6; }, 1,
         "No.6 / No.5"},
        {"power below", questOf(1, 0, 4), [](MyInfoData& d, MyQuest&) { d.info.powerLevel = 3; }, 1, "No.3 / No.4"},
        {"engine at it", questOf(2, 0, 3), [](MyInfoData& d, MyQuest&) { d.info.engineLevel = 3; }, 2, "No.3 / No.3"},
        {"factory of the named planet", questOf(3, 1, 2), [](MyInfoData& d, MyQuest&) { d.info.factoryLevels[1] = 2; }, 2,
         "Lv.2 / Lv.2"},
        {"factory of another planet", questOf(3, 1, 2), [](MyInfoData& d, MyQuest&) { d.info.factoryLevels[0] = 2; }, 1,
         "Lv.0 / Lv.2"},
        {"cargo", questOf(4, 2, 6), [](MyInfoData& d, MyQuest&) { d.info.cargoLevels[2] = 6; }, 2, "Lv.6 / Lv.6"},
        {"coins held", questOf(5, 0, 1000), [](MyInfoData& d, MyQuest&) { d.info.coin = 12345678901LL; }, 2,
         "12345678901 / 1000"},
        {"coins short", questOf(5, 0, 1000), [](MyInfoData& d, MyQuest&) { d.info.coin = 999; }, 1, "999 / 1000"},
        {"stock over all planets", questOf(6, 3, 50),
         [](MyInfoData& d, MyQuest&) {
             d.setResourceQt(0, 3, 20);
             d.setResourceQt(4, 3, 30);
         },
         2, "50 / 50"},
        {"depth of the named planet, one decimal", questOf(7, 2, 1500),
         [](MyInfoData& d, MyQuest&) { d.getPlanetInfo(2)->meter = 1500; }, 2, "1.5Km / 1.5Km"},
        {"depth of another planet", questOf(7, 2, 1500),
         [](MyInfoData& d, MyQuest&) { d.getPlanetInfo(1)->meter = 90000; }, 1, "0.0Km / 1.5Km"},
        {"a count the board does not settle", questOf(9, 0, 1), [](MyInfoData&, MyQuest& m) { m.progress = 4; }, 1, "4 / 1"},
        {"a count settled where it was counted", questOf(11, 0, 3),
         [](MyInfoData&, MyQuest& m) {
             m.status = 2;
             m.progress = 3;
         },
         2, "3 / 3"},
        {"a huge target keeps its 64 bits", questOf(8, 0, 9000000000LL), nothing, 1, "0 / 9000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyInfoData& data = launch(recordSaveText({}, kQuests, 0));
        // The second argument is the status and the third the counter: active, with nothing
        // counted yet.
        MyQuest mine(0, 1, 0);
        c.before(data, mine);
        EXPECT_EQ(QuestRules::evaluate(data, *c.quest, mine), c.status);
        // The result is written to the entry as well as returned, so both have to match.
        EXPECT_EQ(mine.status, c.status);
        EXPECT_EQ(QuestRules::isMet(data, *c.quest, mine), c.status == 2);
        EXPECT_EQ(QuestRules::progressText(data, *c.quest, mine), c.progress);
    }
}

// evaluate() can move level and amount quests both ways between 1 and 2, as the player may lose
// what met the condition. For counted types a 2 stays, and a 3 stays whatever the type.
TEST_F(QuestRulesTest, LevelAndAmountQuestsFallBackWhenTheyNoLongerHoldCountedOnesNever) {
    MyInfoData& data = launch(recordSaveText({}, kQuests, 0));
    const auto drillQuest = questOf(0, 0, 5);
    const Quest& drill = *drillQuest;
    MyQuest drillMine(0, 1, 0);
    data.info.drillLevel = 5;
    EXPECT_EQ(QuestRules::evaluate(data, drill, drillMine), 2);
    // The target is exactly 5, so any other level takes the quest back to 1.
    data.info.drillLevel = 4;  // another drill head put in
    EXPECT_EQ(QuestRules::evaluate(data, drill, drillMine), 1);

    const auto coinQuest = questOf(5, 0, 1000);
    const Quest& coins = *coinQuest;
    MyQuest coinMine(0, 2, 0);
    data.info.coin = 10;  // spent on an upgrade since the scene lit the quest
    EXPECT_EQ(QuestRules::evaluate(data, coins, coinMine), 1);

    // The four counted types: breakdowns, spaceships, hero taps and weather taps.
    for (int type = 8; type <= 11; ++type) {
        MyQuest counted(0, 2, 0);  // achieved, though its counter reads nothing now
        // The temporary quest lives until the end of the full expression, so the reference is
        // valid throughout the call.
        EXPECT_EQ(QuestRules::evaluate(data, *questOf(type, 0, 3), counted), 2) << type;
    }
    // A claimed quest stays claimed, whatever the player holds.
    MyQuest claimed(0, 3, 0);
    // Enough for the target of 1000, so the coins would give 2; that 3 comes back shows the status
    // is looked at first.
    data.info.coin = 5000;
    EXPECT_EQ(QuestRules::evaluate(data, coins, claimed), 3);
}

// The message of a coin reward is a format filled with the amount; the message of a research
// reward is plain text. The reward type decides which way it is handled, not the percent signs in
// it.
TEST_F(QuestRulesTest, TheClaimMessageFillsACoinRewardsFormatSafely) {
    // The reward type is not set here, so the default has to be the coin reward for the amount to
    // be filled in.
    const auto coins = questOf(5, 0, 10);
    coins->reward = 2500;
    coins->rewardMsg = "Reward: %lld coins";
    EXPECT_EQ(QuestRules::rewardMessage(*coins), "Reward: 2500 coins");
    // Passed straight to printf, %s would take the number 2500 for the address of a string. The
    // message must come out the same as with %lld.
    coins->rewardMsg = "Reward: %s coins";  // a slip in the table: shown with the value
    EXPECT_EQ(QuestRules::rewardMessage(*coins), "Reward: 2500 coins");
    const auto research = questOf(0, 0, 1);
    research->rewardType = 1;
    research->reward = 6;
    // Both percent signs would be trouble in a format: %s has no argument here and the last %
    // starts a conversion that is not finished.
    research->rewardMsg = "Research %s open, 100%";  // not a format: shown as written
    EXPECT_EQ(QuestRules::rewardMessage(*research), "Research %s open, 100%");
}

// The third field of a row is the price in stars and the fourth the size of the pack, so Gold
// costs 5 and brings 20. The number passed to canBuy() and buy() is the row, counted from 0 after
// the line with the count.
TEST_F(QuestRulesTest, AMineralPackCostsItsStarsAndGoesToThePlanetBeingMined) {
    write("resource_base.dat", "2\nIron;10;3;100\nGold;50;5;20\n");
    ResourceData resources;
    ASSERT_TRUE(resources.readResourceBaseFile(files, "resource_base.dat"));
    MyInfoData& data = launch(recordSaveText({}, kQuests, 0));
    // Set to something other than 0, so that a pack put on the first planet by mistake would show.
    data.info.planet = 2;
    data.info.star = 5;  // exactly Gold's price
    EXPECT_TRUE(StarPurchase::canBuy(data, resources, 1));
    EXPECT_TRUE(StarPurchase::buy(data, resources, 1));
    EXPECT_EQ(data.info.star, 0);
    EXPECT_EQ(data.getResourceQt(2, 1), 20);
    // The total over all planets is 20 as well, so no other planet received anything.
    EXPECT_EQ(data.getAllPlanetResourceQt(1), 20);

    data.info.star = 2;  // one short of Iron's
    EXPECT_FALSE(StarPurchase::canBuy(data, resources, 0));
    // Called although canBuy() said no: buy() has to refuse by itself, leaving the 2 stars and
    // adding no Iron.
    EXPECT_FALSE(StarPurchase::buy(data, resources, 0));
    EXPECT_EQ(data.info.star, 2);
    EXPECT_EQ(data.getAllPlanetResourceQt(0), 0);
}
