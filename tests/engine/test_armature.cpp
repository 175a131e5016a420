// Armature movements (event timing, call-backs that change or remove what plays, poses, file
// loading) and frame-by-frame sprite animations.
#include "FolderTest.h"

#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// attack: a 0.5 s one-shot with three keys; walk: a 0.25 s loop; still: a second without keys.
const char* const kHero = R"({
  "name": "hero",
  "size": [80, 120],
  "parts": [{"name": "body", "picture": "hero_body.png", "offset": [0, 40], "size": [60, 80], "color": [250, 10, 20]},
            {"name": "hat"}],
  "movements": [
    {"name": "attack", "duration": 0.5, "loop": false, "keys": [
      {"time": 0, "offset": [0, 0], "rotation": 0, "scale": 1, "opacity": 255},
      {"time": 0.25, "offset": [10, 20], "rotation": 90, "scale": 2, "opacity": 55},
      {"time": 0.5, "offset": [10, 0], "rotation": 90, "scale": 1, "opacity": 255}]},
    {"name": "walk", "duration": 0.25, "loop": true, "keys": [
      {"time": 0, "offset": [0, 0]}, {"time": 0.25, "offset": [100, 0]}]},
    {"name": "still", "duration": 1}
  ]
})";

struct Event {
    uint64_t frame;
    MovementEventType type;
    std::string movement;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    const char* names[] = {"Start", "Complete", "LoopComplete"};
    return os << "{frame " << e.frame << ", " << names[static_cast<int>(e.type)] << ", " << e.movement << "}";
}

constexpr auto Start = MovementEventType::Start;
constexpr auto Complete = MovementEventType::Complete;
constexpr auto Loop = MovementEventType::LoopComplete;

// Runs a function from its per-frame update, which comes before that of any node added later.
class Driver : public Node {
public:
    static RefPtr<Driver> create(std::function<void()> fn) {
        RefPtr<Driver> d(new Driver());
        d->fn_ = std::move(fn);
        return d;
    }
    void onEnter() override {
        Node::onEnter();
        scheduleUpdate();
    }
    void update(float) override { fn_(); }

private:
    std::function<void()> fn_;
};

class ArmatureTest : public ::testing::Test {
protected:
    Director director;
    RefPtr<Scene> scene = Scene::create();
    std::vector<Event> events;
    // What a test's call-back does after the event is recorded.
    std::function<void(Armature*, MovementEventType, const std::string&)> react;

    void SetUp() override {
        director.runWithScene(scene);
        ASSERT_TRUE(director.getArmatureDataManager().addArmatureFromText(kHero, "hero.ExportJson"));
    }

    RefPtr<Armature> spawn(Node* parent = nullptr) {
        RefPtr<Armature> a = Armature::create("hero");
        a->getAnimation()->setMovementEventCallFunc([this](Armature* arm, MovementEventType type, const std::string& id) {
            events.push_back({director.getFrameIndex(), type, id});
            if (react) react(arm, type, id);
        });
        (parent ? parent : scene.get())->addChild(a);
        return a;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director.stepFrame();
    }
};

// --- event timing -------------------------------------------------------------------------

struct TimingCase {
    const char* name;
    const char* movement;
    int loop;
    float speed;
    std::vector<Event> expected; // over 65 frames
    bool playingAtEnd;
};

class ArmatureTiming : public ArmatureTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ArmatureTiming, EventsLandOnTheFrameTheirTimeIsReached) {
    const TimingCase& c = GetParam();
    auto hero = spawn();
    hero->getAnimation()->setSpeedScale(c.speed);
    hero->getAnimation()->play(c.movement, -1, c.loop);
    frames(65);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(hero->getAnimation()->isPlaying(), c.playingAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Armature, ArmatureTiming, ::testing::Values(
    TimingCase{"one_shot", "attack", -1, 1, {{0, Start, "attack"}, {30, Complete, "attack"}}, false},
    TimingCase{"one_shot_made_to_loop", "attack", 1, 1,
               {{0, Start, "attack"}, {30, Loop, "attack"}, {60, Loop, "attack"}}, true},
    TimingCase{"loop", "walk", -1, 1,
               {{0, Start, "walk"}, {15, Loop, "walk"}, {30, Loop, "walk"}, {45, Loop, "walk"}, {60, Loop, "walk"}}, true},
    TimingCase{"loop_made_to_play_once", "walk", 0, 1, {{0, Start, "walk"}, {15, Complete, "walk"}}, false},
    TimingCase{"double_speed", "attack", -1, 2, {{0, Start, "attack"}, {15, Complete, "attack"}}, false},
    TimingCase{"half_speed", "attack", -1, 0.5f, {{0, Start, "attack"}, {60, Complete, "attack"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArmatureTest, StartIsReportedInsidePlayAndTheLastPoseHolds) {
    auto hero = spawn();
    EXPECT_EQ(hero->getContentSize(), Size(80, 120));
    EXPECT_EQ(hero->describe(), "hero");
    hero->getAnimation()->play("attack");
    ASSERT_EQ(events, (std::vector<Event>{{0, Start, "attack"}}));
    EXPECT_EQ(hero->describe(), "hero:attack");

    frames(29);
    EXPECT_TRUE(hero->getAnimation()->isPlaying());
    EXPECT_EQ(events.size(), 1u);
    frames(1);
    EXPECT_EQ(events.back(), (Event{30, Complete, "attack"}));
    EXPECT_FALSE(hero->getAnimation()->isPlaying());
    EXPECT_EQ(hero->describe(), "hero");

    frames(30);
    EXPECT_EQ(events.size(), 2u);
    const ArmatureKey pose = hero->currentPose();
    EXPECT_FLOAT_EQ(pose.offset.x, 10);
    EXPECT_FLOAT_EQ(pose.offset.y, 0);
    EXPECT_FLOAT_EQ(pose.rotation, 90);
    EXPECT_EQ(pose.opacity, 255);
}

TEST_F(ArmatureTest, PlayFromEarlierInAFrameCountsFromTheNextFrame) {
    RefPtr<Armature> hero;
    // Added first, so its update runs before the armature's in the same frame.
    scene->addChild(Driver::create([&] {
        if (director.getFrameIndex() == 10) hero->getAnimation()->play("attack");
    }));
    hero = spawn();
    frames(45);
    EXPECT_EQ(events, (std::vector<Event>{{10, Start, "attack"}, {40, Complete, "attack"}}));
}

// --- call-backs that change what plays ----------------------------------------------------

TEST_F(ArmatureTest, CompleteMayPlayTheNextMovement) {
    auto hero = spawn();
    react = [](Armature* a, MovementEventType type, const std::string& id) {
        if (type == Complete && id == "attack") a->getAnimation()->play("walk");
    };
    hero->getAnimation()->play("attack");
    frames(60);
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "attack"}, {30, Complete, "attack"}, {30, Start, "walk"},
                                          {45, Loop, "walk"}, {60, Loop, "walk"}}));
    EXPECT_EQ(hero->describe(), "hero:walk");
}

TEST_F(ArmatureTest, PlayInsideALoopEventSilencesTheRestOfTheOldLoop) {
    auto hero = spawn();
    react = [](Armature* a, MovementEventType type, const std::string&) {
        if (type == Loop) a->getAnimation()->play("still");
    };
    hero->getAnimation()->play("walk");
    director.mainLoop(1.0); // four loop ends fall in this one frame
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "walk"}, {1, Loop, "walk"}, {1, Start, "still"}}));
    // The new movement starts from zero, not from what was left of the long frame.
    director.mainLoop(0.5);
    EXPECT_EQ(events.size(), 3u);
    director.mainLoop(0.5);
    EXPECT_EQ(events.back(), (Event{3, Complete, "still"}));
}

TEST_F(ArmatureTest, LongStallReportsABoundedNumberOfLoopsAndKeepsTheBeat) {
    auto hero = spawn();
    hero->getAnimation()->play("walk");
    director.mainLoop(100.0); // 400 loop ends
    const size_t loops = events.size() - 1;
    EXPECT_GT(loops, 0u);
    EXPECT_LT(loops, 400u);
    // The backlog is dropped, not carried into the next frames.
    frames(14);
    EXPECT_EQ(events.size(), loops + 1);
    frames(1);
    EXPECT_EQ(events.back(), (Event{16, Loop, "walk"}));
}

enum class Leave { RemoveSelf, RemoveParent, StopAnimation, PauseNode };

class ArmatureLeaving : public ArmatureTest, public ::testing::WithParamInterface<Leave> {};

// Only the scene graph holds the armature, so a removal inside the call-back destroys it
// while its own update is on the stack: the sanitizers catch any touch after that.
TEST_P(ArmatureLeaving, CallbackThatEndsPlayingGetsNoFurtherEvents) {
    RefPtr<Node> layer = Node::create();
    scene->addChild(layer);
    Node* layerRaw = layer.get();
    layer.reset();
    spawn(layerRaw)->getAnimation()->play("walk");
    const Leave how = GetParam();
    react = [how](Armature* a, MovementEventType type, const std::string&) {
        if (type != Loop) return;
        switch (how) {
        case Leave::RemoveSelf: a->removeFromParent(); break;
        case Leave::RemoveParent:
            if (Node* parent = a->getParent()) parent->removeFromParent();
            break;
        case Leave::StopAnimation: a->getAnimation()->stop(); break;
        case Leave::PauseNode: a->pause(); break;
        }
    };
    director.mainLoop(1.0); // four loop ends fall in this one frame
    frames(60);
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "walk"}, {1, Loop, "walk"}}));
    if (how == Leave::RemoveSelf) {
        EXPECT_EQ(layerRaw->getChildrenCount(), 0u);
    } else if (how == Leave::RemoveParent) {
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Armature, ArmatureLeaving,
                         ::testing::Values(Leave::RemoveSelf, Leave::RemoveParent, Leave::StopAnimation, Leave::PauseNode));

// --- bad names and pausing ----------------------------------------------------------------

TEST_F(ArmatureTest, UnknownArmatureLogsOnceAndPlaysNothing) {
    LogCapture cap;
    auto ghost = Armature::create("nobody");
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0], "armature \"nobody\" is not registered");
    EXPECT_EQ(ghost->getContentSize(), Size(0, 0));
    EXPECT_EQ(ghost->getAnimation()->getMovementCount(), 0);

    int calls = 0;
    ghost->getAnimation()->setMovementEventCallFunc([&](Armature*, MovementEventType, const std::string&) { ++calls; });
    scene->addChild(ghost);
    ghost->getAnimation()->play("attack");
    EXPECT_EQ(cap.lines().size(), 2u);
    frames(40);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ghost->getAnimation()->isPlaying());
    EXPECT_EQ(ghost->describe(), "nobody");
    EXPECT_EQ(ghost->currentPose().scale, 1);
}

TEST_F(ArmatureTest, UnknownMovementOrIndexLogsOnceAndStopsPlaying) {
    auto hero = spawn();
    hero->getAnimation()->play("walk");
    events.clear();
    LogCapture cap;
    hero->getAnimation()->play("jump");
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].find("\"hero\""), std::string::npos) << cap.lines()[0];
    EXPECT_NE(cap.lines()[0].find("\"jump\""), std::string::npos) << cap.lines()[0];
    EXPECT_FALSE(hero->getAnimation()->isPlaying());
    frames(30);
    EXPECT_TRUE(events.empty());

    for (int bad : {3, -1}) {
        cap.clear();
        hero->getAnimation()->playWithIndex(bad);
        EXPECT_EQ(cap.lines().size(), 1u) << bad;
    }
    EXPECT_TRUE(events.empty());
    hero->getAnimation()->playWithIndex(1); // file order
    EXPECT_EQ(events, (std::vector<Event>{{30, Start, "walk"}}));
}

class ArmaturePausing : public ArmatureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ArmaturePausing, TimeStandsStillWhilePaused) {
    const bool pauseTheNode = GetParam();
    auto hero = spawn();
    hero->getAnimation()->play("attack");
    frames(10);
    const double before = hero->getAnimation()->getElapsed();
    if (pauseTheNode) hero->pause();
    else hero->getAnimation()->pause();
    frames(20);
    EXPECT_EQ(hero->getAnimation()->getElapsed(), before);
    if (pauseTheNode) hero->resume();
    else hero->getAnimation()->resume();
    frames(30);
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "attack"}, {50, Complete, "attack"}}));
}

INSTANTIATE_TEST_SUITE_P(Armature, ArmaturePausing, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "node" : "animation"); });

// --- poses --------------------------------------------------------------------------------

struct PoseCase {
    int frame;
    float x, y, rotation, scale;
    int opacity;
};

TEST_F(ArmatureTest, GotoAndPauseShowsTheInterpolatedPose) {
    auto hero = spawn();
    hero->getAnimation()->play("attack");
    const PoseCase cases[] = {
        {0, 0, 0, 0, 1, 255},
        {6, 4, 8, 36, 1.4f, 175},     // 40% of the way to the second key
        {15, 10, 20, 90, 2, 55},      // on the second key
        {24, 10, 8, 90, 1.4f, 175},   // 60% of the way to the last key
        {99, 10, 0, 90, 1, 255},      // past the end: the last key
    };
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.frame);
        hero->getAnimation()->gotoAndPause(c.frame);
        frames(3);
        EXPECT_FALSE(hero->getAnimation()->isPlaying());
        const ArmatureKey k = hero->currentPose();
        EXPECT_NEAR(k.offset.x, c.x, 1e-4);
        EXPECT_NEAR(k.offset.y, c.y, 1e-4);
        EXPECT_NEAR(k.rotation, c.rotation, 1e-4);
        EXPECT_NEAR(k.scale, c.scale, 1e-4);
        EXPECT_EQ(k.opacity, c.opacity);
    }
    // Resuming from a paused frame plays out the rest of the movement.
    hero->getAnimation()->gotoAndPause(24);
    hero->getAnimation()->resume();
    frames(6);
    EXPECT_EQ(events.back(), (Event{director.getFrameIndex(), Complete, "attack"}));
}

TEST_F(ArmatureTest, PoseWrapsInLoopsBlendsOnRequestAndDefaultsWithoutKeys) {
    auto hero = spawn();
    hero->getAnimation()->play("walk");
    frames(18); // 0.05 s into the second loop
    EXPECT_NEAR(hero->currentPose().offset.x, 20, 1e-3);

    hero->getAnimation()->play("attack");
    frames(15);
    ASSERT_NEAR(hero->currentPose().offset.y, 20, 1e-3);
    // Over 6 frames from attack's pose (10, 20) into walk's.
    hero->getAnimation()->play("walk", 6);
    frames(3);
    EXPECT_NEAR(hero->currentPose().offset.x, (10 + 20) / 2.0, 1e-3);
    EXPECT_NEAR(hero->currentPose().offset.y, 10, 1e-3);
    frames(3);
    EXPECT_NEAR(hero->currentPose().offset.x, 40, 1e-3);
    EXPECT_NEAR(hero->currentPose().offset.y, 0, 1e-3);

    hero->getAnimation()->play("still");
    frames(10);
    const ArmatureKey k = hero->currentPose();
    EXPECT_EQ(k.offset, Vec2(0, 0));
    EXPECT_EQ(k.rotation, 0);
    EXPECT_EQ(k.scale, 1);
    EXPECT_EQ(k.opacity, 255);
}

// --- data and files -----------------------------------------------------------------------

TEST_F(ArmatureTest, ArmatureKeepsItsDataWhenTheManagerDropsIt) {
    auto hero = spawn();
    hero->getAnimation()->play("walk");
    ArmatureDataManager& m = director.getArmatureDataManager();
    m.clear();
    ASSERT_TRUE(m.addArmatureFromText(R"({"name":"hero","size":[1,1],"movements":[{"name":"wave"}]})", "other"));
    frames(30);
    EXPECT_EQ(events.back(), (Event{30, Loop, "walk"}));
    EXPECT_EQ(hero->getData()->movements.size(), 3u);
    EXPECT_EQ(Armature::create("hero")->getContentSize(), Size(1, 1));
}

class ArmatureFiles : public FolderTest {};

TEST_F(ArmatureFiles, LoadsThroughTheSearchPathsWithDefaults) {
    write("crate.ExportJson", "\xEF\xBB\xBF" R"({"name": "crate", "parts": [{"picture": "crate.png"}],
        "movements": [{"name": "shake", "keys": [{"time": 0.4, "rotation": 10}, {"time": 0.1, "rotation": -10}]},
                      {"name": "idle"}]})");
    ArmatureDataManager& m = director.getArmatureDataManager();
    LogCapture cap;
    ASSERT_TRUE(m.addArmatureFileInfo("crate.ExportJson"));
    EXPECT_TRUE(m.addArmatureFileInfo("crate.ExportJson"));
    EXPECT_TRUE(cap.lines().empty());

    const ArmatureData* data = m.getArmatureData("crate");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->size, Size(64, 64));
    ASSERT_EQ(data->parts.size(), 1u);
    EXPECT_EQ(data->parts[0].picture, "crate.png");
    EXPECT_EQ(data->parts[0].size, Size(32, 32));
    ASSERT_EQ(data->movements.size(), 2u);
    const ArmatureMovement& shake = data->movements[0];
    EXPECT_FALSE(shake.loop);
    EXPECT_DOUBLE_EQ(shake.duration, 0.4); // the last key
    ASSERT_EQ(shake.keys.size(), 2u);
    EXPECT_EQ(shake.keys[0].rotation, -10); // keys come sorted by time
    EXPECT_DOUBLE_EQ(data->movements[1].duration, 1);

    EXPECT_EQ(Armature::create("crate")->getContentSize(), Size(64, 64));
    m.removeArmatureFileInfo("crate.ExportJson");
    EXPECT_EQ(m.getArmatureData("crate"), nullptr);
}

TEST_F(ArmatureFiles, MissingFileLogsOneLineNamingIt) {
    LogCapture cap;
    EXPECT_FALSE(director.getArmatureDataManager().addArmatureFileInfo("ghost.ExportJson"));
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].find("ghost.ExportJson"), std::string::npos) << cap.lines()[0];
}

struct BadFile {
    const char* name;
    const char* text;
    const char* complaint;
};

class ArmatureBadFiles : public ArmatureFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ArmatureBadFiles, LogOneLineSayingWhatIsWrongAndRegisterNothing) {
    const BadFile& c = GetParam();
    const std::string file = std::string(c.name) + ".ExportJson";
    write(file, c.text);
    LogCapture cap;
    EXPECT_FALSE(director.getArmatureDataManager().addArmatureFileInfo(file));
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].find(file), std::string::npos) << cap.lines()[0];
    EXPECT_NE(cap.lines()[0].find(c.complaint), std::string::npos) << cap.lines()[0];
    EXPECT_EQ(director.getArmatureDataManager().getArmatureData("x"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Armature, ArmatureBadFiles, ::testing::Values(
    BadFile{"empty", "", "empty"},
    BadFile{"truncated", "{\n  \"name\": \"x\",\n  \"movements\": [}", "not valid JSON at line 3"},
    BadFile{"not_an_object", "[1, 2]", "top level"},
    BadFile{"no_name", R"({"movements": []})", "name is missing"},
    BadFile{"no_movements", R"({"name": "x"})", "movements is missing"},
    BadFile{"bad_size", R"({"name": "x", "size": [1], "movements": []})", "size must be"},
    BadFile{"bad_color", R"({"name": "x", "parts": [{"color": [0, 0, 300]}], "movements": []})", "parts[0].color"},
    BadFile{"negative_duration", R"({"name": "x", "movements": [{"name": "a", "duration": -1}]})", "movements[0].duration"},
    BadFile{"bad_opacity", R"({"name": "x", "movements": [{"name": "a", "keys": [{"opacity": 300}]}]})",
            "movements[0].keys[0].opacity"},
    BadFile{"twice", R"({"name": "x", "movements": [{"name": "a"}, {"name": "a"}]})", "appears twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- frame animations ---------------------------------------------------------------------

struct AnimateCase {
    const char* name;
    unsigned loops;
    std::map<uint64_t, std::string> changes; // frame → picture newly shown
    uint64_t doneFrame;
};

class AnimateFrames : public ::testing::TestWithParam<AnimateCase> {};

TEST_P(AnimateFrames, ShowsEachFrameForItsDelayAndEndsOnTheLast) {
    const AnimateCase& c = GetParam();
    Director d;
    auto scene = Scene::create();
    d.runWithScene(scene);
    auto sprite = Sprite::create();
    scene->addChild(sprite);
    auto walk = Animation::create({"f0.png", "f1.png", "f2.png", "f3.png"}, 0.1, c.loops);
    sprite->runAction(Animate::create(walk));

    std::map<uint64_t, std::string> changes;
    std::string shown = sprite->getPictureName();
    uint64_t done = 0;
    for (int i = 0; i < 60; ++i) {
        d.stepFrame();
        if (sprite->getPictureName() != shown) changes[d.getFrameIndex()] = shown = sprite->getPictureName();
        if (!done && sprite->getNumberOfRunningActions() == 0) done = d.getFrameIndex();
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(done, c.doneFrame);
    EXPECT_EQ(sprite->getPictureName(), "f3.png");
}

INSTANTIATE_TEST_SUITE_P(Animation, AnimateFrames, ::testing::Values(
    AnimateCase{"once", 1, {{1, "f0.png"}, {6, "f1.png"}, {12, "f2.png"}, {18, "f3.png"}}, 24},
    AnimateCase{"twice", 2,
                {{1, "f0.png"}, {6, "f1.png"}, {12, "f2.png"}, {18, "f3.png"},
                 {24, "f0.png"}, {30, "f1.png"}, {36, "f2.png"}, {42, "f3.png"}}, 48}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationCache, KeepsAnimationsByNameUntilRemoved) {
    Director d;
    AnimationCache& cache = d.getAnimationCache();
    Animation* raw = nullptr;
    {
        auto run = Animation::create({"run0.png", "run1.png"}, 0.05);
        raw = run.get();
        cache.addAnimation(run, "run");
    }
    // The cache's reference alone keeps it alive.
    ASSERT_EQ(cache.getAnimation("run"), raw);
    EXPECT_EQ(raw->frames().size(), 2u);
    EXPECT_EQ(cache.getAnimation("jump"), nullptr);

    auto other = Animation::create({"x.png"}, 0.1);
    cache.addAnimation(other, "run");
    EXPECT_EQ(cache.getAnimation("run"), other.get());
    cache.removeAnimation("run");
    EXPECT_EQ(cache.getAnimation("run"), nullptr);
}

} // namespace
