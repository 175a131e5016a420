// The content validator: silent on a consistent set, and for each kind of broken line it names the file and line.
#include "ContentFixture.h"
#include "GameTestSupport.h"

#include "data/ContentValidator.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lines count from 1 here, as the validator reports them.
void setLine(const std::string& dir, const std::string& file, size_t line, const std::string& text) {
    // The file is read into a list, one entry is replaced and the whole list is written back, so
    // the other lines keep their numbers.
    std::vector<std::string> lines = readLines(dir + "/" + file);
    // A line past the end fails the test but leaves only this function: the caller goes on with
    // the file unchanged. Callers pass 1 or more, because the next statement turns the number into
    // an unsigned index.
    ASSERT_LE(line, lines.size()) << file;
    lines[line - 1] = text;
    writeLines(dir + "/" + file, lines);
}

void removeLine(const std::string& dir, const std::string& file, size_t line) {
    std::vector<std::string> lines = readLines(dir + "/" + file);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
    writeLines(dir + "/" + file, lines);
}

void appendLine(const std::string& dir, const std::string& file, const std::string& text) {
    std::vector<std::string> lines = readLines(dir + "/" + file);
    lines.push_back(text);
    writeLines(dir + "/" + file, lines);
}

// Gives one indented line for each problem, to be printed when an expectation fails; an empty list
// gives an empty text.
std::string describe(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) out += "  " + p.message() + "\n";
    return out;
}

// Runs the validator on one folder and returns what it found. The FileUtils is made for this call
// with that folder as its sole search path, so a table the test has removed is not looked up in a
// second folder.
std::vector<Problem> validate(const std::string& dir) {
    eng::FileUtils files;
    files.setSearchPaths({dir});
    eng::LogCapture quiet;  // the readers log what they reject; the problems say the same
    std::vector<Problem> problems;
    // The return value and the list must agree: true with no problems, false with at least one.
    // Checking it here covers each test that calls this helper, on consistent and broken sets
    // alike.
    const bool clean = validateContent(files, &problems);
    EXPECT_EQ(clean, problems.empty());
    return problems;
}

// One way to break a consistent set, and the problem that must follow from it. A case passes when
// a single problem matches the file, the line and the fragment together.
struct Case {
    const char* label;
    // Edits the tables in the folder it is given, which holds a fresh fixture, so a case may rely
    // on the fixture's line numbers but not on the edits of another case.
    std::function<void(const std::string& dir)> breakIt;
    // The file the problem must name, which need not be the one edited: a string added to
    // string_en.dat alone is reported as missing from string_ko.dat.
    const char* file;
    int line;
    // Part of the problem's text, found anywhere in it, so the wording around it is free to
    // change.
    const char* fragment;
};

// In the fixture: string 100 is on line 6, 200 on line 24, 605 on line 88, 834 on the last line
// (130); research 6's block starts on line 39 and research 12's on line 85; level k of a level
// table starts on line 2 + 9k.
const Case kCases[] = {
    {"a sign in a 64-bit column", [](const std::string& d) { setLine(d, "quest.dat", 6, "6;7;퀘스트 6;2;-500;0;1000;코인 %lld 획득"); },
     "quest.dat", 6, "target must be digits only"},
    {"a quest line short of a field", [](const std::string& d) { setLine(d, "quest_en.dat", 3, "3;3;Quest 3;0;2;1;6"); },
     "quest_en.dat", 3, "8 fields"},
    {"\"End\" for the final marker", [](const std::string& d) { setLine(d, "quest.dat", 8, "8;11;퀘스트 8;0;1;0;End;끝"); },
     "quest.dat", 8, "not the final-quest marker"},
    {"no final quest left", [](const std::string& d) { setLine(d, "quest.dat", 8, "8;11;퀘스트 8;0;1;0;End;끝"); },
     "quest.dat", 0, "no final quest"},
    {"two final quests", [](const std::string& d) { setLine(d, "quest_en.dat", 7, "7;9;Quest 7;0;1;1;end;Open"); },
     "quest_en.dat", 8, "a second final quest ('end'; the first is at line 7)"},
    {"a depth quest on no planet", [](const std::string& d) { setLine(d, "quest.dat", 6, "6;7;퀘스트 6;9;500;0;1000;코인 %lld 획득"); },
     "quest.dat", 6, "names no planet"},
    {"a research reward that does not exist", [](const std::string& d) { setLine(d, "quest.dat", 7, "7;9;퀘스트 7;0;1;1;25;연구 열림"); },
     "quest.dat", 7, "research 25"},
    {"a level quest beyond its table", [](const std::string& d) { setLine(d, "quest.dat", 1, "1;0;퀘스트 1;0;21;0;500;코인 %lld 획득"); },
     "quest.dat", 1, "target level 21 is not in lv_drill.dat"},
    {"a coin message without %lld", [](const std::string& d) { setLine(d, "quest_en.dat", 1, "1;0;Quest 1;0;1;0;500;You got %d coins"); },
     "quest_en.dat", 1, "filled with %lld, but it has %d"},
    {"probabilities short of 100", [](const std::string& d) { setLine(d, "resource_info.dat", 5, "100;50;49;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0"); },
     "resource_info.dat", 5, "add up to 99"},
    {"depth rows out of order", [](const std::string& d) { setLine(d, "resource_info.dat", 6, "50;10;20;30;40;0;0;0;0;0;0;0;0;0;0;0;0;0;0"); },
     "resource_info.dat", 6, "not deeper"},
    {"a repeated depth row", [](const std::string& d) { setLine(d, "resource_info.dat", 6, "100;10;20;30;40;0;0;0;0;0;0;0;0;0;0;0;0;0;0"); },
     "resource_info.dat", 6, "second row for depth 100"},
    {"a step count longer than its steps", [](const std::string& d) { setLine(d, "lab_info.dat", 44, "3"); },
     "lab_info.dat", 47, "step 2 of research 6"},
    {"a one-off research typed as stepped", [](const std::string& d) { setLine(d, "lab_info.dat", 4, "1"); },
     "lab_info.dat", 9, "step 0 of research 0"},
    {"a research id out of range", [](const std::string& d) { setLine(d, "lab_info_en.dat", 85, "21"); },
     "lab_info_en.dat", 85, "research 21 does not exist"},
    {"a research missing", [](const std::string& d) { setLine(d, "lab_info_en.dat", 85, "21"); },
     "lab_info_en.dat", 0, "research 12 is missing"},
    {"four cube weights", [](const std::string& d) { setLine(d, "cube_info.dat", 2, "50;30;20;0"); },
     "cube_info.dat", 2, "has 4 weights"},
    {"cube weights short of 100", [](const std::string& d) { setLine(d, "cube_info.dat", 7, "50;30;10"); },
     "cube_info.dat", 7, "add up to 90"},
    {"a cube row missing", [](const std::string& d) { removeLine(d, "cube_info.dat", 30); },
     "cube_info.dat", 30, "coinFactor;divisorLow;divisorHigh of cube row 5"},
    {"conversions in the wrong order", [](const std::string& d) { setLine(d, "string_en.dat", 24, "200;Found %d of %s"); },
     "string_en.dat", 24, "filled with %s then %d, but it has %d then %s"},
    {"a width taken from an argument", [](const std::string& d) { setLine(d, "string_ko.dat", 88, "605;별 %*d"); },
     "string_ko.dat", 88, "'*'"},
    {"a plain text with a conversion", [](const std::string& d) { setLine(d, "string_en.dat", 6, "100;Drill %d"); },
     "string_en.dat", 6, "would appear literally"},
    {"a string the game shows removed", [](const std::string& d) { removeLine(d, "string_ko.dat", 24); },
     "string_ko.dat", 0, "string 200 is missing"},
    {"a string only one language has", [](const std::string& d) { appendLine(d, "string_en.dat", "999;Extra"); },
     "string_ko.dat", 0, "string 999 is missing (string_en.dat line 131 has it)"},
    {"a ';' inside a text", [](const std::string& d) { setLine(d, "string_en.dat", 1, "10;Earth;moon"); },
     "string_en.dat", 1, "holds ';'"},
    {"a history text too long for its buffer",
     [](const std::string& d) { setLine(d, "string_en.dat", 88, "605;" + std::string(95, 'x') + " %d"); },
     "string_en.dat", 88, "the game keeps 99"},
    {"a blank inside an amount", [](const std::string& d) { setLine(d, "lv_factory2_en.dat", 31, "3;1 5"); },
     "lv_factory2_en.dat", 31, "must be digits only"},
    {"a requirement naming no resource", [](const std::string& d) { setLine(d, "lv_power.dat", 4 + 9 * 2, "18;10"); },
     "lv_power.dat", 22, "resource 18, which does not exist"},
    {"a requirement below the row before it", [](const std::string& d) { setLine(d, "lv_cargo2.dat", 5 + 9 * 9, "13;1"); },
     "lv_cargo2.dat", 86, "below the 2 level 8 asks for"},
    {"one drill level too few", [](const std::string& d) { setLine(d, "lv_drill.dat", 1, "20"); },
     "lv_drill.dat", 1, "at least 21"},
    {"the levels that count line leaves out", [](const std::string& d) { setLine(d, "lv_drill.dat", 1, "20"); },
     "lv_drill.dat", 182, "never read"},
    {"a level count larger than its blocks", [](const std::string& d) { setLine(d, "lv_engine_en.dat", 1, "12"); },
     "lv_engine_en.dat", 101, "the file ends after line 100"},
    {"fewer drill constants than levels",
     [](const std::string& d) {
         // The two edits belong together: the count says 10 and one value goes with it, so the
         // list is short only when held against the 11 levels of lv_engine.dat.
         setLine(d, "drill_info.dat", 24, "10");  // the engine list: its count, then its values
         removeLine(d, "drill_info.dat", 25);
     },
     "drill_info.dat", 24, "10 constants for engine levels, but lv_engine.dat has 11 levels"},
    {"levels that differ between languages", [](const std::string& d) { setLine(d, "lv_cargo3_en.dat", 2 + 9 * 4 + 8, "999"); },
     "lv_cargo3_en.dat", 38, "another power, requirement or price"},
    {"prices that differ between languages", [](const std::string& d) { setLine(d, "resource_base_en.dat", 2, "Mineral 0;11;1;100"); },
     "resource_base_en.dat", 2, "other prices"},
    {"a capacity of 0", [](const std::string& d) { setLine(d, "storage_info.dat", 3, "0"); },
     "storage_info.dat", 3, "above 0"},
    {"a production time that is no number", [](const std::string& d) { setLine(d, "factory_info.dat", 3, "fast;1"); },
     "factory_info.dat", 3, "productTime must be a number"},
    {"a negative drill constant", [](const std::string& d) { setLine(d, "drill_info.dat", 3, "-1"); },
     "drill_info.dat", 3, "must not be negative"},
    {"a table file missing", [](const std::string& d) { std::remove((d + "/cube_info.dat").c_str()); },
     "cube_info.dat", 0, "file not found"},
    {"a last line without its line break",
     [](const std::string& d) {
         // The text is joined by hand because this case depends on the very last bytes of the
         // file, after the last line's text.
         std::string text;
         for (const std::string& line : readLines(d + "/string_en.dat")) text += line + "\r\n";
         text.pop_back();  // "\r" stays on the last line, which now has no "\n"
         writeFile(d + "/string_en.dat", text);
     },
     "string_en.dat", 130, "keeps its carriage return"},
    {"a zero byte", [](const std::string& d) { setLine(d, "quest_en.dat", 5, std::string("5;6;Quest 5;3;50;0;100;", 23) + '\0' + "x"); },
     "quest_en.dat", 5, "zero byte"},
};

}  // namespace

// The baseline for the broken cases. They accept further problems beside the expected one, so a
// fixture that had a problem of its own would go unnoticed there; here the list must be empty.
TEST(ContentValidator, AConsistentSetHasNoProblems) {
    TempDir dir;
    writeContentFixture(dir.path());
    const std::vector<Problem> problems = validate(dir.path());
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

// Guards against a validator that is too strict. The edits share one folder and must all pass
// together; on a failure the printed problems tell which one was rejected.
TEST(ContentValidator, WhatTheGameToleratesIsNoProblem) {
    TempDir dir;
    writeContentFixture(dir.path());
    setLine(dir.path(), "string_ko.dat", 126, "830;날씨 맑음");            // its argument is always empty
    setLine(dir.path(), "string_en.dat", 126, "830;Weather cleared");
    setLine(dir.path(), "string_en.dat", 7, "101;Storage 100% full");    // shown as it stands
    // "%%" prints a percent sign and takes no argument, so %lld is still the only conversion in
    // this text.
    setLine(dir.path(), "string_en.dat", 30, "300;Sold for %lld (100%%)");
    // A width written in the text takes no argument, so "%5d" still counts as %d. The "%*d" of the
    // broken cases is refused because there the width is an argument itself.
    setLine(dir.path(), "string_en.dat", 88, "605;Bought %5d stars");
    const std::vector<Problem> problems = validate(dir.path());
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

TEST(ContentValidator, EachBrokenLineIsNamedByFileAndLine) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        // A folder for each case, so that the edits do not add up and the line numbers are the
        // fixture's again.
        TempDir dir;
        writeContentFixture(dir.path());
        c.breakIt(dir.path());
        const std::vector<Problem> problems = validate(dir.path());
        bool found = false;
        for (const Problem& p : problems) {
            found = found || (p.file == c.file && p.line == c.line && p.what.find(c.fragment) != std::string::npos);
        }
        // A failed expectation does not end the loop, so one run shows each case that fails, with
        // the problems that were found instead.
        EXPECT_TRUE(found) << "expected " << c.file << ":" << c.line << ": ..." << c.fragment << "...\nfound:\n"
                           << describe(problems);
    }
}

// Checks the list of names against what the validator really reads: with any one of the listed
// files gone, it must report that very file.
TEST(ContentValidator, ListsEveryFileItReads) {
    const std::vector<std::string> names = contentFileNames();
    // A table added to the content or dropped from it changes this number, which has to be updated
    // along with the fixture.
    EXPECT_EQ(names.size(), 39u);
    TempDir dir;
    writeContentFixture(dir.path());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::remove((dir.path() + "/" + name).c_str());
        bool named = false;
        // The whole text is compared here, not a fragment, so a problem about the file's contents
        // does not count as its absence.
        for (const Problem& p : validate(dir.path())) named = named || (p.file == name && p.what == "file not found");
        EXPECT_TRUE(named);
        // Puts the removed file back before the next round, so that one file at a time is missing.
        writeContentFixture(dir.path());
    }
}

// The shipped content, once it is there, must pass too.
TEST(ContentValidator, ShippedContentHasNoProblems) {
    // Used only to see whether the tables are there; validate() makes a FileUtils of its own.
    eng::FileUtils files;
    files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
    // One file stands for the whole set. Without string_ko.dat the test is skipped; with it, any
    // other missing table is a failure.
    if (!files.isFileExist("string_ko.dat")) GTEST_SKIP() << "no content tables in " BEDROCKLY_ASSETS_DIR " yet";
    const std::vector<Problem> problems = validate(BEDROCKLY_ASSETS_DIR);
    EXPECT_TRUE(problems.empty()) << describe(problems);
}
