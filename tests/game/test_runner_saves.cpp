// The real game, started as a player starts it: relative folders, played and damaged stores, failing disks.
#include "GameTestSupport.h"

#include "core/SaveCopy.h"

#include "engine/SettingsStore.h"
#include "engine/SlotFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The quests of the shipped chain, one line each: a record's quest lines and the reader's refusals
// count them, and the chain is the content's to lengthen.
size_t shippedQuests() {
    const std::string table = readFile(std::string(BEDROCKLY_ASSETS_DIR) + "/quest_en.dat");
    return static_cast<size_t>(std::count(table.begin(), table.end(), '\n'));
}

class RunnerSavesTest : public ::testing::Test {
protected:
    // Runs the game headless from `cwd` with these arguments and script (none when empty); `env`
    // goes in front.
    GameRun run(const std::string& cwd, const std::string& args, const std::string& script, const std::string& env = "") {
        const std::string scriptPath = tmp.file("script-" + std::to_string(runs) + ".txt");
        const std::string outPath = tmp.file("out-" + std::to_string(runs) + ".txt");
        const std::string errPath = tmp.file("err-" + std::to_string(runs) + ".txt");
        ++runs;
        writeFile(scriptPath, script);
        fs::create_directories(cwd);
        // No script: the options alone say what the run does (an export, an import).
        const std::string scriptOption = script.empty() ? "" : " --script " + quoted(scriptPath);
        const std::string command = "cd " + quoted(cwd) + " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env +
                                    " " + BEDROCKLY_RUNNER + " --headless --seed 5 --lang en " + args + scriptOption;
        return runCommand(command, outPath, errPath);
    }

    // The assets folder as a path relative to `from`, the way a player types it.
    static std::string assetsFrom(const std::string& from) {
        return fs::relative(BEDROCKLY_ASSETS_DIR, from).string();
    }

    // The store of a data folder, opened as the game opens it, for a look or an edit between runs.
    static std::string storedString(const std::string& data, const std::string& key) {
        eng::SqliteSettingsStore store;
        if (!store.open(data + "/settings.db")) return "<no store>";
        return store.getStringForKey(key, "<none>");
    }
    static int storedInt(const std::string& data, const std::string& key) {
        eng::SqliteSettingsStore store;
        if (!store.open(data + "/settings.db")) return -2;
        return store.getIntegerForKey(key, -1);
    }

    // The coins of the record the game holds, from its state dump (the log goes to stderr).
    static long long coinsIn(const GameRun& r) {
        const size_t at = r.out.find("\"coin\":");
        return at == std::string::npos ? -1 : std::atoll(r.out.c_str() + at + 7);
    }

    // The stored record with other coins on its first line: a played store's stand-in.
    static void setStoredCoins(const std::string& data, long long coins) {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(data + "/settings.db"));
        std::string text = store.getStringForKey("MYINFO", "");
        ASSERT_FALSE(text.empty());
        text.replace(text.find(';') + 1, text.find('\n') - text.find(';') - 1, std::to_string(coins));
        ASSERT_TRUE(storeAsNewest(store, "MYINFO", text));
    }

    // A save text with its lines changed.
    static std::string linesEdited(const std::string& text, const std::function<void(std::vector<std::string>&)>& edit) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) lines.push_back(text.substr(at, text.find('\n', at) - at));
        edit(lines);
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    // Records whole in themselves that the game cannot play on, as the lines of the shipped layout
    // (5 planets, 18 minerals, 20 labs, then the quests) place them. With one planet, play reaches
    // planet 1 and every save from then on is refused; with the last current quest, the next claim
    // overflows.
    static void onlyOnePlanet(std::vector<std::string>& l) {
        l[3] = l[4] = "0;";
        l[5] = "1";
        l.erase(l.begin() + 7, l.begin() + 11);               // the other planets' depths
        l.erase(l.begin() + 8 + 19, l.begin() + 8 + 5 * 19);  // and their stocks
    }
    static void oneResearchShort(std::vector<std::string>& l) {
        l[107] = "19;";
        l.erase(l.begin() + 127);
    }
    static void lastCurrentQuest(std::vector<std::string>& l) { l[128] = "2147483647"; }

    TempDir tmp;
    int runs = 0;
};

const char* const kDumpAndQuit = "frames 3\ndump state\nquit\n";

TEST_F(RunnerSavesTest, RelativeFoldersFromAnotherWorkingFolderStartNewAndPlayedGames) {
    // The same game through a plain relative path and a "./" one, from a folder that is neither
    // the project's nor the data's: each path must mean the same files at every lookup.
    const std::string cwd = tmp.file("somewhere/else");
    for (const std::string data : {"new-data", "./dotted/data"}) {
        SCOPED_TRACE(data);
        const std::string args = "--data " + data + " --assets " + assetsFrom(cwd) + " --start game --planet 0";
        GameRun first = run(cwd, args, kDumpAndQuit);
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err.find("files: "), std::string::npos) << "every lookup finds its file: " << first.err;
        const std::string folder = cwd + "/" + data;
        ASSERT_TRUE(fs::exists(folder + "/settings.db"));
        EXPECT_EQ(coinsIn(first), 50) << "a new player starts from the shipped my.dat";

        // A played folder: its history and its record are the ones read back.
        writeFile(folder + "/history.dat", "a moment of my own;01/02 03:04;0;7\n");
        setStoredCoins(folder, 777);
        GameRun second = run(cwd, args, kDumpAndQuit);
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(coinsIn(second), 777);
        EXPECT_NE(readFile(folder + "/history.dat").find("a moment of my own"), std::string::npos)
            << "the player's history was replaced by the shipped one";
    }

    // Starting files a player puts in a relative writable folder replace the shipped ones.
    const std::string own = cwd + "/own";
    fs::create_directories(own);
    std::string start = readFile(std::string(BEDROCKLY_ASSETS_DIR) + "/my.dat");
    start.replace(start.find(';') + 1, start.find('\n') - start.find(';') - 1, "4242");
    writeFile(own + "/my.dat", start);
    GameRun mine = run(cwd, "--data ./own --assets " + assetsFrom(cwd) + " --start game", kDumpAndQuit);
    ASSERT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(coinsIn(mine), 4242);
}

TEST_F(RunnerSavesTest, StoredSettingsRuleTheFirstScreenAndTheTutorialKeepsThePlayersChoices) {
    const std::string data = tmp.file("data");
    fs::create_directories(data);
    {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(data + "/settings.db"));
        store.setIntegerForKey("SOUND", 0);
        store.setIntegerForKey("VIB", 0);
    }
    // The mining screen's six cards, each closed by a touch anywhere.
    std::string script = "wait 3\n";
    for (int card = 0; card < 6; ++card) script += "tap 20000\nwait 1\n";
    script += "dump tree\nquit\n";
    GameRun played = run(tmp.path(), "--data " + data + " --start game", script);
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(storedInt(data, "SOUND"), 0);
    EXPECT_EQ(storedInt(data, "VIB"), 0);
    EXPECT_EQ(storedInt(data, "T_PLANET"), 0);
    EXPECT_EQ(storedInt(data, "T_END"), 0);

    // The stored flags have effect whichever screen comes first: no card comes back.
    GameRun again = run(tmp.path(), "--data " + data + " --start game", "wait 3\ndump tree\nquit\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.find("tag=20000"), std::string::npos) << "the tutorial came back";
}

TEST_F(RunnerSavesTest, AMissingFlagNeverTurnsAPlayedGameIntoANewOne) {
    const std::string data = tmp.file("data");
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    setStoredCoins(data, 777);
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    {
        // As a tool or a hand might leave it: the flags' rows gone, the records intact.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/settings.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM settings WHERE key IN ('FIRST', 'HOLD')", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 2);
        sqlite3_close(db);
    }
    GameRun r = run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(coinsIn(r), 777);
    EXPECT_NE(r.err.find("\"FIRST\" was missing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"HOLD\" was missing"), std::string::npos) << r.err;
    EXPECT_EQ(storedInt(data, "FIRST"), 1);
    EXPECT_EQ(storedInt(data, "HOLD"), 1);
    EXPECT_NE(storedString(data, "MYINFO").find("777"), std::string::npos);
    EXPECT_NE(storedString(data, "MYINFO_BAK").find("777"), std::string::npos) << "the backup went to the starting file";
}

TEST_F(RunnerSavesTest, ADamagedStoreGoesOnFromTheCopyBesideIt) {
    struct Damage {
        const char* name;
        void (*apply)(const std::string& path);
    };
    const Damage damages[] = {
        {"a page of zeros",
         [](const std::string& path) {
             std::string bytes = readFile(path);
             ASSERT_GT(bytes.size(), 8192u);
             std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\0');
             writeFile(path, bytes);
         }},
        {"cut in half", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
        {"garbage", [](const std::string& path) { writeFile(path, std::string(20000, 'x')); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const std::string data = tmp.file(std::string("data-") + std::to_string(runs));
        ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
        setStoredCoins(data, 777);
        // A second run saves the played record, and its copy, the game's own way.
        ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
        {
            // Everything in the main file, so the damage reaches the records themselves.
            eng::SqliteSettingsStore store;
            ASSERT_TRUE(store.open(data + "/settings.db"));
            for (int i = 0; i < 40; ++i) store.setStringForKey("PADDING_" + std::to_string(i), std::string(400, 'p'));
        }
        fs::remove(data + "/settings.db-wal");
        fs::remove(data + "/settings.db-shm");
        damage.apply(data + "/settings.db");

        GameRun r = run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(coinsIn(r), 777) << r.out;
        EXPECT_NE(r.err.find("going on from the copy myinfo.copy"), std::string::npos) << r.err;
        bool keptAside = false;
        for (const auto& entry : fs::directory_iterator(data))
            keptAside |= entry.path().filename().string().rfind("settings.db.bad-", 0) == 0;
        EXPECT_TRUE(keptAside) << "the damaged store is kept for whoever looks into it";
        EXPECT_NE(storedString(data, "MYINFO").find("777"), std::string::npos);
    }
}

// One bit flipped (count 1) or `count` bytes zeroed in the store's -wal, from byte `at`.
void damageLog(const std::string& data, size_t at, size_t count) {
    std::string log = readFile(data + "/settings.db-wal");
    ASSERT_GT(log.size(), at + count);
    for (size_t i = at; i < at + count; ++i) log[i] = static_cast<char>(count == 1 ? log[i] ^ 0x10 : 0);
    writeFile(data + "/settings.db-wal", log);
}

TEST_F(RunnerSavesTest, AStoreThatReadsBackWholeButOlderOrChangedLosesToTheNewestSave) {
    // Each case: a new game (50 coins) then, through the game's own import, a played one (777);
    // the store is then put back to the first, or one digit of it changed, as a backup tool, a
    // lost log or a bad sector would. The game must go on from the newest save it can prove.
    struct Case {
        const char* name;
        // Whether the import run leaves its commits in the -wal, as a game killed before it closed.
        bool keepLog;
        void (*damage)(const std::string& data, const std::string& firstStore);
        const char* why;
    };
    const Case cases[] = {
        {"an old settings.db put back", false,
         [](const std::string& data, const std::string& first) { fs::copy_file(first, data + "/settings.db", fs::copy_options::overwrite_existing); },
         "older save"},
        {"the -wal deleted", true,
         [](const std::string& data, const std::string&) {
             ASSERT_TRUE(fs::remove(data + "/settings.db-wal"));
             fs::remove(data + "/settings.db-shm");
         },
         "older save"},
        // A bit of the first frame's page: the log's own checksum ends it there.
        {"a flipped bit in the -wal", true, [](const std::string& data, const std::string&) { damageLog(data, 32 + 24 + 100, 1); },
         "older save"},
        {"the -wal's header zeroed", true, [](const std::string& data, const std::string&) { damageLog(data, 0, 32); },
         "older save"},
        {"one digit changed in the stored record", false,
         [](const std::string& data, const std::string&) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open((data + "/settings.db").c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "UPDATE settings SET value = replace(value, ';777' || char(10), ';977' || char(10)) "
                                        "WHERE key = 'MYINFO'", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             EXPECT_EQ(sqlite3_changes(db), 1);
             sqlite3_close(db);
         },
         "checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = tmp.file("data-" + std::to_string(runs));
        ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
        const std::string first = tmp.file("first-" + std::to_string(runs) + ".db");
        fs::copy_file(data + "/settings.db", first);
        ASSERT_EQ(run(tmp.path(), "--data " + data + " --export " + quoted(tmp.file("played.save")), "").status, 0);
        std::string played = readFile(tmp.file("played.save"));
        played.replace(played.find(";50\n"), 4, ";777\n");
        writeFile(tmp.file("played.save"), played);

        // Another connection open through the import keeps the game's close from folding the log
        // into the file; closed without that, the log stays as a killed game leaves it.
        sqlite3* holder = nullptr;
        if (c.keepLog) {
            ASSERT_EQ(sqlite3_open((data + "/settings.db").c_str(), &holder), SQLITE_OK);
            sqlite3_db_config(holder, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            ASSERT_EQ(sqlite3_exec(holder, "SELECT count(*) FROM settings", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const GameRun imported = run(tmp.path(), "--data " + data + " --import " + quoted(tmp.file("played.save")), "");
        if (holder) sqlite3_close(holder);
        ASSERT_EQ(imported.status, 0) << imported.err;
        if (c.keepLog) {
            ASSERT_GT(fs::file_size(data + "/settings.db-wal"), 0u);
        }
        c.damage(data, first);

        GameRun r = run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(coinsIn(r), 777) << r.err;
        EXPECT_NE(r.err.find("going on from the copy myinfo.copy"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(storedString(data, "MYINFO").find(";777\n"), std::string::npos) << "the newest is written back";

        // The older store was never written over the copy: without the store at all, the newest
        // save is still there.
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) fs::remove(data + "/" + name);
        GameRun again = run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(coinsIn(again), 777) << again.err;
    }
}

TEST_F(RunnerSavesTest, ACopyThatIsAFifoOrALinkIsNeitherWaitedOnNorWrittenThrough) {
    struct Case {
        const char* name;
        const char* file;
        bool fifo;
    };
    const Case cases[] = {
        {"a FIFO as myinfo.copy", "myinfo.copy", true},
        {"myinfo.copy a link out of the folder", "myinfo.copy", false},
        // The copy the owned levels had to themselves before, read at launch and then removed.
        {"myhold.copy a link out of the folder", "myhold.copy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = tmp.file("data-" + std::to_string(runs));
        ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
        setStoredCoins(data, 777);
        const std::string copy = data + "/" + c.file;
        // Out of the folder, a two-slot file like the game's own copies (one of them, from an
        // earlier save): a link to it is a file the game would take for its own and write in place.
        const std::string outside = tmp.file("outside-" + std::to_string(runs) + ".copy");
        fs::copy_file(data + "/myinfo.copy", outside);
        fs::remove(copy);
        if (c.fifo) ASSERT_EQ(mkfifo(copy.c_str(), 0644), 0);
        else fs::create_symlink(outside, copy);
        const std::string before = readFile(outside);

        // A launch that waits on the FIFO for ever ends here with the timeout's status instead.
        GameRun r = run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit, "timeout 60");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(coinsIn(r), 777);
        EXPECT_TRUE(readFile(outside) == before) << "written through the link";
        const fs::file_status left = fs::symlink_status(copy);
        if (std::string(c.file) == "myinfo.copy") {
            EXPECT_TRUE(fs::is_regular_file(left)) << "the copy is a file of the folder's own again";
            std::string slot;
            ASSERT_TRUE(eng::SlotFile(copy).read(slot));
            EXPECT_NE(SaveCopy::parse(slot, "MYINFO")["MYINFO"].text.find(";777\n"), std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(left)) << "the old copy goes once the shared one holds the owned levels";
        }
    }
}

TEST_F(RunnerSavesTest, AnImportOrAScriptThatIsNoFileOrFarTooLargeIsRefusedAtOnce) {
    const std::string data = tmp.file("data");
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    setStoredCoins(data, 777);
    const std::string fifo = tmp.file("a-fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Sparse: a gigabyte that costs the disk nothing, as a file grown out of all proportion.
    const std::string huge = tmp.file("huge");
    writeFile(huge, "bedrockly-save 1\n");
    fs::resize_file(huge, 1ull << 30);
    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO to import", "--import " + fifo, 1, "not a regular file"},
        {"a gigabyte to import", "--import " + huge, 1, "larger than"},
        {"a script that never ends", "--start game --script /dev/zero", 2, "larger than"},
        {"a gigabyte of script", "--start game --script " + huge, 2, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No script of the helper's own: the case's arguments say what the run reads.
        const GameRun r = run(tmp.path(), "--data " + data + " " + c.args, "", "timeout 60");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
    EXPECT_EQ(coinsIn(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit)), 777) << "nothing changed";
}

TEST_F(RunnerSavesTest, AFailedLastSaveIsSaidAndEndsTheRunWithAFailureStatus) {
    const std::string data = tmp.file("data");
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    const std::string trigger = tmp.file("disk-full");
    writeFile(trigger, "");
    // Every sync fails as on a full disk; the sanitizer runtime need not come first for the shim.
    const std::string env = "LD_PRELOAD=" + std::string(BEDROCKLY_SYNC_SHIM) + " BEDROCKLY_FAIL_SYNC=" + trigger +
                            " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0";
    GameRun full = run(tmp.path(), "--data " + data + " --start game", "wait 2\nquit\n", env);
    EXPECT_NE(full.status, 0);
    EXPECT_NE(full.err.find("the last save failed (the player record"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("SAVE MYINFO failed"), std::string::npos) << full.err;

    // With room again the same folder plays on, and a clean end says nothing.
    fs::remove(trigger);
    GameRun fine = run(tmp.path(), "--data " + data + " --start game", "wait 2\nquit\n", env);
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(fine.err.find("the last save failed"), std::string::npos) << fine.err;
}

TEST_F(RunnerSavesTest, ASaveExportedAndImportedCarriesAPlayedGameToAnotherFolder) {
    const std::string played = tmp.file("played");
    ASSERT_EQ(run(tmp.path(), "--data " + played + " --start game", kDumpAndQuit).status, 0);
    setStoredCoins(played, 777);
    writeFile(played + "/history.dat", "a moment of my own;01/02 03:04;0;7\n");
    {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(played + "/settings.db"));
        store.setIntegerForKey("SOUND", 0);
        // A reward paid after 2038 needs the clock's 64 bits.
        store.setInt64ForKey("CTIME", 5'000'000'000);
    }
    // The file is named as the player types it, relative to where they stand.
    GameRun out = run(tmp.path(), "--data " + played + " --export carried.save", "");
    ASSERT_EQ(out.status, 0) << out.err;
    ASSERT_TRUE(fs::exists(tmp.file("carried.save")));

    const std::string other = tmp.file("other");
    ASSERT_EQ(run(tmp.path(), "--data " + other + " --start game", kDumpAndQuit).status, 0);
    GameRun in = run(tmp.path(), "--data " + other + " --import carried.save", "");
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.out.find("the save before it is kept in"), std::string::npos) << in.out;
    GameRun after = run(tmp.path(), "--data " + other + " --start game", kDumpAndQuit);
    EXPECT_EQ(coinsIn(after), 777);
    EXPECT_EQ(storedInt(other, "SOUND"), 0);
    {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(other + "/settings.db"));
        EXPECT_EQ(store.getInt64ForKey("CTIME", 0), 5'000'000'000);
    }
    EXPECT_NE(readFile(other + "/history.dat").find("a moment of my own"), std::string::npos);

    // The save it replaced was kept in the same format: importing it goes back.
    std::string before;
    for (const auto& entry : fs::directory_iterator(other))
        if (entry.path().filename().string().rfind("before-import-", 0) == 0) before = entry.path().string();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(run(tmp.path(), "--data " + other + " --import " + before, "").status, 0);
    EXPECT_EQ(coinsIn(run(tmp.path(), "--data " + other + " --start game", kDumpAndQuit)), 50);
}

TEST_F(RunnerSavesTest, AStoredRecordTheGameCannotPlayOnIsTakenAsDamagedAtLaunch) {
    const std::string data = tmp.file("data");
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    setStoredCoins(data, 777);
    // Saved once by the game, so the copy beside the store holds the same record.
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    const std::string good = storedString(data, "MYINFO");
    struct Case {
        const char* name;
        void (*edit)(std::vector<std::string>&);
        std::string why;
    };
    const Case cases[] = {
        {"one planet", onlyOnePlanet, "line 6: the number of planets is 1, but the resource table has 5"},
        {"a research short", oneResearchShort, "line 108: the number of researches is 19, but the lab table has 20"},
        {"the last current quest", lastCurrentQuest, "line 129: the current quest 2147483647 is not one of the " + std::to_string(shippedQuests()) + " quests"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            eng::SqliteSettingsStore store;
            ASSERT_TRUE(store.open(data + "/settings.db"));
            // Stamped as the newest save, so that only the reader's rules can refuse it.
            ASSERT_TRUE(storeAsNewest(store, "MYINFO", linesEdited(good, c.edit)));
        }
        const GameRun r = run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_EQ(coinsIn(r), 777) << "it goes on from the copy";
        // ... and stores that, whole, in place of the damaged one.
        std::vector<std::string> stored;
        linesEdited(storedString(data, "MYINFO"), [&stored](std::vector<std::string>& l) { stored = l; });
        ASSERT_EQ(stored.size(), 130u + shippedQuests());
        EXPECT_EQ(stored[5], "5");
        EXPECT_EQ(stored[107], "20;");
        EXPECT_EQ(stored[128], "4");
    }

    // A reward clock that now - CTIME would overflow on: as never set, so the free stars are
    // offered at once and the clock stored is the map's own.
    {
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(data + "/settings.db"));
        ASSERT_TRUE(store.setInt64ForKey("CTIME", std::numeric_limits<int64_t>::min()));
    }
    const long long launched = static_cast<long long>(std::time(nullptr));
    const GameRun map = run(tmp.path(), "--data " + data + " --start map", "wait 2\ndump tree\nquit\n");
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_NE(map.err.find("CTIME: the stored reward clock -9223372036854775808 is not a time"), std::string::npos) << map.err;
    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(data + "/settings.db"));
    const long long clock = store.getInt64ForKey("CTIME", 0);
    EXPECT_GE(clock, launched - 3600);
    EXPECT_LE(clock, static_cast<long long>(std::time(nullptr)) - 3600);
}

TEST_F(RunnerSavesTest, TheSaveBeforeAnImportNeverTakesTheNameOfOneKeptEarlier) {
    const std::string data = tmp.file("data");
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    setStoredCoins(data, 777);
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --export carried.save", "").status, 0);
    setStoredCoins(data, 888);
    // Saves kept by earlier imports at this very second and, for a clock set back since, later.
    const long long now = static_cast<long long>(std::time(nullptr));
    std::vector<std::string> earlier;
    for (long long t = now - 2; t <= now + 60; ++t) {
        earlier.push_back(data + "/before-import-" + std::to_string(t) + ".save");
        writeFile(earlier.back(), "kept at " + std::to_string(t) + "\n");
    }
    // Two imports, one after the other: the second keeps the save the first put in place.
    std::vector<std::string> kept;
    for (int n = 0; n < 2; ++n) {
        const GameRun in = run(tmp.path(), "--data " + data + " --import carried.save", "");
        ASSERT_EQ(in.status, 0) << in.err;
        const std::string said = "the save before it is kept in ";
        const size_t at = in.out.find(said);
        ASSERT_NE(at, std::string::npos) << in.out;
        kept.push_back(in.out.substr(at + said.size(), in.out.find('\n', at) - at - said.size()));
    }
    EXPECT_NE(kept[0], kept[1]);
    for (const std::string& path : earlier) {
        EXPECT_NE(kept[0], path);
        EXPECT_NE(kept[1], path);
        EXPECT_EQ(readFile(path), "kept at " + path.substr(path.rfind('-') + 1, path.size() - path.rfind('-') - 6) + "\n");
    }
    // The first keeps the player's own save: importing it goes back to it.
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --import " + kept[0], "").status, 0);
    EXPECT_EQ(coinsIn(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit)), 888);
}

TEST_F(RunnerSavesTest, AFileThatIsNotAWholeSaveIsRefusedAndNothingChanges) {
    const std::string data = tmp.file("data");
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit).status, 0);
    setStoredCoins(data, 777);
    ASSERT_EQ(run(tmp.path(), "--data " + data + " --export good.save", "").status, 0);
    const std::string good = readFile(tmp.file("good.save"));
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The file with its player record changed line by line; the section's count follows.
    auto recordEdited = [&good](const std::function<void(std::vector<std::string>&)>& edit) {
        const size_t head = good.find("\nrecord ") + 1;
        const size_t body = good.find('\n', head) + 1;
        const size_t end = good.find("\nowned-levels ") + 1;
        const std::string record = linesEdited(good.substr(body, end - body), edit);
        return good.substr(0, head) + "record " + std::to_string(std::count(record.begin(), record.end(), '\n')) + "\n" +
               record + good.substr(end);
    };
    const std::string onePlanet = recordEdited(onlyOnePlanet);
    const size_t clockAt = good.find("CTIME=");
    const std::string lowestClock =
        good.substr(0, clockAt) + "CTIME=-9223372036854775808" + good.substr(good.find('\n', clockAt));
    struct Case {
        const char* name;
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"a record with one planet", onePlanet, "line 6: the number of planets is 1, but the resource table has 5"},
        {"a research short", recordEdited(oneResearchShort), "line 108: the number of researches is 19, but the lab table has 20"},
        {"a research at the last step 32 bits hold",
         recordEdited([](std::vector<std::string>& l) { l[108 + 6] = "6;2;2147483647;0;0.000000;0.000000;2"; }),
         "line 115: research 6 stands at step 2147483647, which has no next step"},
        {"a current quest past the quests", recordEdited(lastCurrentQuest),
         "line 129: the current quest 2147483647 is not one of the " + std::to_string(shippedQuests()) + " quests"},
        {"a reward clock at the bottom of 64 bits", lowestClock,
         "CTIME -9223372036854775808 is not a time the reward clock can hold"},
        {"another file", "30;777\n", "not a save file of this game"},
        {"a letter in the coins", replaced(";777\n", ";7x7\n"), "the player record"},
        {"a level no table has", replaced("\n0;0;0\n0\n", "\n0;999;0\n0\n"), "the engine level 999"},
        {"owned levels a line short", replaced("owned-levels 13\n", "owned-levels 12\n"), ""},
        {"a setting it does not know", replaced("SOUND=", "LOUDNESS="), "not a setting of this game"},
        {"a switch that is not 0 or 1", replaced("VIB=1", "VIB=7"), "VIB must be 0 or 1"},
        {"a history line of three fields", replaced("history 1\n", "history 2\na;b;1\n"), "text;time;kind;value"},
        // Read back, it wraps past 64 bits, and the export of the game would then be refused.
        {"a history value past 64 bits", replaced("history 1\n", "history 2\na;b;1;311111111110008612933377076028300\n"),
         "is larger than any amount of the game"},
        {"cut short", good.substr(0, good.size() / 2), ""},
        {"something after the end", good + "more\n", "\"end\" and nothing after it"},
    };
    const std::string record = storedString(data, "MYINFO");
    const std::string levels = storedString(data, "MYHOLD");
    const std::string history = readFile(data + "/history.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(tmp.file("bad.save"), c.text);
        GameRun r = run(tmp.path(), "--data " + data + " --import bad.save", "");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot import bad.save"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
        EXPECT_EQ(storedString(data, "MYINFO"), record);
        EXPECT_EQ(storedString(data, "MYHOLD"), levels);
        EXPECT_EQ(readFile(data + "/history.dat"), history);
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_NE(entry.path().filename().string().rfind("before-import-", 0), 0u) << "a refused file keeps nothing aside";
    }
    EXPECT_EQ(coinsIn(run(tmp.path(), "--data " + data + " --start game", kDumpAndQuit)), 777);
}

}  // namespace
