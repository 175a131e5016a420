// Cost of reading every content table at launch, and of the table lookups made every frame or step.

#include "app/AppDelegate.h"
#include "app/GameReset.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {


// A director reading the shipped content, with the readers' diagnostics out of the timings.
struct Content {
    Content() {
        files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
        director.setFileUtils(&files);
        eng::setLogSink([](const std::string&) {});
    }
    ~Content() {
        resetGameState();
        eng::setLogSink({});
    }
    eng::Director director;
    eng::FileUtils files;
};

// Everything the launch reads, in its order, for one language (0 Korean, 1 English).
void BM_LaunchReadsEveryTable(benchmark::State& state) {
    Content content;
    const char* language = state.range(0) ? "en" : "ko";
    for (auto _ : state) {
        resetGameState();
        AppDelegate app;
        app.setLanguageOption(language);
        std::string error;
        if (!app.launch(&error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_LaunchReadsEveryTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The thirteen level tables alone: the largest share of the lines.
void BM_ReadLevelTables(benchmark::State& state) {
    Content content;
    Singleton<Static>::instance()->setLanguage("ko");
    for (auto _ : state) {
        LevelData levels;
        if (!levels.readLevelData()) {
            state.SkipWithError("a level table is missing or not whole");
            break;
        }
        benchmark::DoNotOptimize(levels.getDrillData().size());
    }
}
BENCHMARK(BM_ReadLevelTables)->Unit(benchmark::kMicrosecond);

// Once per production step: the mineral drawn by depth.
void BM_ResourceIdByDepth(benchmark::State& state) {
    Content content;
    ResourceData resources;
    if (!resources.readRsourceBase() || !resources.readResourceData()) {
        state.SkipWithError("the resource tables are missing or not whole");
        return;
    }
    srand48(1);
    int64_t depth = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resources.getResourceID(static_cast<int>(depth % 5), depth));
        depth = (depth + 37) % 200000;
    }
}
BENCHMARK(BM_ResourceIdByDepth);

// Once per frame: the drill's step interval.
void BM_DrillVelocity(benchmark::State& state) {
    Content content;
    DrillData drill;
    if (!drill.readDrillData()) {
        state.SkipWithError("drill_info.dat is missing or not whole");
        return;
    }
    int64_t depth = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(drill.getVelocity(3, 2, 4, static_cast<int>(depth % 5), depth));
        ++depth;
    }
}
BENCHMARK(BM_DrillVelocity);

}  // namespace

BENCHMARK_MAIN();
