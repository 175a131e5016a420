// Cost of one frame of the engine's loop with many nodes running repeat-forever action chains, timers or armatures.
#include "engine/Action.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "MeasuredFrame.h"

namespace {

void BM_FrameWithRunningActions(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    eng::Director director;
    auto scene = eng::Scene::create();
    director.runWithScene(scene);
    const long long heapBefore = liveHeapBytes();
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
    // The node, its actions and its share of the lists that hold them: what a frame walks through.
    state.counters["bytes_per_node"] = static_cast<double>(liveHeapBytes() - heapBefore) / nodes;
    const long long before = allocationCount();
    for (auto _ : state) measuredFrame(director);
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
    for (auto _ : state) measuredFrame(director, ++frame % 8 == 0 ? 0.5 : 1 / 60.0);
    const long long allocs = allocationCount() - before;
    benchmark::DoNotOptimize(fired);
    state.counters["per_timer"] = benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// A rig of parents and children with keys of their own, a frame swap and movement names too
// long to be stored inside a string: what the mining screen's drill, workers and events play.
const char* const kRig = R"({
  "name": "rig",
  "parts": [
    {"name": "body", "offset": [0, 40], "size": [30, 40]},
    {"name": "leg_near", "parent": "body", "offset": [6, -20], "anchor": [0.5, 1], "size": [8, 24], "z": 1},
    {"name": "leg_far", "parent": "body", "offset": [-6, -20], "anchor": [0.5, 1], "size": [8, 24], "z": -1},
    {"name": "head", "parent": "body", "picture": "head_a.png", "offset": [0, 26], "size": [20, 20]},
    {"name": "tool", "parent": "head", "offset": [14, 0], "size": [10, 4]}
  ],
  "movements": [
    {"name": "walking_with_a_heavy_load", "duration": 0.5, "loop": true,
     "keys": [{"time": 0}, {"time": 0.25, "offset": [0, 3]}, {"time": 0.5}],
     "parts": {
       "leg_near": [{"time": 0, "rotation": -25}, {"time": 0.25, "rotation": 25}, {"time": 0.5, "rotation": -25}],
       "leg_far": [{"time": 0, "rotation": 25}, {"time": 0.25, "rotation": -25}, {"time": 0.5, "rotation": 25}],
       "head": [{"time": 0}, {"time": 0.2, "picture": "head_b.png", "scale": [1, 0.9]}, {"time": 0.4, "picture": "head_a.png"}],
       "tool": [{"time": 0, "opacity": 255}, {"time": 0.5, "rotation": 360, "opacity": 120}]}},
    {"name": "a_once_through_movement", "duration": 0.3,
     "parts": {"body": [{"time": 0}, {"time": 0.3, "scale": 1.5, "offset": [10, 0]}]}}
  ]
})";

// Armatures that loop, and ones whose completion plays the next movement with a blend, each
// posed every frame as the renderer poses it.
void BM_FrameWithArmatures(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    eng::Director director;
    director.getArmatureDataManager().addArmatureFromText(kRig, "rig.ExportJson");
    auto scene = eng::Scene::create();
    director.runWithScene(scene);
    std::vector<eng::RefPtr<eng::Armature>> rigs;
    long long events = 0;
    // Made once: a name built inside the call-back would be the call-back's allocation, not the engine's.
    const std::string walk = "walking_with_a_heavy_load", once = "a_once_through_movement";
    for (int i = 0; i < count; ++i) {
        auto a = eng::Armature::create("rig");
        scene->addChild(a);
        a->getAnimation()->setMovementEventCallFunc(
            [&](eng::Armature* arm, eng::MovementEventType type, const std::string& id) {
                ++events;
                if (type == eng::MovementEventType::Complete) arm->getAnimation()->play(id == once ? walk : once, 6, 0);
            });
        a->getAnimation()->setSpeedScale(0.8f + 0.01f * static_cast<float>(i % 40));
        a->getAnimation()->play(i % 2 ? walk : once, -1, i % 2 ? -1 : 0);
        rigs.push_back(a);
    }
    float sink = 0;
    auto pose = [&] {
        for (const auto& a : rigs) sink += a->partPoses()[4].transform.tx;
    };
    for (int i = 0; i < 120; ++i) {
        director.stepFrame();
        pose();
    }
    const long long before = allocationCount();
    for (auto _ : state) {
        measuredFrame(director);
        pose();
    }
    const long long allocs = allocationCount() - before;
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(events);
    state.counters["per_armature"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

} // namespace

// The smallest size is a scene that stays in the cache, where the loop does not fetch ahead; the
// largest no longer fits in the caches, so it shows what the layout of a node costs.
BENCHMARK(BM_FrameWithRunningActions)->Arg(500)->Arg(2000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithTimers)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithArmatures)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
