// The real game over a failing disk: each file call of a save sequence failed in turn, a full disk, a read-only folder, a store locked by another process at launch and during play.
#include "GameTestSupport.h"

#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A sanitizer finding exits with its own status, so it cannot pass for the game's own status 1.
const char* const kSanitizers = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:exitcode=86 "
                                "UBSAN_OPTIONS=halt_on_error=1:exitcode=86";

// Runs the game headless on `data` with this script; `env` goes in front.
GameRun runGame(const std::string& work, const std::string& data, const std::string& script, const std::string& env,
                const std::string& name) {
    const std::string scriptPath = work + "/" + name + ".txt";
    writeFile(scriptPath, script);
    const std::string outPath = work + "/" + name + ".out";
    const std::string errPath = work + "/" + name + ".err";
    const std::string command = "cd " + quoted(work) + " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                kSanitizers + " " + env + " " + BEDROCKLY_RUNNER +
                                " --headless --seed 5 --lang en --start game --planet 0 --data " + quoted(data) +
                                " --script " + quoted(scriptPath);
    return runCommand(command, outPath, errPath);
}

// A played folder as the sequence starts from: the tutorial's cards gone, coins enough to buy.
const char* const kCloseCards =
    "wait 3\ntap 20000\nwait 1.2\ntap 20000\nwait 1.2\ntap 20000\nwait 1.2\n"
    "tap 20000\nwait 1.2\ntap 20000\nwait 1.2\ntap 20000\nwait 1.2\nquit\n";
const long long kStartCoins = 100000;
// What the store needs to open on a tmpfs (its shared memory) and not much more.
const uintmax_t kRoomToOpen = 40 * 1024;

// A sale (the record and the history), a drill head bought (the record and the owned levels),
// each followed by a look at the screen, then the exit's three saves.
const char* const kSaveSequence =
    "wait 2\ntap 900/121\nwait 40\ntap 1004/102\nwait 1\ndump tree\n"
    "tap 1004/115\nwait 1\ntap 900/200\nwait 0.6\ntap 1010/10/12/31/19\nwait 1.2\ndump tree\n"
    "tap 19000\ntap 1010/10/22\nwait 0.6\ndump state\nquit\n";
const char* const kReadBack = "frames 3\ndump state\nquit\n";

const char* const kSaveFailedText = "Your progress could not be saved!";

long long field(const std::string& dump, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = dump.rfind(key);
    return at == std::string::npos ? -1 : std::atoll(dump.c_str() + at + key.size());
}

// The stored record with these coins and, on the first planet, a kept stock of the minerals the
// first drill head costs (kept, so the sale leaves them).
void setUpPlayedRecord(const std::string& data, long long coins) {
    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(data + "/settings.db"));
    std::vector<std::string> lines;
    std::istringstream in(store.getStringForKey("MYINFO", ""));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 16u);
    ASSERT_EQ(lines[12], "0") << "the first planet's stocks follow";
    lines[0] = lines[0].substr(0, lines[0].find(';') + 1) + std::to_string(coins);
    lines[15] = lines[16] = "1000;1";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    ASSERT_TRUE(storeAsNewest(store, "MYINFO", text));
}

// The coins on the screen at the first look (the coin bar's number).
long long shownCoins(const std::string& tree) {
    const size_t at = tree.find("name=fonts/coin_number.png");
    const size_t text = at == std::string::npos ? at : tree.find("text=\"", at);
    return text == std::string::npos ? -1 : std::atoll(tree.c_str() + text + 6);
}

size_t lineCount(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// The lines of the game's log that tell of a failure, as a player's support would grep for them.
std::vector<std::string> failureLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.find("failed") != std::string::npos || line.find("cannot") != std::string::npos ||
            line.find("could not") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

bool sanitizerSpoke(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
}

class StorageFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepared = tmp.file("prepared");
        const GameRun prep = runGame(tmp.path(), prepared, kCloseCards, "", "prep");
        ASSERT_EQ(prep.status, 0) << prep.err;
        setUpPlayedRecord(prepared, kStartCoins);
        // Saved once by the game, so the copy beside the store holds the same record.
        ASSERT_EQ(runGame(tmp.path(), prepared, "frames 3\nquit\n", "", "prep2").status, 0);
    }

    std::string freshCopy(const std::string& name) {
        const std::string data = tmp.file(name);
        fs::copy(prepared, data, fs::copy_options::recursive);
        return data;
    }

    std::string shim(const std::string& data, const std::string& extra) const {
        return "LD_PRELOAD=" + std::string(BEDROCKLY_IO_SHIM) + " BEDROCKLY_IO_DIR=" + quoted(data) + " " + extra;
    }

    TempDir tmp;
    std::string prepared;
};

TEST_F(StorageFaultsTest, EveryFileCallOfASaveSequenceFailedInTurnCostsNothingStoredBefore) {
    // The sequence without a fault: how many calls it makes, and what it ends with.
    const std::string clean = freshCopy("clean");
    const std::string cleanLog = tmp.file("clean.calls");
    const GameRun played = runGame(tmp.path(), clean, kSaveSequence, shim(clean, "BEDROCKLY_IO_LOG=" + cleanLog), "clean");
    ASSERT_EQ(played.status, 0) << played.err;
    const long long soldAndBought = field(played.out, "coin");
    const long long drill = field(played.out, "drillLevel");
    ASSERT_GT(drill, 0) << "the sequence buys a drill head: " << played.out.substr(0, 2000);
    const long long sold = shownCoins(played.out);
    ASSERT_GT(sold, kStartCoins) << "the sequence sells";
    const size_t calls = lineCount(readFile(cleanLog));
    ASSERT_GT(calls, 50u) << "the shim sees the game's file calls";
    // Read back as every faulty run is: the reading run writes its exit saves too.
    ASSERT_EQ(runGame(tmp.path(), clean, kReadBack, "", "clean-after").status, 0);
    const size_t historyLines = lineCount(readFile(clean + "/history.dat"));

    struct Outcome {
        GameRun faulty, after;
        std::string failedCall, history;
    };
    std::vector<Outcome> outcomes(calls + 1);
    std::atomic<size_t> next{1};
    auto worker = [&] {
        for (size_t k = next++; k <= calls; k = next++) {
            const std::string name = "k" + std::to_string(k);
            const std::string data = freshCopy(name);
            const std::string log = tmp.file(name + ".calls");
            Outcome& o = outcomes[k];
            o.faulty = runGame(tmp.path(), data, kSaveSequence,
                               shim(data, "BEDROCKLY_IO_FAIL_AT=" + std::to_string(k) + " BEDROCKLY_IO_LOG=" + log), name);
            std::istringstream in(readFile(log));
            for (std::string line; std::getline(in, line);)
                if (line.find(" FAILED") != std::string::npos) o.failedCall = line;
            o.after = runGame(tmp.path(), data, kReadBack, "", name + "-after");
            o.history = readFile(data + "/history.dat");
            fs::remove_all(data);
        }
    };
    std::vector<std::thread> threads;
    const unsigned count = std::max(2u, std::min(8u, std::thread::hardware_concurrency() / 2));
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    int failedSaves = 0, failedExits = 0;
    for (size_t k = 1; k <= calls; ++k) {
        const Outcome& o = outcomes[k];
        SCOPED_TRACE("call " + std::to_string(k) + " failed: " + o.failedCall);
        ASSERT_TRUE(o.faulty.status == 0 || o.faulty.status == 1) << "status " << o.faulty.status << "\n" << o.faulty.err;
        EXPECT_FALSE(sanitizerSpoke(o.faulty.err)) << o.faulty.err;
        ASSERT_EQ(o.after.status, 0) << o.after.err;

        const std::vector<std::string> lines = failureLines(o.faulty.err);
        const bool saveFailed = o.faulty.err.find("SAVE MYINFO failed") != std::string::npos ||
                                o.faulty.err.find("SAVE HOLE failed") != std::string::npos;
        failedSaves += saveFailed;
        // Said, and briefly: one fault is not a page of log.
        if (saveFailed) {
            EXPECT_LE(lines.size(), 4u) << o.faulty.err;
        }

        // Nothing stored before the fault is lost, and what it kept from being stored is stored
        // by the next save that can: after a clean exit, the whole sequence is there.
        const long long coins = field(o.after.out, "coin");
        if (o.faulty.status == 0) {
            EXPECT_EQ(coins, soldAndBought) << o.faulty.err;
            EXPECT_EQ(field(o.after.out, "drillLevel"), drill) << o.faulty.err;
            EXPECT_EQ(lineCount(o.history), historyLines) << o.faulty.err;
            // A save that failed before the exit was shown to the player while they played.
            if (saveFailed) {
                EXPECT_NE(o.faulty.out.find(kSaveFailedText), std::string::npos) << o.faulty.err;
            }
        } else {
            ++failedExits;
            EXPECT_TRUE(o.faulty.err.find("the last save failed") != std::string::npos ||
                        o.faulty.err.find("cannot open the settings store") != std::string::npos ||
                        o.faulty.err.find("cannot lock the data folder") != std::string::npos)
                << o.faulty.err;
            EXPECT_TRUE(coins == kStartCoins || coins == sold || coins == soldAndBought) << coins;
        }
        EXPECT_GE(lineCount(o.history), 1u) << "the history is never emptied";
    }
    std::printf("[ figures  ] %zu file calls failed in turn; %d runs logged a failed save, %d ended with the last save failed\n",
                calls, failedSaves, failedExits);
}


TEST_F(StorageFaultsTest, AFullDiskAReadOnlyFolderAndALockedStoreLoseNothingStored) {
    // `someLanded`: the first saves may still find room before the disk is full.
    auto check = [&](const char* what, const GameRun& faulty, const std::string& data, bool someLanded = false) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(faulty.status == 0 || faulty.status == 1) << faulty.err;
        EXPECT_FALSE(sanitizerSpoke(faulty.err)) << faulty.err;
        const GameRun after = runGame(tmp.path(), data, kReadBack, "", std::string(what) + "-after");
        ASSERT_EQ(after.status, 0) << after.err;
        // Nothing lost: the record from before the sequence, or with the sale that still landed.
        if (someLanded) EXPECT_GE(field(after.out, "coin"), kStartCoins) << faulty.err;
        else EXPECT_EQ(field(after.out, "coin"), kStartCoins) << faulty.err;
        EXPECT_EQ(field(after.out, "drillLevel"), 0);
    };

    {
        // A real full disk where a tmpfs can be mounted (root, or a user namespace); else the
        // shim gives ENOSPC to every call that needs room.
        const std::string data = tmp.file("full");
        fs::create_directories(data);
        // BEDROCKLY_TEST_NO_TMPFS=1 tries the shim's way where a mount would work.
        const bool mounted = std::getenv("BEDROCKLY_TEST_NO_TMPFS") == nullptr &&
                             ::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=256k") == 0;
        std::string env;
        if (mounted) {
            fs::copy(prepared, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            // Fill what is left, as another app would.
            writeFile(data + "/filler", "");
            FILE* filler = std::fopen((data + "/filler").c_str(), "wb");
            ASSERT_NE(filler, nullptr);
            const std::string block(4096, 'f');
            while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
            }
            std::fclose(filler);
            // Full before launch: the store cannot even map its shared memory. The game says so
            // and stops before anything is played (and so before anything could be lost).
            const GameRun before = runGame(tmp.path(), data, kReadBack, "", "full-at-launch");
            EXPECT_EQ(before.status, 1);
            EXPECT_NE(before.err.find("cannot open the settings store"), std::string::npos) << before.err;
            // Room enough to open and read, not to commit: the disk fills up during play.
            fs::resize_file(data + "/filler", fs::file_size(data + "/filler") - kRoomToOpen);
        } else {
            fs::remove(data);
            fs::copy(prepared, data, fs::copy_options::recursive);
            // The room runs out at the first commit after the launch has opened the store.
            const std::string counting = freshCopy("full-counted");
            const std::string log = tmp.file("full.calls");
            ASSERT_EQ(runGame(tmp.path(), counting, kSaveSequence, shim(counting, "BEDROCKLY_IO_LOG=" + log), "full-count")
                          .status,
                      0);
            std::istringstream calls(readFile(log));
            long firstCommit = 0;
            for (std::string line; std::getline(calls, line) && firstCommit == 0;)
                if (line.find("write64 settings.db-wal") != std::string::npos) firstCommit = std::atol(line.c_str());
            ASSERT_GT(firstCommit, 0);
            env = shim(data, "BEDROCKLY_IO_FULL=1 BEDROCKLY_IO_FAIL_AT=" + std::to_string(firstCommit));
        }
        std::printf("[ figures  ] full disk: %s\n", mounted ? "a 256 KiB tmpfs, filled" : "the shim's ENOSPC");
        const GameRun full = runGame(tmp.path(), data, kSaveSequence, env, "full");
        EXPECT_EQ(full.status, 1) << full.err;
        EXPECT_NE(full.err.find("SAVE MYINFO failed"), std::string::npos) << full.err;
        EXPECT_NE(full.out.find(kSaveFailedText), std::string::npos) << "the player is told while playing";
        EXPECT_NE(full.err.find("the last save failed"), std::string::npos) << full.err;
        if (mounted) {
            fs::remove(data + "/filler");
            check("full disk", full, data, true);
            // With room again, the same folder saves.
            const GameRun room = runGame(tmp.path(), data, kSaveSequence, "", "room");
            EXPECT_EQ(room.status, 0) << room.err;
            EXPECT_NE(runGame(tmp.path(), data, kReadBack, "", "room-after").out.find("\"drillLevel\":1"),
                      std::string::npos);
            fs::copy(data, tmp.file("full-kept"), fs::copy_options::recursive);
            EXPECT_EQ(::umount(data.c_str()), 0) << std::strerror(errno);
        } else {
            check("full disk", full, data, true);
        }
    }

    {
        // Read-only by a read-only mount where the test may make one (root ignores permissions),
        // else by the permissions.
        const std::string data = freshCopy("readonly");
        bool mounted = false;
        if (::geteuid() == 0) {
            mounted = ::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                      ::mount(nullptr, data.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        } else {
            for (const auto& entry : fs::directory_iterator(data)) ::chmod(entry.path().c_str(), 0444);
            ::chmod(data.c_str(), 0555);
        }
        if (::geteuid() != 0 || mounted) {
            const GameRun ro = runGame(tmp.path(), data, kSaveSequence, "", "readonly");
            EXPECT_EQ(ro.status, 1) << ro.err;
            EXPECT_NE(ro.err.find("read-only"), std::string::npos) << ro.err;
            if (mounted) EXPECT_EQ(::umount(data.c_str()), 0);
            else {
                ::chmod(data.c_str(), 0755);
                for (const auto& entry : fs::directory_iterator(data)) ::chmod(entry.path().c_str(), 0644);
            }
            check("read-only folder", ro, data);
        }
        std::printf("[ figures  ] read-only folder: %s\n",
                    mounted ? "a read-only bind mount" : ::geteuid() == 0 ? "not made (no mount)" : "permissions");
    }

    {
        // Another process holds the write lock for the whole run (a second copy of the game, a
        // tool): the game says so and changes nothing; once it lets go, the game saves.
        const std::string data = freshCopy("locked");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/settings.db").c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const GameRun locked = runGame(tmp.path(), data, kSaveSequence, "", "locked");
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_EQ(locked.status, 1) << locked.err;
        EXPECT_NE(locked.err.find("locked"), std::string::npos) << locked.err;
        check("locked store", locked, data);
        const GameRun free = runGame(tmp.path(), data, kSaveSequence, "", "unlocked");
        EXPECT_EQ(free.status, 0) << free.err;
    }
}

TEST_F(StorageFaultsTest, ALogOrIndexBesideTheStoreThatCannotBeWrittenKeepsTheStoreAndThePlayerIsTold) {
    // Problems of the folder, not of the file: the store must be kept as it is (never set aside as
    // damaged, which would reset the settings and the reward clock), the game must play on from
    // it, and every save must fail and say so until the folder is put right.
    struct Case {
        const char* name;
        // Makes the obstacle; the prefix the game is run with, to run it as the player it stops.
        std::string (*make)(const std::string& data);
        void (*clear)(const std::string& data);
        const char* why;
    };
    const Case cases[] = {
        {"a -shm that is a folder",
         [](const std::string& data) {
             fs::create_directory(data + "/settings.db-shm");
             return std::string();
         },
         [](const std::string& data) { fs::remove(data + "/settings.db-shm"); }, "its -shm is a folder"},
        // Left by a run of the game as someone else: root ignores the permissions, so root runs
        // the game as nobody on a folder nobody owns.
        {"a -wal the player cannot write",
         [](const std::string& data) {
             writeFile(data + "/settings.db-wal", "");
             if (::geteuid() != 0) {
                 ::chmod((data + "/settings.db-wal").c_str(), 0444);
                 return std::string();
             }
             ::chmod(fs::path(data).parent_path().c_str(), 0755);
             for (const auto& entry : fs::directory_iterator(data))
                 if (entry.path().filename() != "settings.db-wal") ::chown(entry.path().c_str(), 65534, 65534);
             ::chown(data.c_str(), 65534, 65534);
             return std::string("setpriv --reuid=65534 --regid=65534 --clear-groups");
         },
         [](const std::string& data) { fs::remove(data + "/settings.db-wal"); }, "its -wal cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = freshCopy("beside-" + std::to_string(&c - cases));
        {
            eng::SqliteSettingsStore store;
            ASSERT_TRUE(store.open(data + "/settings.db"));
            ASSERT_TRUE(store.setIntegerForKey("SOUND", 0));
        }
        const std::string as = c.make(data);
        // The record as the launch found it first, then the sale and the purchase that cannot be kept.
        const std::string command = "cd " + quoted(tmp.path()) + " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                    kSanitizers + " " + as + " " + BEDROCKLY_RUNNER +
                                    " --headless --seed 5 --lang en --start game --planet 0 --data " + quoted(data) +
                                    " --script " + quoted(tmp.file("beside.txt"));
        writeFile(tmp.file("beside.txt"), std::string("dump state\n") + kSaveSequence);
        const GameRun r = runCommand(command, tmp.file("beside.out"), tmp.file("beside.err"));
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("can be read but not written"), std::string::npos) << r.err;
        EXPECT_EQ(field(r.out.substr(0, r.out.find('}') + 1), "coin"), kStartCoins) << "played from the store";
        EXPECT_NE(r.out.find(kSaveFailedText), std::string::npos) << "the player is told while playing";
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("the last save failed"), std::string::npos) << r.err;
        EXPECT_FALSE(sanitizerSpoke(r.err)) << r.err;
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos) << "set aside as damaged";

        // Put right, the same store goes on with the player's settings and nothing lost.
        c.clear(data);
        if (!as.empty())
            for (const auto& entry : fs::recursive_directory_iterator(data)) ::chown(entry.path().c_str(), 0, 0);
        eng::SqliteSettingsStore store;
        ASSERT_TRUE(store.open(data + "/settings.db"));
        EXPECT_EQ(store.getIntegerForKey("SOUND", 1), 0) << "the settings were reset";
        store.close();
        const GameRun after = runGame(tmp.path(), data, kReadBack, "", "beside-after");
        ASSERT_EQ(after.status, 0) << after.err;
        EXPECT_EQ(field(after.out, "coin"), kStartCoins);
    }
}

TEST_F(StorageFaultsTest, AHistoryThatCannotBeReadIsReadAgainOrLeftAloneAndNeverCallsTheRunLost) {
    const std::string own = "a moment of my own;01/02 03:04;0;7\n";
    struct Case {
        const char* name;
        // Opens of history.dat that fail, from the launch's first (the shim counts no other file).
        int failedReads;
        bool folder;
        // The run's sale is in the file after it: the log was read and saved with it.
        bool read;
    };
    const Case cases[] = {
        {"one read failing: the second reads it", 1, false, true},
        {"both reads failing", 2, false, false},
        {"a folder in its place", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = freshCopy("history-" + std::to_string(&c - cases));
        const std::string history = data + "/history.dat";
        fs::remove(history);
        if (c.folder) fs::create_directory(history);
        else writeFile(history, own);
        const std::string env = c.failedReads == 0 ? ""
                                                    : shim(data, "BEDROCKLY_IO_ONLY=history.dat BEDROCKLY_IO_FAIL_AT=1 BEDROCKLY_IO_FAIL_COUNT=" +
                                                                     std::to_string(c.failedReads));
        const GameRun r = runGame(tmp.path(), data, kSaveSequence, env, "history-" + std::to_string(&c - cases));
        EXPECT_FALSE(sanitizerSpoke(r.err)) << r.err;
        // Every record was stored: the run is not lost, whatever became of the history.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("the last save failed"), std::string::npos) << r.err;
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(history));
        } else if (c.read) {
            EXPECT_EQ(readFile(history).rfind(own, 0), 0u) << readFile(history);
            EXPECT_GT(lineCount(readFile(history)), 1u) << "the run's entries were not written";
        } else {
            EXPECT_EQ(readFile(history), own) << "a file that could not be read was written over";
        }
        if (!c.read) {
            EXPECT_NE(r.err.find("history.dat could not be read at launch"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("the history of this run could not be written"), std::string::npos) << r.err;
        }
        EXPECT_EQ(runGame(tmp.path(), data, kReadBack, "", "history-after").out.find("\"drillLevel\":0"), std::string::npos)
            << "the purchase was kept";
    }
}

TEST_F(StorageFaultsTest, AStoreLockedByAnotherProcessDuringPlayCostsNothingOnceItIsFree) {
    // What the sequence ends with when nothing is in its way.
    const std::string clean = freshCopy("lock-clean");
    ASSERT_EQ(runGame(tmp.path(), clean, kSaveSequence, "", "lock-clean").status, 0);
    const GameRun cleanAfter = runGame(tmp.path(), clean, kReadBack, "", "lock-clean-after");
    ASSERT_EQ(cleanAfter.status, 0) << cleanAfter.err;
    const long long soldAndBought = field(cleanAfter.out, "coin");
    const long long drill = field(cleanAfter.out, "drillLevel");
    ASSERT_GT(drill, 0);
    const size_t historyLines = lineCount(readFile(clean + "/history.dat"));

    // The game stops just after the sale's commit returned (at its write of the copy, outside
    // the store), while another process takes the store's write lock; the lock is let go once the
    // next commit, the drill head's, has given up waiting for it.
    const std::string data = freshCopy("lock-midplay");
    const std::string pause = tmp.file("lock.pause");
    const std::string errPath = tmp.file("lock-midplay.err");
    GameRun played;
    std::atomic<bool> ended{false};
    std::thread game([&] {
        played = runGame(tmp.path(), data, kSaveSequence,
                         shim(data, "BEDROCKLY_IO_PAUSE_ON='pwrite myinfo.copy' BEDROCKLY_IO_PAUSE_FILE=" + quoted(pause)),
                         "lock-midplay");
        ended = true;
    });
    auto waitFor = [&](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && !ended && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    };
    const bool paused = waitFor([&] { return fs::exists(pause); });
    sqlite3* other = nullptr;
    bool lockTaken = false;
    std::string storedWhileLocked;
    bool failureLogged = false;
    if (paused && sqlite3_open((data + "/settings.db").c_str(), &other) == SQLITE_OK) {
        lockTaken = sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = 'MYINFO'", -1, &select, nullptr) == SQLITE_OK &&
            sqlite3_step(select) == SQLITE_ROW)
            storedWhileLocked = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        sqlite3_finalize(select);
        fs::remove(pause);
        if (lockTaken) failureLogged = waitFor([&] { return readFile(errPath).find("database is locked") != std::string::npos; });
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);
    fs::remove(pause);
    game.join();

    ASSERT_TRUE(paused) << "the game never reached its write of the copy: " << played.err;
    ASSERT_TRUE(lockTaken) << "the game held the store's lock at its write of the copy";
    ASSERT_TRUE(failureLogged) << played.err;
    // The sale was stored before the lock, and the lock did not take it away.
    EXPECT_GT(std::atoll(storedWhileLocked.c_str() + storedWhileLocked.find(';') + 1), kStartCoins) << storedWhileLocked;
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_FALSE(sanitizerSpoke(played.err)) << played.err;
    // One line says why, beside the save's own; the player is told while playing, and the game
    // goes on with the purchase in memory.
    size_t lockedLines = 0;
    for (const std::string& line : failureLines(played.err))
        lockedLines += line.find("(at the write lock): database is locked") != std::string::npos;
    EXPECT_EQ(lockedLines, 1u) << played.err;
    EXPECT_LE(failureLines(played.err).size(), 2u) << played.err;
    EXPECT_NE(played.err.find("SAVE MYINFO failed"), std::string::npos) << played.err;
    EXPECT_NE(played.out.find(kSaveFailedText), std::string::npos) << "the player is told while playing";
    EXPECT_EQ(field(played.out, "drillLevel"), drill);
    // The next saves that could, once the lock was gone, stored everything.
    const GameRun after = runGame(tmp.path(), data, kReadBack, "", "lock-midplay-after");
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(field(after.out, "coin"), soldAndBought);
    EXPECT_EQ(field(after.out, "drillLevel"), drill);
    EXPECT_EQ(lineCount(readFile(data + "/history.dat")), historyLines);
}

}  // namespace
