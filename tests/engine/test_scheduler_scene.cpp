// Timers, per-frame updates, scene replacement order, touch routing and notifications of the core.
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

void frames(Director& d, int n) {
    for (int i = 0; i < n; ++i) d.stepFrame();
}

struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<uint64_t> expectedFrames; // within the first 40 frames
};

void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerTable : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTable, FiresOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    Director d;
    auto scene = Scene::create();
    d.runWithScene(scene);
    std::vector<uint64_t> fired;
    scene->schedule([&](float) { fired.push_back(d.getFrameIndex()); }, c.interval, c.repeat, c.delay, "t");
    frames(d, 40);
    EXPECT_EQ(fired, c.expectedFrames);
}

INSTANTIATE_TEST_SUITE_P(Scheduler, TimerTable, ::testing::Values(
    TimerCase{"every_tenth_forever", 10 / 60.0f, Node::kRepeatForever, 0, {10, 20, 30, 40}},
    TimerCase{"repeat_two_more", 10 / 60.0f, 2, 0, {10, 20, 30}},
    TimerCase{"delay_then_interval", 10 / 60.0f, 1, 5 / 60.0f, {5, 15}},
    TimerCase{"once_after_delay", 0, 0, 0.5f, {30}},
    TimerCase{"every_frame_three", 0, 2, 0, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// How many times a timer of this interval fires by frame time `seconds`: once per whole interval,
// with the engine's time tolerance. The timer's float interval is what it really runs on.
long firingsBy(double seconds, float interval) {
    return static_cast<long>(std::floor((seconds + kTimeEpsilon) / static_cast<double>(interval)));
}

TEST(Scheduler, RepeatingTimerKeepsItsAverageRateOverALongRun) {
    struct Case {
        const char* name;
        float interval;
        double evenFrame, oddFrame; // frame times alternate, as on a device missing every other vsync
        int frames;
    };
    const Case cases[] = {
        {"0.07 s is 4.2 frames", 0.07f, 1 / 60.0, 1 / 60.0, 600},
        {"0.1 s at 60 fps", 0.1f, 1 / 60.0, 1 / 60.0, 600},
        {"0.25 s is 15 frames", 0.25f, 1 / 60.0, 1 / 60.0, 600},
        {"0.005 s is shorter than a frame", 0.005f, 1 / 60.0, 1 / 60.0, 600},
        {"0.1 s at 30 fps", 0.1f, 1 / 30.0, 1 / 30.0, 300},
        {"0.07 s on uneven frames", 0.07f, 1 / 30.0, 1 / 90.0, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director d;
        auto scene = Scene::create();
        d.runWithScene(scene);
        long fired = 0;
        int mostInOneFrame = 0;
        int thisFrame = 0;
        scene->schedule([&](float) { ++fired; ++thisFrame; }, c.interval, "rate");
        double time = 0;
        for (int i = 0; i < c.frames; ++i) {
            const double dt = i % 2 == 0 ? c.evenFrame : c.oddFrame;
            thisFrame = 0;
            d.mainLoop(dt);
            time += dt;
            mostInOneFrame = std::max(mostInOneFrame, thisFrame);
        }
        EXPECT_EQ(fired, firingsBy(time, c.interval));
        // Carrying the remainder must not bunch firings up: never more than a frame can hold.
        EXPECT_LE(mostInOneFrame, static_cast<int>(std::ceil(std::max(c.evenFrame, c.oddFrame) / c.interval)));
    }
}

TEST(Scheduler, LongFrameFiresOncePerMissedIntervalUpToTheCap) {
    constexpr double kFrame = 1 / 60.0;
    constexpr double kLongFrame = 2.0;
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        long inLongFrame;   // expected firings during the long frame; -1: interval arithmetic
        long after;         // expected firings during the next 60 frames; -1: interval arithmetic
    };
    const Case cases[] = {
        {"0.1 s catches up 20 times", 0.1f, Node::kRepeatForever, -1, -1},
        {"0.5 s catches up 4 times", 0.5f, Node::kRepeatForever, -1, -1},
        // 400 intervals missed: the cap fires, the rest are dropped and the rhythm resumes.
        {"0.005 s is capped", 0.005f, Node::kRepeatForever, Scheduler::kMaxCatchUpFirings, -1},
        {"every frame fires once", 0, Node::kRepeatForever, 1, 60},
        {"a repeat count ends inside the long frame", 0.1f, 4, 4, 0},
        // 200 calls promised: 33 before, 64 in the long frame, the other 103 later at the normal rate.
        {"a repeat count beyond the cap is kept", 0.005f, 199, Scheduler::kMaxCatchUpFirings, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director d;
        auto scene = Scene::create();
        d.runWithScene(scene);
        long fired = 0;
        scene->schedule([&](float) { ++fired; }, c.interval, c.repeat, 0, "catch-up");
        frames(d, 10);
        const double before = 10 * kFrame;
        const long firedBefore = fired;
        if (c.interval > 0 && c.repeat == Node::kRepeatForever) {
            ASSERT_EQ(firedBefore, firingsBy(before, c.interval));
        }

        d.mainLoop(kLongFrame);
        const long inLongFrame = fired - firedBefore;
        const double afterLong = before + kLongFrame;
        EXPECT_EQ(inLongFrame, c.inLongFrame >= 0 ? c.inLongFrame : firingsBy(afterLong, c.interval) - firedBefore);

        frames(d, 60);
        const long after = fired - firedBefore - inLongFrame;
        EXPECT_EQ(after, c.after >= 0 ? c.after
                                      : firingsBy(afterLong + 60 * kFrame, c.interval) - firingsBy(afterLong, c.interval));
    }
}

// Updates run before timers, so both ways in are checked: from an update already running this
// frame, and from a timer that runs after every update of the frame has been called.
TEST(Scheduler, UpdateScheduledDuringAFrameStartsOnTheNextOne) {
    struct Recorder : Node {
        std::vector<uint64_t> frames;
        std::vector<float> times;
        std::function<void()> onUpdate;
        void update(float dt) override {
            frames.push_back(Director::get().getFrameIndex());
            times.push_back(dt);
            if (onUpdate) onUpdate();
        }
    };
    for (const bool fromTimer : {false, true}) {
        SCOPED_TRACE(fromTimer ? "from a timer" : "from an update");
        Director d;
        auto scene = Scene::create();
        d.runWithScene(scene);
        RefPtr<Recorder> starter(new Recorder());
        RefPtr<Recorder> late(new Recorder());
        scene->addChild(starter);
        scene->addChild(late);
        auto start = [&] {
            if (d.getFrameIndex() == 3) late->scheduleUpdate();
        };
        if (fromTimer) scene->schedule([&](float) { start(); }, 0, "starter");
        else starter->onUpdate = start;
        starter->scheduleUpdate();
        frames(d, 5);
        EXPECT_EQ(late->frames, (std::vector<uint64_t>{4, 5}));
        ASSERT_FALSE(late->times.empty());
        EXPECT_FLOAT_EQ(late->times.front(), static_cast<float>(d.getAnimationInterval())) << "one frame, not two";
    }
}

TEST(Scheduler, CallbackMayCancelOrRearmItself) {
    Director d;
    auto scene = Scene::create();
    d.runWithScene(scene);
    std::vector<uint64_t> fired;
    std::function<void(float)> step = [&](float) {
        fired.push_back(d.getFrameIndex());
        if (fired.size() == 2) {
            // Re-arm with a new interval, as a production timer does when its speed changes.
            scene->unschedule("step");
            scene->schedule(step, 20 / 60.0f, "step");
        }
        if (fired.size() == 3) scene->unschedule("step");
    };
    scene->schedule(step, 5 / 60.0f, "step");
    frames(d, 80);
    EXPECT_EQ(fired, (std::vector<uint64_t>{5, 10, 30}));
    EXPECT_FALSE(scene->isScheduled("step"));
}

// Arming a timer again keeps its function, but must fire and take its place in the order exactly as
// scheduling it again would: counted from the next frame even when its interval is shorter than a
// frame, and behind a timer that was scheduled before it was armed again.
TEST(Scheduler, ArmingATimerAgainFiresAndOrdersAsSchedulingItAgain) {
    auto run = [](bool rearm) {
        Director d;
        auto scene = Scene::create();
        d.runWithScene(scene);
        std::vector<std::string> log;
        const float intervals[] = {2 / 60.0f, 0.001f, 3 / 60.0f};
        int firings = 0;
        std::function<void(float)> a = [&](float) {
            log.push_back("a" + std::to_string(d.getFrameIndex()));
            const float next = intervals[++firings % 3];
            if (!rearm || !scene->rearm("a", next)) scene->schedule(a, next, "a");
        };
        scene->schedule(a, 2 / 60.0f, "a");
        scene->schedule([&](float) { log.push_back("b" + std::to_string(d.getFrameIndex())); }, 1 / 60.0f, "b");
        EXPECT_FALSE(scene->rearm("none", 1 / 60.0f));
        frames(d, 12);
        EXPECT_FALSE(scene->isScheduled("none"));
        return log;
    };
    const std::vector<std::string> again = run(false);
    const std::vector<std::string> rearmed = run(true);
    EXPECT_EQ(rearmed, again);
    // What both must be: "a" first while it is the older timer, behind "b" once armed again, and
    // its shortest interval waiting for the next frame rather than firing twice in one.
    ASSERT_GE(rearmed.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(rearmed.begin(), rearmed.begin() + 6),
              (std::vector<std::string>{"b1", "a2", "b2", "b3", "a3", "b4"}));
}

TEST(Scheduler, NodeDestroyedByItsOwnTimerIsSafe) {
    Director d;
    auto scene = Scene::create();
    d.runWithScene(scene);
    int fired = 0;
    {
        auto n = Node::create();
        scene->addChild(n);
        Node* raw = n.get();
        raw->schedule([&, raw](float) {
            ++fired;
            raw->removeFromParent(); // drops the last owner while the timer runs
            raw->setTag(3);          // and the node must still be usable until it returns
        }, 0.1f, "bye");
    }
    frames(d, 30);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(Scheduler, UpdateGetsTheFrameTime) {
    struct Ticker : Node {
        double total = 0;
        int calls = 0;
        void update(float dt) override { total += dt; ++calls; }
    };
    Director d;
    auto scene = Scene::create();
    d.runWithScene(scene);
    RefPtr<Ticker> t(new Ticker());
    scene->addChild(t);
    t->scheduleUpdate();
    frames(d, 60);
    EXPECT_EQ(t->calls, 60);
    EXPECT_NEAR(t->total, 1.0, 1e-5);
}

// A screen that records its life for the replacement tests.
struct Probe : Layer {
    std::vector<std::string>* log;
    std::string name;
    Probe(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) { log->push_back(name + " built"); }
    ~Probe() override { log->push_back(name + " released"); }
    void onEnter() override { Layer::onEnter(); log->push_back(name + " enter"); }
    void onExit() override { log->push_back(name + " exit"); Layer::onExit(); }
};

RefPtr<Scene> probeScene(std::vector<std::string>* log, const std::string& name) {
    auto s = Scene::create();
    s->addChild(RefPtr<Probe>(new Probe(log, name)));
    return s;
}

TEST(Director, SceneReplacedFromATouchHandlerIsReleasedBeforeTheNextIsEntered) {
    std::vector<std::string> log; // outlives the director, whose teardown still logs B's exit
    Director d;
    auto first = probeScene(&log, "A");
    auto group = TouchGroup::create();
    first->addChild(group);
    auto button = Button::create("b.png");
    button->setPosition(480, 320);
    group->addWidget(button);
    bool requesterAlive = false;
    button->addTouchEventListener([&](Ref* sender, TouchEventType t) {
        if (t != TouchEventType::Ended) return;
        // Build a target lazily, as a transition scene does, once the old one is gone.
        auto bridge = Scene::create();
        struct Bridge : Layer {
            std::vector<std::string>* log;
            explicit Bridge(std::vector<std::string>* l) : log(l) {}
            void onEnterTransitionDidFinish() override {
                Layer::onEnterTransitionDidFinish();
                Director::get().replaceScene(probeScene(log, "B"));
            }
        };
        bridge->addChild(RefPtr<Bridge>(new Bridge(&log)));
        Director::get().replaceScene(bridge);
        requesterAlive = static_cast<Button*>(sender)->isRunning();
        log.push_back("handler done");
    });
    d.runWithScene(first);
    first.reset();
    button.reset();
    group.reset();
    d.stepFrame();
    d.touchBegan(1, {480, 320});
    d.touchEnded(1, {480, 320});
    EXPECT_TRUE(requesterAlive);
    d.stepFrame(); // A leaves and is released, the bridge enters and builds B
    d.stepFrame(); // B installed
    EXPECT_EQ(log, (std::vector<std::string>{"A built", "A enter", "handler done", "A exit", "A released",
                                             "B built", "B enter"}));
}

TEST(Notifications, ObserverRemovingItselfOrAnotherDuringAPostIsSafe) {
    NotificationCenter nc;
    std::vector<std::string> heard;
    int a = 0, b = 0, c = 0;
    nc.addObserver(&a, "PING", [&](Ref*) { heard.push_back("a"); nc.removeObserver(&a, "PING"); });
    nc.addObserver(&b, "PING", [&](Ref*) { heard.push_back("b"); nc.removeAllObservers(&c); });
    nc.addObserver(&c, "PING", [&](Ref*) { heard.push_back("c"); });
    nc.addObserver(&c, "OTHER", [&](Ref*) { heard.push_back("c-other"); });
    nc.postNotification("PING");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    heard.clear();
    nc.postNotification("PING");
    nc.postNotification("OTHER");
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    EXPECT_EQ(nc.observerCount(), 1u);
}

TEST(Notifications, ObjectIsPassedAndHeldForThePost) {
    NotificationCenter nc;
    struct Payload : Ref { int value = 42; };
    int seen = 0;
    int owner = 0;
    nc.addObserver(&owner, "DATA", [&](Ref* obj) { seen = static_cast<Payload*>(obj)->value; });
    nc.postNotification("DATA", RefPtr<Payload>(new Payload()).get());
    EXPECT_EQ(seen, 42);
}

} // namespace
