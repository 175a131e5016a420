// Tests for the player's settings store, file lookup and durable writes, the log sink and the clocks.
#include "engine/Clock.h"
#include "engine/FileLayer.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/LogFile.h"
#include "engine/SettingsStore.h"

#include "KillAtRandom.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file comes back as an empty string, the same as an empty file. A test
// that expects empty content must therefore check by other means, such as listFolder, that the
// file is there.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Creates the parent folders first, so tests can name nested files directly. The ASSERT returns
// from this helper alone: after a failure the calling test still runs on, with the failure
// recorded.
void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// Names are sorted because directory iteration has no defined order and the tests compare whole
// lists. Subfolders are listed along with files.
std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The length is compared first because the sizes are unsigned: for a text of 1 character and a
// tail of 4, the subtraction would wrap round to a huge position.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The damaged stores set aside in a folder, without their -wal and -shm companions.
std::vector<std::string> keptAside(const std::string& folder) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Leaving out the companions gives one name per damaged store, which lets callers compare the
    // count with the number of stores they damaged.
    std::vector<std::string> names;
    for (const std::string& name : listFolder(folder)) {
        if (name.rfind("settings.db.bad-", 0) == 0 && !endsWith(name, "-wal") && !endsWith(name, "-shm")) {
            names.push_back(name);
        }
    }
    return names;
}

// First column of every row, read straight through SQLite as an outside tool would see the file.
std::vector<std::string> queryColumn(const std::string& dbPath, const std::string& sql) {
    // Works on a connection of its own, which changes what is on disk: when it is the only
    // connection to a store in WAL mode, closing it folds the log into the main file and removes
    // the log. A test that needs the log as a killed writer left it must not call this in between.
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error instead of a new, empty database. SQLite
    // can hand back a handle even when opening fails, so the message is read from it and it is
    // closed on this path too.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << dbPath << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    // Each row sets rc back to OK so that the condition steps again; the loop ends when a step
    // gives anything but a row. If preparing failed, the loop is skipped, rc keeps that error for
    // the check below, and finalizing a null statement does nothing.
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        rows.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "<null>");
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Gives each test a new folder of its own and removes it with all its content afterwards, so tests
// can use fixed file names such as settings.db without meeting each other's files.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and its changed value is the folder's name. An empty TMPDIR counts as unset;
        // otherwise the folder would land in the root directory.
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/bedrockly-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The overload with an error code does not throw on a file system error, so a folder that
        // cannot be removed does not turn a finished test into a failure.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// ---- Log ----

TEST(LogTest, CaptureCollectsLinesAndRestoresThePreviousSink) {
    // This sink stands for whatever was installed before the captures. It must stay empty while
    // they exist and receive just the line logged after both are gone.
    std::vector<std::string> outside;
    eng::LogSink original = eng::setLogSink([&outside](const std::string& line) { outside.push_back(line); });
    {
        eng::LogCapture outer;
        eng::logLine("first %d", 1);
        {
            // The nested capture takes the sink over from the outer one and gives it back at the
            // end of this block. The outer capture therefore misses "nested line" but goes on
            // collecting afterwards.
            eng::LogCapture inner;
            eng::logLine("nested %s", "line");
            EXPECT_EQ(inner.lines(), std::vector<std::string>{"nested line"});
        }
        eng::logLine("trailing newline dropped\n");
        EXPECT_EQ(outer.lines(), (std::vector<std::string>{"first 1", "trailing newline dropped"}));
        EXPECT_TRUE(outer.contains("newline"));
        EXPECT_FALSE(outer.contains("nested"));
        outer.clear();
        EXPECT_TRUE(outer.lines().empty());
    }
    eng::logLine("after");
    // The sink holds a reference to the local vector, so it has to be taken out before the vector
    // ends.
    eng::setLogSink(std::move(original));
    EXPECT_EQ(outside, std::vector<std::string>{"after"});
}

// The expected line has 5002 characters, the text and its two brackets. It must arrive through one
// sink call, neither cut at some buffer size nor split.
TEST(LogTest, LongLinesArriveWhole) {
    const std::string longText(5000, 'x');
    eng::LogCapture capture;
    eng::logLine("<%s>", longText.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "<" + longText + ">");
}

// Workers log while the main thread keeps swapping sinks. Each swapped-out counter is freed at once,
// so a line delivered to a removed sink is a use-after-free under ASan; the total shows none is lost.
TEST(LogTest, SwappingSinksWhileWorkersLogLosesNoLine) {
    constexpr int kWorkers = 4;
    constexpr int kLinesEach = 2000;
    // The counters are plain integers on purpose of the test's claim: the total comes out right
    // only if sink calls run one at a time and setLogSink does not return while the old sink is
    // still being called.
    long baseCount = 0;
    eng::LogSink original = eng::setLogSink([&baseCount](const std::string&) { ++baseCount; });

    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([w, &running] {
            for (int i = 0; i < kLinesEach; ++i) eng::logLine("worker %d line %d", w, i);
            // Counts down after the worker's last line, so the swapping loop goes on for as long
            // as some worker may still log.
            --running;
        });
    }
    long swappedCount = 0;
    int swaps = 0;
    while (running > 0) {
        long* seen = new long(0);
        // Here base receives the sink that adds to baseCount. Moving it back below returns the
        // temporary sink in mine, so each pass ends with the base sink installed again.
        eng::LogSink base = eng::setLogSink([seen](const std::string&) { ++*seen; });
        std::this_thread::yield();
        eng::LogSink mine = eng::setLogSink(std::move(base));
        // Dropping the function before its counter is read and deleted leaves nothing here that
        // could still reach the counter. From this point a late delivery would touch freed memory.
        mine = nullptr;
        swappedCount += *seen;
        delete seen;
        ++swaps;
    }
    // Workers are joined before the original sink returns, so their last lines still reach a
    // counter. The two counts must then add up to 4 * 2000 = 8000, whichever sink took each line.
    for (std::thread& worker : workers) worker.join();
    eng::setLogSink(std::move(original));

    // If the workers finished before the first swap, the total would be right without having
    // tested anything.
    EXPECT_GT(swaps, 0);
    EXPECT_EQ(baseCount + swappedCount, long{kWorkers} * kLinesEach);
}

// With no trace sink set, trace lines fall through to the log sink. While one is set they go there
// alone, and ordinary log lines are not diverted even when they share the same words. Putting the
// previous state back restores the fall-through.
TEST(LogTest, TraceLinesGoToTheirOwnSinkOnlyWhileOneIsSet) {
    eng::LogCapture log;
    eng::traceLine("SIZE::%d", 54);
    std::vector<std::string> traced;
    eng::LogSink previous = eng::setTraceSink([&traced](const std::string& line) { traced.push_back(line); });
    eng::traceLine("SAVE HOLE\n");
    eng::logLine("SAVE HOLE failed");
    eng::setTraceSink(std::move(previous));
    eng::traceLine("back with the others");
    EXPECT_EQ(traced, std::vector<std::string>{"SAVE HOLE"});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"SIZE::54", "SAVE HOLE failed", "back with the others"}));
}

class LogFileTest : public TempDirTest {};

// The bound holds however many lines come, the newest are always in the file, one older file is kept.
TEST_F(LogFileTest, NeverGrowsPastItsBoundAndKeepsTheLinesBeforeInOneOlderFile) {
    // The fifty lines take 10 * 7 + 40 * 8 = 390 bytes with their newlines, almost four times the
    // bound. The file must therefore be turned over more than once, and each time the previous
    // older file has to give way.
    const std::string file = path("game.log");
    {
        eng::LogFile log(file, 100);
        ASSERT_TRUE(log.open(nullptr));
        for (int i = 0; i < 50; ++i) log.write("line " + std::to_string(i));
    }
    EXPECT_EQ(listFolder(dir_), (std::vector<std::string>{"game.log", "game.log.1"}));
    // Both are read after the block has destroyed the log. The check on the appended line further
    // down reads while the log is still open, so a written line must reach the file without
    // waiting for a close.
    const std::string newest = readFile(file), older = readFile(file + ".1");
    EXPECT_LE(newest.size(), 100u);
    EXPECT_LE(older.size(), 100u);
    EXPECT_TRUE(endsWith(newest, "line 49\n")) << newest;
    // Whole lines only, the older file running on into the newer.
    const std::string both = older + newest;
    // Every line starts with this letter, so another first character would mean that the older
    // file begins in the middle of a line.
    EXPECT_EQ(both.front(), 'l');
    EXPECT_NE(both.find("line 40\nline 41\n"), std::string::npos) << both;

    // A later run appends, and counts what is already there towards the bound.
    eng::LogFile again(file, 100);
    ASSERT_TRUE(again.open(nullptr));
    // Starting the count at zero here would let the file grow to its old size plus another 100
    // bytes before it was turned over.
    EXPECT_EQ(again.size(), newest.size());
    again.write("next run");
    EXPECT_NE(readFile(file).find("next run\n"), std::string::npos);
    EXPECT_LE(readFile(file).size(), 100u);
}

TEST_F(LogFileTest, WhatIsNoFileToAppendToIsRefusedWithTheReason) {
    // Opening a FIFO for writing normally blocks until something reads from it, so a log that just
    // opened the path would hang here. The other two names cover a folder and a parent folder that
    // does not exist.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(path("folder"));
    for (const char* name : {"fifo", "folder", "missing/game.log"}) {
        SCOPED_TRACE(name);
        eng::LogFile log(path(name), 100);
        std::string why;
        EXPECT_FALSE(log.open(&why));
        EXPECT_NE(why.find(name), std::string::npos) << why;
        // Writing after a refused open must return quietly, because callers may go on logging
        // without having a file.
        log.write("dropped, not blocked");
    }
}

// ---- Clock ----

TEST(ManualClockTest, LocalTimeIsUtcShiftedByTheFixedOffset) {
    // Months, weekdays and days of the year use the tm convention and start at 0, with Sunday as
    // weekday 0, while the year is written in full. So {2023, 10, 14} is 14 November, and its
    // yearDay 317 is the 318th day.
    struct Case {
        int64_t seconds;
        int64_t offset;
        int year, month, day, hour, minute, second, weekday, yearDay;
    };
    // The pairs share one instant and differ in offset. 1700000000 is 22:13:20 UTC; nine hours
    // more give 07:13:20 on the next day, which moves the weekday and the day of the year too. One
    // hour added to the last second of 2023 must also change the year and reset yearDay to 0.
    const Case cases[] = {
        {0, 0, 1970, 0, 1, 0, 0, 0, 4, 0},
        {1700000000, 0, 2023, 10, 14, 22, 13, 20, 2, 317},
        {1700000000, 9 * 3600, 2023, 10, 15, 7, 13, 20, 3, 318},
        {1700000000, -5 * 3600, 2023, 10, 14, 17, 13, 20, 2, 317},
        {1704067199, 0, 2023, 11, 31, 23, 59, 59, 0, 364},
        {1704067199, 3600, 2024, 0, 1, 0, 59, 59, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seconds " + std::to_string(c.seconds) + " offset " + std::to_string(c.offset));
        const eng::ManualClock clock(c.offset);
        const std::tm tm = clock.localTime(c.seconds);
        EXPECT_EQ(tm.tm_year + 1900, c.year);
        EXPECT_EQ(tm.tm_mon, c.month);
        EXPECT_EQ(tm.tm_mday, c.day);
        EXPECT_EQ(tm.tm_hour, c.hour);
        EXPECT_EQ(tm.tm_min, c.minute);
        EXPECT_EQ(tm.tm_sec, c.second);
        EXPECT_EQ(tm.tm_wday, c.weekday);
        EXPECT_EQ(tm.tm_yday, c.yearDay);
        EXPECT_EQ(tm.tm_gmtoff, c.offset);
    }
}

// In UTC this second runs from 14:59:59 to 15:00:00 on the same day. The date can change only if
// the offset is applied before the day is worked out.
TEST(ManualClockTest, AdvancingPastLocalMidnightChangesTheDay) {
    eng::ManualClock clock(9 * 3600);
    clock.set(1700060399);  // 23:59:59 on the 15th at +9h
    EXPECT_EQ(clock.localTime(clock.wallSeconds()).tm_mday, 15);
    clock.advance(1);
    EXPECT_EQ(clock.wallSeconds(), 1700060400);
    const std::tm tm = clock.localTime(clock.wallSeconds());
    EXPECT_EQ(tm.tm_mday, 16);
    EXPECT_EQ(tm.tm_hour, 0);
}

// ---- FileUtils ----

class FileUtilsTest : public TempDirTest {};

// The first folder holding the name wins, and a trailing slash on a folder must not appear twice
// in the result. A file in a folder that is not on the list, such as late.txt at first, is not
// found although it exists.
TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    writeFile(path("a/shared.txt"), "from a");
    writeFile(path("b/shared.txt"), "from b");
    writeFile(path("b/only-b.txt"), "only b");
    writeFile(path("b/sub/deep.txt"), "deep");
    writeFile(path("c/late.txt"), "late");
    writeFile(path("elsewhere/abs.txt"), "absolute");

    eng::FileUtils files;
    files.setSearchPaths({path("a"), path("b") + "/"});
    EXPECT_EQ(files.fullPathForFilename("shared.txt"), path("a/shared.txt"));
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "from a");
    EXPECT_EQ(files.fullPathForFilename("only-b.txt"), path("b/only-b.txt"));
    EXPECT_EQ(files.getStringFromFile("sub/deep.txt"), "deep");
    EXPECT_FALSE(files.isFileExist("late.txt"));
    EXPECT_FALSE(files.isFileExist("sub")) << "a folder is not a file";

    files.addSearchPath(path("c"));
    EXPECT_EQ(files.searchPaths().size(), 3u);
    EXPECT_EQ(files.getStringFromFile("late.txt"), "late");

    // Replacing the list turns the order round. A lookup result remembered from the earlier order
    // would still answer "from a" here.
    files.setSearchPaths({path("b"), path("a")});
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "from b");

    // An absolute name skips the search folders but must still exist: the missing one gives an
    // empty path instead of being returned as it was passed.
    EXPECT_EQ(files.fullPathForFilename(path("elsewhere/abs.txt")), path("elsewhere/abs.txt"));
    EXPECT_EQ(files.fullPathForFilename(path("elsewhere/missing.txt")), "");
}

// A missing file is no hard error: the path, the data and the text all come back empty. The log
// line with the name is what lets someone tell it from a file that really is empty.
TEST_F(FileUtilsTest, MissingFilesReadAsEmptyAndAreLogged) {
    eng::FileUtils files;
    files.setSearchPaths({dir_});
    eng::LogCapture capture;
    EXPECT_EQ(files.fullPathForFilename("nope.png"), "");
    EXPECT_FALSE(files.isFileExist("nope.png"));
    EXPECT_TRUE(files.getDataFromFile("nope.png").empty());
    EXPECT_EQ(files.getStringFromFile("nope.png"), "");
    EXPECT_TRUE(capture.contains("nope.png"));
}

TEST_F(FileUtilsTest, BinaryDataComesBackByteForByte) {
    // The length of 11 is given because the bytes contain zeros: built from the bare literal, the
    // string would end after 4 bytes and the test would no longer cover zeros in the data.
    const std::string bytes("\x89PNG\0\xff\x00tail", 11);
    writeFile(path("img.bin"), bytes);
    eng::FileUtils files;
    files.setSearchPaths({dir_});
    const std::vector<unsigned char> data = files.getDataFromFile("img.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
}

TEST_F(FileUtilsTest, ParentComponentsCannotClimbOutOfSearchPaths) {
    // This file really exists one level above the search folder, so a lookup that followed the
    // parent component would return its text instead of an empty string.
    writeFile(path("secret.txt"), "secret");
    writeFile(path("root/inside/x.txt"), "x");
    writeFile(path("root/..hidden"), "dots in a name are fine");
    writeFile(path("root/v1..2.txt"), "so are these");
    eng::FileUtils files;
    files.setSearchPaths({path("root")});

    // The names put the parent component first, in the middle and last. The two dotted file names
    // checked after the loop show that dots matter only when they make up a whole component.
    for (const char* name : {"../secret.txt", "inside/../../secret.txt", "inside/../x.txt", "..", "inside/.."}) {
        SCOPED_TRACE(name);
        eng::LogCapture capture;
        EXPECT_EQ(files.fullPathForFilename(name), "");
        EXPECT_EQ(files.getStringFromFile(name), "");
        EXPECT_TRUE(capture.contains("..")) << "a refused lookup should say why";
    }
    EXPECT_EQ(files.getStringFromFile("..hidden"), "dots in a name are fine");
    EXPECT_EQ(files.getStringFromFile("v1..2.txt"), "so are these");
}

// Setting the path creates all missing levels at once, and the getter ends in exactly one slash
// whether or not one was passed. Callers can therefore append a file name directly.
TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsWithSlash) {
    eng::FileUtils files;
    files.setWritablePath(path("save/nested/deeper"));
    EXPECT_EQ(files.getWritablePath(), path("save/nested/deeper/"));
    EXPECT_TRUE(fs::is_directory(path("save/nested/deeper")));
    files.setWritablePath(path("other/"));
    EXPECT_EQ(files.getWritablePath(), path("other/"));
    EXPECT_TRUE(fs::is_directory(path("other")));
}

TEST(FileUtilsDesktopTest, DefaultWritablePathFollowsTheEnvironment) {
    // Puts an environment variable back when the test ends, however it ends. The separate flag
    // keeps an unset variable apart from an empty one, and the value is copied because later
    // setenv calls may invalidate the pointer from getenv. The members are initialized in
    // declaration order, so value can use had.
    struct SavedVariable {
        std::string name;
        bool had;
        std::string value;
        explicit SavedVariable(const char* n) : name(n), had(std::getenv(n) != nullptr), value(had ? std::getenv(n) : "") {}
        ~SavedVariable() {
            if (had) setenv(name.c_str(), value.c_str(), 1);
            else unsetenv(name.c_str());
        }
    };
    const SavedVariable savedXdg("XDG_DATA_HOME");
    const SavedVariable savedHome("HOME");

    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and the folder under HOME is used, as the
    // XDG base directory rules ask. Trailing slashes on either variable must not double in the
    // result.
    const Case cases[] = {
        {"/x/data", "/h", "/x/data/some-game/"},
        {"/x/data/", "/h", "/x/data/some-game/"},
        {nullptr, "/h", "/h/.local/share/some-game/"},
        {"", "/h", "/h/.local/share/some-game/"},
        {"relative/data", "/h/", "/h/.local/share/some-game/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg != nullptr ? c.xdg : "(unset)"));
        if (c.xdg != nullptr) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // The folder is the application's to name: the engine knows no game.
        EXPECT_EQ(eng::FileUtils::defaultDesktopWritablePath("some-game"), c.expected);
    }
}

TEST_F(FileUtilsTest, WriteFileDurablyReplacesTheWholeFile) {
    const std::string target = path("save.json");
    ASSERT_TRUE(eng::FileUtils::writeFileDurably(target, std::string(10000, 'L')));
    EXPECT_EQ(readFile(target), std::string(10000, 'L'));
    // Going from 10000 bytes to 5 and then to none catches a write that reuses the old file
    // without cutting it. As readFile also returns nothing for a missing file, the folder listing
    // at the end is what proves that the empty save exists.
    ASSERT_TRUE(eng::FileUtils::writeFileDurably(target, "short"));
    EXPECT_EQ(readFile(target), "short") << "no tail of the longer old content may remain";
    ASSERT_TRUE(eng::FileUtils::writeFileDurably(target, ""));
    EXPECT_EQ(readFile(target), "");
    EXPECT_EQ(listFolder(dir_), std::vector<std::string>{"save.json"}) << "no temporary left behind";
}

// A file-size limit makes the write fail halfway through, as a full disk would.
TEST_F(FileUtilsTest, WriteFileDurablyFailureLeavesTheOldFile) {
    const std::string target = path("save.json");
    writeFile(target, "old progress");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process can raise the
    // soft one again without special rights.
    small.rlim_cur = 4096;
    // Writing past the limit sends SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call returns an error instead, and that is the path under test.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = true;
    {
        eng::LogCapture capture;
        // 64 KiB against a limit of 4 KiB: the first 4096 bytes can be written, so the failure
        // meets a temporary file that already has content and has to be removed.
        written = eng::FileUtils::writeFileDurably(target, std::string(64 * 1024, 'N'));
        EXPECT_TRUE(capture.contains(target));
    }
    // The limit covers the whole process, test output to files included, so it is lifted before
    // the remaining checks. It goes before the signal handler, so that no write can hit the limit
    // with the default action back in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(target), "old progress");
    EXPECT_EQ(listFolder(dir_), std::vector<std::string>{"save.json"}) << "the partial temporary must be removed";

    eng::LogCapture capture;
    EXPECT_FALSE(eng::FileUtils::writeFileDurably(path("no-such-folder/save.json"), "x"));
    EXPECT_EQ(capture.lines().size(), 1u);
}

// Makes the real calls and notes each step; told to, fails one step with EIO instead.
class RecordingFileLayer final : public eng::FileLayer {
public:
    std::vector<std::string> steps; // consecutive writes noted once
    // Compared with the whole step name, so a failing sync or close must say whether it means the
    // file or the folder. The default matches no step.
    std::string failStep;
    // Caps how much one call passes on, so a smaller value makes the real layer return short
    // writes.
    size_t maxWrite = SIZE_MAX;
    bool interruptEveryOtherWrite = false;
    std::string created, renamedFrom, renamedTo, folder;
    int opened = 0, closed = 0;

    int createExclusive(const std::string& path) override {
        if (!note("create")) return -1;
        created = path;
        return track(real_.createExclusive(path), false);
    }
    // A run of writes is noted as one step, because the number of calls depends on how much each
    // one takes. A failure set for "write" therefore hits the first call of the run only.
    ssize_t write(int fd, const void* data, size_t size) override {
        if (steps.empty() || steps.back() != "write") {
            if (!note("write")) return -1;
        }
        // The toggle flips inside the condition, so with the flag set the first call is
        // interrupted, the second goes through, and so on. An interrupted call passes no bytes on.
        if (interruptEveryOtherWrite && (interrupted_ = !interrupted_)) {
            errno = EINTR;
            return -1;
        }
        return real_.write(fd, data, std::min(size, maxWrite));
    }
    int sync(int fd) override { return note(kind(fd, "sync")) ? real_.sync(fd) : -1; }
    int close(int fd) override {
        // The descriptor is gone even when close reports an error, as on Linux.
        const bool ok = note(kind(fd, "close"));
        // The step name had to be worked out before this, since it looks the descriptor up. The
        // entry must go because the system reuses descriptor numbers, and a later file with this
        // number would be reported as a folder.
        folders_.erase(fd);
        ++closed;
        // The real close happens even when the step is told to fail, so the test process does not
        // leak the descriptor. The error code is set after it, as the real call may change errno.
        const int rc = real_.close(fd);
        if (ok) return rc;
        errno = EIO;
        return -1;
    }
    int rename(const std::string& from, const std::string& to) override {
        if (!note("rename")) return -1;
        renamedFrom = from;
        renamedTo = to;
        return real_.rename(from, to);
    }
    // Noted directly instead of through note(), so failStep cannot make it fail. The removal of a
    // temporary after some other failure is therefore carried out for real.
    int unlink(const std::string& path) override {
        steps.push_back("unlink");
        return real_.unlink(path);
    }
    int openDirectory(const std::string& path) override {
        if (!note("open folder")) return -1;
        folder = path;
        return track(real_.openDirectory(path), true);
    }

private:
    // The step is recorded before it is judged, so a failed step appears in the list as well.
    bool note(const std::string& step) {
        steps.push_back(step);
        if (step != failStep) return true;
        errno = EIO;
        return false;
    }
    std::string kind(int fd, const char* call) const {
        return std::string(call) + (folders_.count(fd) != 0 ? " folder" : " file");
    }
    // Counts only descriptors that were really opened. Because close counts on each call, equal
    // totals for opened and closed mean that none was left open.
    int track(int fd, bool isFolder) {
        if (fd >= 0) {
            ++opened;
            if (isFolder) folders_.insert(fd);
        }
        return fd;
    }
    eng::PosixFileLayer real_;
    std::set<int> folders_;
    bool interrupted_ = false;
};

TEST_F(FileUtilsTest, DurableWriteSyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
    const std::string target = path("save.json");
    writeFile(target, "old progress");
    RecordingFileLayer layer;
    ASSERT_TRUE(eng::FileUtils::writeFileDurably(layer, target, "new progress"));
    // The order is what makes the write durable. Syncing the file first means the new name cannot
    // point at data that was not yet on disk after a power cut; syncing the folder afterwards
    // makes the rename itself last. Closing before the rename lets a late write error still stop
    // it.
    EXPECT_EQ(layer.steps, (std::vector<std::string>{"create", "write", "sync file", "close file", "rename",
                                                      "open folder", "sync folder", "close folder"}));
    // The temporary carries the target's full path as its prefix, so it lies in the same folder. A
    // rename within one file system replaces the target in one step, which would not hold across
    // two.
    EXPECT_EQ(layer.created.rfind(target + ".tmp.", 0), 0u) << layer.created;
    EXPECT_EQ(layer.renamedFrom, layer.created);
    EXPECT_EQ(layer.renamedTo, target);
    EXPECT_EQ(layer.folder, dir_);
    EXPECT_EQ(layer.opened, layer.closed);
    EXPECT_EQ(readFile(target), "new progress");
}

TEST_F(FileUtilsTest, DurableWriteFailingAtAnyStepReportsFalse) {
    struct Case {
        const char* step;
        // A false result therefore does not promise that the old content is still there, only that
        // the new content is not known to be durable.
        bool oldKept; // false once the rename has happened: the new bytes are in place, unsynced
    };
    const Case cases[] = {
        {"create", true}, {"write", true}, {"sync file", true}, {"close file", true}, {"rename", true},
        {"open folder", false}, {"sync folder", false},
    };
    const std::string target = path("save.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Written again for each case, since the two cases after the rename leave the new bytes in
        // the target.
        writeFile(target, "old progress");
        RecordingFileLayer layer;
        layer.failStep = c.step;
        eng::LogCapture capture;
        EXPECT_FALSE(eng::FileUtils::writeFileDurably(layer, target, "new progress"));
        EXPECT_EQ(readFile(target), c.oldKept ? "old progress" : "new progress");
        EXPECT_EQ(listFolder(dir_), std::vector<std::string>{"save.json"}) << "no temporary may be left";
        EXPECT_EQ(layer.opened, layer.closed) << "a descriptor leaked";
        // One line for each failed write, so a failure that also triggers the cleanup must not be
        // reported twice.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains(target));
    }
}

TEST_F(FileUtilsTest, DurableWriteCarriesOnThroughShortAndInterruptedWrites) {
    const std::string target = path("save.json");
    std::string bytes;
    // The letters repeat every 26 bytes while the writes take 7, so a chunk written twice or out
    // of place changes the content. The 1000 bytes need 143 successful writes, 142 of 7 bytes and
    // one of 6, each preceded by an interrupted call: 286 calls in all.
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + i % 26);
    RecordingFileLayer layer;
    layer.maxWrite = 7;
    layer.interruptEveryOtherWrite = true;
    ASSERT_TRUE(eng::FileUtils::writeFileDurably(layer, target, bytes));
    EXPECT_EQ(readFile(target), bytes);
}

TEST_F(FileUtilsTest, RemoveStaleTemporariesDeletesOnlyLeftoversOfDeadWriters) {
    const std::string target = path("save.json");
    writeFile(target, "current");

    // A real durable write cut off between writing and syncing, in a process that then died.
    struct DiesAtSync final : eng::FileLayer {
        eng::PosixFileLayer real;
        int createExclusive(const std::string& p) override { return real.createExclusive(p); }
        ssize_t write(int fd, const void* d, size_t n) override { return real.write(fd, d, n); }
        // Ends the process at the first sync, when the bytes are written but the rename has not
        // happened. Status 0 thus means that this point was reached; a child whose write returns
        // leaves with 1 instead. _exit runs no destructors, so nothing tidies up the temporary.
        int sync(int) override { _exit(0); }
        int close(int fd) override { return real.close(fd); }
        int rename(const std::string& a, const std::string& b) override { return real.rename(a, b); }
        int unlink(const std::string& p) override { return real.unlink(p); }
        int openDirectory(const std::string& p) override { return real.openDirectory(p); }
    };
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) {
        DiesAtSync layer;
        eng::FileUtils::writeFileDurably(layer, target, "half a save");
        _exit(1);
    }
    int status = 0;
    // Waiting also reaps the child. Until then its process id still exists as a zombie, and a
    // check for a live process would find it.
    ASSERT_EQ(waitpid(dead, &status, 0), dead);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The pipe keeps the second child alive for exactly as long as needed: its read blocks while
    // the test holds the write end open. The child closes its own copy of that end, otherwise it
    // would wait on itself and never see the end of the pipe.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t live = fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        ::close(pipeFds[1]);
        char c;
        (void)::read(pipeFds[0], &c, 1);  // lives until the test closes the pipe
        _exit(0);
    }
    ::close(pipeFds[0]);

    const std::string d = std::to_string(dead);
    const std::string me = std::to_string(getpid());
    const std::string l = std::to_string(live);
    std::vector<std::string> leftovers;
    for (const std::string& name : listFolder(dir_)) {
        if (name != "save.json") leftovers.push_back(name);
    }
    ASSERT_EQ(leftovers.size(), 1u) << "the cut-off write should have left its temporary";
    // The name is made of the target, ".tmp.", the writer's process id, a dot and a further part.
    // The hand-made names below depend on this pattern.
    EXPECT_EQ(leftovers[0].rfind("save.json.tmp." + d + ".", 0), 0u) << leftovers[0];

    // Both match the pattern in full. The second carries this process's own id and is expected to
    // go as well, although the process is alive.
    const std::vector<std::string> stale = {"save.json.tmp." + d + ".17", "save.json.tmp." + me + ".3"};
    // Each of these misses one condition: the writer still lives, the id or the last number is
    // absent, something extra stands in or after a number, or the name belongs to another target.
    // A loose prefix match would delete several of them.
    const std::vector<std::string> kept = {
        "save.json.tmp." + l + ".1",  // a live writer's
        "save.json.tmp." + d,         "save.json.tmp." + d + ".",     "save.json.tmp..1",
        "save.json.tmp." + d + ".1.bak", "save.json.tmp.x" + d + ".1", "save.json.tmp." + d + ".1x",
        "other.json.tmp." + d + ".0",    "xsave.json.tmp." + d + ".0", "save.json.bak",
    };
    for (const std::string& name : stale) writeFile(path(name), "stale");
    for (const std::string& name : kept) writeFile(path(name), "keep");
    fs::create_directory(path("save.json.tmp." + d + ".9"));  // not a file

    // Three are removed: the two made by hand and the one that the cut-off write left. The folder
    // with a matching name must stay, so the match on the name alone is not enough.
    EXPECT_EQ(eng::FileUtils::removeStaleTemporaries(target), 3);
    std::vector<std::string> expected = kept;
    expected.push_back("save.json");
    expected.push_back("save.json.tmp." + d + ".9");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFolder(dir_), expected);
    EXPECT_EQ(readFile(target), "current");
    // A second call finds nothing more to do, and a folder that does not exist counts as having no
    // leftovers instead of being an error.
    EXPECT_EQ(eng::FileUtils::removeStaleTemporaries(target), 0);
    EXPECT_EQ(eng::FileUtils::removeStaleTemporaries(path("no-such-folder/save.json")), 0);

    ::close(pipeFds[1]);
    // Closing the write end above lets the child's read return, so this wait ends and no child
    // process outlives the test.
    ASSERT_EQ(waitpid(live, &status, 0), live);
}

// ---- SettingsStore ----

class SettingsStoreTest : public TempDirTest {
protected:
    std::string dbPath() const { return path("settings.db"); }
};

// Both stores must read mixed types the same way, or game tests on the memory store would lie.
void checkConversions(eng::SettingsStore& store) {
    using Setter = std::function<bool(eng::SettingsStore&, const std::string&)>;
    // Each case writes a value through one typed setter and reads it back through all three
    // getters.
    struct Case {
        const char* key;
        Setter set;
        int asInt;
        int64_t asInt64;
        std::string asString;
    };
    // These build a setter for a fixed value. The value is captured by copy, because the returned
    // function runs later, after the call that made it has ended.
    auto integer = [](int v) -> Setter { return [v](eng::SettingsStore& s, const std::string& k) { return s.setIntegerForKey(k, v); }; };
    auto wide = [](int64_t v) -> Setter { return [v](eng::SettingsStore& s, const std::string& k) { return s.setInt64ForKey(k, v); }; };
    auto text = [](std::string v) -> Setter { return [v](eng::SettingsStore& s, const std::string& k) { return s.setStringForKey(k, v); }; };

    // A number too big for int is clamped: 5000000000 reads as INT_MAX, where plain truncation to
    // 32 bits would give 705032704. Text reads as its leading digits, so "12abc" gives 12, and
    // text without any gives 0. The default is not used for that, since it stands for a missing
    // key only.
    const Case cases[] = {
        {"int", integer(42), 42, 42, "42"},
        {"negative", integer(-7), -7, -7, "-7"},
        {"huge", wide(5000000000LL), INT_MAX, 5000000000LL, "5000000000"},
        {"tiny", wide(-5000000000LL), INT_MIN, -5000000000LL, "-5000000000"},
        {"numeric text", text("123"), 123, 123, "123"},
        {"leading zeros", text("007"), 7, 7, "007"},
        {"number then words", text("12abc"), 12, 12, "12abc"},
        {"words", text("abc"), 0, 0, "abc"},
        {"empty text", text(""), 0, 0, ""},
    };
    // All keys are written before the first is read, so a set that disturbed another key would
    // show. A failed set ends this helper, not the calling test.
    for (const Case& c : cases) ASSERT_TRUE(c.set(store, c.key)) << c.key;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getIntegerForKey(c.key, -1), c.asInt);
        EXPECT_EQ(store.getInt64ForKey(c.key, -1), c.asInt64);
        EXPECT_EQ(store.getStringForKey(c.key, "default"), c.asString);
    }
    EXPECT_EQ(store.getIntegerForKey("missing", -3), -3);
    EXPECT_EQ(store.getInt64ForKey("missing", -4), -4);
    EXPECT_EQ(store.getStringForKey("missing", "none"), "none");

    // Setting a key again replaces its type along with its value; the earlier integer must not
    // turn the new text into a number.
    ASSERT_TRUE(store.setIntegerForKey("retyped", 5));
    ASSERT_TRUE(store.setStringForKey("retyped", "five"));
    EXPECT_EQ(store.getStringForKey("retyped", ""), "five");
}

// Both stores again: a batch stores text like single sets do, and the last value of a key wins.
void checkBatches(eng::SettingsStore& store) {
    ASSERT_TRUE(store.setStrings({{"record", "r1"}, {"backup", "b1"}}));
    EXPECT_EQ(store.getStringForKey("record", ""), "r1");
    EXPECT_EQ(store.getStringForKey("backup", ""), "b1");

    ASSERT_TRUE(store.setIntegerForKey("mixed", 5));
    // Covers two rules at once: "007" keeps its zeros even though the key held an integer before,
    // and for a key named twice in one batch the later value r3 wins. The backup key is not in the
    // batch and must keep its value.
    ASSERT_TRUE(store.setStrings({{"mixed", "007"}, {"record", "r2"}, {"record", "r3"}}));
    EXPECT_EQ(store.getStringForKey("mixed", ""), "007");
    EXPECT_EQ(store.getIntegerForKey("mixed", -1), 7);
    EXPECT_EQ(store.getStringForKey("record", ""), "r3");
    EXPECT_EQ(store.getStringForKey("backup", ""), "b1");

    // An empty batch is a success that changes nothing, so callers need no check of their own.
    EXPECT_TRUE(store.setStrings({}));
    EXPECT_EQ(store.getStringForKey("record", ""), "r3");
}

TEST(MemorySettingsStoreTest, WritesBatches) {
    eng::MemorySettingsStore store;
    checkBatches(store);
}

TEST_F(SettingsStoreTest, SqliteWritesBatches) {
    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(dbPath()));
    checkBatches(store);
    store.close();
    // Read through a separate connection after closing, so this shows what reached the file and
    // not what the store might still hold in memory.
    EXPECT_EQ(queryColumn(dbPath(), "SELECT key || '=' || value FROM settings ORDER BY key"),
              (std::vector<std::string>{"backup=b1", "mixed=007", "record=r3"}));
}

// The failure comes at each place a batch can meet one: taking the write lock, or a key half-way.
TEST_F(SettingsStoreTest, BatchThatCannotBeCommittedChangesNothing) {
    struct Case {
        const char* what;
        const char* otherSql; // run on another connection before the batch
        bool keepOtherOpen;   // its transaction holds the write lock through the batch
    };
    const Case cases[] = {
        {"a key refused half-way",
         "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'poison' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         false},
        {"the write lock held elsewhere", "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 1);", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the companions along with the main file, since a log left over from the previous
        // case could otherwise meet the new store.
        for (const std::string& name : listFolder(dir_)) fs::remove(path(name));
        eng::SqliteSettingsStore store(50);
        ASSERT_TRUE(store.open(dbPath()));
        ASSERT_TRUE(store.setStrings({{"record", "old record"}, {"backup", "old backup"}}));

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
        // This has to come after open, because open sets a settings table with a trigger aside.
        // The trigger stays in the file once its connection is closed, while a lock lasts only as
        // long as the connection that holds it, hence the flag.
        ASSERT_EQ(sqlite3_exec(other, c.otherSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        if (!c.keepOtherOpen) sqlite3_close(other);
        {
            eng::LogCapture capture;
            // The refused key is last in the list, behind two values that would be accepted, so
            // they must be taken back when it fails. One log line is expected for the batch as a
            // whole.
            EXPECT_FALSE(store.setStrings({{"backup", "new backup"}, {"record", "new record"}, {"poison", "x"}}));
            EXPECT_EQ(capture.lines().size(), 1u);
        }
        if (c.keepOtherOpen) {
            // Frees the write lock and drops the other connection's row, so the batch further down
            // can commit.
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        EXPECT_EQ(store.getStringForKey("record", ""), "old record");
        EXPECT_EQ(store.getStringForKey("backup", ""), "old backup");
        EXPECT_EQ(store.getStringForKey("poison", "none"), "none");

        // Nothing may be left half-open: the next batch commits, and another process sees it.
        ASSERT_TRUE(store.setStrings({{"backup", "next backup"}, {"record", "next record"}}));
        // Ordering by key puts backup before record. In the first case the trigger is still in the
        // file, but it refuses only the key "poison".
        EXPECT_EQ(queryColumn(dbPath(), "SELECT value FROM settings WHERE key IN ('backup', 'record') ORDER BY key"),
                  (std::vector<std::string>{"next backup", "next record"}));
    }

    eng::LogCapture capture;
    // A store that was never opened refuses a batch with a log line instead of crashing.
    eng::SqliteSettingsStore closed;
    EXPECT_FALSE(closed.setStrings({{"record", "r"}}));
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(MemorySettingsStoreTest, ConvertsBetweenTypes) {
    eng::MemorySettingsStore store;
    checkConversions(store);
}

TEST_F(SettingsStoreTest, SqliteConvertsBetweenTypes) {
    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(dbPath()));
    checkConversions(store);
}

TEST(MemorySettingsStoreTest, FailingWritesChangeNothing) {
    eng::MemorySettingsStore store;
    ASSERT_TRUE(store.setIntegerForKey("gold", 10));
    // Lets tests of other code see a save fail without a real disk error. Single sets and batches
    // all return false and leave both old and new keys as they were, and the switch can be turned
    // back.
    store.setFailWrites(true);
    EXPECT_FALSE(store.setIntegerForKey("gold", 20));
    EXPECT_FALSE(store.setInt64ForKey("gold", 30));
    EXPECT_FALSE(store.setStringForKey("gold", "40"));
    EXPECT_FALSE(store.setIntegerForKey("new", 1));
    EXPECT_FALSE(store.setStrings({{"gold", "60"}, {"new", "2"}}));
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 10);
    EXPECT_EQ(store.getIntegerForKey("new", -1), -1);
    store.setFailWrites(false);
    EXPECT_TRUE(store.setIntegerForKey("gold", 50));
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 50);
}

TEST_F(SettingsStoreTest, ValuesSurviveClosingAndReopening) {
    // Captures over the whole test, so any message from the first open, the reopen or the open of
    // an already open store shows up in the check at the end.
    eng::LogCapture capture;
    {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        ASSERT_TRUE(store.setIntegerForKey("level", 12));
        ASSERT_TRUE(store.setInt64ForKey("gold", 123456789012LL));
        ASSERT_TRUE(store.setStringForKey("name", "Ada"));
        ASSERT_TRUE(store.setIntegerForKey("level", 13));
    }
    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_EQ(store.getIntegerForKey("level", 0), 13);
    EXPECT_EQ(store.getInt64ForKey("gold", 0), 123456789012LL);
    EXPECT_EQ(store.getStringForKey("name", ""), "Ada");

    // Reopening in the same object must also work, and a sound file must never be set aside.
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_EQ(store.getIntegerForKey("level", 0), 13);
    // The streamed message is evaluated only when the check fails, that is when there is at least
    // one line, so front() is not called on an empty list.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
    for (const std::string& name : listFolder(dir_)) EXPECT_EQ(name.find(".bad-"), std::string::npos) << name;
}

TEST_F(SettingsStoreTest, ValuesSurviveARealProcessRestart) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exits without closing the store: a set must be durable when it returns, not at close.
        eng::SqliteSettingsStore store;
        const bool ok = store.open(dbPath()) && store.setIntegerForKey("level", 7) &&
                        store.setInt64ForKey("gold", 9000000000LL) && store.setStringForKey("name", "from child");
        // _exit skips the store's destructor, so nothing is closed or flushed on the way out. The
        // child reports through its exit status because a failed check inside it would not reach
        // the parent's test result.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed to write";

    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_EQ(store.getIntegerForKey("level", 0), 7);
    EXPECT_EQ(store.getInt64ForKey("gold", 0), 9000000000LL);
    EXPECT_EQ(store.getStringForKey("name", ""), "from child");
}

TEST_F(SettingsStoreTest, FileFormatIsTypedColumnsInWalMode) {
    {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        ASSERT_TRUE(store.setIntegerForKey("a_int", 1));
        ASSERT_TRUE(store.setInt64ForKey("b_int64", 1LL << 40));
        ASSERT_TRUE(store.setStringForKey("c_text", "hello"));
        ASSERT_TRUE(store.setStringForKey("d_numeric_text", "123"));
        EXPECT_EQ(queryColumn(dbPath(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    }
    // "123" staying text shows that the value column has no type of its own: with an INTEGER
    // column SQLite would store it as a number, and "007" would lose its zeros.
    EXPECT_EQ(queryColumn(dbPath(), "SELECT key || '=' || typeof(value) FROM settings ORDER BY key"),
              (std::vector<std::string>{"a_int=integer", "b_int64=integer", "c_text=text", "d_numeric_text=text"}));
    EXPECT_EQ(queryColumn(dbPath(), "SELECT value FROM settings WHERE key = 'b_int64'"),
              std::vector<std::string>{"1099511627776"});
}

// The writer is killed at random moments, again and again, and each time the file must be sound and
// hold exactly what the writer had committed: nothing lost, nothing half-written.
TEST_F(SettingsStoreTest, WriterKilledMidWriteLeavesACommittedState) {
    struct Shared {
        std::atomic<int64_t> committed;  // last i whose counter and check both returned from set
    };

    // The check is a function of the counter, so a pair from two different commits shows.
    auto checkFor = [](int64_t i) { return i < 0 ? std::string() : "check-" + std::to_string(i * 7919 + 13); };
    // Differs from -1, which stands for nothing committed yet, and from every counter the writers
    // use. A round that leaves it in place had no commit that the writer lived to report.
    constexpr int64_t kNone = -2;

    // The seed is attached to any failure of this test, so the same random choices can be used
    // again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    KillAtRandom<Shared> kills(seed, 3000);
    Shared* shared = &kills.shared();

    int64_t fullyCommitted = -1;  // nothing yet
    int64_t lastCounter = -1;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Reset for each round, so a value from the previous writer is not taken for a commit of
        // this one.
        shared->committed = kNone;
        ASSERT_TRUE(kills.round([&] {
            // The writer leaves with 3, 4 or 5 if opening, setting the counter or setting the
            // check fails by itself, which keeps its own failures apart from being killed.
            eng::SqliteSettingsStore store;
            if (!store.open(dbPath())) _exit(3);
            // Redo the last counter: its check may be the one a kill cut off.
            for (int64_t i = std::max<int64_t>(store.getInt64ForKey("counter", 0), 0);; ++i) {
                kills.started();
                // The checks after the round rely on this order: counter, then check, then the
                // shared mark. A kill can thus leave the counter one ahead of its check, or both
                // on disk with the mark not yet moved, but not a check ahead of its counter.
                if (!store.setInt64ForKey("counter", i)) _exit(4);
                if (!store.setStringForKey("check", checkFor(i))) _exit(5);
                shared->committed = i;
            }
        }));

        if (shared->committed != kNone) fullyCommitted = shared->committed;
        // The first query after the kill also makes SQLite recover the store from its log, so
        // everything read from here on is the recovered state.
        ASSERT_EQ(queryColumn(dbPath(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        const std::vector<std::string> counterRows = queryColumn(dbPath(), "SELECT value FROM settings WHERE key = 'counter'");
        const std::vector<std::string> checkRows = queryColumn(dbPath(), "SELECT value FROM settings WHERE key = 'check'");
        // An empty store reads as counter -1 with an empty check. That is exactly what checkFor
        // gives for a negative counter, so a writer killed before its first commit passes the
        // comparison below.
        const int64_t counter = counterRows.empty() ? -1 : std::stoll(counterRows[0]);
        const std::string check = checkRows.empty() ? "" : checkRows[0];

        // Committed i means counter i and check(i) are on disk; the next counter may follow alone.
        EXPECT_GE(counter, lastCounter) << "a committed counter went backwards";
        // With 41 as the last full commit, the counter must be 41 with its own check, or 42 with
        // the check of 42 or still that of 41. Anything else means a lost or a torn write.
        if (counter == fullyCommitted) {
            EXPECT_EQ(check, checkFor(counter));
        } else {
            ASSERT_EQ(counter, fullyCommitted + 1) << "counter is neither committed nor the one in flight";
            EXPECT_TRUE(check == checkFor(counter) || check == checkFor(counter - 1)) << check;
        }
        // Both values of the next counter may be on disk although the writer died before marking
        // them. Taking them as committed makes later rounds insist on this check and no longer
        // accept the one before it.
        if (check == checkFor(counter)) fullyCommitted = counter;
        lastCounter = counter;
    }
    EXPECT_GT(lastCounter, 0) << "the writers never got going, so nothing was tested";
}

// A real store of a few dozen pages, closed the way the game closes it.
void fillStore(const std::string& p) {
    // The 300 values hold 90000 characters, enough for many pages. The store closes at the end of
    // this function, and closing the last connection moves the log into the main file, so damage
    // done there afterwards hits real data.
    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(p));
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(store.setStringForKey("key" + std::to_string(i), std::string(300, 'v')));
}

// Damage is done with the store's page size, read before the damage while the file is still sound.
void zeroMiddlePage(const std::string& p, int pageSize) {
    const auto pages = static_cast<long>(fs::file_size(p) / static_cast<uintmax_t>(pageSize));
    // With more than four pages, the page half-way is beyond the first two. For 40 pages the
    // offset is 20 pages, which is the start of page 21, so the header and the schema at the front
    // stay intact.
    ASSERT_GT(pages, 4);
    // Opened for reading and writing together, because an output stream opened for writing alone
    // would empty the file first.
    std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(pages / 2 * pageSize);
    file << std::string(static_cast<size_t>(pageSize), '\0');
    ASSERT_TRUE(file.good());
}

// The front half keeps the header, which still states the full page count, so the file looks like
// a database that is too short.
void truncateToHalf(const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }

// As above, with the record and its backup written together in one batch: a reopen must find both
// from the same save, however the writer was cut off, and every batch that returned must be there.
TEST_F(SettingsStoreTest, BatchWriterKilledAtRandomLeavesTheOldOrTheNewPair) {
    struct Shared {
        std::atomic<int> batches;        // returned in this round
        std::atomic<int64_t> committed;  // last i whose batch returned true
    };
    constexpr int64_t kNone = -2;

    // A record big enough to span pages, and a backup that names the same save.
    auto recordFor = [](int64_t i) { return "record-" + std::to_string(i) + "-" + std::string(3000, 'r'); };
    auto backupFor = [](int64_t i) { return "backup-" + std::to_string(i * 7919 + 13); };
    // Reads the save number back out of a record: after the prefix is cut, "17-rrr" converts to 17
    // because the conversion stops at the dash. An empty record must be handled before calling
    // this.
    auto saveOf = [](const std::string& record) { return std::stoll(record.substr(std::string("record-").size())); };

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    KillAtRandom<Shared> kills(seed, 3000);
    Shared* shared = &kills.shared();
    // How many batches a round's writer should have returned before it may be killed. Zero is
    // included so that kills before the first commit still occur.
    std::uniform_int_distribution<int> batchesFirst(0, 4);

    int64_t lastSeen = -1;
    int64_t lastCommitted = -1;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        shared->batches = 0;
        shared->committed = kNone;
        // Counting batches first keeps the writer moving on a loaded machine, where a pause alone
        // may end before its first commit in every round; the pause still cuts it anywhere.
        const int wanted = batchesFirst(kills.random());
        ASSERT_TRUE(kills.round(
            [&] {
                eng::SqliteSettingsStore store;
                if (!store.open(dbPath())) _exit(3);
                const std::string record = store.getStringForKey("record", "");
                // Goes on from the save after the one found on disk, or from 0 in an empty store.
                // No save number is written again once it is on disk, so a record names its save
                // without doubt.
                for (int64_t i = record.empty() ? 0 : saveOf(record) + 1;; ++i) {
                    kills.started();
                    if (!store.setStrings({{"backup", backupFor(i)}, {"record", recordFor(i)}})) _exit(4);
                    // Stored before the batch count goes up, so when the parent sees enough
                    // batches the number of the last one is already there.
                    shared->committed = i;
                    ++shared->batches;
                }
            },
            [&] { return shared->batches >= wanted; }));
        if (shared->committed != kNone) lastCommitted = shared->committed;

        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        const std::string record = store.getStringForKey("record", "");
        const std::string backup = store.getStringForKey("backup", "");
        // Finding no record is fine only while no batch has returned in any round so far. The
        // backup has to be absent too, as both are written in one batch.
        if (record.empty()) {
            EXPECT_EQ(backup, "") << "a backup without its record";
            EXPECT_EQ(lastCommitted, -1) << "a batch that returned was lost";
            continue;
        }
        const int64_t save = saveOf(record);
        EXPECT_EQ(record, recordFor(save)) << "the record itself is torn";
        EXPECT_EQ(backup, backupFor(save)) << "the record and the backup come from different saves";
        // The writer goes on from what it found on disk, which may be a batch killed after its commit
        // but before it returned: only the one in flight may be newer than anything known.
        EXPECT_GE(save, lastCommitted) << "a batch that returned was lost";
        EXPECT_GE(save, lastSeen) << "a save went backwards";
        // Example: if 10 was seen last and this writer reported 14, the store may hold 14 or 15.
        // If it was killed before reporting anything, it may hold 10 or 11.
        EXPECT_LE(save, std::max(lastSeen, lastCommitted) + 1) << "a batch that was never written appeared";
        lastSeen = save;
    }
    EXPECT_GT(lastSeen, 0) << "the writers never got going, so nothing was tested";
}

// A file that SQLite itself made from these statements.
std::function<void(const std::string&)> madeBy(const char* sql) {
    // Only the pointer is captured, so the statement text must outlive the returned function. The
    // callers pass string literals, which do.
    return [sql](const std::string& p) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
}

// A store saved by the game, then with `bytes` written over its header at `offset`.
std::function<void(const std::string&)> savedAndPatched(std::streamoff offset, std::string bytes) {
    // The inner block closes the store before the file is patched, so the header is complete in
    // the main file and is not written again afterwards. The bytes are captured by copy and may
    // contain zeros, as they are written with the string's own length.
    return [offset, bytes](const std::string& p) {
        {
            eng::SqliteSettingsStore store;
            ASSERT_TRUE(store.open(p));
            ASSERT_TRUE(store.setIntegerForKey("level", 3));
        }
        std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(offset);
        file << bytes;
        ASSERT_TRUE(file.good());
    };
}

TEST_F(SettingsStoreTest, UnusableFileIsKeptAsideAndAFreshStoreStarts) {
    const std::string garbage = "this is not a database, it is a player's lost save\n" + std::string(4096, '\x7f');
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"garbage bytes", [&garbage](const std::string& p) { writeFile(p, garbage); }},
        {"a database with another layout", madeBy("CREATE TABLE settings(name, data)")},
        // The header and schema are sound, so only the integrity check can tell.
        {"a database with a damaged page",
         [](const std::string& p) {
             fillStore(p);
             const int pageSize = std::stoi(queryColumn(p, "PRAGMA page_size").at(0));
             std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
             // Only 64 bytes are overwritten, so the file keeps its size and its first page. At
             // two bytes for each cell pointer this spoils up to 32 of them.
             file.seekp(pageSize + 8);  // past page 2's header, into its cell pointers
             file << std::string(64, '\xa5');
             ASSERT_TRUE(file.good());
         }},
        {"a page of zeros in the middle",
         [](const std::string& p) {
             fillStore(p);
             zeroMiddlePage(p, std::stoi(queryColumn(p, "PRAGMA page_size").at(0)));
         }},
        // SQLite itself reports this one as corruption, before any check of ours has a say.
        {"a truncated store",
         [](const std::string& p) {
             fillStore(p);
             truncateToHalf(p);
         }},
        // SQLite reports these two as plain errors, not as damage; left in place, either would keep
        // the game from ever opening its store again.
        {"a database of a schema format from the future",
         savedAndPatched(44, std::string("\0\0\0\5", 4))},  // the schema format number, 1 to 4
        {"a database with an index named like the table", madeBy("CREATE TABLE t(a); CREATE INDEX settings ON t(a)")},
        // A run of 0xFF bytes pushed into the schema text: SQLite says "out of memory" at every
        // open of this one-page file.
        {"a schema that reads as out of memory",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA page_size=512; CREATE TABLE settings(key TEXT PRIMARY KEY, value)",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             std::string bytes = readFile(p);
             const size_t at = bytes.find("CREATE TABLE settings");
             ASSERT_NE(at, std::string::npos);
             // Offset 12 is right behind the words CREATE TABLE. Inserting instead of overwriting
             // moves all later bytes by 51, so the table definition no longer matches the lengths
             // and offsets stored with it.
             bytes.insert(at + 12, std::string(51, '\xff'));
             writeFile(p, bytes);
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             const int rc = sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             // Checks the test's own assumption: a SQLite that reported this damage as ordinary
             // corruption would pass the case without reaching the out-of-memory path.
             ASSERT_EQ(rc, SQLITE_NOMEM) << "this SQLite reads the damage differently; the case needs another file";
         }},
        // Reads soundly, but its header asks for a newer SQLite to write it: every save would fail.
        {"a database that only a newer SQLite may write",
         savedAndPatched(18, std::string(1, '\x5b'))},  // the file format write version, 1 or 2
        // Sound databases with a table by that name, but one that would turn "007" into 7 or refuse
        // every save.
        {"a settings table with a typed value", madeBy("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)")},
        {"a settings table with a trigger",
         madeBy("CREATE TABLE settings(key TEXT PRIMARY KEY, value);"
                "CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END")},
        // A second bad file within the same second must not overwrite the first one set aside.
        {"garbage again", [&garbage](const std::string& p) { writeFile(p, "second " + garbage); }},
    };
    size_t setAside = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the store itself is removed between cases. The files set aside earlier stay in the
        // folder on purpose, so each new one must find a name that is still free.
        fs::remove(dbPath());
        c.make(dbPath());
        const std::string damaged = readFile(dbPath());
        eng::LogCapture capture;
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains(".bad-"));

        const std::vector<std::string> badFiles = keptAside(dir_);
        // The expected count grows by one per case: the third case must find three files, its own
        // and the two before it.
        ASSERT_EQ(badFiles.size(), ++setAside) << "every bad file is kept";
        bool found = false;
        // The name given to the file is not predicted here, so the damaged bytes are searched for
        // in all the files set aside.
        for (const std::string& name : badFiles) found = found || readFile(path(name)) == damaged;
        EXPECT_TRUE(found) << "the bad file's bytes must be kept unchanged";
        // Several cases start from a filled store that has key1. Getting the default shows that
        // nothing was carried over from the damaged file.
        EXPECT_EQ(store.getStringForKey("key1", "fresh"), "fresh");

        ASSERT_TRUE(store.setIntegerForKey("level", 1));
        store.close();
        EXPECT_EQ(queryColumn(dbPath(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(store.getIntegerForKey("level", 0), 1);
    }
}

// A writer killed without closing leaves its latest commits only in the -wal log. If the main file
// is damaged, the log must go aside with it, unchanged, and the fresh store must start empty.
TEST_F(SettingsStoreTest, DamagedStoreTakesItsLogAlong) {
    struct Case {
        const char* what;
        std::function<void(const std::string&, int pageSize)> damage;
    };
    const Case cases[] = {
        {"garbage over the main file", [](const std::string& p, int) { writeFile(p, std::string(8192, 'x')); }},
        {"a page of zeros in the middle", [](const std::string& p, int pageSize) { zeroMiddlePage(p, pageSize); }},
        {"a truncated main file", [](const std::string& p, int) { truncateToHalf(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : listFolder(dir_)) fs::remove(path(name));
        fillStore(dbPath());
        // Read before the child writes: this query opens and closes the store, which would empty
        // the log if it came later.
        const int pageSize = std::stoi(queryColumn(dbPath(), "PRAGMA page_size").at(0));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            eng::SqliteSettingsStore store;
            bool ok = store.open(dbPath());
            for (int i = 0; i < 5; ++i) ok = ok && store.setStringForKey("late" + std::to_string(i), "in the log only");
            // Leaving without a close keeps the child's five commits in the log. The && in the
            // loop stops further sets after the first failure, so status 0 means that all of them
            // returned true.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Read as a plain file, because opening the store through SQLite would recover the log and
        // change the very bytes to be compared.
        const std::string log = readFile(dbPath() + "-wal");
        ASSERT_FALSE(log.empty()) << "the writer's commits should still be in its log";
        ASSERT_TRUE(fs::exists(dbPath() + "-shm"));

        c.damage(dbPath(), pageSize);
        const std::string damaged = readFile(dbPath());
        eng::LogCapture capture;
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_TRUE(capture.contains(".bad-"));

        const std::vector<std::string> aside = keptAside(dir_);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(path(aside[0])), damaged) << "the damaged file changed on its way aside";
        EXPECT_EQ(readFile(path(aside[0]) + "-wal"), log) << "the log must move with its store, unchanged";
        EXPECT_TRUE(fs::exists(path(aside[0]) + "-shm"));

        EXPECT_EQ(store.getStringForKey("key1", "fresh"), "fresh");
        // The fresh store has the same path as the old one, so a log left in place could be
        // applied to it. The late keys were only in that log and would give this away.
        EXPECT_EQ(store.getStringForKey("late1", "fresh"), "fresh") << "the old log was replayed";
        ASSERT_TRUE(store.setStringForKey("level", "1"));
        store.close();
        EXPECT_EQ(queryColumn(dbPath(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        // The key set just above is the only one, so neither the damaged file nor its log has put
        // a row into the new store.
        EXPECT_EQ(queryColumn(dbPath(), "SELECT key FROM settings"), std::vector<std::string>{"level"});
    }
}

// Held by another connection: a second copy of the game, or a tool the player left open.
TEST_F(SettingsStoreTest, LockedStoreOnlyFailsAndIsLeftAsItWas) {
    struct Case {
        const char* what;
        const char* lockSql;
    };
    const Case cases[] = {
        {"an exclusive transaction on a rollback-journal store",
         "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; INSERT INTO settings VALUES('other', 1);"},
        {"exclusive locking mode on a WAL store",
         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO settings VALUES('other', 1);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : listFolder(dir_)) fs::remove(path(name));
        {
            // The store is closed by the end of this block, because SQLite can leave WAL mode only
            // when no other connection has the database open.
            eng::SqliteSettingsStore store;
            ASSERT_TRUE(store.open(dbPath()));
            ASSERT_TRUE(store.setStringForKey("name", "Ada"));
        }
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.lockSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        // Taken while the lock is held, so the comparison covers just what the failed open does. A
        // locked store must not be treated as a damaged one: no file may appear, vanish or be
        // renamed.
        const std::string bytes = readFile(dbPath());
        const std::vector<std::string> names = listFolder(dir_);
        {
            eng::LogCapture capture;
            eng::SqliteSettingsStore store(50);
            EXPECT_FALSE(store.open(dbPath()));
            EXPECT_FALSE(store.isOpen());
            EXPECT_TRUE(capture.contains("locked")) << (capture.lines().empty() ? "" : capture.lines()[0]);
        }
        EXPECT_EQ(readFile(dbPath()), bytes);
        EXPECT_EQ(listFolder(dir_), names);
        // Drops the uncommitted row and ends the lock. The same path must then open normally with
        // its old value, which shows that the failure was only temporary.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(store.getStringForKey("name", ""), "Ada");
    }
}

// Permissions do not bind root, so the open runs in a child that gives up root first.
TEST_F(SettingsStoreTest, StoreThatCannotBeWrittenOnlyFailsAndIsLeftAsItWas) {
    struct Case {
        const char* what;
        // The modes apply to a child that may run as another user, so the two file cases open the
        // folder to everyone; otherwise the child would fail at the folder and not at the file.
        // The folder case does the reverse: the file is writable, but nothing can be created
        // beside it, as a WAL store needs.
        mode_t folderMode, fileMode;
    };
    const Case cases[] = {
        {"a read-only file", 0777, 0444},
        {"a read-only folder", 0555, 0666},
        {"an unreadable file", 0777, 0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : listFolder(dir_)) fs::remove(path(name));
        {
            eng::SqliteSettingsStore store;
            ASSERT_TRUE(store.open(dbPath()));
            ASSERT_TRUE(store.setStringForKey("name", "Ada"));
        }
        // Read before the modes change, while the test can still read the file in all three cases.
        const std::string bytes = readFile(dbPath());
        const std::vector<std::string> names = listFolder(dir_);
        ASSERT_EQ(chmod(dbPath().c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(dir_.c_str(), c.folderMode), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            constexpr uid_t kNobody = 65534;
            // The group is changed first, because after giving up root as user the process may no
            // longer change its group. Status 77 is used for nothing else here, so the parent can
            // tell that the case could not be set up.
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(77);
            eng::LogCapture capture;
            eng::SqliteSettingsStore store;
            if (store.open(dbPath())) _exit(1);
            if (store.isOpen() || store.setStringForKey("name", "Bob")) _exit(2);
            _exit(capture.contains(dbPath()) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The modes are restored before any check can end the test, so the folder can be emptied
        // and removed even after a failure or a skip.
        chmod(dir_.c_str(), 0700);
        chmod(dbPath().c_str(), 0644);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: writable after a failed open, 3: not logged";
        EXPECT_EQ(readFile(dbPath()), bytes);
        EXPECT_EQ(listFolder(dir_), names);

        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(store.getStringForKey("name", ""), "Ada");
    }
}

TEST_F(SettingsStoreTest, OpenedStoreSyncsEveryCommitInFull) {
    eng::SqliteSettingsStore store;
    // Before the first open there is no connection to ask, so the level is Unknown and the journal
    // mode is empty.
    EXPECT_EQ(store.durability().synchronous, eng::SqliteSettingsStore::SyncLevel::Unknown);
    EXPECT_EQ(store.durability().journalMode, "");
    // The second pass opens the same file again. WAL mode is stored in the file, but the sync
    // level belongs to the connection, so it has to be set at each open and not just when the
    // store is created.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "a new store" : "an existing store");
        ASSERT_TRUE(store.open(dbPath()));
        const eng::SqliteSettingsStore::Durability durability = store.durability();
        EXPECT_EQ(durability.journalMode, "wal");
        EXPECT_EQ(durability.synchronous, eng::SqliteSettingsStore::SyncLevel::Full);
        ASSERT_TRUE(store.setStringForKey("name", "Ada"));
    }
}

// The damaged and foreign files the fuzzer has turned up so far (and the sound ones it started
// from): each one is used or set aside, and the store it leaves saves.
TEST_F(SettingsStoreTest, EveryFileFoundByFuzzingOpensAndSaves) {
    const fs::path corpus = fs::path(BEDROCKLY_TEST_DIR) / ".." / "fuzz" / "corpus" / "settings";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        for (const std::string& name : listFolder(dir_)) fs::remove(path(name));
        // Works on a copy, so neither repairs nor saves change the corpus file itself.
        fs::copy_file(entry.path(), dbPath());
        eng::LogCapture capture;
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        // The zeros show whether the store in use keeps text as text: a table with a numeric value
        // column would give back "7".
        ASSERT_TRUE(store.setStringForKey("NAME", "007"));
        EXPECT_EQ(store.getStringForKey("NAME", ""), "007");
        store.close();
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(store.getStringForKey("NAME", ""), "007");
    }
    // An empty folder would skip the loop and pass without testing anything.
    EXPECT_GT(files, 0u) << "no files in " << corpus;
}

TEST_F(SettingsStoreTest, OpenFailsWhenNoStoreCanBeMade) {
    eng::LogCapture capture;
    eng::SqliteSettingsStore store;
    // The parent folder must not be created as a side effect, as the last check confirms. After
    // the failed open, sets return false and gets return the caller's default, so the game can run
    // on without a store.
    EXPECT_FALSE(store.open(path("missing-folder/settings.db")));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(capture.lines().empty());
    EXPECT_FALSE(store.setIntegerForKey("level", 1));
    EXPECT_FALSE(store.setStringForKey("name", "x"));
    EXPECT_EQ(store.getIntegerForKey("level", 5), 5);
    EXPECT_FALSE(fs::exists(path("missing-folder")));
}

}  // namespace
