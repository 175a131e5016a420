// Cost of one save as the game makes it (the player record and the owned levels, the copy beside the store, and the exit's history), in time and in flushes to the disk, on a real store.
#include "FlushCounter.h"

#include "app/AppDelegate.h"
#include "app/GameReset.h"
#include "app/PlayerHooks.h"
#include "core/Singleton.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <sys/vfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The game launched on the shipped content, its store a real file in a folder of its own (under
// the working folder by default, so the figure is the disk's, not a memory file system's).
struct Game {
    Game() {
        eng::setLogSink([](const std::string&) {});
        const char* base = std::getenv("BEDROCKLY_BENCH_DIR");
        std::string folder = (std::filesystem::path(base ? base : ".") / "bedrockly-save-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        writable = folder;
        files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
        files.setWritablePath(writable);
        director.setFileUtils(&files);
        if (!store.open(files.writableFile("settings.db"))) std::abort();
        director.setSettings(&store);

        AppHooks hooks;
        addPlayerHooks(hooks);
        app.setHooks(hooks);
        app.setLanguageOption("en");
        if (!app.launch()) std::abort();
        // A played log: the file holds the most it ever keeps.
        for (int i = 0; i < HistoryData::kSavedEntries; ++i) Singleton<HistoryData>::instance()->addHistory("a sale of minerals", 1, 1000 + i);
    }
    ~Game() {
        store.close();
        std::error_code ignored;
        std::filesystem::remove_all(writable, ignored);
        resetGameState();
        eng::setLogSink({});
    }

    eng::Director director;
    eng::FileUtils files;
    eng::SqliteSettingsStore store;
    AppDelegate app;
    std::string writable;
};

// Where the figures come from: the disk of the folder (a memory file system flushes for free).
std::string filesystemOf(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return "unknown";
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x794C7630: return "overlayfs";
    default: return "filesystem 0x" + [&] {
        char hex[20];
        std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(info.f_type));
        return std::string(hex);
    }();
    }
}

// Flushes per save, counted around each one.
struct Flushes {
    long long total = 0, most = 0, overTwo = 0, before = 0;
    void start() { before = flushCount(); }
    void stop() {
        const long long made = flushCount() - before;
        total += made;
        most = std::max(most, made);
        overTwo += made > 2;
    }
    // Beside the time: the mean, the most any one save made, and how many saves made more than
    // two (the store's own upkeep of its log, folded into the file every thousand pages or so).
    void report(benchmark::State& state, const Game& game) const {
        state.counters["flushes_per_save"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
        state.counters["most_flushes"] = static_cast<double>(most);
        state.counters["saves_over_two"] = static_cast<double>(overTwo);
        state.SetLabel(filesystemOf(game.writable));
    }
};

// What an upgrade leaves to save: a changed record and a changed owned-level save, as the shops
// save them, one after the other (one commit and one write of the copy between them); with the
// history of the visit after them, what the background and the exit save.
void BM_Save(benchmark::State& state, bool withHistory) {
    Game game;
    MyInfoData& record = *Singleton<MyInfoData>::instance();
    LevelData& levels = *Singleton<LevelData>::instance();
    HistoryData& history = *Singleton<HistoryData>::instance();
    int turn = 0;
    Flushes flushes;
    for (auto _ : state) {
        flushes.start();
        record.addCoin(1);
        history.addHistory("a sale of minerals", 1, ++turn);
        // The drill's first two levels change hands, so the owned-level text differs every time.
        levels.getDrillData().get(0)->hold = turn % 2 ? 2 : 1;
        levels.getDrillData().get(1)->hold = turn % 2 ? 1 : 2;
        if (!record.saveMyInfo() || !levels.saveHoldData() || (withHistory && !history.saveData())) {
            state.SkipWithError("a save failed");
            break;
        }
        flushes.stop();
    }
    flushes.report(state, game);
}
BENCHMARK_CAPTURE(BM_Save, upgrade, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, exit, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
