// Stored saves that are not whole: what is kept, what is logged and what the game goes on from.
#include "GameTestSupport.h"

#include "core/SaveCopy.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/QuestData.h"
#include "player/MyInfoData.h"

#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "engine/SlotFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kAssets = BEDROCKLY_ASSETS_DIR;
// The clock in the fixture is set to this and does not move on its own, so the key of a kept bad
// text is known in advance: MYINFO_BAD_1700000000.
const long long kNow = 1700000000;

// Only text closed by a line break counts as a line: "a\nb" gives just "a". For text that ends in
// a break, joinLines() gives back exactly what was split.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The shipped starting file with another first line, so each copy can be told apart by its coins.
std::string withCoins(const std::string& start, const std::string& firstLine) {
    // The text needs at least one line break, otherwise the list is empty and lines[0] is out of
    // range.
    std::vector<std::string> lines = splitLines(start);
    lines[0] = firstLine;
    return joinLines(lines);
}

// Counts lines, not occurrences: a line that holds the fragment twice adds one. An empty fragment
// is found in every line.
int countLinesWith(const eng::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

// Prepares three whole saves that differ in their first line, so the coins after a read tell which
// text was used: 50 from the starting file, 1234 from good, 5678 from current. Tests put these
// texts, or damaged ones, under MYINFO and MYINFO_BAK, make a new record with fresh() and let
// readMyInfo() choose among the stored save, the outside copy, the backup and the starting file.
class RecoveryTest : public GameTest {
protected:
    RecoveryTest() {
        Singleton<MyInfoData>::destroyInstance();
        clock.set(kNow);
        director.setClock(&clock);
        files.setWritablePath(dir.file("writable"));
        // The shipped files are copied into the test's own folder, so a test can delete my.dat
        // there without touching the assets.
        write("my.dat", readFile(kAssets + "/my.dat"));
        write("quest_en.dat", readFile(kAssets + "/quest_en.dat"));
        Singleton<QuestData>::instance()->readQuestData();
        start = readFile(dir.file("my.dat"));
        good = withCoins(start, "7;1234");
        current = withCoins(start, "9;5678");
        freshStore();
    }
    // The body of a destructor runs before the members go, so the record is destroyed while the
    // store and the clock still exist.
    ~RecoveryTest() override { Singleton<MyInfoData>::destroyInstance(); }

    // Each case starts from a store of its own, without the outside copy an earlier case left.
    void freshStore() {
        // remove() just returns false when there is no such file, which is the case on the first
        // call from the constructor.
        std::filesystem::remove(dir.file("writable/myinfo.copy"));
        // The assignment deletes the old store while the director still has its address, so the
        // new one must be handed over before anything reads the settings.
        settings = std::make_unique<eng::MemorySettingsStore>();
        director.setSettings(settings.get());
        settings->setIntegerForKey("FIRST", 1);
        UtilImage::loadFirst();
    }
    // Stands for a new launch: the record is made anew, while the store keeps its texts. A
    // reference returned by an earlier call is dangling afterwards.
    MyInfoData& fresh() {
        Singleton<MyInfoData>::destroyInstance();
        return *Singleton<MyInfoData>::instance();
    }

    std::string start, good, current;
    std::unique_ptr<eng::MemorySettingsStore> settings;
    eng::ManualClock clock;
};

struct Damage {
    std::string name;
    std::string text;
};

}  // namespace

// The backup is the only whole text in the store, so 1234 coins show that it was read. No damage
// may be half accepted: the check refuses the text, the read names the same reason in the log, and
// the backup takes the place of MYINFO.
TEST_F(RecoveryTest, DamagedSaveGoesOnFromTheBackup) {
    const std::vector<std::string> lines = splitLines(current);
    // Replaces one whole line, counted from 0. A replacement with a break of its own, such as
    // "0;0\n", also adds a blank line and moves the rest down by one.
    auto edited = [&](size_t line, const std::string& replacement) {
        std::vector<std::string> copy = lines;
        copy[line] = replacement;
        return joinLines(copy);
    };
    auto without = [&](size_t line) {
        std::vector<std::string> copy = lines;
        copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(line));
        return joinLines(copy);
    };
    // Line numbers of the shipped layout: 5 planets, 18 minerals, 20 labs, 54 quests.
    const size_t labCount = 107, firstLab = 108, currentQuest = 128, questCount = 129, lastQuest = lines.size() - 1;
    // Each entry spoils the current save in one way. The zero byte needs the explicit length 3,
    // since a string made from a plain literal would stop at it; the literal is split so that the
    // 2 is not read as part of the octal escape.
    std::vector<Damage> damages = {
        {"empty", ""},
        {"only line breaks", "\n\n\n"},
        {"cut inside the last line", current.substr(0, current.size() - 2)},
        {"no final line break", current.substr(0, current.size() - 1)},
        {"letter in the coins", edited(0, "9;56x8")},
        {"letter in a level", edited(1, "0;O;0")},
        {"letter in a depth", edited(7, "12a")},
        {"letter in a stock", edited(30, "5b;0")},
        {"letter in a timer", edited(firstLab + 3, "3;0;0;0;0.0e0000;0.000000;0")},
        {"letter in the quest count", edited(questCount, "5four")},
        {"letter in a progress", edited(lastQuest, "0;1z;")},
        {"sign in a stock", edited(30, "-5;0")},
        {"blank field", edited(1, "0;;0")},
        {"missing field", edited(firstLab, "0;0;0;0;0.000000;0")},
        {"extra field", edited(0, "9;5678;1")},
        {"one planet too many", edited(5, "6")},
        {"one planet too few", edited(5, "4")},
        {"one mineral too many", edited(11, "19")},
        {"one mineral too few", edited(11, "17")},
        {"one lab too many", edited(labCount, "21;")},
        {"one lab too few", edited(labCount, "19;")},
        {"one quest too many", edited(questCount, "55")},
        {"one quest too few", edited(questCount, "53")},
        {"a mineral line missing", without(40)},
        {"a lab line missing", without(firstLab + 10)},
        {"the current quest missing", without(currentQuest)},
        {"a stray line at the end", current + "0;0;\n"},
        {"a blank line in the middle", edited(50, "0;0\n")},
        {"planet not in the save", edited(2, "5")},
        {"factory line short", edited(3, "0;0;0;")},
        {"planet heading out of place", edited(12 + 19, "2")},
        {"labs out of order", edited(firstLab + 1, "2;0;0;0;0.000000;0.000000;0")},
        {"a number past 64 bits", edited(0, "9;99999999999999999999")},
        {"a zero byte", edited(6, std::string("1\0" "2", 3))},
        {"an infinite timer", edited(firstLab, "0;0;0;0;inf;0.000000;0")},
    };
    // Cut after every line: each is missing whatever follows.
    for (size_t n = 1; n < lines.size(); ++n) {
        // With n = 1 only "9;5678" and its break are left. The loop stops before lines.size(),
        // because keeping every line would give the whole save.
        damages.push_back({"cut after line " + std::to_string(n),
                           joinLines(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n)))});
    }

    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // The clock stands still, so with one shared store the second bad text would find its key
        // taken and go under one with a suffix.
        freshStore();
        settings->setStringForKey("MYINFO", damage.text);
        settings->setStringForKey("MYINFO_BAK", good);
        std::string why;
        EXPECT_FALSE(MyInfoData::checkSaveText(damage.text, &why));
        // This has to hold for the log check below to mean anything, as an empty reason would
        // match every line.
        EXPECT_FALSE(why.empty());

        // Made before the read so that it catches the lines the read logs.
        eng::LogCapture log;
        MyInfoData& data = fresh();
        ASSERT_TRUE(data.readMyInfo());
        EXPECT_EQ(data.getReadSource(), MyInfoData::Source::Backup);
        EXPECT_EQ(data.info.coin, 1234);
        EXPECT_EQ(data.planets().size(), 5u);
        EXPECT_EQ(data.activeQuests().size(), 5u);
        ASSERT_EQ(countLinesWith(log, "MYINFO failed"), 1);
        EXPECT_EQ(countLinesWith(log, why), 1) << why;
        // Restored at once, so the next launch reads it without going through this again.
        EXPECT_EQ(settings->getStringForKey("MYINFO", ""), good);
        // An empty text leaves nothing worth keeping, so the key is looked up only for the others.
        if (!damage.text.empty()) {
            EXPECT_EQ(settings->getStringForKey("MYINFO_BAD_" + std::to_string(kNow), ""), damage.text);
        }
    }
}

// The stored save is cut after its first line and the backup is absent, empty or cut in half. The
// read still succeeds, and the starting text is written to MYINFO unchanged.
TEST_F(RecoveryTest, WithoutAUsableBackupTheGameStartsAgainFromTheStartingFile) {
    struct Case {
        const char* name;
        // Tells a key that was not stored from one stored with an empty text; both are logged as
        // having no backup.
        bool storeBackup;
        std::string backup;
        const char* logged;
    };
    const Case cases[] = {
        {"no backup", false, "", "there is no backup"},
        {"empty backup", true, "", "there is no backup"},
        {"damaged backup", true, good.substr(0, good.size() / 2), "the backup is unusable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        settings->setStringForKey("MYINFO", "9;5678\n");
        if (c.storeBackup) settings->setStringForKey("MYINFO_BAK", c.backup);
        eng::LogCapture log;
        MyInfoData& data = fresh();
        ASSERT_TRUE(data.readMyInfo());
        EXPECT_EQ(data.getReadSource(), MyInfoData::Source::StartingFile);
        EXPECT_EQ(data.info.coin, 50);
        EXPECT_EQ(countLinesWith(log, "MYINFO failed"), 1);
        EXPECT_EQ(countLinesWith(log, c.logged), 1);
        EXPECT_EQ(settings->getStringForKey("MYINFO", ""), start);
    }
}

// The second read uses the same record, not a fresh() one, since the point is that a failed read
// leaves the values of the first in place.
TEST_F(RecoveryTest, NothingUsableLeavesTheRecordAsItWas) {
    settings->setStringForKey("MYINFO", good);
    MyInfoData& data = fresh();
    ASSERT_TRUE(data.readMyInfo());

    // Takes the remaining sources away: the starting file and the outside copy. The test stores no
    // backup either, and MYINFO is then made unreadable.
    std::filesystem::remove(dir.file("my.dat"));
    std::filesystem::remove(dir.file("writable/myinfo.copy"));
    settings->setStringForKey("MYINFO", "garbage");
    eng::LogCapture log;
    std::string error;
    EXPECT_FALSE(data.readMyInfo(&error));
    EXPECT_NE(error.find("my.dat is missing"), std::string::npos) << error;
    EXPECT_EQ(countLinesWith(log, "MYINFO failed"), 1);
    EXPECT_EQ(data.info.coin, 1234);
    EXPECT_EQ(data.planets().size(), 5u);
}

TEST_F(RecoveryTest, EachBadTextIsKeptUnderItsOwnKey) {
    for (const char* bad : {"first bad", "second bad"}) {
        // There is no freshStore() between the rounds, because both bad texts must end up in one
        // store. The first round puts the backup into MYINFO, so the next bad text has to be
        // stored again.
        settings->setStringForKey("MYINFO", bad);
        settings->setStringForKey("MYINFO_BAK", good);
        ASSERT_TRUE(fresh().readMyInfo());
    }
    // Both in the same second: the second does not replace the first.
    EXPECT_EQ(settings->getStringForKey("MYINFO_BAD_" + std::to_string(kNow), ""), "first bad");
    EXPECT_EQ(settings->getStringForKey("MYINFO_BAD_" + std::to_string(kNow) + "_1", ""), "second bad");
}

// Follows the coins through the saves. The record starts at 1234; the first save writes 1235 and
// leaves 1234 in the backup, the second writes 1236 and leaves 1235 there.
TEST_F(RecoveryTest, BackupFollowsTheSaves) {
    settings->setStringForKey("MYINFO", good);
    MyInfoData& data = fresh();
    ASSERT_TRUE(data.readMyInfo());
    data.addCoin(1);
    ASSERT_TRUE(data.saveMyInfo());
    const std::string first = settings->getStringForKey("MYINFO", "");
    EXPECT_EQ(settings->getStringForKey("MYINFO_BAK", ""), good);
    data.addCoin(1);
    ASSERT_TRUE(data.saveMyInfo());
    EXPECT_EQ(settings->getStringForKey("MYINFO_BAK", ""), first);

    // The newest save damaged: the copy beside the store holds it whole, so nothing is lost.
    std::string copied;
    ASSERT_TRUE(eng::SlotFile(dir.file("writable/myinfo.copy")).read(copied));
    EXPECT_EQ(SaveCopy::parse(copied, "MYINFO")["MYINFO"].text, settings->getStringForKey("MYINFO", ""));
    settings->setStringForKey("MYINFO", "7;12");
    // From here on the earlier reference is dangling; only the new one may be used.
    MyInfoData& again = fresh();
    ASSERT_TRUE(again.readMyInfo());
    // The coins alone show it too: the copy holds 1236, while the backup would have given 1235.
    EXPECT_EQ(again.getReadSource(), MyInfoData::Source::Copy);
    EXPECT_EQ(again.info.coin, 1236);

    // Without the copy, the backup comes back, one save older: one coin short of the newest.
    again.addCoin(1);
    ASSERT_TRUE(again.saveMyInfo());
    // Removed after the save, since the copy keeps the newest text and would give back 1237. The
    // backup, moved on by that save, holds 1236.
    std::filesystem::remove(dir.file("writable/myinfo.copy"));
    settings->setStringForKey("MYINFO", "7;12");
    MyInfoData& older = fresh();
    ASSERT_TRUE(older.readMyInfo());
    EXPECT_EQ(older.getReadSource(), MyInfoData::Source::Backup);
    EXPECT_EQ(older.info.coin, 1236);
}
