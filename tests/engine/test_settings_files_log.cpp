// Tests for the player's settings store, file lookup and durable writes, the log sink and the clocks.
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// First column of every row, read straight through SQLite as an outside tool would see the file.
std::vector<std::string> queryColumn(const std::string& dbPath, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << dbPath << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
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

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/bedrockly-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// ---- Log ----

TEST(LogTest, CaptureCollectsLinesAndRestoresThePreviousSink) {
    std::vector<std::string> outside;
    eng::LogSink original = eng::setLogSink([&outside](const std::string& line) { outside.push_back(line); });
    {
        eng::LogCapture outer;
        eng::logLine("first %d", 1);
        {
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
    eng::setLogSink(std::move(original));
    EXPECT_EQ(outside, std::vector<std::string>{"after"});
}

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
    long baseCount = 0;
    eng::LogSink original = eng::setLogSink([&baseCount](const std::string&) { ++baseCount; });

    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([w, &running] {
            for (int i = 0; i < kLinesEach; ++i) eng::logLine("worker %d line %d", w, i);
            --running;
        });
    }
    long swappedCount = 0;
    int swaps = 0;
    while (running > 0) {
        long* seen = new long(0);
        eng::LogSink base = eng::setLogSink([seen](const std::string&) { ++*seen; });
        std::this_thread::yield();
        eng::LogSink mine = eng::setLogSink(std::move(base));
        mine = nullptr;
        swappedCount += *seen;
        delete seen;
        ++swaps;
    }
    for (std::thread& worker : workers) worker.join();
    eng::setLogSink(std::move(original));

    EXPECT_GT(swaps, 0);
    EXPECT_EQ(baseCount + swappedCount, long{kWorkers} * kLinesEach);
}

// ---- Clock ----

TEST(ManualClockTest, LocalTimeIsUtcShiftedByTheFixedOffset) {
    struct Case {
        int64_t seconds;
        int64_t offset;
        int year, month, day, hour, minute, second, weekday, yearDay;
    };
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

    files.setSearchPaths({path("b"), path("a")});
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "from b");

    EXPECT_EQ(files.fullPathForFilename(path("elsewhere/abs.txt")), path("elsewhere/abs.txt"));
    EXPECT_EQ(files.fullPathForFilename(path("elsewhere/missing.txt")), "");
}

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
    const std::string bytes("\x89PNG\0\xff\x00tail", 11);
    writeFile(path("img.bin"), bytes);
    eng::FileUtils files;
    files.setSearchPaths({dir_});
    const std::vector<unsigned char> data = files.getDataFromFile("img.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
}

TEST_F(FileUtilsTest, ParentComponentsCannotClimbOutOfSearchPaths) {
    writeFile(path("secret.txt"), "secret");
    writeFile(path("root/inside/x.txt"), "x");
    writeFile(path("root/..hidden"), "dots in a name are fine");
    writeFile(path("root/v1..2.txt"), "so are these");
    eng::FileUtils files;
    files.setSearchPaths({path("root")});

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
    const Case cases[] = {
        {"/x/data", "/h", "/x/data/bedrockly/"},
        {"/x/data/", "/h", "/x/data/bedrockly/"},
        {nullptr, "/h", "/h/.local/share/bedrockly/"},
        {"", "/h", "/h/.local/share/bedrockly/"},
        {"relative/data", "/h/", "/h/.local/share/bedrockly/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg != nullptr ? c.xdg : "(unset)"));
        if (c.xdg != nullptr) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(eng::FileUtils::defaultDesktopWritablePath(), c.expected);
    }
}

TEST_F(FileUtilsTest, WriteFileDurablyReplacesTheWholeFile) {
    const std::string target = path("save.json");
    ASSERT_TRUE(eng::FileUtils::writeFileDurably(target, std::string(10000, 'L')));
    EXPECT_EQ(readFile(target), std::string(10000, 'L'));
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
    small.rlim_cur = 4096;
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = true;
    {
        eng::LogCapture capture;
        written = eng::FileUtils::writeFileDurably(target, std::string(64 * 1024, 'N'));
        EXPECT_TRUE(capture.contains(target));
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(target), "old progress");
    EXPECT_EQ(listFolder(dir_), std::vector<std::string>{"save.json"}) << "the partial temporary must be removed";

    eng::LogCapture capture;
    EXPECT_FALSE(eng::FileUtils::writeFileDurably(path("no-such-folder/save.json"), "x"));
    EXPECT_EQ(capture.lines().size(), 1u);
}

// ---- SettingsStore ----

class SettingsStoreTest : public TempDirTest {
protected:
    std::string dbPath() const { return path("settings.db"); }
};

// Both stores must read mixed types the same way, or game tests on the memory store would lie.
void checkConversions(eng::SettingsStore& store) {
    using Setter = std::function<bool(eng::SettingsStore&, const std::string&)>;
    struct Case {
        const char* key;
        Setter set;
        int asInt;
        int64_t asInt64;
        std::string asString;
    };
    auto integer = [](int v) -> Setter { return [v](eng::SettingsStore& s, const std::string& k) { return s.setIntegerForKey(k, v); }; };
    auto wide = [](int64_t v) -> Setter { return [v](eng::SettingsStore& s, const std::string& k) { return s.setInt64ForKey(k, v); }; };
    auto text = [](std::string v) -> Setter { return [v](eng::SettingsStore& s, const std::string& k) { return s.setStringForKey(k, v); }; };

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

    ASSERT_TRUE(store.setIntegerForKey("retyped", 5));
    ASSERT_TRUE(store.setStringForKey("retyped", "five"));
    EXPECT_EQ(store.getStringForKey("retyped", ""), "five");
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
    store.setFailWrites(true);
    EXPECT_FALSE(store.setIntegerForKey("gold", 20));
    EXPECT_FALSE(store.setInt64ForKey("gold", 30));
    EXPECT_FALSE(store.setStringForKey("gold", "40"));
    EXPECT_FALSE(store.setIntegerForKey("new", 1));
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 10);
    EXPECT_EQ(store.getIntegerForKey("new", -1), -1);
    store.setFailWrites(false);
    EXPECT_TRUE(store.setIntegerForKey("gold", 50));
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 50);
}

TEST_F(SettingsStoreTest, ValuesSurviveClosingAndReopening) {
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
    EXPECT_EQ(queryColumn(dbPath(), "SELECT key || '=' || typeof(value) FROM settings ORDER BY key"),
              (std::vector<std::string>{"a_int=integer", "b_int64=integer", "c_text=text", "d_numeric_text=text"}));
    EXPECT_EQ(queryColumn(dbPath(), "SELECT value FROM settings WHERE key = 'b_int64'"),
              std::vector<std::string>{"1099511627776"});
}

// The writer is killed at random moments, again and again, and each time the file must be sound and
// hold exactly what the writer had committed: nothing lost, nothing half-written.
TEST_F(SettingsStoreTest, WriterKilledMidWriteLeavesACommittedState) {
    struct Shared {
        std::atomic<int> inLoop;
        std::atomic<int64_t> committed;  // last i whose counter and check both returned from set
    };
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared* shared = new (memory) Shared{};

    // The check is a function of the counter, so a pair from two different commits shows.
    auto checkFor = [](int64_t i) { return i < 0 ? std::string() : "check-" + std::to_string(i * 7919 + 13); };
    constexpr int64_t kNone = -2;

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pauseMicros(0, 3000);

    int64_t fullyCommitted = -1;  // nothing yet
    int64_t lastCounter = -1;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        shared->inLoop = 0;
        shared->committed = kNone;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            eng::SqliteSettingsStore store;
            if (!store.open(dbPath())) _exit(3);
            // Redo the last counter: its check may be the one a kill cut off.
            for (int64_t i = std::max<int64_t>(store.getInt64ForKey("counter", 0), 0);; ++i) {
                shared->inLoop = 1;
                if (!store.setInt64ForKey("counter", i)) _exit(4);
                if (!store.setStringForKey("check", checkFor(i))) _exit(5);
                shared->committed = i;
            }
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (shared->inLoop == 0 && std::chrono::steady_clock::now() < giveUp) usleep(50);
        usleep(static_cast<useconds_t>(pauseMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own, status " << status;

        if (shared->committed != kNone) fullyCommitted = shared->committed;
        ASSERT_EQ(queryColumn(dbPath(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        const std::vector<std::string> counterRows = queryColumn(dbPath(), "SELECT value FROM settings WHERE key = 'counter'");
        const std::vector<std::string> checkRows = queryColumn(dbPath(), "SELECT value FROM settings WHERE key = 'check'");
        const int64_t counter = counterRows.empty() ? -1 : std::stoll(counterRows[0]);
        const std::string check = checkRows.empty() ? "" : checkRows[0];

        // Committed i means counter i and check(i) are on disk; the next counter may follow alone.
        EXPECT_GE(counter, lastCounter) << "a committed counter went backwards";
        if (counter == fullyCommitted) {
            EXPECT_EQ(check, checkFor(counter));
        } else {
            ASSERT_EQ(counter, fullyCommitted + 1) << "counter is neither committed nor the one in flight";
            EXPECT_TRUE(check == checkFor(counter) || check == checkFor(counter - 1)) << check;
        }
        if (check == checkFor(counter)) fullyCommitted = counter;
        lastCounter = counter;
    }
    EXPECT_GT(lastCounter, 0) << "the writers never got going, so nothing was tested";
    munmap(memory, sizeof(Shared));
}

TEST_F(SettingsStoreTest, UnusableFileIsKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool bytesKnown;
        std::string bytes;
    };
    const std::string garbage = "this is not a database, it is a player's lost save\n" + std::string(4096, '\x7f');
    const Case cases[] = {
        {"garbage bytes", [&garbage](const std::string& p) { writeFile(p, garbage); }, true, garbage},
        {"a database with another layout",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings(name, data)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         false, ""},
        // The header and schema are sound, so only the integrity check can tell.
        {"a database with a damaged page",
         [](const std::string& p) {
             {
                 eng::SqliteSettingsStore store;
                 ASSERT_TRUE(store.open(p));
                 for (int i = 0; i < 200; ++i) ASSERT_TRUE(store.setStringForKey("key" + std::to_string(i), std::string(100, 'v')));
             }
             const int pageSize = std::stoi(queryColumn(p, "PRAGMA page_size").at(0));
             std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(pageSize + 8);  // past page 2's header, into its cell pointers
             file << std::string(64, '\xa5');
             ASSERT_TRUE(file.good());
         },
         false, ""},
        // SQLite reports these two as plain errors, not as damage; left in place, either would keep
        // the game from ever opening its store again.
        {"a database of a schema format from the future",
         [](const std::string& p) {
             {
                 eng::SqliteSettingsStore store;
                 ASSERT_TRUE(store.open(p));
                 ASSERT_TRUE(store.setIntegerForKey("level", 3));
             }
             std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(44);  // the schema format number, 1 to 4
             file << std::string("\0\0\0\5", 4);
             ASSERT_TRUE(file.good());
         },
         false, ""},
        {"a database with an index named like the table",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a); CREATE INDEX settings ON t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         false, ""},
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
             bytes.insert(at + 12, std::string(51, '\xff'));
             writeFile(p, bytes);
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             const int rc = sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             ASSERT_EQ(rc, SQLITE_NOMEM) << "this SQLite reads the damage differently; the case needs another file";
         },
         false, ""},
        // Reads soundly, but its header asks for a newer SQLite to write it: every save would fail.
        {"a database that only a newer SQLite may write",
         [](const std::string& p) {
             {
                 eng::SqliteSettingsStore store;
                 ASSERT_TRUE(store.open(p));
                 ASSERT_TRUE(store.setIntegerForKey("level", 3));
             }
             std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(18);  // the file format write version, 1 or 2
             file << '\x5b';
             ASSERT_TRUE(file.good());
         },
         false, ""},
        // Sound databases with a table by that name, but one that would turn "007" into 7 or refuse
        // every save.
        {"a settings table with a typed value",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         false, ""},
        {"a settings table with a trigger",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db,
                                    "CREATE TABLE settings(key TEXT PRIMARY KEY, value);"
                                    "CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         false, ""},
        // A second bad file within the same second must not overwrite the first one set aside.
        {"garbage again", [&garbage](const std::string& p) { writeFile(p, "second " + garbage); }, true, "second " + garbage},
    };
    size_t setAside = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dbPath());
        c.make(dbPath());
        eng::LogCapture capture;
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains(".bad-"));

        std::vector<std::string> badFiles;
        for (const std::string& name : listFolder(dir_)) {
            if (name.rfind("settings.db.bad-", 0) == 0) badFiles.push_back(name);
        }
        ASSERT_EQ(badFiles.size(), ++setAside) << "every bad file is kept";
        if (c.bytesKnown) {
            bool found = false;
            for (const std::string& name : badFiles) found = found || readFile(path(name)) == c.bytes;
            EXPECT_TRUE(found) << "the bad file's bytes must be kept unchanged";
        }

        ASSERT_TRUE(store.setIntegerForKey("level", 1));
        store.close();
        EXPECT_EQ(queryColumn(dbPath(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(store.getIntegerForKey("level", 0), 1);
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
        fs::copy_file(entry.path(), dbPath());
        eng::LogCapture capture;
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(dbPath()));
        ASSERT_TRUE(store.setStringForKey("NAME", "007"));
        EXPECT_EQ(store.getStringForKey("NAME", ""), "007");
        store.close();
        ASSERT_TRUE(store.open(dbPath()));
        EXPECT_EQ(store.getStringForKey("NAME", ""), "007");
    }
    EXPECT_GT(files, 0u) << "no files in " << corpus;
}

TEST_F(SettingsStoreTest, OpenFailsWhenNoStoreCanBeMade) {
    eng::LogCapture capture;
    eng::SqliteSettingsStore store;
    EXPECT_FALSE(store.open(path("missing-folder/settings.db")));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(capture.lines().empty());
    EXPECT_FALSE(store.setIntegerForKey("level", 1));
    EXPECT_FALSE(store.setStringForKey("name", "x"));
    EXPECT_EQ(store.getIntegerForKey("level", 5), 5);
    EXPECT_FALSE(fs::exists(path("missing-folder")));
}

}  // namespace
