// Readers given missing, short and malformed files: they stop, say once what they expected, and never crash.
#include "GameTestSupport.h"

#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

using Reader = std::function<bool(const eng::FileUtils&, const std::string&, TableError*)>;

// This and the following functions wrap one table reader each in the common Reader signature, so a
// case can name its reader as plain data. The lambda makes a new object for each read, so nothing
// carries over from one file to the next. The parsed data is thrown away; what counts is the
// returned bool, the TableError and the log.
Reader strings() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return GlobalString().readStringFile(f, n, e); };
}
Reader quests() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return QuestData().readQuestFile(f, n, e); };
}
Reader resourceBase() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return ResourceData().readResourceBaseFile(f, n, e); };
}
Reader resourceInfo() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return ResourceData().readResourceInfoFile(f, n, e); };
}
Reader drill() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return DrillData().readDrillFile(f, n, e); };
}
// This reader fills a table passed in by the caller, so a local one is made for each read and
// dropped.
Reader levels() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) {
        LevelTable table;
        return LevelData::readLevelFile(f, n, table, e);
    };
}
Reader lab() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return LabData().readLabFile(f, n, e); };
}
Reader cube() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return CubeData().readCubeFile(f, n, e); };
}
Reader storage() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return StorageData().readStorageFile(f, n, e); };
}
Reader factory() {
    return [](const eng::FileUtils& f, const std::string& n, TableError* e) { return FactoryData().readFactoryFile(f, n, e); };
}

const char kLevel[] = "Name\n1\n0;0\n0;0\n0;0\n0;0\n0;0\n0;0\n100\n";

// Each block takes five lines. The cases with a bad first block add five good ones to reach 30
// lines, so the reader cannot be complaining about a short file instead.
std::string cubeRows(int rows) {
    std::string out;
    for (int r = 0; r < rows; ++r) out += "1\n50;30;20\n1;2\n5\n10;50;100\n";
    return out;
}

struct Case {
    const char* label;
    Reader read;
    std::optional<std::string> content;  // nullopt: the file does not exist
    int line;                            // of the reported problem, 1-based; 0 for the whole file
    const char* fragment;                // of what the reader expected
};

using TableFailureTest = GameTest;

}  // namespace

TEST_F(TableFailureTest, EachReaderStopsAndLogsOneLineNamingTheFile) {
    // Blocks and values are numbered from 0 in the expected texts, lines from 1. A depth row needs
    // one field more than its count, so with a count of 3 the row 100;50;50 has three of four
    // fields and lacks p2. With a count of 2147483647 the sum is 2147483648, one more than a
    // 32-bit int can hold, so the reader has to work it out in a wider type to report it
    // correctly.
    const Case cases[] = {
        {"missing file", strings(), std::nullopt, 0, "file not found"},
        {"empty file", strings(), std::string(""), 0, "empty"},
        {"string without text", strings(), std::string("10;Earth\n11\n"), 2, "number;text"},
        {"empty string line", strings(), std::string("10;a\n\n11;b\n"), 2, "number;text"},
        {"quest with 7 fields", quests(), std::string("1;0;t;0;1;0;500\n"), 1, "id;type;title"},
        {"blank line after the last quest", quests(), std::string("1;0;t;0;1;0;end;m\n\n"), 2, "a quest"},
        {"fewer resources than counted", resourceBase(), std::string("3\nA;1;1;1\nB;1;1;1\n"), 4, "resource 2"},
        {"count that is no number", resourceBase(), std::string("many\nA;1;1;1\n"), 1, "number of resources"},
        {"resource fields missing", resourceBase(), std::string("1\nA;1\n"), 2, "name;salePrice"},
        {"depth row short of values", resourceInfo(), std::string("1\n3\n0\n1\n100;50;50\n"), 5, "p2"},
        {"the largest count per row", resourceInfo(), std::string("1\n2147483647\n0\n1\n100;50\n"), 5,
         "p2147483646 (2147483648 fields)"},
        {"planet block missing", resourceInfo(), std::string("2\n1\n0\n1\n100;100\n"), 6, "planet block 1"},
        {"no rows counted", resourceInfo(), std::string("1\n1\n0\n0\n"), 4, "depth rows"},
        {"power list missing", drill(), std::string("1;2\n1\n1.5\n1\n2\n"), 6, "power levels"},
        {"no planet constants", drill(), std::string("\n1\n1\n1\n1\n1\n1\n"), 1, "planet constants"},
        {"fewer levels than counted", levels(), "3\n" + std::string(kLevel) + kLevel, 20, "name of level 2"},
        {"level cut inside a block", levels(), "1\nName\n1\n0;0\n0;0\n", 6, "requirement 2 of level 0"},
        {"requirement without amount", levels(), std::string("1\nName\n1\n0;0\n7\n"), 5, "requirement 1"},
        {"price missing", levels(), std::string("1\nName\n1\n0;0\n0;0\n0;0\n0;0\n0;0\n0;0\n"), 10, "price of level 0"},
        {"research block missing", lab(), std::string("2\n1;1;1;1\n0\n0\nA\nB\n0\n10\n"), 9, "id of research block 1"},
        {"step count beyond its steps", lab(), std::string("1\n1;1;1;1\n6\n1\nA\nB\n60\n3\n1;0;5\n2;0;6\n"), 11, "step 2"},
        {"three thresholds", lab(), std::string("1\n1;1;1\n0\n0\nA\nB\n0\n10\n"), 2, "four level thresholds"},
        {"29 cube lines", cube(), cubeRows(5) + "1\n50;30;20\n1;2\n5\n", 30, "coinFactor"},
        {"two weights", cube(), "1\n50;50\n1\n1\n1;1;1\n" + cubeRows(5), 2, "three weights"},
        {"no rare-find amount", cube(), "1\n50;30;20\n\n5\n10;50;100\n" + cubeRows(5), 3, "rare-find amount"},
        {"a divisor of 0", cube(), "1\n50;30;20\n1\n5\n10;0;100\n" + cubeRows(5), 5, "above 0"},
        {"fewer storage planets than counted", storage(), std::string("3\n1\n500\n1\n500\n"), 6, "planet 2"},
        {"storage level missing", storage(), std::string("1\n3\n500\n600\n"), 5, "level 2"},
        {"factory line without amount", factory(), std::string("1\n2\n1.5;1\n2.5\n"), 4, "productTime;amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "table.dat";
        // The cases share one file name, so the previous content has to go first; otherwise a case
        // without content would read the file of the case before it.
        std::remove(dir.file(name).c_str());
        if (c.content) write(name, *c.content);
        TableError error;
        eng::LogCapture log;
        EXPECT_FALSE(c.read(files, name, &error));
        EXPECT_EQ(error.file, name);
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.what.find(c.fragment), std::string::npos) << error.what;
        // An ASSERT, because the next lines index the first entry. It also ends the whole test, so
        // later cases do not run after it fails.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.fragment), std::string::npos) << log.lines()[0];
    }
}

// Rows read before the fault stay in the result. The level file promises 3 and holds 2, and both
// are kept. In the quest file the second row is short and the third is good, yet the count is 1,
// which shows that reading stops at the fault and does not skip over it.
TEST_F(TableFailureTest, ReadersKeepWhatCameBeforeTheFault) {
    write("table.dat", "3\n" + std::string(kLevel) + kLevel);
    LevelTable table;
    EXPECT_FALSE(LevelData::readLevelFile(files, "table.dat", table));
    EXPECT_EQ(table.size(), 2u);
    write("quest.dat", "1;0;a;0;1;0;10;m\n2;0;b;0;1\n3;0;c;0;1;0;10;m\n");
    QuestData quests;
    EXPECT_FALSE(quests.readQuestFile(files, "quest.dat"));
    EXPECT_EQ(quests.getQuestCount(), 1);
}

// Random bytes, zero bytes included, through every reader: whatever they make of it, they stay
// inside the file and say at most one thing about it. The sanitizer build is what catches a slip.
TEST_F(TableFailureTest, GarbageNeverCrashesAReader) {
    const Reader readers[] = {strings(), quests(), resourceBase(), resourceInfo(), drill(),
                              levels(),  lab(),    cube(),         storage(),      factory()};
    // Semicolons and newlines are repeated to make them more frequent, so that more of the bytes
    // fall into fields and lines.
    const char alphabet[] = "0123456789;;;\n\n\r-. |n%dxyz\xff\xc3";
    // A fixed seed gives the same bytes on every run, so the round number in a failure is enough
    // to get the input back.
    srand48(2024);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const long length = lrand48() % 400;
        for (long i = 0; i < length; ++i) {
            // A pick of 0, one in 40, gives a zero byte. The others wrap around the 28 characters,
            // the terminating zero left out by the - 1: pick 28 gives the first character again
            // and pick 39 the twelfth, a semicolon.
            const long pick = lrand48() % 40;
            bytes += pick == 0 ? '\0' : alphabet[static_cast<size_t>(pick) % (sizeof alphabet - 1)];
        }
        // Counts that promise far more than the file holds are the dangerous case.
        if (round % 3 == 0) bytes = "999999\n" + bytes;
        write("garbage.dat", bytes);
        for (const Reader& read : readers) {
            eng::LogCapture log;
            // The result is ignored because random bytes may happen to form a valid table. Passing
            // nullptr also checks that a reader works without a TableError to fill.
            read(files, "garbage.dat", nullptr);
            ASSERT_LE(log.lines().size(), 1u) << "round " << round;
        }
    }
}
