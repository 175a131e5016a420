// A process killed at any moment while saving the history leaves the old file or the new one, whole.
#include "GameTestSupport.h"
#include "KillAtRandom.h"

#include "player/HistoryData.h"

#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

const int kKills = 220;

// Entry k of the log the child writes; long enough that a save takes a while to write.
std::string entryText(int k) { return "entry " + std::to_string(k) + " " + std::string(120, static_cast<char>('a' + k % 26)); }

void addEntry(HistoryData& log, int k) { log.addHistory(entryText(k).c_str(), k % 20, 1000LL * k); }

// Never returns: adds one entry and saves, again and again, until it is killed. Version k of the
// file is therefore the log of entries 0..k, trimmed to its newest 50.
[[noreturn]] void writeForever(int next, KillAtRandom<>& kills) {
    HistoryData log;
    for (int k = 0; k < next; ++k) addEntry(log, k);
    kills.started();
    for (int k = next;; ++k) {
        addEntry(log, k);
        if (!log.saveData()) _exit(3);
    }
}

// The version the file holds: k when it is exactly version k, -1 when it is none of them.
int versionOf(const HistoryData& read, std::string& why) {
    if (read.size() == 0) {
        why = "the file reads as empty";
        return -1;
    }
    const std::string& last = read.entries().get(read.size() - 1)->text;
    const int k = std::atoi(last.c_str() + 6);
    const int first = k >= 49 ? k - 49 : 0;
    if (read.size() != k - first + 1) {
        why = "version " + std::to_string(k) + " with " + std::to_string(read.size()) + " entries";
        return -1;
    }
    for (int i = 0; i < read.size(); ++i) {
        const History* entry = read.entries().get(i);
        const int want = first + i;
        if (entry->text != entryText(want) || entry->kind != want % 20 || entry->value != 1000LL * want ||
            entry->dateTime != "01/01 00:00") {
            why = "entry " + std::to_string(i) + " of version " + std::to_string(k) + " is torn: " + entry->text;
            return -1;
        }
    }
    return k;
}

TEST(HistoryKill, FileIsAlwaysOneWholeVersion) {
    TempDir dir;
    eng::Director director;
    eng::FileUtils files;
    files.setSearchPaths({dir.path()});
    files.setWritablePath(dir.path());
    director.setFileUtils(&files);
    eng::ManualClock clock;
    clock.set(0);
    director.setClock(&clock);

    {
        HistoryData first;
        addEntry(first, 0);
        ASSERT_TRUE(first.saveData());
    }

    KillAtRandom<> kills(20240307u, 8000);
    int seen = 0;
    int advanced = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kKills; ++round) {
        ASSERT_TRUE(kills.round([&] { writeForever(seen + 1, kills); })) << "round " << round;

        HistoryData read;
        read.readData();
        std::string why;
        const int version = versionOf(read, why);
        ASSERT_GE(version, 0) << why << " after kill " << round;
        // Older than what a finished save left would mean a rename was undone.
        ASSERT_GE(version, seen) << "after kill " << round;
        if (version > seen) ++advanced;
        seen = version;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d kills in %.1f s; the file advanced after %d of them, to version %d\n", kKills, seconds, advanced,
                seen);
    // Kills that all landed before the first write would prove nothing.
    EXPECT_GT(advanced, kKills / 10);
}

}  // namespace
