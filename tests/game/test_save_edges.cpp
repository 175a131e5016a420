// Saves at the edges: levels no table has, amounts past what the arithmetic carries, and the history's last mile.
#include "GameTestSupport.h"

#include "app/AppDelegate.h"
#include "app/PlayerHooks.h"
#include "core/Amount.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "player/MyResource.h"

#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Both fixtures find the shipped content through this path: as a search path for the engine's
// files, and directly to read `my.dat`, the starting record the tests then alter line by line.
const std::string kAssets = BEDROCKLY_ASSETS_DIR;

// A launched game on the shipped content whose store the test fills first.
class SaveEdgesTest : public GameTest {
protected:
    // Nothing is launched here, so a test can still put records into the store; `launch()` then
    // reads whatever it finds there. The starting record is read once and kept as text for
    // `withLine` to edit.
    SaveEdgesTest() {
        files.setSearchPaths({kAssets});
        files.setWritablePath(dir.file("writable"));
        director.setSettings(&settings);
        start = readFile(kAssets + "/my.dat");
    }

    // The starting record with one line replaced.
    std::string withLine(size_t index, const std::string& line) const {
        // Splits at every newline and drops whatever follows the last one, so the record has to
        // end in a newline to come back whole. `index` counts from 0 and must name an existing
        // line, as nothing checks it.
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t end = start.find('\n'); end != std::string::npos; end = start.find('\n', from)) {
            lines.push_back(start.substr(from, end - from));
            from = end + 1;
        }
        lines[index] = line;
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }

    // A new process's launch: the tables are read once per application object.
    bool launch(std::string* error = nullptr) {
        // The reset comes before the new application object, while `settings` and the writable
        // folder belong to the fixture and carry over. That is how a second `launch()` in one test
        // reads what the first one saved.
        resetTestState();
        app = std::make_unique<AppDelegate>();
        AppHooks hooks;
        addPlayerHooks(hooks);
        app->setHooks(hooks);
        app->setLanguageOption("en");
        return app->launch(error);
    }

    // Looked up on every call instead of being kept, so after another `launch()` it gives the
    // record of that launch.
    MyInfoData& record() { return *Singleton<MyInfoData>::instance(); }

    // Declared before `app`, so it is destroyed after it and the application never outlives its
    // store.
    eng::MemorySettingsStore settings;
    std::unique_ptr<AppDelegate> app;
    std::string start;
};

TEST_F(SaveEdgesTest, LevelsThatNoTableHasAreRefusedLikeAnyDamagedSave) {
    struct Case {
        const char* name;
        size_t line;
        std::string text;
        const char* why;
    };
    // `line` counts from 0 and the planets in a line do too: in "0;0;999;0;0;" the 999 is the
    // third field, hence "planet 2" in the expected log text.
    const Case cases[] = {
        {"a negative drill level", 1, "-3;0;0", "the drill level -3"},
        {"an engine level far past its table", 1, "0;2147483647;0", "the engine level 2147483647"},
        {"a factory level past its table", 3, "0;0;999;0;0;", "the factory level of planet 2"},
        {"a negative cargo level", 4, "0;0;0;0;-1;", "the cargo level of planet 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the pointer the director was given in the constructor stays valid
        // while the contents start afresh.
        settings = eng::MemorySettingsStore();
        // The folder outlives the loop's passes, so a copy left by an earlier case has to go or it
        // could take part in this one.
        std::filesystem::remove(dir.file("writable/myinfo.copy"));
        settings.setIntegerForKey("FIRST", 1);
        settings.setStringForKey("MYINFO", withLine(c.line, c.text));
        // The backup differs from the starting record in its first line, stars then coins, so
        // reading 1234 coins below proves which text was taken.
        settings.setStringForKey("MYINFO_BAK", withLine(0, "7;1234"));
        eng::LogCapture log;
        std::string error;
        ASSERT_TRUE(launch(&error)) << error;
        EXPECT_EQ(record().getReadSource(), MyInfoData::Source::Backup);
        EXPECT_EQ(record().info.coin, 1234);
        EXPECT_TRUE(log.contains(c.why)) << "the log says which level";
        // The sound text has also replaced the damaged one in the store, byte for byte.
        EXPECT_EQ(settings.getStringForKey("MYINFO", ""), withLine(0, "7;1234"));
    }

    // Each table's own top level is a whole save.
    LevelData& tables = *Singleton<LevelData>::instance();
    // Levels index the tables from 0, so a table of N rows has N - 1 as its top level. The fields
    // go in the order drill, engine, power.
    const std::string top = std::to_string(tables.getDrillData().size() - 1) + ";" +
                            std::to_string(tables.getEngineData().size() - 1) + ";" +
                            std::to_string(tables.getPowerData().size() - 1);
    settings = eng::MemorySettingsStore();
    settings.setIntegerForKey("FIRST", 1);
    settings.setStringForKey("MYINFO", withLine(1, top));
    ASSERT_TRUE(launch());
    EXPECT_EQ(record().getReadSource(), MyInfoData::Source::Stored);
    EXPECT_EQ(record().info.drillLevel, static_cast<int>(Singleton<LevelData>::instance()->getDrillData().size()) - 1);
}

TEST_F(SaveEdgesTest, AmountsStopAtTheCeilingAndABalanceThereStillSavesAndReadsBack) {
    // The reader takes the ceiling itself and refuses one more, so nothing it takes can overflow.
    EXPECT_TRUE(MyInfoData::checkSaveText(withLine(0, "0;999999999999999999")));
    // Receives the reason for a refusal, which has to name the field at fault. The value tried is
    // 10^18, one more than the eighteen nines accepted above.
    std::string why;
    EXPECT_FALSE(MyInfoData::checkSaveText(withLine(0, "0;1000000000000000000"), &why));
    EXPECT_NE(why.find("coin"), std::string::npos) << why;
    // These values still fit a signed 64-bit integer, so it is the ceiling that refuses them and
    // not a failure to parse.
    EXPECT_FALSE(MyInfoData::checkSaveText(withLine(0, "9223372036854775807;0")));
    EXPECT_FALSE(MyInfoData::checkSaveText(withLine(7, "9223372036854775807")));

    settings.setIntegerForKey("FIRST", 1);
    settings.setStringForKey("MYINFO", withLine(0, "999999999999999999;999999999999999999"));
    ASSERT_TRUE(launch());
    MyInfoData& data = record();
    data.addCoin(Amount::kMax);
    data.addStar(1);
    data.setResourceQt(0, 0, Amount::kMax);
    data.addResourceQty(0, 0, 5);
    data.setResourceQt(1, 0, Amount::kMax);
    EXPECT_EQ(data.info.coin, Amount::kMax);
    EXPECT_EQ(data.info.star, Amount::kMax);
    EXPECT_EQ(data.getResourceQt(0, 0), Amount::kMax);
    EXPECT_EQ(data.getAllPlanetResourceQt(0), Amount::kMax);
    // Reaching exactly 0 shows that the excess of the earlier additions was dropped and not
    // remembered: the ceiling plus the ceiling stayed at the ceiling, and taking it away once
    // leaves nothing.
    data.addCoin(-Amount::kMax);
    EXPECT_EQ(data.info.coin, 0);
    data.addCoin(Amount::kMax);
    ASSERT_TRUE(data.saveMyInfo()) << "a balance at the ceiling is still a save";
    ASSERT_TRUE(launch());
    EXPECT_EQ(record().getReadSource(), MyInfoData::Source::Stored);
    EXPECT_EQ(record().info.coin, Amount::kMax);
}

TEST(AmountTest, SumsAndProductsHoldWithinTheCeiling) {
    struct Case {
        int64_t a, b, sum, product;
    };
    const int64_t max = Amount::kMax;
    const int64_t huge = INT64_MAX;
    // The limit holds on both sides of zero. 10^12 times 10^6 is 10^18, which fits 64 bits but is
    // one past the ceiling, so the product becomes `max` while the sum stays exact. The `huge`
    // rows would overflow in plain 64-bit arithmetic, and 0 + `huge` is cut to `max` although one
    // operand is zero.
    const Case cases[] = {
        {2, 3, 5, 6},
        {max, 1, max, max},
        {max, max, max, max},
        {-max, -1, -max, max},
        {huge, huge, max, max},
        {-huge, huge, 0, -max},
        {1'000'000'000'000, 1'000'000, 1'000'001'000'000, max},
        {0, huge, max, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(Amount::add(c.a, c.b), c.sum);
        EXPECT_EQ(Amount::multiply(c.a, c.b), c.product);
    }
    // 1e300 is far outside the range of `int64_t`, where a plain cast is undefined, so the bound
    // has to apply before the conversion. Fractions are cut, not rounded: 12.9 gives 12.
    EXPECT_EQ(Amount::fromDouble(1e300), max);
    EXPECT_EQ(Amount::fromDouble(-1e300), -max);
    EXPECT_EQ(Amount::fromDouble(12.9), 12);
}

class HistoryEdgesTest : public GameTest {
protected:
    // No application object is launched in these tests. They call `readData` and `readMyInfo`
    // themselves, and the starting record stored here gives the latter something sound to read.
    HistoryEdgesTest() {
        files.setWritablePath(dir.file("writable"));
        director.setSettings(&settings);
        settings.setIntegerForKey("FIRST", 1);
        files.setSearchPaths({kAssets});
        UtilImage::loadFirst();
        settings.setStringForKey("MYINFO", readFile(kAssets + "/my.dat"));
    }
    std::string historyFile() const { return dir.file("writable/history.dat"); }

    eng::MemorySettingsStore settings;
};

TEST_F(HistoryEdgesTest, LeftoversOfSavesCutShortAreRemovedAtLaunch) {
    // As a kill in the middle of a save leaves them: this process's pid stands for a dead one's,
    // since a restarted game may well be given it again.
    std::filesystem::create_directories(dir.file("writable"));
    const std::string pid = std::to_string(getpid());
    for (const std::string& name : {"history.dat.tmp." + pid + ".0", "myinfo.copy.tmp." + pid + ".3"})
        writeFile(dir.file("writable/" + name), "half a save");
    // Shares the "history.dat." beginning with a leftover but lacks the "tmp" part, so a removal
    // that matched on the beginning alone would delete it.
    writeFile(dir.file("writable/history.dat.keep"), "not a leftover");
    Singleton<HistoryData>::instance()->readData();
    ASSERT_TRUE(Singleton<MyInfoData>::instance()->readMyInfo());
    EXPECT_FALSE(std::filesystem::exists(dir.file("writable/history.dat.tmp." + pid + ".0")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("writable/myinfo.copy.tmp." + pid + ".3")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("writable/history.dat.keep")));
}

TEST_F(HistoryEdgesTest, AHugeFileIsReadNoFurtherThanItsFirstEntriesCanReach) {
    // Thirty sound entries, then far more than a sound file holds: one line of a megabyte and more.
    std::string text;
    for (int i = 0; i < 30; ++i) text += "entry " + std::to_string(i) + ";01/01 00:00;1;" + std::to_string(i) + "\n";
    text += std::string(HistoryData::kReadLimit * 4, 'x') + ";01/01 00:00;1;5\n";
    for (int i = 0; i < 30; ++i) text += "late " + std::to_string(i) + ";01/01 00:00;1;1\n";
    std::filesystem::create_directories(dir.file("writable"));
    writeFile(historyFile(), text);
    HistoryData& history = *Singleton<HistoryData>::instance();
    history.readData();
    ASSERT_EQ(history.size(), 30);
    EXPECT_EQ(history.entries().get(29)->text, "entry 29");

    // A file of exactly the limit is read whole; a line cut by the limit is no entry.
    const std::string first = "first;01/01 00:00;1;1\n";
    const std::string second = "second;01/01 00:00;1;2\n";
    // The filler makes the sum come out: first, L - first - second - 1 letters, one newline, then
    // second, which is L bytes in all. The filler line has no fields and is no entry, and "second"
    // ends on the last byte within the limit, so it is found only if the whole limit is read.
    const std::string exact =
        first + std::string(HistoryData::kReadLimit - first.size() - second.size() - 1, 'y') + "\n" + second;
    ASSERT_EQ(exact.size(), HistoryData::kReadLimit);
    writeFile(historyFile(), exact);
    history.readData();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history.entries().get(1)->text, "second");
    // The added line begins exactly at the limit, so none of it is read and the count stays at 2.
    writeFile(historyFile(), exact + "third;01/01 00:00;1;3\n");
    history.readData();
    EXPECT_EQ(history.size(), 2);
    // The limit inside a line's value: its first digits would read as an entry of another amount.
    const std::string cut = "cut;01/01 00:00;1;123456789\n";
    // `cut` is 28 bytes long, and `before` ends 24 bytes short of the limit. The bytes within
    // reach are therefore "cut;01/01 00:00;1;123456", which looks like a whole entry worth 123456,
    // with "789" and the newline left outside. The two size assertions below check that the limit
    // does fall among the digits.
    const std::string before = first + std::string(HistoryData::kReadLimit - first.size() - 1 - cut.size() + 4, 'z') + "\n";
    writeFile(historyFile(), before + cut);
    ASSERT_LT(before.size() + cut.find("1234"), HistoryData::kReadLimit);
    ASSERT_GT(before.size() + cut.size() - 1, HistoryData::kReadLimit);
    history.readData();
    // Stops the test on an empty history, since the failure message below fetches the entry at
    // `size() - 1`.
    ASSERT_GE(history.size(), 1);
    EXPECT_EQ(history.size(), 1) << "taken: " << history.entries().get(history.size() - 1)->text << " of "
                                 << history.entries().get(history.size() - 1)->value;
}

}  // namespace
