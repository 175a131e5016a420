// Cost of one steady-state frame of the mining screen, headless: drill, production, five walkers, two running amplifiers.
#include "app/AppDelegate.h"
#include "app/GameReset.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/LevelData.h"
#include "game/SceneGame.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "app/PlayerHooks.h"

#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "LaunchedGame.h"
#include "MeasuredFrame.h"

namespace {

// The game launched once on the shipped content, with a new player's record.
struct Game : LaunchedGame {
    Game() : LaunchedGame("bedrockly-bench") {}

    // The planet whose factory and cargo tables reach level 32.
    static constexpr int kPlanet = 4;

    // Deep enough that a drill step comes every few seconds, between the depths at which the
    // events could start, with coins too few for the weather and the spaceship; storage large
    // enough not to fill during a run; every worker and both amplifiers running.
    void stage() {
        MyInfoData& me = *Singleton<MyInfoData>::instance();
        me.info.planet = kPlanet;
        me.info.coin = 0;
        me.getPlanetInfo(kPlanet)->meter = 10125;
        me.setCurrentFactoryLevel(32);
        me.setCurrentCargoLevel(30);
        for (int id = 0; id < 18; ++id) me.setResourceQt(kPlanet, id, 0);
        for (int id = 15; id <= 19; ++id) me.getLabData(id)->state = 2;
        for (int id : {7, 8}) {
            MyLab* amp = me.getLabData(id);
            amp->state = 2;
            amp->level = id == 7 ? 5 : 3;  // runs of 120 s and 3 h
            amp->ampState = 1;
            amp->timer1 = 0;
        }
    }
};

Game& game() {
    static Game g;
    return g;
}

void BM_MiningFrame(benchmark::State& state) {
    Game& g = game();
    // As a change of scene does it: the screen of the previous repetition goes first.
    g.director.replaceScene(eng::Scene::create());
    g.director.stepFrame();
    g.stage();
    g.director.replaceScene(SceneGame::scene());
    // Landing (1.5 s) and the walkers' staggered first walks, then well into the loops.
    for (int i = 0; i < 600; ++i) g.director.stepFrame();

    std::vector<double> frameNs;
    frameNs.reserve(static_cast<size_t>(state.max_iterations));
    const long long before = allocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        measuredFrame(g.director);
        frameNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    const long long allocs = allocationCount() - before;
    std::nth_element(frameNs.begin(), frameNs.begin() + frameNs.size() / 2, frameNs.end());
    state.counters["median_us"] = frameNs.empty() ? 0 : frameNs[frameNs.size() / 2] / 1000.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

}  // namespace

// 6000 frames are 100 s of play, 110 s with the warm-up: shorter than the factory amplifier's
// 120-s run, so both amplifiers run and the walkers loop for the whole measurement.
BENCHMARK(BM_MiningFrame)->Iterations(6000)->Repetitions(9)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
