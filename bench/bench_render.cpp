// Cost of drawing one frame of the mining screen, both panels in, with the software renderer at 960 × 640.
#include "app/AppDelegate.h"
#include "app/GameReset.h"
#include "app/PlayerHooks.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "game/SceneGame.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SettingsStore.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "LaunchedGame.h"
#include "MeasuredFrame.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;

// The game launched once on the content of this tree, with a new player's record, drawn into
// memory as a headless run draws it.
struct Game : LaunchedGame {
    Game() : LaunchedGame("bedrockly-render-bench") {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, eng::Renderer::surfaceFormat());
        target = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!target) std::abort();
        renderer = std::make_unique<eng::Renderer>(target);
        eng::Renderer::installTextMeasurer(director);
    }
    ~Game() {
        renderer.reset();
        SDL_DestroyRenderer(target);
        SDL_FreeSurface(surface);
    }

    // Planet 0 as a player first sees it, with the three amplifiers running so their glows are drawn.
    void stage() {
        MyInfoData& me = *Singleton<MyInfoData>::instance();
        me.info.planet = 0;
        for (int id : {6, 7, 8}) {
            MyLab* amp = me.getLabData(id);
            amp->state = 2;
            amp->level = 1;
            amp->ampState = 1;
            amp->timer1 = 0;
        }
    }

    void tap(eng::Vec2 at) {
        director.touchBegan(0, at);
        director.touchEnded(0, at);
    }

    void frame() {
        renderer->draw(director.getRunningScene());
        SDL_RenderPresent(target);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* target = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
};

Game& game() {
    static Game g;
    return g;
}

void BM_DrawMiningFrame(benchmark::State& state) {
    Game& g = game();
    g.director.replaceScene(eng::Scene::create());
    g.director.stepFrame();
    g.stage();
    g.director.replaceScene(SceneGame::scene());
    for (int i = 0; i < 180; ++i) g.director.stepFrame(); // the ship lands
    g.tap({32, 298});                                      // the drill tab
    g.tap({929, 308});                                     // the factory tab
    for (int i = 0; i < 120; ++i) g.director.stepFrame();  // both panels slide in
    for (int i = 0; i < 60; ++i) {                         // every picture and label made once
        g.director.stepFrame();
        g.frame();
    }

    std::vector<double> drawNs;
    drawNs.reserve(static_cast<size_t>(state.max_iterations));
    long long allocs = 0;
    auto made = [&g] {
        const eng::Renderer::Counters& c = g.renderer->counters();
        return c.picturesDecoded + c.textsRasterised + c.placeholdersDrawn;
    };
    const uint64_t madeBefore = made();
    const std::function<void()> draw = [&g] { g.frame(); };
    for (auto _ : state) {
        // The game's own frame is the scene benchmark's business; only the drawing is timed here.
        state.PauseTiming();
        g.director.stepFrame();
        state.ResumeTiming();
        const long long before = allocationCount();
        const auto start = std::chrono::steady_clock::now();
        measuredFrame(draw);
        drawNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        allocs += allocationCount() - before;
    }
    std::nth_element(drawNs.begin(), drawNs.begin() + drawNs.size() / 2, drawNs.end());
    state.counters["median_ms"] = drawNs.empty() ? 0 : drawNs[drawNs.size() / 2] / 1e6;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    // Pictures decoded, labels rasterised and placeholders drawn while measuring: a steady screen makes none.
    state.counters["made_per_frame"] = static_cast<double>(made() - madeBefore) / static_cast<double>(state.iterations());
    state.counters["pictures"] = static_cast<double>(g.renderer->cachedPictureCount());
    state.counters["texts"] = static_cast<double>(g.renderer->cachedTextCount());
}

}  // namespace

// 600 frames are ten seconds of play: the walkers, the drill and the glows all move meanwhile.
BENCHMARK(BM_DrawMiningFrame)->Iterations(600)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
