// The owned-level save: its text, the first run, recovery from bad stored texts, failing stores, and the reward clock.
#include "GameTestSupport.h"

#include "core/SaveSet.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/LevelData.h"

#include "engine/Clock.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Levels per table in the order of the save's lines: drill, engine, power, then factory and cargo
// of planets 0..4. Small and all different, so a line written to the wrong table shows.
const int kLevels[13] = {3, 2, 4, 2, 3, 1, 2, 2, 2, 2, 2, 3, 2};
// Same order as kLevels, so one index serves both. The names count planets from 1: index 3 is
// lv_factory1 and index 12 is lv_cargo5.
const char* const kFiles[13] = {"lv_drill",    "lv_engine", "lv_power",    "lv_factory1", "lv_cargo1",
                                "lv_factory2", "lv_cargo2", "lv_factory3", "lv_cargo3",   "lv_factory4",
                                "lv_cargo4",   "lv_factory5", "lv_cargo5"};
const int64_t kNow = 1700000000;

// Builds a level table: the number of levels, then nine lines for each level, namely a name, a
// number, six "0;0" pairs and a closing 100. Three levels give 28 lines.
std::string levelFile(int levels) {
    std::string out = std::to_string(levels) + "\n";
    for (int k = 0; k < levels; ++k) {
        out += "Level " + std::to_string(k) + "\n" + std::to_string(k) + "\n";
        for (int j = 0; j < 6; ++j) out += "0;0\n";
        out += "100\n";
    }
    return out;
}

// A save text whose value at (line, level) is pick(line, level).
std::string holdText(const std::function<int(int, int)>& pick) {
    // Every value is followed by ';', the last of a line too, and every line by a line break. With
    // 2 for level 0 and 0 for the rest, the drill line is "2;0;0;" and the engine line "2;0;".
    std::string out;
    for (int line = 0; line < 13; ++line) {
        for (int k = 0; k < kLevels[line]; ++k) out += std::to_string(pick(line, k)) + ";";
        out += "\n";
    }
    return out;
}

// Three distinct sound texts: the starting file, a backup, and what the player has now.
const std::string kStart = holdText([](int, int k) { return k == 0 ? 2 : 0; });
// Level 1 is 2, and level 0 is 1 on even lines and 0 on odd ones: the drill line is "1;2;0;" and
// the engine line "0;2;".
const std::string kBackup = holdText([](int line, int k) { return k == 1 ? 2 : (k == 0 && line % 2 == 0 ? 1 : 0); });
// The remainder keeps values within 0..2 and shifts them from line to line: "0;1;2;", then "1;2;",
// then "2;0;1;2;". Neighbouring tables therefore never start with the same value.
const std::string kStored = holdText([](int line, int k) { return (line + k) % 3; });

// Counts log lines, not occurrences: a line that holds the fragment twice counts once.
int countLines(const eng::LogCapture& log, const std::string& fragment) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

// Fixture for the save tests. The settings store and the folder last for the whole test while
// launch() replaces the LevelData, so one test can play several runs of the game. launch() stops
// before the holds are read, which leaves each test to call readHoldData itself and see its
// result.
class HoldTest : public GameTest {
protected:
    HoldTest() {
        for (int line = 0; line < 13; ++line) write(std::string(kFiles[line]) + "_en.dat", levelFile(kLevels[line]));
        write("lv_hold.dat", kStart);
        files.setWritablePath(dir.file("writable"));
        clock.set(kNow);
        director.setClock(&clock);
        director.setSettings(&settings);
        // CTIME and TIME_24 are globals that outlive a test, so both get a known value here; the
        // wait between rewards becomes 3600 seconds.
        CTIME = 0;
        TIME_24 = 3600;
    }

    // A fresh process up to launch step 10: the flag from the store, the tables read.
    LevelData* launch() {
        // Destroying the instance drops all levels held in memory, so whatever the next read finds
        // must come from the store or a file.
        Singleton<LevelData>::destroyInstance();
        UtilImage::loadFirstHold();
        LevelData* levels = Singleton<LevelData>::instance();
        EXPECT_TRUE(levels->readLevelData());
        return levels;
    }

    LevelTable& table(LevelData* levels, int line) {
        switch (line) {
        case 0: return levels->getDrillData();
        case 1: return levels->getEngineData();
        case 2: return levels->getPowerData();
        default: return (line - 3) % 2 == 0 ? levels->getFactoryTable((line - 3) / 2 + 1)
                                            : levels->getCargoTable((line - 3) / 2 + 1);
        }
    }

    // The holds in memory, written the way the save is, so they compare with a save text.
    std::string holds(LevelData* levels) {
        return holdText([&](int line, int k) { return table(levels, line).get(k)->hold; });
    }

    void setHolds(LevelData* levels, const std::string& text) {
        // Starts with one empty line so that the first character has somewhere to go. The line
        // break at the end of a text adds a 14th, empty line that the loop below never reads.
        std::vector<std::string> lines = {""};
        for (char c : text) {
            if (c == '\n') lines.emplace_back();
            else lines.back() += c;
        }
        for (int line = 0; line < 13; ++line) {
            // Value k sits at character 2 * k because each value is one digit and a ';': in
            // "2;0;1;2;" level 2 is the '1' at position 4. The text must have a value for every
            // level, as those from holdText do.
            for (int k = 0; k < kLevels[line]; ++k) table(levels, line).get(k)->hold = lines[line][2 * k] - '0';
        }
    }

    // The default tells a key that was never written from one that holds an empty text.
    std::string stored(const std::string& key) { return settings.getStringForKey(key, "<none>"); }

    // A store of its own, without the outside copy an earlier case left.
    void freshStore() {
        // Assigned in place, so the pointer the director was given in the constructor still leads
        // to the current store.
        settings = eng::MemorySettingsStore();
        std::filesystem::remove(dir.file("writable/myhold.copy"));
        std::filesystem::remove(dir.file(std::string("writable/") + SaveSet::kCopyFile));
    }

    eng::MemorySettingsStore settings;
    eng::ManualClock clock;
};

TEST_F(HoldTest, SavesOneLinePerTableWithEngineBeforePower) {
    LevelData* levels = launch();
    // Saving is refused until the holds have been read, so this must come first even though the
    // levels are then overwritten by hand.
    ASSERT_TRUE(levels->readHoldData());
    // The engine line has two values and the power line four, so the two tables written in the
    // wrong order could not give the expected text.
    const int drill[] = {1, 2, 0}, engine[] = {0, 2}, power[] = {2, 1, 1, 0};
    for (int k = 0; k < 3; ++k) levels->getDrillData().get(k)->hold = drill[k];
    for (int k = 0; k < 2; ++k) levels->getEngineData().get(k)->hold = engine[k];
    for (int k = 0; k < 4; ++k) levels->getPowerData().get(k)->hold = power[k];
    levels->getCargoTable(5).get(1)->hold = 1;

    eng::LogCapture log;
    ASSERT_TRUE(levels->saveHoldData());
    EXPECT_EQ(countLines(log, "SAVE HOLE"), 1);
    const std::string text = stored("MYHOLD");
    // The nested finds step to the third line break, and the + 1 keeps it, which leaves exactly
    // the drill, engine and power lines.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1),
              "1;2;0;\n0;2;\n2;1;1;0;\n");
    // Searching back from size() - 2 skips the final line break and stops at the one before the
    // last line. In "2;1;" the 2 comes from the starting file and the 1 was set above.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), "2;1;\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
}

TEST_F(HoldTest, RoundTripRestoresEveryTable) {
    LevelData* levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    setHolds(levels, kStored);
    ASSERT_TRUE(levels->saveHoldData());

    levels = launch();
    // The first run stored the flag along with the text; without it this launch would start over
    // from lv_hold.dat.
    ASSERT_EQ(isFirstHold, 1);
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(holds(levels), kStored);
}

TEST_F(HoldTest, FirstRunCopiesTheStartingFileAndLaterRunsNeverOpenIt) {
    LevelData* levels = launch();
    ASSERT_EQ(isFirstHold, 0);
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(holds(levels), kStart);
    // The first run writes text and flag at once, without waiting for a saveHoldData, so the
    // starting file has done its work after one read.
    EXPECT_EQ(stored("MYHOLD"), kStart);
    EXPECT_EQ(settings.getIntegerForKey("HOLD", 0), 1);
    setHolds(levels, kStored);
    ASSERT_TRUE(levels->saveHoldData());

    // Gone, then different: either way the second launch takes only the stored text.
    std::filesystem::remove(dir.file("lv_hold.dat"));
    levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(holds(levels), kStored);
    write("lv_hold.dat", kBackup);
    levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(holds(levels), kStored);
}

TEST_F(HoldTest, StartingFileInTheWritableFolderComesFirst) {
    // The constructor already put kStart under the same name in the search path. Getting kBackup
    // shows that the writable copy is preferred.
    writeFile(dir.file("writable/lv_hold.dat"), kBackup);
    LevelData* levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(holds(levels), kBackup);
}

TEST_F(HoldTest, ShippedStartingFileFitsTheShippedTables) {
    files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
    LevelData* levels = launch();
    std::string error;
    ASSERT_TRUE(levels->readHoldData(&error)) << error;
    // The text is stored byte for byte as shipped, which also requires the shipped file to use the
    // save's own line order and separators.
    EXPECT_EQ(stored("MYHOLD"), readFile(std::string(BEDROCKLY_ASSETS_DIR) + "/lv_hold.dat"));
    for (int line = 0; line < 13; ++line) EXPECT_EQ(table(levels, line).get(0)->hold, 2) << "line " << line;
}

TEST_F(HoldTest, FirstRunWithoutAStartingFileIsRefused) {
    std::filesystem::remove(dir.file("lv_hold.dat"));
    LevelData* levels = launch();
    std::string error;
    EXPECT_FALSE(levels->readHoldData(&error));
    EXPECT_NE(error.find("lv_hold.dat is missing"), std::string::npos) << error;
    EXPECT_EQ(error.find("empty"), std::string::npos) << "a file never read is not empty: " << error;
    // The flag stays unset, so a later launch with the file in place is still a first run.
    EXPECT_EQ(settings.getIntegerForKey("HOLD", 0), 0);
    // After a refused read the levels in memory are nobody's progress, so the save is refused too
    // and no key is written.
    EXPECT_FALSE(levels->saveHoldData());
    EXPECT_EQ(stored("MYHOLD"), "<none>");
}

// Every way a stored text can be damaged; each must be set aside, never applied.
struct BadText {
    const char* name;
    // Takes the sound text by value and returns the damaged copy, so kStored stays whole for the
    // next case.
    std::function<std::string(std::string)> damage;
};

// All are applied to kStored, which begins "0;1;2;". "0;" in front makes four values for the three
// drill levels, and "-" in front makes "-0", where the sign alone has to be enough for a refusal.
// The zero byte replaces the second value and leaves the length as it was.
const BadText kBadTexts[] = {
    {"empty", [](std::string) { return std::string(); }},
    {"a letter", [](std::string t) { t[t.find('\n') + 1] = 'x'; return t; }},
    {"a value above 2", [](std::string t) { t[0] = '3'; return t; }},
    {"a negative value", [](std::string t) { return "-" + t; }},
    {"12 lines", [](std::string t) { return t.substr(0, t.rfind('\n', t.size() - 2) + 1); }},
    {"14 lines", [](std::string t) { return t + "0;\n"; }},
    {"a value more than its table has levels", [](std::string t) { return "0;" + t; }},
    {"a last value without ';'", [](std::string t) { return t.substr(0, t.size() - 2) + "\n"; }},
    {"an empty value", [](std::string t) { return ";" + t; }},
    {"no line break at the end", [](std::string t) { t.pop_back(); return t; }},
    {"a zero byte", [](std::string t) { t[2] = '\0'; return t; }},
    {"a blank line", [](std::string t) { return "\n" + t.substr(t.find('\n') + 1); }},
};

TEST_F(HoldTest, BadStoredTextsRecoverFromTheBackupOrTheStartingFile) {
    for (const BadText& bad : kBadTexts) {
        for (bool withBackup : {true, false}) {
            SCOPED_TRACE(std::string(bad.name) + (withBackup ? ", with a backup" : ", no backup"));
            // Without a new store, the backup and the set-aside text of the case before would
            // still be there, and the cases without a backup would find one.
            freshStore();
            const std::string text = bad.damage(kStored);
            settings.setIntegerForKey("HOLD", 1);
            settings.setStringForKey("MYHOLD", text);
            if (withBackup) settings.setStringForKey("MYHOLD_BAK", kBackup);
            LevelData* levels = launch();

            eng::LogCapture log;
            ASSERT_TRUE(levels->readHoldData());
            const std::string& expected = withBackup ? kBackup : kStart;
            EXPECT_EQ(holds(levels), expected);
            ASSERT_EQ(countLines(log, "READHOLD failed"), 1);
            EXPECT_EQ(countLines(log, withBackup ? "going on from the backup" : "going on from the starting file"), 1);
            // Kept for whoever looks into it; an empty text holds nothing worth keeping.
            EXPECT_EQ(stored("MYHOLD_BAD_" + std::to_string(kNow)), text.empty() ? "<none>" : text);
            // The recovered text takes the place of the damaged one during the read itself, so the
            // next launch finds a sound save even if nothing is saved in between.
            EXPECT_EQ(stored("MYHOLD"), expected);
            // The next save that changes a level keeps the recovered text as the backup.
            std::swap(levels->getDrillData().get(0)->hold, levels->getDrillData().get(1)->hold);
            // The swap is sure to change the text: "1;2;0;" becomes "2;1;0;" after the backup, and
            // "2;0;0;" becomes "0;2;0;" after the starting file.
            ASSERT_TRUE(levels->saveHoldData());
            EXPECT_EQ(stored("MYHOLD_BAK"), expected);
        }
    }
}

TEST_F(HoldTest, TextCutShortAnywhereIsNeverApplied) {
    // kStored has 30 values and 13 line breaks, 73 characters, so cut runs from 0, an empty text,
    // to 72, where only the last line break is missing. Cuts that fall on a line end look whole up
    // to there and are given away by the number of lines.
    for (size_t cut = 0; cut < kStored.size(); ++cut) {
        SCOPED_TRACE("first " + std::to_string(cut) + " characters");
        freshStore();
        settings.setIntegerForKey("HOLD", 1);
        settings.setStringForKey("MYHOLD", kStored.substr(0, cut));
        settings.setStringForKey("MYHOLD_BAK", kBackup);
        LevelData* levels = launch();
        eng::LogCapture log;
        ASSERT_TRUE(levels->readHoldData());
        EXPECT_EQ(holds(levels), kBackup);
        EXPECT_EQ(countLines(log, "READHOLD failed"), 1);
    }
}

TEST_F(HoldTest, BadBackupToo_GoesOnFromTheStartingFileAndKeepsBoth) {
    settings.setIntegerForKey("HOLD", 1);
    settings.setStringForKey("MYHOLD", "2;x;\n");
    // Ten characters are "1;2;0;\n0;2", which ends in the middle of the engine line.
    settings.setStringForKey("MYHOLD_BAK", kBackup.substr(0, 10));
    LevelData* levels = launch();
    eng::LogCapture log;
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(holds(levels), kStart);
    // One message covers the whole recovery, although two texts were turned down; each is kept
    // under a key of its own.
    EXPECT_EQ(countLines(log, "READHOLD failed"), 1);
    EXPECT_EQ(stored("MYHOLD_BAD_" + std::to_string(kNow)), "2;x;\n");
    EXPECT_EQ(stored("MYHOLD_BAK_BAD_" + std::to_string(kNow)), kBackup.substr(0, 10));
}

TEST_F(HoldTest, NothingSoundAnywhereLeavesTheLevelsAlone) {
    std::filesystem::remove(dir.file("lv_hold.dat"));
    settings.setIntegerForKey("HOLD", 1);
    settings.setStringForKey("MYHOLD", "garbage");
    LevelData* levels = launch();
    // These are the values the level tables left after launch. A failed read must not have applied
    // part of a text before giving up.
    const std::string before = holds(levels);
    std::string error;
    EXPECT_FALSE(levels->readHoldData(&error));
    EXPECT_NE(error.find("lv_hold.dat"), std::string::npos) << error;
    EXPECT_EQ(holds(levels), before);
    // This refusal is what keeps the unreadable text in the store; a save here would write over it
    // with levels that were never loaded.
    EXPECT_FALSE(levels->saveHoldData());
    EXPECT_EQ(stored("MYHOLD"), "garbage");
}

TEST_F(HoldTest, FewerValuesThanLevelsLeaveTheLaterLevelsNotOwned) {
    // As written before a table gained levels: the text is whole, the new levels simply not bought.
    std::string text = kStored;
    // Only the values of the drill line are replaced, not its line break, so the text still has 13
    // lines.
    text.replace(0, text.find('\n'), "2;");
    settings.setIntegerForKey("HOLD", 1);
    settings.setStringForKey("MYHOLD", text);
    LevelData* levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(levels->getDrillData().get(0)->hold, 2);
    EXPECT_EQ(levels->getDrillData().get(1)->hold, 0);
    EXPECT_EQ(levels->getDrillData().get(2)->hold, 0);
    // Both texts can be cut at the same place: the drill line in memory is "2;0;0;", as long as
    // the "0;1;2;" it is compared against.
    EXPECT_EQ(holds(levels).substr(kStored.find('\n')), kStored.substr(kStored.find('\n')));
}

TEST_F(HoldTest, TablesNotReadYetLeaveTheSaveAlone) {
    settings.setIntegerForKey("HOLD", 1);
    settings.setStringForKey("MYHOLD", kStored);
    // readLevelData is left out on purpose. With no tables there is nothing to measure the text
    // against, so the read fails without judging the text, and nothing is set aside.
    UtilImage::loadFirstHold();
    std::string error;
    EXPECT_FALSE(Singleton<LevelData>::instance()->readHoldData(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(stored("MYHOLD"), kStored);
    EXPECT_EQ(stored("MYHOLD_BAD_" + std::to_string(kNow)), "<none>");
}

TEST_F(HoldTest, EverySaveKeepsThePreviousGoodTextAsTheBackup) {
    LevelData* levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    setHolds(levels, kStored);
    ASSERT_TRUE(levels->saveHoldData());
    EXPECT_EQ(stored("MYHOLD"), kStored);
    // The backup trails the save by one: kStart after the first save, kStored after the second.
    EXPECT_EQ(stored("MYHOLD_BAK"), kStart);
    setHolds(levels, kBackup);
    ASSERT_TRUE(levels->saveHoldData());
    EXPECT_EQ(stored("MYHOLD"), kBackup);
    EXPECT_EQ(stored("MYHOLD_BAK"), kStored);
}

TEST_F(HoldTest, SaveBeforeReadingIsRefused) {
    settings.setIntegerForKey("HOLD", 1);
    settings.setStringForKey("MYHOLD", kStored);
    LevelData* levels = launch();
    eng::LogCapture log;
    // The tables are read but the holds are not, so a save now would replace the player's levels
    // with the ones the tables start with.
    EXPECT_FALSE(levels->saveHoldData());
    EXPECT_EQ(countLines(log, "SAVE HOLE refused"), 1);
    EXPECT_EQ(stored("MYHOLD"), kStored);
}

TEST_F(HoldTest, FailedSaveSaysSoAndTheNextOneStoresWhatIsInMemory) {
    LevelData* levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    setHolds(levels, kStored);
    settings.setFailWrites(true);
    {
        eng::LogCapture log;
        EXPECT_FALSE(levels->saveHoldData());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("SAVE HOLE failed"), std::string::npos) << log.lines()[0];
    }
    EXPECT_EQ(stored("MYHOLD"), kStart);
    setHolds(levels, kBackup);
    settings.setFailWrites(false);
    ASSERT_TRUE(levels->saveHoldData());
    EXPECT_EQ(stored("MYHOLD"), kBackup);
    // kStored never reached the store, so the backup is the last text that did, not the last one a
    // save was tried with.
    EXPECT_EQ(stored("MYHOLD_BAK"), kStart);
}

TEST_F(HoldTest, FirstRunOnAFailingStoreGoesOnAndTheNextSaveStoresTextAndFlag) {
    settings.setFailWrites(true);
    LevelData* levels = launch();
    {
        eng::LogCapture log;
        // The starting file comes from disk, so the levels can be loaded although the store takes
        // neither text nor flag; the failure is only logged.
        ASSERT_TRUE(levels->readHoldData());
        EXPECT_EQ(countLines(log, "READHOLD failed"), 1);
    }
    EXPECT_EQ(holds(levels), kStart);
    EXPECT_FALSE(levels->saveHoldData());
    settings.setFailWrites(false);
    // Were the game closed here, the next launch would be a first run again, because neither key
    // was stored.
    EXPECT_EQ(settings.getIntegerForKey("HOLD", 0), 0);
    setHolds(levels, kStored);
    // This save has to write the flag as well as the text. With the text alone, the launch below
    // would take the starting file and lose kStored.
    ASSERT_TRUE(levels->saveHoldData());
    EXPECT_EQ(stored("MYHOLD"), kStored);
    EXPECT_EQ(settings.getIntegerForKey("HOLD", 0), 1);

    levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    EXPECT_EQ(holds(levels), kStored);
}

TEST_F(HoldTest, SaveThatWouldNotReadBackIsRefused) {
    LevelData* levels = launch();
    ASSERT_TRUE(levels->readHoldData());
    // Levels are stored as 0, 1 or 2, so a text with a 7 would be turned down at the next read.
    // The save refuses it before touching the good text.
    levels->getPowerData().get(2)->hold = 7;
    eng::LogCapture log;
    EXPECT_FALSE(levels->saveHoldData());
    EXPECT_EQ(countLines(log, "SAVE HOLE refused"), 1);
    EXPECT_EQ(stored("MYHOLD"), kStart);
}

TEST_F(HoldTest, RewardClock) {
    // Never set: one wait ago, stored, so the first reward is offered at once.
    UtilImage::loadCTIME();
    // With the clock at 1700000000 and a wait of 3600 seconds this is 1699996400.
    EXPECT_EQ(CTIME, kNow - 3600);
    EXPECT_EQ(settings.getIntegerForKey("CTIME", 0), kNow - 3600);
    EXPECT_EQ(UtilImage::getSecondNow(), kNow);

    clock.advance(100);
    CTIME = UtilImage::getSecondNow();
    ASSERT_TRUE(UtilImage::saveCTIME());
    // Cleared so that the 1700000100 expected below can only come from the store.
    CTIME = 0;
    UtilImage::loadCTIME();
    EXPECT_EQ(CTIME, kNow + 100);

    settings.setFailWrites(true);
    eng::LogCapture log;
    EXPECT_FALSE(UtilImage::saveCTIME());
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
