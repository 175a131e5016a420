// Shared pieces of the game tests: a scratch folder, a director reading from it, fresh singletons.
#pragma once

#include "StateReset.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// `value` written as a count strip shows it in the unit `shown` ends with (K, M, B, T, Q, or none):
// what a redrawn strip must read, whichever unit its room chose.
std::string countInUnitOf(int64_t value, const std::string& shown);
// The file's lines as the game splits them, changed one at a time by tests, and written back.
std::vector<std::string> readLines(const std::string& path);
void writeLines(const std::string& path, const std::vector<std::string>& lines);

// Puts a record's text in a store as the game's next save would: with its stamp, numbered above
// the stamp it replaces, so the game takes it as the newest save rather than as a changed byte.
namespace eng {
class SettingsStore;
}
bool storeAsNewest(eng::SettingsStore& store, const std::string& key, const std::string& text);

// A player record's save text: five planets of 18 minerals, none held, 20 researches, all
// locked, nothing bought or reached, and `savedQuests` quests with the statuses given (0 for the
// others).
std::string recordSaveText(const std::map<int, int>& questStatuses, int savedQuests, int currentQuest);

// A text the shell takes as one word (the tests' folders hold no quote).
std::string quoted(const std::string& s);

// What one run of the desktop runner left: its exit status (-1 when a signal ended it) and what it
// wrote on each stream.
struct GameRun {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs a shell line that starts the runner, its standard output sent to `outPath` and its
// standard error to `errPath` (appended here), and reads both back.
GameRun runCommand(const std::string& command, const std::string& outPath, const std::string& errPath);

// A finger put down and lifted at one point; on a node, at its centre (a missing node fails the test).
void tapAt(eng::Director& director, eng::Vec2 at);
void tapCentreOf(eng::Director& director, const eng::Node* node);

// resetTestState() (StateReset.h) gives each test the state of a new process.

// A director whose files come from a scratch folder, with fresh game state.
class GameTest : public ::testing::Test {
protected:
    GameTest();
    ~GameTest() override;

    void write(const std::string& name, const std::string& bytes) { writeFile(dir.file(name), bytes); }

    TempDir dir;
    eng::Director director;
    eng::FileUtils files;
};
