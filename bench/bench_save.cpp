// Cost of one full save as the game makes it: the player record, the owned levels, the history and the outside copies, all durable, on a real store.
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

// What a sale or an upgrade leaves to save: a changed record, a changed owned-level save and one new
// history entry, each written durably with its outside copy.
void BM_FullSave(benchmark::State& state) {
    Game game;
    MyInfoData& record = *Singleton<MyInfoData>::instance();
    LevelData& levels = *Singleton<LevelData>::instance();
    HistoryData& history = *Singleton<HistoryData>::instance();
    int turn = 0;
    for (auto _ : state) {
        record.addCoin(1);
        history.addHistory("a sale of minerals", 1, ++turn);
        // The drill's first two levels change hands, so the owned-level text differs every time.
        levels.getDrillData().get(0)->hold = turn % 2 ? 2 : 1;
        levels.getDrillData().get(1)->hold = turn % 2 ? 1 : 2;
        if (!record.saveMyInfo() || !levels.saveHoldData()) {
            state.SkipWithError("a save failed");
            break;
        }
    }
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
