// A small but complete and consistent set of content tables, written into a folder for a test.
#include "ContentFixture.h"

#include "GameTestSupport.h"

#include <string>
#include <vector>

// Exactly the minimums the validator asks for, so a table one level shorter fails.
const int kFixtureLevels[13] = {21, 16, 11, 6, 33, 33, 33, 36, 6, 29, 31, 31, 31};
// This must equal the number of rows quests() writes. The mining test bed also writes this many
// quest rows into its save text, so a new quest row means changing both.
const int kFixtureQuestCount = 8;

namespace {

// The order matches kFixtureLevels, because one index picks both the file name and its level
// count: 0 to 2 are drill, power and engine, 3 to 7 the factories, 8 to 12 the cargo tables.
const char* const kLevelBases[13] = {"lv_drill",    "lv_power",    "lv_engine",   "lv_factory1", "lv_factory2",
                                     "lv_factory3", "lv_factory4", "lv_factory5", "lv_cargo1",   "lv_cargo2",
                                     "lv_cargo3",   "lv_cargo4",   "lv_cargo5"};

std::string s(long long n) { return std::to_string(n); }

// The listed numbers are format strings, and both languages must keep the same conversions in the
// same order, since the caller passes the same arguments to either. All other numbers get a
// two-part text joined by a literal "|n", so 10 in English becomes "Text 10|nText ".
std::string stringText(int n, bool english) {
    const std::string word = english ? "Text " : "글 ";
    switch (n) {
    case 200: return english ? "Found %s x%d" : "%s %d개 발견";
    case 201: case 300: case 309: case 312: return english ? "Coins %lld" : "코인 %lld";
    case 202: case 308: case 310: case 311: case 313: case 605: case 833: return english ? "Stars %d" : "별 %d";
    case 318: return english ? "%s storage is full" : "%s 창고 가득";
    case 830: return english ? "Weather cleared%s" : "날씨 맑음%s";
    default: return word + s(n) + "|n" + word;
    }
}

std::string strings(bool english) {
    std::string out;
    // Both ends are included, so {10, 14} gives five rows. Numbers between ranges, such as 317,
    // get no row at all.
    const int ranges[][2] = {{10, 14},   {100, 106}, {110, 110}, {150, 156}, {160, 161}, {170, 170}, {200, 205},
                             {300, 316}, {318, 326}, {401, 411}, {500, 515}, {600, 605}, {701, 707}, {800, 834}};
    for (const auto& range : ranges) {
        for (int n = range[0]; n <= range[1]; ++n) out += s(n) + ";" + stringText(n, english) + "\n";
    }
    return out;
}

std::string resourceBase(bool english) {
    std::string out = "18\n";
    for (int id = 0; id < 18; ++id) {
        // Mineral 4 in English becomes "Mineral 4;14;2;104", the third field cycling through 1, 2
        // and 3.
        out += (english ? "Mineral " : "광물 ") + s(id) + ";" + s(10 + id) + ";" + s(1 + id % 3) + ";" + s(100 + id) + "\n";
    }
    return out;
}

// Each zero brings its own leading separator, so the result is appended to a row that already has
// a value. A count of zero or less gives an empty string.
std::string zeros(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += ";0";
    return out;
}

std::string resourceInfo() {
    std::string out = "5\n18\n";
    for (int p = 0; p < 5; ++p) {
        out += s(p) + "\n3\n";
        // Each of the three rows is one leading number and then 18 mineral columns that add up to
        // 100. Here that is 50 + 50 + 16 zeros; in the last row the whole 100 sits in column 11,
        // after eleven zeros. Changing a share or a zeros() count means rebalancing the row.
        out += "100;50;50" + zeros(16) + "\n";
        out += "1000;10;20;30;40" + zeros(14) + "\n";
        out += "5000" + zeros(11) + ";100" + zeros(6) + "\n";
    }
    return out;
}

std::string drillInfo() {
    std::string out = "1;1.2;1.5;2;2.5\n";
    // The blocks go drill, engine, power, while kFixtureLevels holds drill, power, engine, hence
    // the indexes 0, 2, 1 and the counts 21, 11, 16.
    for (int count : {kFixtureLevels[0], kFixtureLevels[2], kFixtureLevels[1]}) {  // drill, engine, power
        out += s(count) + "\n";
        // Values fall from 30.5 by one per level, reaching 10.5 at the last of 21 drill levels.
        // They stay positive only up to 31 levels; the next one would read "-1.5".
        for (int k = 0; k < count; ++k) out += s(30 - k) + ".5\n";
    }
    return out;
}

// Each level takes nine lines: name, one number, six pairs and a last number. English level 5
// gives "Level 5", 50, "5;25", "13;1", four times "0;0", then 500.
std::string levels(int table, bool english) {
    std::string out = s(kFixtureLevels[table]) + "\n";
    for (int k = 0; k < kFixtureLevels[table]; ++k) {
        out += (english ? "Level " : "레벨 ") + s(k) + "\n" + s(10 * k) + "\n";
        // The remainder keeps this first id within 0 to 11, so it never repeats the 13 of the next
        // pair.
        out += s(k % 12) + ";" + s(5 * k) + "\n";
        out += "13;" + s(k / 4) + "\n";
        for (int j = 2; j < 6; ++j) out += "0;0\n";
        out += s(100 * k) + "\n";
    }
    return out;
}

std::string lab(bool english) {
    std::string out = "20\n10;10;20;20\n";
    for (int id = 0; id < 20; ++id) {
        // These ids get kind 1 and the longer record with a step table; 13 and 14 get kind 2 but
        // share the short layout of kind 0.
        const bool stepped = id == 6 || id == 7 || id == 8 || id == 9 || id == 11;
        const bool stacking = id == 13 || id == 14;
        out += s(id) + "\n" + (stepped ? "1" : stacking ? "2" : "0") + "\n";
        out += (english ? "Research " : "연구 ") + s(id) + "\n";
        if (stepped) {
            // The std::string is needed because the conditional yields a plain pointer, and two C
            // strings cannot be added.
            out += (english ? "Lasts %d|nseconds" : "%d초|n지속") + std::string("\n");
            // The 2 counts the step rows after it, so adding a step means raising it too.
            out += "600\n2\n60;0;500\n120;1;20\n";
        } else {
            out += (english ? "Does thing " : "효과 ") + s(id) + "\n";
            out += s(id % 2) + "\n" + s(1000 + id) + "\n";
        }
    }
    return out;
}

// Fields are index, type, title, target id, target, reward type, reward and message. Reward type 0
// pays coins, and its message takes the amount through %lld; type 1 names a research, and its
// message takes no argument. The last row has "end" where the others have a reward number.
std::string quests(bool english) {
    const std::string coins = english ? ";You got %lld coins\n" : ";코인 %lld 획득\n";
    const std::string unlocked = english ? ";A research is open\n" : ";연구 열림\n";
    const std::string t = english ? "Quest " : "퀘스트 ";
    std::string out;
    out += "1;0;" + t + "1;0;1;0;500" + coins;        // drill level 1
    out += "2;1;" + t + "2;0;1;0;500" + coins;        // power level 1
    out += "3;3;" + t + "3;0;2;1;6" + unlocked;       // factory level 2 on planet 0, opens research 6
    out += "4;4;" + t + "4;1;2;0;700" + coins;        // cargo level 2 on planet 1
    out += "5;6;" + t + "5;3;50;0;100" + coins;       // 50 of resource 3
    out += "6;7;" + t + "6;2;500;0;1000" + coins;     // 500 m on planet 2
    out += "7;9;" + t + "7;0;1;1;14" + unlocked;      // one spaceship, opens research 14
    out += "8;11;" + t + "8;0;1;0;end" + (english ? ";The end\n" : ";끝\n");
    return out;
}

std::string cubeInfo() {
    std::string out;
    // Six blocks of five lines, numbered 1 to 6 by their first line; the three values of the
    // second line add up to 100.
    for (int row = 0; row < 6; ++row) out += s(row + 1) + "\n50;30;20\n1;2;3\n5;10\n10;50;100\n";
    return out;
}

std::string storageInfo() {
    std::string out = "5\n";
    for (int p = 0; p < 5; ++p) {
        // Cargo counts start at index 8, so planet 0 has 6 levels, rising from 1000 to 3500.
        // Taking the count from kFixtureLevels keeps this table as long as the matching cargo
        // level table.
        out += s(kFixtureLevels[8 + p]) + "\n";
        for (int level = 0; level < kFixtureLevels[8 + p]; ++level) out += s(1000 + 500 * level) + "\n";
    }
    return out;
}

std::string factoryInfo() {
    std::string out = "5\n";
    for (int p = 0; p < 5; ++p) {
        out += s(kFixtureLevels[3 + p]) + "\n";
        // Planet 4 has the most levels, 36, and ends with "5.5;36". Beyond 41 levels the first
        // field would turn negative.
        for (int level = 0; level < kFixtureLevels[3 + p]; ++level) out += s(40 - level) + ".5;" + s(level + 1) + "\n";
    }
    return out;
}

}  // namespace

// Tables with text are written once per language, the Korean ones without a suffix except for
// string_ko.dat; purely numeric tables are written once. The folder must already exist. A test
// replaces a table by writing the same name after this call, as the mining test bed does.
void writeContentFixture(const std::string& dir) {
    for (bool english : {false, true}) {
        const std::string suffix = english ? "_en.dat" : ".dat";
        writeFile(dir + "/string_" + (english ? "en" : "ko") + ".dat", strings(english));
        writeFile(dir + "/resource_base" + suffix, resourceBase(english));
        for (int table = 0; table < 13; ++table) writeFile(dir + "/" + kLevelBases[table] + suffix, levels(table, english));
        writeFile(dir + "/lab_info" + suffix, lab(english));
        writeFile(dir + "/quest" + suffix, quests(english));
    }
    writeFile(dir + "/resource_info.dat", resourceInfo());
    writeFile(dir + "/drill_info.dat", drillInfo());
    writeFile(dir + "/cube_info.dat", cubeInfo());
    writeFile(dir + "/storage_info.dat", storageInfo());
    writeFile(dir + "/factory_info.dat", factoryInfo());
}
