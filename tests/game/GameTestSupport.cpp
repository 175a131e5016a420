// Shared pieces of the game tests: a scratch folder, a director reading from it, fresh singletons.
#include "GameTestSupport.h"

#include "core/SaveSlot.h"
#include "core/SaveStamp.h"

#include "engine/SceneQuery.h"
#include "engine/SettingsStore.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Gives each game test a folder of its own and a director that reads from it, with the game's
// shared state reset before and after the test. mkdtemp() fills in the X's of the pattern in
// place, so the name is built in a writable string, and a folder that can't be made ends the whole
// program. The other helpers write and split files, compose save texts and stamps, run a command
// and send touches.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bedrockly-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor; such a folder is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool storeAsNewest(eng::SettingsStore& store, const std::string& key, const std::string& text) {
    const std::string stampKey = key + SaveSlot::kStampSuffix;
    SaveStamp before;
    SaveStamp::parse(store.getStringForKey(stampKey, ""), before);
    // Text and stamp go in together, and the stamp is computed from this very text: over a stamp
    // numbered 4 the new one is numbered 5.
    return store.setStrings({{key, text}, {stampKey, SaveStamp::of(key, before.sequence + 1, text).toString()}});
}

std::string recordSaveText(const std::map<int, int>& questStatuses, int savedQuests, int currentQuest) {
    std::string text = "0;0\n0;0;0\n0\n0;0;0;0;0;\n0;0;0;0;0;\n5\n0\n0\n0\n0\n0\n18\n";
    for (int p = 0; p < 5; ++p) {
        text += std::to_string(p) + "\n";
        for (int id = 0; id < 18; ++id) text += "0;0\n";
    }
    text += "20;\n";
    for (int id = 0; id < 20; ++id) text += std::to_string(id) + ";0;0;0;0.000000;0.000000;0\n";
    text += std::to_string(currentQuest) + "\n" + std::to_string(savedQuests) + "\n";
    for (int q = 0; q < savedQuests; ++q) {
        const auto found = questStatuses.find(q);
        text += std::to_string(found == questStatuses.end() ? 0 : found->second) + ";0;\n";
    }
    return text;
}

std::string countInUnitOf(int64_t value, const std::string& shown) {
    const std::string units = "KMBTQ";
    const size_t unit = shown.empty() ? std::string::npos : units.find(shown.back());
    if (unit == std::string::npos) return std::to_string(value);
    // One division per unit up to the one found, each dropping the remainder: 1234567 against a
    // text ending in M is divided twice and gives `1M`.
    for (size_t i = 0; i <= unit; ++i) value /= 1000;
    return std::to_string(value) + units[unit];
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

GameRun runCommand(const std::string& command, const std::string& outPath, const std::string& errPath) {
    const std::string line = command + " >" + quoted(outPath) + " 2>" + quoted(errPath);
    const int raw = std::system(line.c_str());
    GameRun r;
    // system() returns a wait status rather than the exit code, so it has to be unpacked.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    // A final newline closes the last line and adds no empty one; a file without it gains one when
    // writeLines puts the lines back.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    writeFile(path, text);
}

void tapAt(eng::Director& director, eng::Vec2 at) {
    director.touchBegan(1, at);
    director.touchEnded(1, at);
}

void tapCentreOf(eng::Director& director, const eng::Node* node) {
    // ASSERT_NE leaves only this helper, so the test's own code goes on after the failure.
    ASSERT_NE(node, nullptr);
    tapAt(director, eng::nodeCentreInWorld(node));
}

GameTest::GameTest() {
    resetTestState();
    files.setSearchPaths({dir.path()});
    director.setFileUtils(&files);
}

GameTest::~GameTest() { resetTestState(); }
