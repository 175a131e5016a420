// The checker of every shipped file: the real folder passes, and each damaged file of a copy is named, with a failing exit.
#include "GameTestSupport.h"

#include "app/ShippedFiles.h"
#include "core/Singleton.h"
#include "data/LevelData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A copy of the shipped folder, damaged one file at a time.
class ShippedCopy {
public:
    // The recursive option brings along subfolders such as anim and fonts. This overload throws on
    // a failed copy, so no test goes on with half a folder.
    ShippedCopy() { fs::copy(BEDROCKLY_ASSETS_DIR, dir_.path(), fs::copy_options::recursive); }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    TempDir dir_;
};

// The 1-based line where a text cut in half ends, which is where a reader runs out of it.
int cutInHalf(const std::string& path) {
    const std::string bytes = readFile(path);
    const std::string half = bytes.substr(0, bytes.size() / 2);
    writeFile(path, half);
    return 1 + static_cast<int>(std::count(half.begin(), half.end(), '\n'));
}

// Changes the first match only. The assertion returns from this helper alone, so when the text is
// absent the file stays as it was and the calling row still runs on, with the failure recorded.
void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " is not in " << path;
    writeFile(path, text.replace(at, from.size(), to));
}

struct ValidatorRun {
    // Stays -1 when the command could not be started, which differs from both the 0 and the 1 that
    // the tests expect.
    int status = -1;
    std::string out;
};

ValidatorRun runValidator(const std::string& dir) {
    ValidatorRun run;
    // The quotes keep a folder name with spaces as one argument. Error output is dropped, so `out`
    // holds only what the checker prints on standard output.
    const std::string command = std::string(BEDROCKLY_VALIDATOR) + " --assets '" + dir + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Appends exactly the bytes read, since the buffer is not null-terminated. The output is read
    // to its end before `pclose`, so the child is not left blocked on a full pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int raw = pclose(pipe);
    // `pclose` gives a wait status, not an exit code, and `WEXITSTATUS` has a meaning only after a
    // normal exit. An end by a signal becomes -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The file, the line returned by `apply` and the fragment must all meet in one printed line. Rows
// whose problem belongs to no single line return 0.
struct Damage {
    const char* label;
    // Damages the copy and returns the line the problem must be reported on.
    std::function<int(const ShippedCopy& copy)> apply;
    const char* file;
    const char* fragment;
};

const Damage kDamages[] = {
    {"garbage for the player record",
     [](const ShippedCopy& c) {
         writeFile(c.file("my.dat"), "\x89PNG;\x01;;\nnot a record\n");
         return 1;
     },
     "my.dat", "a new player cannot start"},
    {"the player record cut short", [](const ShippedCopy& c) { cutInHalf(c.file("my.dat")); return 0; }, "my.dat", "cut short"},
    {"a drill level the table does not have",
     [](const ShippedCopy& c) {
         std::vector<std::string> lines = readLines(c.file("my.dat"));
         // Swaps only the first field and keeps the rest from its semicolon on, so "3;5" would
         // become "99;5". Index 1 is the second line, hence the 2 returned.
         lines[1] = "99" + lines[1].substr(lines[1].find(';'));
         writeLines(c.file("my.dat"), lines);
         return 2;
     },
     "my.dat", "the drill level 99 is not a level of its table"},
    {"more quests saved than the table has",
     [](const ShippedCopy& c) {
         const int quests = static_cast<int>(readLines(c.file("quest.dat")).size());
         std::vector<std::string> lines = readLines(c.file("my.dat"));
         // The record ends with a count line followed by one line for each quest. With 40 lines
         // and 5 quests the count is at index 34, and the quests fill 35 to 39.
         const size_t countLine = lines.size() - 1 - static_cast<size_t>(quests);
         // Confirms that the computed index really holds the count; a change in the record's tail
         // shows up here rather than as a puzzling report.
         EXPECT_EQ(lines[countLine], std::to_string(quests));
         lines[countLine] = std::to_string(quests + 1);
         // The extra quest line matches the raised count, so the record agrees with itself and
         // disagrees only with the quest table.
         lines.push_back("0;0;");
         writeLines(c.file("my.dat"), lines);
         return static_cast<int>(countLine) + 1;
     },
     "my.dat", "the quest table has"},
    {"the owned levels with a line too many",
     [](const ShippedCopy& c) {
         std::vector<std::string> lines = readLines(c.file("lv_hold.dat"));
         // Repeating the last line adds one that is well formed, which leaves the number of lines
         // as the only thing wrong.
         lines.push_back(lines.back());
         writeLines(c.file("lv_hold.dat"), lines);
         return 0;
     },
     "lv_hold.dat", "14 lines, not 13"},
    {"a history line of three fields",
     [](const ShippedCopy& c) {
         std::vector<std::string> lines = readLines(c.file("history.dat"));
         lines.push_back("Sold;--/-- --:--;3");
         writeLines(c.file("history.dat"), lines);
         // The bad line was added last, so the new size is also its 1-based number.
         return static_cast<int>(lines.size());
     },
     "history.dat", "3 fields"},
    {"an animation file cut in half", [](const ShippedCopy& c) { return cutInHalf(c.file("anim/hero.ExportJson")); },
     "anim/hero.ExportJson", "not valid JSON"},
    {"an animation file naming another armature",
     [](const ShippedCopy& c) {
         // The text stays valid JSON, so the report has to come from comparing the name and not
         // from the parser.
         replaceIn(c.file("anim/hero.ExportJson"), "\"name\": \"hero\"", "\"name\": \"heroes\"");
         return 2;
     },
     "anim/hero.ExportJson", "does not describe the armature \"hero\""},
    {"a part showing a frame no sheet has",
     [](const ShippedCopy& c) {
         replaceIn(c.file("anim/box_ani.ExportJson"), "\"box_ani_lamp.png\"", "\"box_ani_lmp.png\"");
         return 6;
     },
     "anim/box_ani.ExportJson", "part \"lamp\" shows \"box_ani_lmp.png\""},
    {"a picture change to a frame no sheet has",
     [](const ShippedCopy& c) {
         replaceIn(c.file("anim/hero.ExportJson"), "\"hero/cape1.png\"", "\"hero/cape9.png\"");
         const std::vector<std::string> lines = readLines(c.file("anim/hero.ExportJson"));
         // The line is looked up after the change instead of being written down as a number.
         // Should the replacement have failed, nothing matches and 0 is returned.
         for (size_t i = 0; i < lines.size(); ++i)
             if (lines[i].find("\"hero/cape9.png\"") != std::string::npos) return static_cast<int>(i + 1);
         return 0;
     },
     "anim/hero.ExportJson", "movement \"ani1\" turns part \"cape\" to \"hero/cape9.png\""},
    {"a sprite sheet that is not JSON",
     [](const ShippedCopy& c) {
         writeFile(c.file("anim/labb_active.plist"), "texture = labb_active.png\n");
         return 1;
     },
     "anim/labb_active.plist", "not valid JSON"},
    {"a sheet frame outside its picture",
     [](const ShippedCopy& c) {
         // The shipped frame ends exactly at the picture's edge, 288 + 96 = 384. Starting at 300
         // it ends at 396, 12 pixels past it.
         replaceIn(c.file("anim/labb_active.plist"), "[288, 0, 96, 96]", "[300, 0, 96, 96]");
         return 7;
     },
     "anim/labb_active.plist", "\"labb_active03.png\" [300, 0, 96, 96] lies outside its picture (384 x 96)"},
    {"a picture cut in half", [](const ShippedCopy& c) { cutInHalf(c.file("fonts/coin_number.png")); return 0; },
     "fonts/coin_number.png", "cannot be decoded"},
    {"a sheet's picture that is text",
     [](const ShippedCopy& c) {
         writeFile(c.file("anim/box_ani0.png"), "a picture\n");
         return 0;
     },
     "anim/box_ani0.png", "not a PNG picture"},
};

}  // namespace

TEST(ShippedFiles, EachDamagedFileIsNamedAndTheRunFails) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.label);
        // A new copy for each row keeps one row's damage from showing up in the next row's output.
        ShippedCopy copy;
        const int line = d.apply(copy);
        const ValidatorRun run = runValidator(copy.path());
        EXPECT_EQ(run.status, 1);
        const std::string expected = std::string(d.file) + ":" + std::to_string(line) + ": ";
        bool found = false;
        size_t start = 0;
        for (size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string printed = run.out.substr(start, end - start);
            // `rfind` with position 0 tests only the start of the line. Other problems may be
            // printed as well; one line with both the place and the fragment is enough.
            found = found || (printed.rfind(expected, 0) == 0 && printed.find(d.fragment) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << expected << "..." << d.fragment << "...\nprinted:\n" << run.out;
    }
}

TEST(ShippedFiles, AnEmptyOrMissingHistoryIsNoProblem) {
    ShippedCopy copy;
    writeFile(copy.file("history.dat"), "");
    EXPECT_EQ(runValidator(copy.path()).status, 0);
    fs::remove(copy.file("history.dat"));
    EXPECT_EQ(runValidator(copy.path()).status, 0);
}

// Nothing the game reads may ship unchecked: every file of the folder but its notes is on the list.
TEST(ShippedFiles, TheShippedFolderPassesWithEveryFileInItChecked) {
    eng::LogCapture quiet;
    std::vector<Problem> problems;
    std::vector<std::string> checked;
    EXPECT_TRUE(validateShippedFiles(BEDROCKLY_ASSETS_DIR, &problems, &checked));
    for (const Problem& p : problems) ADD_FAILURE() << p.message();

    std::set<std::string> shipped;
    for (const auto& entry : fs::recursive_directory_iterator(BEDROCKLY_ASSETS_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") {
            // Paths are made relative to the folder with forward slashes, the form in which they
            // are compared with the checked names.
            shipped.insert(entry.path().lexically_relative(BEDROCKLY_ASSETS_DIR).generic_string());
        }
    }
    // Equal sets rule out both a shipped file that was not checked and a checked name that is not
    // in the folder.
    EXPECT_EQ(std::set<std::string>(checked.begin(), checked.end()), shipped);
    // A set drops repeats, so a list of three names with one repeated would give 2 against 3.
    EXPECT_EQ(std::set<std::string>(checked.begin(), checked.end()).size(), checked.size()) << "a file is counted twice";
}

// The player record is judged by the tables of the folder, not by whatever the process holds,
// and what the process holds is left as it was.
TEST(ShippedFiles, TheRecordIsJudgedByTheFoldersTablesAndTheGamesAreLeftAlone) {
    ShippedCopy copy;
    std::vector<std::string> lines = readLines(copy.file("my.dat"));
    lines[1] = "20" + lines[1].substr(lines[1].find(';'));
    writeLines(copy.file("my.dat"), lines);
    eng::LogCapture quiet;

    resetTestState();
    EXPECT_TRUE(validateShippedFiles(copy.path(), nullptr, nullptr));
    // The check must not create the process's own level tables as a side effect. This relies on
    // the reset above having removed an earlier instance.
    EXPECT_FALSE(Singleton<LevelData>::hasInstance());

    LevelTable& drill = Singleton<LevelData>::instance()->getDrillData();
    // The process now holds a drill table of a single entry. Were the record judged by it, level
    // 20 would be out of range and the next check would fail.
    drill.set(0, new LevelInfo);
    std::vector<Problem> problems;
    EXPECT_TRUE(validateShippedFiles(copy.path(), &problems, nullptr));
    for (const Problem& p : problems) ADD_FAILURE() << p.message();
    // Still one entry: the folder's drill table was not loaded into the process's own.
    EXPECT_EQ(Singleton<LevelData>::instance()->getDrillData().size(), 1u);
    // Keeps the one-entry table from reaching later tests in the same process.
    resetTestState();
}
