// A session recorded with --record and replayed with --headless --script: the same states frame for frame and the same save, or one line naming the frame where they part.
#include "GameTestSupport.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Touches, a locked mineral, a trip to the background with an hour away, a shake that sells, the
// back key and its prompt: the kinds of input a played session is made of.
const char* const kSession = "wait 3\n"
                             "tap 900/121\n"
                             "wait 1.5\n"
                             "tap 1004/2/11\n"
                             "wait 6\n"
                             "background\n"
                             "stall 3600\n"
                             "foreground\n"
                             "shake\n"
                             "wait 1\n"
                             "back\n"
                             "wait 1\n"
                             "dump state\n";

const char* const kGame = " --start game --planet 0 --seed 4 --lang en";

GameRun runGame(const TempDir& tmp, const std::string& args, const std::string& name) {
    return runCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BEDROCKLY_RUNNER) + " --headless" + args,
                      tmp.file(name + ".out"), tmp.file(name + ".err"));
}

// Every row of the settings store and every file beside it.
std::map<std::string, std::string> storedSave(const std::string& data) {
    std::map<std::string, std::string> save;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data + "/settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const auto* value = sqlite3_column_text(rows, 1);
                save["row " + std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)))] =
                    value ? reinterpret_cast<const char*>(value) : "";
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        // The lock file holds the pid of whichever game had the folder and the log its trace, with
        // the wall clock's times: neither is anything the game stored.
        if (name.rfind("settings.db", 0) != 0 && name != "bedrockly.lock" && name.rfind("bedrockly.log", 0) != 0)
            save["file " + name] = readFile(entry.path().string());
    }
    return save;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The frames the recording runs before its first line that starts with `prefix`.
long long framesBefore(const std::string& recording, const std::string& prefix) {
    long long frames = 0;
    for (const std::string& line : lines(recording)) {
        if (line.rfind(prefix, 0) == 0) return frames;
        if (line.rfind("frames ", 0) == 0) frames += std::stoll(line.substr(7));
    }
    ADD_FAILURE() << "the recording has no line starting with " << prefix;
    return -1;
}

class SessionReplay : public ::testing::Test {
protected:
    TempDir tmp;
    std::string recording;

    // A new player's session, recorded from the data folder "start" (kept as it began).
    void SetUp() override {
        fs::create_directories(tmp.file("start"));
        fs::create_directories(tmp.file("played"));
        writeFile(tmp.file("session.txt"), kSession);
        const GameRun played = runGame(tmp, std::string(kGame) + " --data " + quoted(tmp.file("played")) + " --script " +
                                                quoted(tmp.file("session.txt")) + " --record " +
                                                quoted(tmp.file("recording.txt")),
                                       "played");
        ASSERT_EQ(played.status, 0) << played.err;
        recording = readFile(tmp.file("recording.txt"));
        playedState = played.out;
    }

    // The recording replayed, alone on its command line, on a copy of the start.
    GameRun replay(const std::string& recordingPath, const std::string& extra = "") {
        std::error_code ec;
        fs::remove_all(tmp.file("replayed"), ec);
        fs::create_directories(tmp.file("replayed"));
        return runGame(tmp, " --data " + quoted(tmp.file("replayed")) + " --script " + quoted(recordingPath) + extra, "replayed");
    }

    std::string playedState;
};

TEST_F(SessionReplay, TheReplayReachesTheSameStateAtEveryFrameAndStoresTheSameSave) {
    for (const char* line : {"\nsession --seed 4 --lang en --start game --planet 0 ", "\nclock ", "\npress ", "\nrelease ",
                             "\nbackground\n", "\nstall 3600.000\n", "\nforeground\n", "\nshake\n", "\nkeydown back\n",
                             "\nkeyup back\n", "\nstate ", "\ndump state\nquit\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << "no \"" << line + 1 << "\" in\n" << recording;

    const GameRun replayed = replay(tmp.file("recording.txt"));
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    // The session's own dump, then the one the recording closes with.
    const std::vector<std::string> dumps = lines(playedState);
    ASSERT_FALSE(dumps.empty());
    EXPECT_EQ(lines(replayed.out).back(), dumps.back());
    EXPECT_EQ(storedSave(tmp.file("replayed")), storedSave(tmp.file("played")));
}

TEST_F(SessionReplay, TheReplaysClockIsTheRecordingsWithItsStallsInAnyTimeZone) {
    // The sale comes after the hour away; its history line carries the session's clock.
    long long start = 0;
    for (const std::string& line : lines(recording))
        if (line.rfind("clock ", 0) == 0) start = std::stoll(line.substr(6));
    ASSERT_GT(start, 0);
    const long long saleFrame = framesBefore(recording, "shake");
    const time_t sale = static_cast<time_t>(start + 3600 + saleFrame / 60);
    std::tm utc{};
    gmtime_r(&sale, &utc);
    char when[16];
    std::strftime(when, sizeof when, "%m/%d %H:%M", &utc);

    const GameRun replayed = replay(tmp.file("recording.txt"));
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    for (const char* folder : {"played", "replayed"})
        EXPECT_NE(readFile(tmp.file(folder) + "/history.dat").find(when), std::string::npos)
            << folder << " has no sale at " << when << ":\n" << readFile(tmp.file(folder) + "/history.dat");
    // The same recording on a machine of another time zone writes the same dates.
    std::error_code ec;
    fs::remove_all(tmp.file("replayed"), ec);
    fs::copy(tmp.file("start"), tmp.file("replayed"), ec);
    const GameRun seoul = runCommand("TZ=Asia/Seoul SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BEDROCKLY_RUNNER) +
                                         " --headless --data " + quoted(tmp.file("replayed")) + " --script " +
                                         quoted(tmp.file("recording.txt")),
                                     tmp.file("seoul.out"), tmp.file("seoul.err"));
    ASSERT_EQ(seoul.status, 0) << seoul.err;
    EXPECT_EQ(readFile(tmp.file("replayed") + "/history.dat"), readFile(tmp.file("played") + "/history.dat"));
}

TEST_F(SessionReplay, AReplayThatPartsSaysInOneLineAtWhichFrame) {
    // Each change makes the replay part where its first effect shows: the frame after the input
    // or the start that the change touches.
    struct Case {
        const char* what;
        std::string prefix; // the recording's line whose effect parts first; empty: the start
        std::function<void()> change;
        std::string extra;
    };
    const std::string edited = tmp.file("edited.txt");
    const std::string assets = tmp.file("assets");
    const std::vector<Case> cases = {
        {"another save to start from", "",
         [&] { writeFile(edited, recording); },
         " --data-from-played"},
        {"content changed since: every mineral sells for a coin more", "shake",
         [&] {
             writeFile(edited, recording);
             fs::copy(BEDROCKLY_ASSETS_DIR, assets, fs::copy_options::recursive);
             std::vector<std::string> table = readLines(assets + "/resource_base_en.dat");
             for (size_t i = 1; i < table.size(); ++i) {
                 const size_t a = table[i].find(';'), b = table[i].find(';', a + 1);
                 if (a == std::string::npos || b == std::string::npos) continue;
                 table[i] = table[i].substr(0, a + 1) + std::to_string(std::stoi(table[i].substr(a + 1, b - a - 1)) + 1) +
                            table[i].substr(b);
             }
             writeLines(assets + "/resource_base_en.dat", table);
         },
         " --assets " + quoted(assets)},
        {"a touch left out: the mineral is never locked", "release 101 ",
         [&] {
             std::string text;
             for (const std::string& line : lines(recording))
                 if (line.rfind("press 101 ", 0) != 0 && line.rfind("release 101 ", 0) != 0) text += line + "\n";
             writeFile(edited, text);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(assets, ec);
        c.change();
        GameRun replayed;
        if (c.extra == " --data-from-played") {
            // The save the session ended with, not the one it began with.
            fs::remove_all(tmp.file("replayed"), ec);
            fs::copy(tmp.file("played"), tmp.file("replayed"), ec);
            replayed = runGame(tmp, " --data " + quoted(tmp.file("replayed")) + " --script " + quoted(edited), "replayed");
        } else {
            replayed = replay(edited, c.extra);
        }
        EXPECT_EQ(replayed.status, 1);
        const long long frame = c.prefix.empty() ? 0 : framesBefore(recording, c.prefix) + 1;
        const std::vector<std::string> said = lines(replayed.err);
        std::vector<std::string> parting;
        for (const std::string& line : said)
            if (line.find("parts from the recording") != std::string::npos) parting.push_back(line);
        ASSERT_EQ(parting.size(), 1u) << replayed.err;
        EXPECT_NE(parting[0].find("parts from the recording at frame " + std::to_string(frame) + " "), std::string::npos)
            << parting[0];
    }
}

TEST_F(SessionReplay, TheSessionLinesAreCheckedBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* said;
        int status;
    };
    const Case cases[] = {
        {"session --data /tmp/elsewhere\nquit\n", "takes only the options that shape the game", 2},
        {"session --seed\nquit\n", "session line ends before the value of --seed", 2},
        {"clock soon 0\nquit\n", "clock takes the session's start", 2},
        {"frames 1\nsession --seed 3\nquit\n", "session goes at the top of the script", 1},
        {"stall 2\nquit\n", "stall needs the session's clock", 1},
        {"clock 1000 0\nstate 12345\nquit\n", "state takes the recording's 16-digit state hash", 1},
        {"press 0 1\nquit\n", "press takes a touch number and X Y", 1},
        {"keydown home\nquit\n", "keydown takes back or menu", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        writeFile(tmp.file("bad.txt"), c.script);
        const GameRun run = replay(tmp.file("bad.txt"), kGame);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

} // namespace
