// The real game on a data folder another game is playing on: every other run refused at once, an export that reads what the game last stored, a killed game that blocks nothing.
#include "GameTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kEnv = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";

// The record as the store holds it this moment, read as another process would while the game
// plays on: a read-only connection of its own, which changes nothing.
std::string storedRecord(const std::string& data) {
    std::string value = "<none>";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data + "/settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* row = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'MYINFO'", -1, &row, nullptr) == SQLITE_OK &&
            sqlite3_step(row) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        sqlite3_finalize(row);
    }
    sqlite3_close(db);
    return value;
}

// The player record's section of an exported file.
std::string recordOf(const std::string& exported) {
    const size_t head = exported.find("\nrecord ");
    if (head == std::string::npos) return "<no record>";
    size_t at = exported.find('\n', head + 1) + 1;
    const int lines = std::atoi(exported.c_str() + head + 8);
    const size_t from = at;
    for (int n = 0; n < lines && at != std::string::npos; ++n) at = exported.find('\n', at) + 1;
    return exported.substr(from, at - from);
}

// The depth of the first planet: in a save text its seventh line, in a state dump the first "meter".
long long meterOfRecord(const std::string& record) {
    size_t at = 0;
    for (int line = 0; line < 6 && at != std::string::npos; ++line) at = record.find('\n', at) + 1;
    return at == std::string::npos ? -1 : std::atoll(record.c_str() + at);
}
long long meterOfDump(const std::string& dump) {
    const size_t at = dump.find("\"meter\":");
    return at == std::string::npos ? -1 : std::atoll(dump.c_str() + at + 8);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FolderInUseTest : public ::testing::Test {
protected:
    // The folder the first game plays on: the bot's own folder of a report, so that a bot given
    // that report is a second game on it too.
    FolderInUseTest() : report(tmp.file("report")), data(report + "/data") {}

    void SetUp() override {
        ASSERT_EQ(run("--headless --start game --data " + ::quoted(data), "frames 3\nquit\n").status, 0);
        before = storedRecord(data);
        ASSERT_NE(before, "<none>");
    }

    // A run to its end, from the test's folder, with these arguments and script (none when empty).
    GameRun run(const std::string& args, const std::string& script = "") {
        const std::string n = std::to_string(runs++);
        const std::string scriptPath = tmp.file("script-" + n + ".txt");
        writeFile(scriptPath, script);
        const std::string command = "cd " + ::quoted(tmp.path()) + " && " + kEnv + " " + BEDROCKLY_RUNNER +
                                    " --seed 5 --lang en " + args + (script.empty() ? "" : " --script " + ::quoted(scriptPath));
        return runCommand(command, tmp.file("out-" + n + ".txt"), tmp.file("err-" + n + ".txt"));
    }

    // The first game, started in the background and held by the shim just before it writes the
    // history after a save that landed: it holds the folder, and the store's newest commit is in
    // its write-ahead log, not yet in the database file. Its pid is the runner's own.
    void startFirstGame() {
        paused = tmp.file("paused");
        const std::string command =
            "cd " + ::quoted(tmp.path()) + " && exec env " + kEnv + " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0" +
            " LD_PRELOAD=" + BEDROCKLY_IO_SHIM + " BEDROCKLY_IO_DIR=" + ::quoted(data) +
            " BEDROCKLY_IO_PAUSE_ON='open history.dat.tmp' BEDROCKLY_IO_PAUSE_FILE=" + ::quoted(paused) + " " + BEDROCKLY_RUNNER +
            " --headless --seed 5 --lang en --start game --planet 0 --data " + ::quoted(data) + " --script " +
            ::quoted(tmp.file("first.txt")) + " >" + ::quoted(tmp.file("first.out")) + " 2>" + ::quoted(tmp.file("first.err"));
        writeFile(tmp.file("first.txt"), "wait 30\ndump state\nquit\n");
        first = fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(paused)) {
            int status = 0;
            ASSERT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first game ended before it saved: " << readFile(tmp.file("first.err"));
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the first game never reached its save";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Lets the first game go on, or ends it as a crash would; its exit status, -1 for a signal.
    int releaseFirstGame() {
        fs::remove(paused);
        return waitFirstGame();
    }
    int killFirstGame() {
        kill(first, SIGKILL);
        return waitFirstGame();
    }
    int waitFirstGame() {
        int status = 0;
        const pid_t pid = first;
        first = -1;
        if (waitpid(pid, &status, 0) != pid) return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void TearDown() override {
        if (first > 0) killFirstGame();
    }

    TempDir tmp;
    const std::string report, data;
    std::string before, paused;
    pid_t first = -1;
    int runs = 0;
};

TEST_F(FolderInUseTest, EveryOtherRunIsRefusedAtOnceAndAnExportReadsWhatTheGameLastStored) {
    ASSERT_EQ(run("--data " + ::quoted(data) + " --export " + ::quoted(tmp.file("earlier.save"))).status, 0);
    startFirstGame();
    const std::string stored = storedRecord(data);
    ASSERT_NE(stored, before) << "the first game has saved before it is held";
    const std::vector<std::string> names = namesIn(data);

    struct Case {
        const char* name;
        std::string args;
        const char* script;
        const char* said;
    };
    const std::string on = " --data " + ::quoted(data);
    const char* const quit = "frames 3\nquit\n";
    const Case cases[] = {
        {"a window", "--frames 30" + on, quit, "one game at a time per data folder"},
        {"a headless script", "--headless --start game" + on, quit, "one game at a time per data folder"},
        {"the monkey", "--headless --monkey --hours 0.01" + on, "", "one game at a time per data folder"},
        {"the bot", "--bot --headless --hours 0.01" + on, "", "one game at a time per data folder"},
        // Its own folder is emptied for a new game: never while a game plays there.
        {"the bot on its report's folder", "--bot --headless --hours 0.01 --report " + ::quoted(report), "",
         "one game at a time per data folder"},
        {"an import", "--import " + ::quoted(tmp.file("earlier.save")) + on, "", "nothing was changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const GameRun r = run(c.args, c.script);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("is playing on " + data + "/"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("another game (process ") + std::to_string(first) + ")"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // At once: nothing is loaded, nothing waits for the other game.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(namesIn(data), names);
        EXPECT_EQ(storedRecord(data), stored);
    }

    // An export reads the first game's newest commit, from its log, and leaves the folder alone.
    const GameRun exported = run("--data " + ::quoted(data) + " --export " + ::quoted(tmp.file("live.save")));
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.err.find("is playing on " + data + "/: exporting the save it had stored"), std::string::npos) << exported.err;
    EXPECT_EQ(recordOf(readFile(tmp.file("live.save"))), stored);
    EXPECT_EQ(namesIn(data), names);
    EXPECT_EQ(storedRecord(data), stored);

    // The first game goes on undisturbed, and what it stores last is what stays.
    ASSERT_EQ(releaseFirstGame(), 0) << readFile(tmp.file("first.err"));
    EXPECT_EQ(meterOfRecord(storedRecord(data)), meterOfDump(readFile(tmp.file("first.out"))));
}

TEST_F(FolderInUseTest, AGameKilledWhilePlayingLeavesTheFolderFreeForTheNextLaunch) {
    startFirstGame();
    const std::string stored = storedRecord(data);
    ASSERT_EQ(killFirstGame(), -1);
    // The lock file stays where it was: the kernel let go of the lock with the process.
    ASSERT_TRUE(fs::exists(data + "/bedrockly.lock"));
    const GameRun next = run("--headless --start game --planet 0 --data " + ::quoted(data), "dump state\nquit\n");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err.find("is playing on"), std::string::npos) << next.err;
    EXPECT_GT(meterOfRecord(stored), 0);
    EXPECT_EQ(meterOfDump(next.out), meterOfRecord(stored)) << "it goes on from the killed game's last save";
}

}  // namespace
