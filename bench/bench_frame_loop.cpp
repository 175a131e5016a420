// Cost of one frame of the engine's loop with many nodes running repeat-forever action chains or timers.
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"

namespace {

void BM_FrameWithRunningActions(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    eng::Director director;
    auto scene = eng::Scene::create();
    director.runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        auto n = eng::Node::create();
        n->setPosition(static_cast<float>(i % 960), static_cast<float>(i % 640));
        scene->addChild(n);
        // Different lengths so that the chains do not all turn over on the same frame.
        const double d = 0.2 + 0.01 * (i % 37);
        n->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::MoveBy::create(d, {10, 5}), eng::ScaleTo::create(d, 1.2f), eng::FadeTo::create(d, 100),
             eng::MoveBy::create(d, {-10, -5}), eng::ScaleTo::create(d, 1.0f), eng::FadeTo::create(d, 255)})));
    }
    for (int i = 0; i < 120; ++i) director.stepFrame(); // warm up: every chain has turned over
    const long long before = allocationCount();
    for (auto _ : state) director.stepFrame();
    const long long allocs = allocationCount() - before;
    // Seconds per running action per frame (shown with an SI prefix: "44n" is 44 ns).
    state.counters["per_action"] = benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// Timers of every kind a scene uses: longer than a frame, not a whole number of frames, shorter
// than a frame, every frame. Every eighth frame is a long one, so the catch-up path runs as well.
void BM_FrameWithTimers(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    eng::Director director;
    auto scene = eng::Scene::create();
    director.runWithScene(scene);
    long long fired = 0;
    const float intervals[] = {0.5f, 0.07f, 0.005f, 0.0f};
    for (int i = 0; i < nodes; ++i) {
        auto n = eng::Node::create();
        scene->addChild(n);
        n->schedule([&fired](float) { ++fired; }, intervals[i % 4], "tick");
    }
    for (int i = 0; i < 120; ++i) director.stepFrame();
    const long long before = allocationCount();
    int frame = 0;
    for (auto _ : state) director.mainLoop(++frame % 8 == 0 ? 0.5 : 1 / 60.0);
    const long long allocs = allocationCount() - before;
    benchmark::DoNotOptimize(fired);
    state.counters["per_timer"] = benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_FrameWithRunningActions)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithTimers)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
