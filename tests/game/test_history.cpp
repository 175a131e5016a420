// The history log: its line format, the newest 50 written in order, where it is read from, and failed saves.
#include "GameTestSupport.h"

#include "core/Singleton.h"
#include "core/Static.h"
#include "player/HistoryData.h"

#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// 2024-03-07 14:05 in the test clock's local time (UTC).
const int64_t kMarch7 = 1709820300;

class HistoryTest : public GameTest {
protected:
    // Saves go to writable/ while shipped files sit directly in dir, so a test can supply either
    // place on its own. The clock is set before the director gets it, so the first entry already
    // carries the March time.
    HistoryTest() {
        files.setWritablePath(dir.file("writable"));
        clock.set(kMarch7);
        director.setClock(&clock);
    }

    std::string savedPath() const { return dir.file("writable/history.dat"); }

    eng::ManualClock clock;
};

TEST_F(HistoryTest, EntryIsWrittenAsTextTimeKindAndValue) {
    HistoryData log;
    log.addHistory("Coins 250", 1, 250);
    // One day and 59 seconds takes 14:05:00 to 14:05:59 on 03/08. The expected text still says
    // 14:05, so seconds are dropped and never round the minute up.
    clock.advance(3600 * 24 + 59);
    log.addHistory("", 0, 0);
    ASSERT_TRUE(log.saveData());
    // Every line ends in a line break, the last one too, and an empty text leaves a line that
    // begins with ';', which keeps the four fields in place.
    EXPECT_EQ(readFile(savedPath()), "Coins 250;03/07 14:05;1;250\n;03/08 14:05;0;0\n");
}

TEST_F(HistoryTest, NewestFiftyAreWrittenInOrderAndReadBack) {
    // None, one, both sides of the limit of 50, the limit itself, and well past it. Each round
    // saves over the file of the round before.
    const int counts[] = {0, 1, 49, 50, 51, 70};
    for (int count : counts) {
        SCOPED_TRACE(std::to_string(count) + " entries");
        HistoryData log;
        for (int i = 0; i < count; ++i) {
            // Values from 1000000000000 up do not fit in 32 bits, so a value narrowed on the way
            // to the file or back would show.
            log.addHistory(("entry " + std::to_string(i)).c_str(), i % 20, 1000000000000LL + i);
            // A minute between entries gives each one its own dateTime, so entries that changed
            // places would not compare equal.
            clock.advance(60);
        }
        ASSERT_TRUE(log.saveData());

        HistoryData read;
        read.readData();
        // With 70 entries first is 20: key 0 of the file must match key 20 of the log, and key 49
        // must match key 69.
        const int first = count > 50 ? count - 50 : 0;
        ASSERT_EQ(read.size(), count - first);
        for (int key = 0; key < read.size(); ++key) {
            const History* got = read.entries().get(key);
            const History* want = log.entries().get(first + key);
            ASSERT_NE(got, nullptr) << key;
            EXPECT_EQ(got->text, want->text);
            EXPECT_EQ(got->dateTime, want->dateTime);
            EXPECT_EQ(got->kind, want->kind);
            EXPECT_EQ(got->value, want->value);
        }
        // Trimming is only for the file: the log in memory keeps everything.
        EXPECT_EQ(log.size(), count);
    }
}

TEST_F(HistoryTest, SeparatorsInATextAreReplacedSoTheLineReadsBack) {
    HistoryData log;
    // The ';' turns into ',', and each '\n' or '\r' into one space, so "\r\n" leaves two spaces.
    // The replacing happens on adding, before any save.
    log.addHistory("a;b\nc\r\nd", 2, 7);
    // A null text is taken as an empty one, and the entry still gets its own line and key.
    log.addHistory(nullptr, 3, 8);
    EXPECT_EQ(log.entries().get(0)->text, "a,b c  d");
    ASSERT_TRUE(log.saveData());
    HistoryData read;
    read.readData();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.entries().get(0)->text, "a,b c  d");
    EXPECT_EQ(read.entries().get(0)->kind, 2);
    EXPECT_EQ(read.entries().get(1)->text, "");
    EXPECT_EQ(read.entries().get(1)->value, 8);
}

TEST_F(HistoryTest, ReadsTheWritableFileThenTheShippedOneOfTheLanguageThenNothing) {
    struct Case {
        bool shipped;
        bool own;
        bool english;
        std::vector<std::string> texts;
    };
    // An own file wins whatever is shipped. Without one the language picks history_en.dat or
    // history.dat, and with neither the log ends up empty.
    const Case cases[] = {
        {true, true, true, {"own"}},
        {true, false, true, {"shipped a", "shipped b"}},
        {true, false, false, {"한국어"}},
        {false, true, true, {"own"}},
        {false, false, true, {}},
    };
    Static* language = Singleton<Static>::instance();
    // The flag lives in an object shared by the whole process. It is put back right after the
    // read, before the ASSERT that could leave the test early.
    const bool wasEnglish = language->isEnglish;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("shipped ") + (c.shipped ? "yes" : "no") + ", own " + (c.own ? "yes" : "no") +
                     (c.english ? ", English" : ", Korean"));
        std::filesystem::remove(dir.file("history.dat"));
        std::filesystem::remove(dir.file("history_en.dat"));
        std::filesystem::remove(savedPath());
        if (c.shipped) {
            write("history_en.dat", "shipped a;--/-- --:--;2;30\nshipped b;01/01 00:00;1;5\n");
            write("history.dat", "한국어;--/-- --:--;2;30\n");
        }
        if (c.own) writeFile(savedPath(), "own;02/02 02:02;1;9\n");
        language->isEnglish = c.english;
        HistoryData log;
        // This entry must be gone after readData, even in the last case, where no file is found:
        // reading replaces the log and does not append to it.
        log.addHistory("left over", 0, 0);
        log.readData();
        language->isEnglish = wasEnglish;
        ASSERT_EQ(log.size(), static_cast<int>(c.texts.size()));
        for (int i = 0; i < log.size(); ++i) EXPECT_EQ(log.entries().get(i)->text, c.texts[static_cast<size_t>(i)]);
    }
}

TEST_F(HistoryTest, ShippedStartingLogReads) {
    // The writable folder has no history.dat in this test, so the read falls through to the
    // shipped assets.
    files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
    HistoryData log;
    log.readData();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.entries().get(0)->kind, 2);
    EXPECT_EQ(log.entries().get(0)->value, 30);
}

TEST_F(HistoryTest, LinesWithoutFourFieldsAreLeftOutAndKeysStayDense) {
    writeFile(savedPath(), "a;01/01 00:00;1;2\nbroken\n\nonly;three;3\nc;01/02 00:00;3;4\n");
    eng::LogCapture capture;
    HistoryData log;
    log.readData();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.entries().get(0)->text, "a");
    EXPECT_EQ(log.entries().get(1)->text, "c");
    EXPECT_EQ(log.entries().get(1)->value, 4);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("line 2"), std::string::npos) << capture.lines()[0];
}

TEST_F(HistoryTest, AtMostTheFirstFiftyLinesAreRead) {
    std::string text;
    // Reading keeps the start of a file that is too long, e0 to e49, whereas saving keeps the
    // newest entries.
    for (int i = 0; i < 60; ++i) text += "e" + std::to_string(i) + ";01/01 00:00;0;" + std::to_string(i) + "\n";
    writeFile(savedPath(), text);
    HistoryData log;
    log.readData();
    ASSERT_EQ(log.size(), 50);
    EXPECT_EQ(log.entries().get(49)->text, "e49");
}

TEST_F(HistoryTest, FailedSaveSaysSoKeepsTheOldFileAndTheNextSaveWritesEverything) {
    HistoryData log;
    log.addHistory("first", 1, 1);
    ASSERT_TRUE(log.saveData());
    const std::string old = readFile(savedPath());

    // A folder where the temporary would go cannot be written by anyone, root included.
    files.setWritablePath(dir.file("elsewhere"));
    std::filesystem::remove(dir.file("elsewhere"));
    // A plain file now holds the folder's name, so no path below it can be created and the save
    // has to fail.
    writeFile(dir.file("elsewhere"), "not a folder");
    log.addHistory("second", 1, 2);
    {
        eng::LogCapture capture;
        EXPECT_FALSE(log.saveData());
        EXPECT_TRUE(capture.contains("history: could not save"));
    }
    EXPECT_EQ(log.size(), 2);

    files.setWritablePath(dir.file("writable"));
    EXPECT_EQ(readFile(savedPath()), old);
    // The failed save dropped nothing from memory, so this one writes both entries without
    // "second" being added again.
    ASSERT_TRUE(log.saveData());
    HistoryData read;
    read.readData();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.entries().get(1)->text, "second");
}

}  // namespace
