// The player record: its shared operations, its save text, the first and later launches, the dump.
#include "GameTestSupport.h"

#include "core/Amount.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/QuestData.h"
#include "player/MyInfoData.h"
#include "player/QuestRules.h"
#include "player/StateDump.h"

#include "engine/Clock.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs a MyInfoData record against temporary files, an in-memory settings store and a manual
// clock, and checks it through its getters, the stored text and the JSON dump. The usual path is
// to write a quest table, read it, optionally put a save in the store, then call launch(), which
// rebuilds the singleton and reads the record. A test that checks persistence saves, launches
// again and compares. The quest table has to be loaded before the launch, because the record's
// quest list is padded to it. Expected numbers often build on the shipped start of 30 stars and 50
// coins.
const std::string kAssets = BEDROCKLY_ASSETS_DIR;

// Two planets of two minerals, two labs and three quests, every field different, so a writer that
// swaps, drops or reformats anything shows in the text.
const char* const kSmallSave =
    "25;900\n"
    "3;2;1\n"
    "1\n"
    "4;5;\n"
    "6;7;\n"
    "2\n"
    "120\n"
    "3400\n"
    "2\n"
    "0\n"
    "10;0\n"
    "20;1\n"
    "1\n"
    "30;1\n"
    "0;0\n"
    "2;\n"
    "0;2;1;0;2.500000;0.125000;2\n"
    "1;1;3;40;0.000000;17.750000;1\n"
    "2\n"
    "3\n"
    "1;0;\n"
    "2;55;\n"
    "1;7;\n";

// A save of five planets of 18 minerals and 20 labs, with the given quest lines.
std::string saveWithQuests(const std::vector<int>& statuses, int currentQuest) {
    // These are the first 12 lines of the save, up to the mineral count: stars and coins, three
    // ship levels, the current planet, factory and cargo levels, the planet count 5, five meters,
    // then 18. The counts must agree with the loops below, since they say how many lines follow.
    std::string text = "30;50\n0;0;0\n0\n0;0;0;0;0;\n0;0;0;0;0;\n5\n0\n0\n0\n0\n0\n18\n";
    for (int p = 0; p < 5; ++p) {
        text += std::to_string(p) + "\n";
        for (int id = 0; id < 18; ++id) text += "0;0\n";
    }
    text += "20;\n";
    for (int id = 0; id < 20; ++id) text += std::to_string(id) + ";0;0;0;0.000000;0.000000;0\n";
    // The current quest comes before the quest count, and one status and progress pair follows for
    // each entry. With 30 statuses and current quest 29 this writes "29", "30" and then 30 lines.
    text += std::to_string(currentQuest) + "\n" + std::to_string(statuses.size()) + "\n";
    for (int status : statuses) text += std::to_string(status) + ";0;\n";
    return text;
}

// Ids run from 0 to count - 1, so a row's id equals its position. For i = 2 the row is "2;10;Tap
// 2;0;1;0;10;Done".
void writeQuestTable(const std::string& path, int count) {
    std::string table;
    for (int i = 0; i < count; ++i) table += std::to_string(i) + ";10;Tap " + std::to_string(i) + ";0;1;0;10;Done\n";
    writeFile(path, table);
}

class MyInfoTest : public GameTest {
protected:
    MyInfoTest() {
        // Singletons outlive a single test, so a record left by an earlier one is dropped before
        // this test's store and clock are put in place.
        Singleton<MyInfoData>::destroyInstance();
        director.setSettings(&settings);
        clock.set(1700000000);
        director.setClock(&clock);
        files.setWritablePath(dir.file("writable"));
    }
    // A destructor's body runs before the members are destroyed, so the record goes while the
    // settings and clock handed to the director still exist.
    ~MyInfoTest() override { Singleton<MyInfoData>::destroyInstance(); }

    // ASSERT_TRUE returns from this helper alone. A failed read marks the test as failed, but the
    // caller carries on.
    void readQuests() { ASSERT_TRUE(Singleton<QuestData>::instance()->readQuestData()); }
    // The shipped starting file and the quest table it was written for.
    void useShippedContent() {
        // Tests work on copies in the temporary folder, so they can change or delete my.dat
        // without touching the shipped assets. The table must be written before readQuests() looks
        // for it.
        write("my.dat", readFile(kAssets + "/my.dat"));
        write("quest_en.dat", readFile(kAssets + "/quest_en.dat"));
        readQuests();
    }
    // A later launch that finds this save in the store.
    void store(const std::string& text) {
        // Both keys are needed. With the text but without FIRST, the launch would count as the
        // first one and begin from the starting file instead of this save.
        settings.setStringForKey("MYINFO", text);
        settings.setIntegerForKey("FIRST", 1);
    }
    // A new process reading the player record as the launch does.
    MyInfoData& launch() {
        // Destroying the instance ends the life of the previous record, so references and pointers
        // obtained from an earlier launch must not be used after this call. Copy out whatever has
        // to be compared first.
        Singleton<MyInfoData>::destroyInstance();
        UtilImage::loadFirst();
        MyInfoData& data = *Singleton<MyInfoData>::instance();
        std::string error;
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. After a
        // failed read the test still receives the record and continues.
        EXPECT_TRUE(data.readMyInfo(&error)) << error;
        return data;
    }
    std::string stored() { return settings.getStringForKey("MYINFO", ""); }

    eng::MemorySettingsStore settings;
    eng::ManualClock clock;
};

// Splits on newlines and leaves the newline out of the results. Text after the last newline is
// dropped, so a save ending in a newline yields no empty last entry and back() is its last real
// line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

// ---- shared operations ----------------------------------------------------------------------

class MyInfoOperations : public MyInfoTest {
protected:
    // The base constructor has already installed the store and clock, so the launch can run here.
    // The store is empty, which makes it a first launch from the shipped starting file.
    MyInfoOperations() {
        useShippedContent();
        data = &launch();
    }
    void stocks(int id, const std::vector<long long>& byPlanet) {
        // Planets past the end of the list are set to zero, so nothing left by the previous case
        // counts towards the total held.
        for (size_t p = 0; p < 5; ++p) data->setResourceQt(static_cast<int>(p), id, p < byPlanet.size() ? byPlanet[p] : 0);
    }
    std::vector<long long> stocksOf(int id, size_t planets) {
        std::vector<long long> out;
        for (size_t p = 0; p < planets; ++p) out.push_back(data->getResourceQt(static_cast<int>(p), id));
        return out;
    }
    MyInfoData* data = nullptr;
};

// The price is taken from planet 0 first and moves on only when a planet is empty. Taking 50 from
// {30, 40, 10} uses all 30 of planet 0 and 20 of planet 1, leaving {0, 20, 10}.
TEST_F(MyInfoOperations, QuestPriceDrainsPlanetsInOrder) {
    struct Case {
        std::vector<long long> before;
        long long amount;
        std::vector<long long> after;
    };
    const Case cases[] = {
        {{30, 40, 10}, 50, {0, 20, 10}},
        {{30, 40, 10}, 30, {0, 40, 10}},
        {{30, 40, 10}, 5, {25, 40, 10}},
        {{30, 40, 10}, 500, {0, 0, 0}},  // more than all planets hold: the rest is forgiven
        {{30, 40, 10}, 0, {30, 40, 10}},
        {{0, 0, 7}, 3, {0, 0, 4}},
    };
    for (const Case& c : cases) {
        stocks(4, c.before);
        data->minusResourceForPlanets(4, c.amount);
        EXPECT_EQ(stocksOf(4, 3), c.after) << "taking " << c.amount;
    }
}

// Each planet gives in proportion to what it holds, rounded down, and the rounding remainder must
// still be collected. Taking 2 from {1, 1, 1} gives shares of 0.67 that round to 0, and the last
// planet can give just 1, so the other unit comes from planet 1. In the largest cases stock times
// amount does not fit in 64 bits, so the share cannot be computed as a plain long long product.
TEST_F(MyInfoOperations, ExchangeTakesExactlyTheAmountInWholeUnitSharesTheLastPlanetTheRest) {
    const long long past24 = (1LL << 24) + 1;
    const long long max = Amount::kMax;
    struct Case {
        std::vector<long long> before;
        long long amount;
        std::vector<long long> after;
    };
    const Case cases[] = {
        {{30, 10}, 10, {23, 7}},  // shares of 7.5 and 2.5: 7, and the last takes the 3 left
        {{1, 1, 1}, 2, {1, 0, 0}},  // no share may take more than its planet holds
        {{30, 10}, 40, {0, 0}},
        {{30, 10}, 500, {0, 0}},  // more than is held: all of it
        {{0, 0}, 10, {0, 0}},
        {{30, 10}, 0, {30, 10}},
        {{0, 0, 7}, 3, {0, 0, 4}},
        // Past a float's 24 bits of whole units.
        {{past24}, past24, {0}},
        {{past24, past24, 0, 3, past24}, 3 * past24 + 3, {0, 0, 0, 0, 0}},
        {{60'000'000'000'000'001, 0, 40'000'000'000'000'000}, 100'000'000'000'000'001, {0, 0, 0}},
        {{1, (1LL << 40) - 1}, 1LL << 40, {0, 0}},
        // At the largest stock, alone and on three planets (the total held past it).
        {{max - 1, 0, 0, 0, 1}, max, {0, 0, 0, 0, 0}},
        {{max, max, 0, 0, max}, max, {666'666'666'666'666'666, 666'666'666'666'666'666, 0, 0, 666'666'666'666'666'666}},
    };
    for (const Case& c : cases) {
        stocks(2, c.before);
        data->minusAllPlanetResource(2, c.amount);
        // Only as many planets as the case lists are compared; stocks() has set the others to
        // zero.
        EXPECT_EQ(stocksOf(2, c.after.size()), c.after) << "taking " << c.amount << " of " << ::testing::PrintToString(c.before);
    }
}

TEST_F(MyInfoOperations, LargestStockTiesGoToTheLowestId) {
    struct Case {
        std::vector<long long> qts;  // ids 0.. on planet 3
        int expected;
    };
    const Case cases[] = {
        {{5, 9, 9, 2}, 1},
        {{}, 0},  // all zero
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 17},
    };
    for (const Case& c : cases) {
        // All 18 minerals are rewritten for each case, because the cases share one record and a
        // larger stock from the previous one would win. In {5, 9, 9, 2} ids 1 and 2 tie at 9 and
        // the answer is 1.
        for (int id = 0; id < 18; ++id) data->setResourceQt(3, id, id < static_cast<int>(c.qts.size()) ? c.qts[id] : 0);
        EXPECT_EQ(data->maxResourceID(3), c.expected);
    }
}

TEST_F(MyInfoOperations, StockAndLevelsOfTheCurrentPlanet) {
    // addResourceQt() and the setCurrent calls act on this planet, while addResourceQty() names
    // its planet. Planet 2 therefore ends with 4000000000 + 7 of mineral 5, and planet 0 with 3.
    data->info.planet = 2;
    data->addResourceQt(5, 4000000000LL);  // beyond 32 bits
    data->addResourceQty(2, 5, 7);
    data->addResourceQty(0, 5, 3);
    data->addResourceQt(6, 10);
    EXPECT_EQ(data->getResourceQt(2, 5), 4000000007LL);
    EXPECT_EQ(data->getAllPlanetResourceQt(5), 4000000010LL);
    // The argument here is a planet, not a mineral: the result adds up everything that planet
    // holds, 4000000007 of mineral 5 and 10 of mineral 6.
    EXPECT_EQ(data->currentResourceQt(2), 4000000017LL);
    EXPECT_EQ(data->currentResourceQt(0), 3);

    data->setCurrentFactoryLevel(4);
    data->setCurrentCargoLevel(9);
    EXPECT_EQ(data->getFactoryLevel(2), 4);
    EXPECT_EQ(data->getCargoLevel(2), 9);
    EXPECT_EQ(data->getCurrentFactoryLevel(), 4);
    EXPECT_EQ(data->getFactoryLevel(1), 0);
    EXPECT_EQ(data->getCargoLevel(1), 0);

    for (int p = 0; p < 5; ++p) data->getPlanetInfo(p)->meter = 1000LL * (p + 1);
    EXPECT_EQ(data->getAllPlanetMeter(), 15000);

    data->addCoin(-20);
    data->addStar(5);
    EXPECT_EQ(data->info.coin, 30);
    EXPECT_EQ(data->info.star, 35);
}

// The indexes include the first ones past the end: mineral 18 of 0 to 17, lab 20 of 0 to 19 and
// planet 5 of 0 to 4. Six calls miss, but the repeated setResourceQt() adds no line, which leaves
// five.
TEST_F(MyInfoOperations, UnknownPlanetMineralOrLabIsLoggedNotFollowed) {
    eng::LogCapture log;
    EXPECT_EQ(data->getPlanetInfo(9), nullptr);
    EXPECT_EQ(data->getLabData(20), nullptr);
    EXPECT_EQ(data->getResourceQt(0, 18), 0);
    data->setResourceQt(7, 0, 5);
    data->setResourceQt(7, 0, 5);
    EXPECT_EQ(data->getFactoryLevel(5), 0);
    // One line per kind of miss, however often a screen asks.
    EXPECT_EQ(log.lines().size(), 5u);
}

// ---- the save text --------------------------------------------------------------------------

TEST_F(MyInfoTest, SaveTextIsWrittenLineByLine) {
    // The table has as many quests as the save, so loading pads nothing and the text can come back
    // unchanged. The timers 2.5, 0.125 and 17.75 are exact in binary, so six decimals reproduce
    // them too.
    writeQuestTable(dir.file("quest_en.dat"), 3);
    readQuests();
    store(kSmallSave);
    MyInfoData& data = launch();
    EXPECT_EQ(data.info.star, 25);
    EXPECT_EQ(data.info.coin, 900);
    EXPECT_EQ(data.getLabData(0)->timer1, 2.5f);
    EXPECT_EQ(data.getLabData(1)->timer2, 17.75f);
    EXPECT_EQ(data.getResourceQt(1, 0), 30);
    EXPECT_EQ(data.info.planetResources.get(1)->resources.get(0)->locked, 1);
    EXPECT_EQ(data.quests().get(1)->progress, 55);

    ASSERT_TRUE(data.saveMyInfo());
    EXPECT_EQ(stored(), kSmallSave);
}

TEST_F(MyInfoTest, ShippedStartHasTheMineralSectionWhereTheCountsSayItIs) {
    useShippedContent();
    MyInfoData& data = launch();
    data.addCoin(850);
    data.addStar(-5);
    ASSERT_TRUE(data.saveMyInfo());
    const std::vector<std::string> text = lines(stored());
    // Index 108 is the first lab line: 12 lines of header, 95 of minerals and one for the lab
    // count come before it. The assertion stops the test before the fixed indexes below could run
    // past the end.
    ASSERT_GT(text.size(), 108u);
    EXPECT_EQ(text[0], "25;900");
    EXPECT_EQ(text[5], "5");
    EXPECT_EQ(text[11], "18");
    // 5 x 19 lines: each planet's index, then its 18 minerals.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(text[12 + 19 * p], std::to_string(p));
    EXPECT_EQ(text[12 + 95], "20;");
    EXPECT_EQ(text[108], "0;0;0;0;0.000000;0.000000;0");
    EXPECT_EQ(text.back(), "0;0;");
}

TEST_F(MyInfoTest, ChangedRecordReadsBackFieldByField) {
    useShippedContent();
    MyInfoData& data = launch();
    data.info.star = 12;
    data.info.coin = 9000000000LL;
    data.info.drillLevel = 7;
    data.info.engineLevel = 4;
    data.info.powerLevel = 3;
    data.info.planet = 3;
    // The current planet was set to 3 just above, so these two levels land on planet 3. Setting
    // them before the planet would change a different one.
    data.setCurrentFactoryLevel(11);
    data.setCurrentCargoLevel(12);
    for (int p = 0; p < 5; ++p) {
        data.getPlanetInfo(p)->meter = 123456789LL * (p + 1);
        // The amount encodes both indexes, for example 4017 for planet 4 and mineral 17, so a
        // swapped planet or mineral shows up in the comparison.
        for (int id = 0; id < 18; ++id) data.setResourceQt(p, id, 1000LL * p + id);
    }
    data.info.planetResources.get(4)->resources.get(17)->locked = 1;
    MyLab* lab = data.getLabData(7);
    lab->state = 2;
    lab->level = 3;
    lab->count = 40;
    lab->timer1 = 2.5f;
    lab->timer2 = 59.125f;
    lab->ampState = 1;
    data.quests().get(2)->progress = 77;
    data.setQuestStatus(1, 2);
    // dumpStateJson() takes no record and reads the current singleton, so the dump and the text
    // must be captured before launch() replaces it.
    const std::string before = dumpStateJson();
    const std::string text = data.saveText();
    ASSERT_TRUE(data.saveMyInfo());

    // Without the starting file, the second launch can succeed only by reading the store.
    std::filesystem::remove(dir.file("my.dat"));
    MyInfoData& again = launch();
    EXPECT_EQ(again.getReadSource(), MyInfoData::Source::Stored);
    EXPECT_EQ(dumpStateJson(), before);
    EXPECT_EQ(again.saveText(), text);
    EXPECT_EQ(again.getLabData(7)->timer1, 2.5f);
    EXPECT_EQ(lines(text)[108 + 7], "7;2;3;40;2.500000;59.125000;1");
}

TEST_F(MyInfoTest, ShortSaveIsPaddedToTheQuestTable) {
    struct Case {
        int saved;
        int table;
        size_t records;
    };
    const Case cases[] = {
        {30, 40, 40},
        {40, 40, 40},
        {45, 40, 45},  // quests beyond the table are kept as read
    };
    for (const Case& c : cases) {
        writeQuestTable(dir.file("quest_en.dat"), c.table);
        readQuests();
        // Five active quests at the end of what was saved: the load adds nothing to the board.
        std::vector<int> statuses(static_cast<size_t>(c.saved), 3);
        // With 30 saved, quests 0 to 24 have status 3 and quests 25 to 29 have status 1. A table
        // of 40 then adds records 30 to 39 with status 0, which must not reach the board.
        for (int k = c.saved - 5; k < c.saved; ++k) statuses[static_cast<size_t>(k)] = 1;
        store(saveWithQuests(statuses, c.saved - 1));
        MyInfoData& data = launch();
        ASSERT_EQ(data.quests().size(), c.records) << c.saved << " saved, " << c.table << " in the table";
        // When the save is longer than the table, 45 against 40, this loop does not run and the
        // record count above is the check on the extra quests.
        for (int k = c.saved; k < c.table; ++k) {
            EXPECT_EQ(data.quests().get(k)->status, 0);
            EXPECT_EQ(data.quests().get(k)->id, k);
        }
        EXPECT_EQ(data.activeQuests().size(), 5u);
        EXPECT_EQ(data.getCurrentQuest(), c.saved - 1);
    }
}

// ---- first and later launches ---------------------------------------------------------------

TEST_F(MyInfoTest, FirstLaunchStartsFromTheStartingFileAndLaterOnesNeverOpenIt) {
    useShippedContent();
    const std::string start = readFile(dir.file("my.dat"));
    MyInfoData& first = launch();
    EXPECT_EQ(first.getReadSource(), MyInfoData::Source::StartingFile);
    // The first launch stores the record at once, and its text must equal the starting file byte
    // for byte. This also ties the shipped file to the format the writer produces.
    EXPECT_EQ(stored(), start);
    EXPECT_EQ(settings.getIntegerForKey("FIRST", 0), 1);
    EXPECT_EQ(isFirst, 1);
    EXPECT_EQ(first.info.coin, 50);
    first.addCoin(25);
    ASSERT_TRUE(first.saveMyInfo());

    // Gone from everywhere it could be found: a launch that looked would fail.
    std::filesystem::remove(dir.file("my.dat"));
    eng::LogCapture log;
    MyInfoData& second = launch();
    EXPECT_EQ(second.getReadSource(), MyInfoData::Source::Stored);
    EXPECT_EQ(second.info.coin, 75);
    EXPECT_TRUE(log.contains("READ MYINFO"));
    EXPECT_FALSE(log.contains("failed"));
}

TEST_F(MyInfoTest, StartingFileInTheWritableFolderComesFirst) {
    useShippedContent();
    std::vector<std::string> text = lines(readFile(dir.file("my.dat")));
    // The first line holds stars and coins, so 777 coins can come only from the writable copy; the
    // other file still says 50.
    text[0] = "1;777";
    writeLines(dir.file("writable/my.dat"), text);
    MyInfoData& data = launch();
    EXPECT_EQ(data.info.coin, 777);
}

TEST_F(MyInfoTest, NoStartingFileOnTheFirstLaunchIsAnErrorNotACrash) {
    useShippedContent();
    std::filesystem::remove(dir.file("my.dat"));
    // The record is read directly because launch() expects success. FIRST has to stay 0
    // afterwards, so that a later launch still looks for the starting file.
    MyInfoData& data = *Singleton<MyInfoData>::instance();
    std::string error;
    EXPECT_FALSE(data.readMyInfo(&error));
    EXPECT_NE(error.find("my.dat is missing"), std::string::npos) << error;
    EXPECT_EQ(settings.getIntegerForKey("FIRST", 0), 0);
    EXPECT_EQ(stored(), "");
}

// ---- saves that cannot be made --------------------------------------------------------------

TEST_F(MyInfoTest, FailedSaveIsReportedAndTheNextOneWritesWhatIsInMemory) {
    useShippedContent();
    MyInfoData& data = launch();
    data.addCoin(100);
    ASSERT_TRUE(data.saveMyInfo());
    // This text holds 150 coins. The failed save must leave it in the store, and the next good
    // save moves it to MYINFO_BAK. Memory goes on to 161 and then 162, so the final launch shows
    // that the changes made before the failure were kept.
    const std::string saved = stored();

    data.addCoin(11);
    data.getPlanetInfo(0)->meter = 42;
    settings.setFailWrites(true);
    {
        eng::LogCapture log;
        EXPECT_FALSE(data.saveMyInfo());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("SAVE MYINFO failed"), std::string::npos) << log.lines()[0];
    }
    EXPECT_EQ(stored(), saved);

    settings.setFailWrites(false);
    data.addCoin(1);
    ASSERT_TRUE(data.saveMyInfo());
    // The old save became the backup, and the new one holds every change made since it.
    EXPECT_EQ(settings.getStringForKey("MYINFO_BAK", ""), saved);
    std::filesystem::remove(dir.file("my.dat"));
    MyInfoData& again = launch();
    EXPECT_EQ(again.info.coin, 162);
    EXPECT_EQ(again.getPlanetInfo(0)->meter, 42);
}

TEST_F(MyInfoTest, FirstLaunchOnAStoreThatCannotWriteDoesNotLoseTheFirstSave) {
    useShippedContent();
    settings.setFailWrites(true);
    // The read itself still succeeds when the store refuses writes: the record is in memory, but
    // FIRST stays 0 because no save was made.
    MyInfoData& data = launch();
    EXPECT_EQ(settings.getIntegerForKey("FIRST", 0), 0);
    settings.setFailWrites(false);

    // The first save that lands also marks the save as made; otherwise the next launch would
    // start again from the starting file over it.
    data.addCoin(5);
    ASSERT_TRUE(data.saveMyInfo());
    EXPECT_EQ(settings.getIntegerForKey("FIRST", 0), 1);
    std::filesystem::remove(dir.file("my.dat"));
    EXPECT_EQ(launch().info.coin, 55);
}

TEST_F(MyInfoTest, RecordThatWouldNotReadBackIsNotStored) {
    useShippedContent();
    {
        // Never read: storing it would replace the player's save with an empty one.
        MyInfoData empty;
        eng::LogCapture log;
        EXPECT_FALSE(empty.saveMyInfo());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("SAVE MYINFO refused"), std::string::npos);
        EXPECT_EQ(stored(), "");
    }
    MyInfoData& data = launch();
    const std::string saved = stored();
    // 50 coins less 51 gives -1, and the whole save is refused, leaving the stored text as it was.
    // The refusal does not last: adding 51 back makes the same record storable again.
    data.addCoin(-51);  // the save has no sign: "-1" would read back as another number
    EXPECT_FALSE(data.saveMyInfo());
    EXPECT_EQ(stored(), saved);
    data.addCoin(51);
    EXPECT_TRUE(data.saveMyInfo());
}

// ---- the state dump -------------------------------------------------------------------------

TEST_F(MyInfoTest, StateDumpIsJsonOfTheWholeRecord) {
    useShippedContent();
    MyInfoData& data = launch();
    data.info.coin = 9000000000LL;
    data.info.planet = 4;
    data.setCurrentFactoryLevel(6);
    data.getPlanetInfo(4)->meter = 321;
    data.setResourceQt(4, 17, 99);
    data.info.planetResources.get(4)->resources.get(17)->locked = 1;
    data.getLabData(19)->timer1 = 0.1f;
    data.getLabData(19)->timer2 = 1234.5677f;
    data.getLabData(19)->state = 2;
    data.quests().get(3)->progress = 8;
    // Status 2 is set before the claim, which then pays the reward, moves the quest to status 3
    // and brings quest 5 onto the board. The claim also comes after the coin total is assigned, so
    // the 100 coins are added to 9000000000.
    data.setQuestStatus(0, 2);
    QuestRules::claim(data, *Singleton<QuestData>::instance(), 0);

    rapidjson::Document doc;
    const std::string json = dumpStateJson();
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    EXPECT_EQ(doc["star"].GetInt64(), 30);
    EXPECT_EQ(doc["coin"].GetInt64(), 9000000000LL + 100);  // quest 0 pays 100 coins
    EXPECT_EQ(doc["planet"].GetInt(), 4);
    EXPECT_EQ(doc["factoryLevels"][4].GetInt(), 6);
    EXPECT_EQ(doc["cargoLevels"].Size(), 5u);
    ASSERT_EQ(doc["planets"].Size(), 5u);
    EXPECT_EQ(doc["planets"][4]["meter"].GetInt64(), 321);
    ASSERT_EQ(doc["planets"][4]["resources"].Size(), 18u);
    EXPECT_EQ(doc["planets"][4]["resources"][17]["qt"].GetInt64(), 99);
    EXPECT_EQ(doc["planets"][4]["resources"][17]["locked"].GetInt(), 1);
    ASSERT_EQ(doc["labs"].Size(), 20u);
    EXPECT_EQ(doc["labs"][19]["state"].GetInt(), 2);
    // JSON numbers are read as doubles, and 0.1f is not the same value as the double 0.1.
    // Narrowing back to float checks that the dump wrote enough digits to recover the original
    // timer.
    EXPECT_EQ(static_cast<float>(doc["labs"][19]["timer1"].GetDouble()), 0.1f);
    EXPECT_EQ(static_cast<float>(doc["labs"][19]["timer2"].GetDouble()), 1234.5677f);
    // Nothing above touches lab 6, so this value comes from the starting file and shows that
    // loaded fields reach the dump as well as changed ones.
    EXPECT_EQ(doc["labs"][6]["ampState"].GetInt(), 2);
    EXPECT_EQ(doc["currentQuest"].GetInt(), 5);
    ASSERT_EQ(doc["quests"].Size(), static_cast<unsigned>(MAXQUESTCOUNT));
    EXPECT_EQ(doc["quests"][0]["status"].GetInt(), 3);
    EXPECT_EQ(doc["quests"][3]["progress"].GetInt64(), 8);
    // The claimed quest left the board and the next one joined it at the end.
    std::vector<int> board;
    for (const auto& index : doc["activeQuests"].GetArray()) board.push_back(index.GetInt());
    EXPECT_EQ(board, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(MyInfoTest, StateDumpOfARecordNotYetReadIsStillJson) {
    rapidjson::Document doc;
    // The fixture has destroyed the old record and no launch has run, so the dump has no planets
    // or quests to list and must still write the arrays, empty.
    const std::string json = dumpStateJson();
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    EXPECT_EQ(doc["planets"].Size(), 0u);
    EXPECT_EQ(doc["activeQuests"].Size(), 0u);
}
