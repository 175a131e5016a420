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
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// One reported movement event. The tests compare whole vectors of these, so the order of events
// within a frame is checked as well as the frame, the type and the movement name. The literals
// fill it as an aggregate, so the order of the fields matters.
struct Event {
    uint64_t frame;
    MovementEventType type;
    std::string movement;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument lookup and prints failed comparisons with it. The name table
// is indexed by the enum's numeric value, so its order has to follow that of MovementEventType.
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
    // The function is run as it stands on each update, with no check for an empty one, so a Driver
    // needs a real function before it enters the scene.
    static RefPtr<Driver> create(std::function<void()> fn) {
        RefPtr<Driver> d(new Driver());
        d->fn_ = std::move(fn);
        return d;
    }
    // The base class enters first, then the update is scheduled. Its place among the updates comes
    // from when the node enters the scene, which is why tests add a Driver before the armature it
    // has to run ahead of.
    void onEnter() override {
        Node::onEnter();
        scheduleUpdate();
    }
    void update(float) override { fn_(); }

private:
    std::function<void()> fn_;
};

// Shared ground for the armature tests: a director running an empty scene, the hero registered
// from text, and a log of the events that spawned armatures report. A test spawns, plays, steps
// frames and compares the log. The director is declared first, so it is built before the scene and
// destroyed after it.
class ArmatureTest : public ::testing::Test {
protected:
    Director director;
    RefPtr<Scene> scene = Scene::create();
    std::vector<Event> events;
    // What a test's call-back does after the event is recorded.
    std::function<void(Armature*, MovementEventType, const std::string&)> react;

    void SetUp() override {
        director.runWithScene(scene);
        // A fatal failure here keeps the test body from running, so the tests may take it that
        // "hero" is registered.
        ASSERT_TRUE(director.getArmatureDataManager().addArmatureFromText(kHero, "hero.ExportJson"));
    }

    // Makes a hero whose events go into the log and hangs it under the given parent, or under the
    // scene when there is none. The call-back is set before the armature is handed out, because
    // Start is reported from inside play() and would otherwise be missed.
    RefPtr<Armature> spawn(Node* parent = nullptr) {
        RefPtr<Armature> a = Armature::create("hero");
        a->getAnimation()->setMovementEventCallFunc([this](Armature* arm, MovementEventType type, const std::string& id) {
            // Recorded before react runs: a reaction that calls play() reports a nested Start,
            // which then lands after the event that caused it, as in Complete "attack" followed by
            // Start "walk", both on frame 30.
            events.push_back({director.getFrameIndex(), type, id});
            // Most tests leave react empty, and calling an empty std::function throws.
            if (react) react(arm, type, id);
        });
        (parent ? parent : scene.get())->addChild(a);
        return a;
    }

    // Each step stands for 1/60 s, so attack's 0.5 s takes 30 frames and walk's 0.25 s takes 15.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.stepFrame();
    }
};

// --- event timing -------------------------------------------------------------------------

struct TimingCase {
    const char* name;
    const char* movement;
    // Passed to play(): -1 keeps the loop flag of the movement's own data, 0 plays it once and 1
    // makes it loop.
    int loop;
    // Divides the playing time: attack's 0.5 s ends on frame 15 at speed 2 and on frame 60 at
    // speed 0.5.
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
    // 65 frames take in the half-speed end and the fourth walk loop, both on frame 60, and stop
    // short of the fifth loop on frame 75.
    frames(65);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(hero->getAnimation()->isPlaying(), c.playingAtEnd);
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and hold just letters, digits and underscores.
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
    // No frame has been stepped yet, so Start carries frame 0: it comes from play() itself and not
    // from the next update.
    ASSERT_EQ(events, (std::vector<Event>{{0, Start, "attack"}}));
    EXPECT_EQ(hero->describe(), "hero:attack");

    // 29 frames is one short of the 0.5 s. Together with the single frame that follows, this pins
    // the end to frame 30 exactly.
    frames(29);
    EXPECT_TRUE(hero->getAnimation()->isPlaying());
    EXPECT_EQ(events.size(), 1u);
    frames(1);
    EXPECT_EQ(events.back(), (Event{30, Complete, "attack"}));
    EXPECT_FALSE(hero->getAnimation()->isPlaying());
    EXPECT_EQ(hero->describe(), "hero");

    // Another half second after the end must bring no second Complete, and the pose must stay on
    // attack's last key: offset (10, 0), rotation 90.
    frames(30);
    EXPECT_EQ(events.size(), 2u);
    const ArmatureKey pose = hero->currentPose();
    EXPECT_FLOAT_EQ(pose.offset.x, 10);
    EXPECT_FLOAT_EQ(pose.offset.y, 0);
    EXPECT_FLOAT_EQ(pose.rotation, 90);
    EXPECT_EQ(pose.opacity, 255);
}

TEST_F(ArmatureTest, PlayFromEarlierInAFrameCountsFromTheNextFrame) {
    // Declared ahead of the Driver because its function captures this variable by reference. It is
    // filled by spawn() before the first frame is stepped, so it is set by the time frame 10 uses
    // it.
    RefPtr<Armature> hero;
    // Added first, so its update runs before the armature's in the same frame.
    scene->addChild(Driver::create([&] {
        // The armature's own update still follows in frame 10, but that frame's time must not
        // count. 30 frames from the next one on end at 40; counting frame 10 would end the
        // movement at 39.
        if (director.getFrameIndex() == 10) hero->getAnimation()->play("attack");
    }));
    hero = spawn();
    frames(45);
    // Start belongs to frame 10, where play() was called, and Complete comes 30 frames later.
    EXPECT_EQ(events, (std::vector<Event>{{10, Start, "attack"}, {40, Complete, "attack"}}));
}

// An armature with nothing to play costs the frame nothing until it plays again; then it reports
// in its old place among the others, not after them.
TEST_F(ArmatureTest, AnArmatureIdleAfterItsMovementKeepsItsTurnWhenItPlaysAgain) {
    // Both are captured by reference and filled before any frame runs. The order of the two
    // spawn() calls below sets the turn that the test checks.
    RefPtr<Armature> first, second;
    scene->addChild(Driver::create([&] {
        if (director.getFrameIndex() == 10) second->getAnimation()->play("still");
        if (director.getFrameIndex() == 40) first->getAnimation()->play("attack");
    }));
    first = spawn();
    second = spawn();
    first->getAnimation()->play("attack");
    frames(70);
    // Both movements end on frame 70: "still" ran 60 frames from 10 and the second attack 30
    // frames from 40. The first armature went idle at 30 and was restarted later than the second,
    // yet its Complete must come first.
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "attack"}, {10, Start, "still"}, {30, Complete, "attack"},
                                          {40, Start, "attack"}, {70, Complete, "attack"}, {70, Complete, "still"}}));
}

// --- call-backs that change what plays ----------------------------------------------------

TEST_F(ArmatureTest, CompleteMayPlayTheNextMovement) {
    auto hero = spawn();
    // Plays the next movement from inside the old one's Complete, while the armature's update is
    // still running. Walk then loops at 45 and 60, which is 15 and 30 frames after the switch, so
    // the frame of the switch adds nothing to it.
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
        // Replaces the movement at the first of the four loop ends. The three that remain belong
        // to walk, which no longer plays, and must not be reported.
        if (type == Loop) a->getAnimation()->play("still");
    };
    hero->getAnimation()->play("walk");
    director.mainLoop(1.0); // four loop ends fall in this one frame
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "walk"}, {1, Loop, "walk"}, {1, Start, "still"}}));
    // The new movement starts from zero, not from what was left of the long frame.
    director.mainLoop(0.5);
    // Had the 0.75 s left over from the long frame been carried on, "still" would have stood at
    // 1.25 s by now and reported its end. It takes the second half second, on frame 3, to
    // complete.
    EXPECT_EQ(events.size(), 3u);
    director.mainLoop(0.5);
    EXPECT_EQ(events.back(), (Event{3, Complete, "still"}));
}

TEST_F(ArmatureTest, LongStallReportsABoundedNumberOfLoopsAndKeepsTheBeat) {
    auto hero = spawn();
    hero->getAnimation()->play("walk");
    director.mainLoop(100.0); // 400 loop ends
    // The log's first entry is Start, so the rest are loop events.
    const size_t loops = events.size() - 1;
    // Only the two bounds are held here, at least one loop and fewer than 400, so the engine's
    // exact cap may change without touching this test.
    EXPECT_GT(loops, 0u);
    EXPECT_LT(loops, 400u);
    // The backlog is dropped, not carried into the next frames.
    frames(14);
    EXPECT_EQ(events.size(), loops + 1);
    // The stall was frame 1 and lasted a whole number of loops, 400 times 0.25 s, so the beat
    // begins afresh there. The next loop end is 15 frames on, at frame 16, and the 14 frames
    // before it stay silent.
    frames(1);
    EXPECT_EQ(events.back(), (Event{16, Loop, "walk"}));
}

// The ways in which a call-back can end the playing. The first two destroy the armature, the other
// two leave it in the scene.
enum class Leave { RemoveSelf, RemoveParent, StopAnimation, PauseNode };

class ArmatureLeaving : public ArmatureTest, public ::testing::WithParamInterface<Leave> {};

// Only the scene graph holds the armature, so a removal inside the call-back destroys it
// while its own update is on the stack: the sanitizers catch any touch after that.
TEST_P(ArmatureLeaving, CallbackThatEndsPlayingGetsNoFurtherEvents) {
    RefPtr<Node> layer = Node::create();
    scene->addChild(layer);
    // The raw pointer stays good as long as the scene holds the layer. Dropping the RefPtr below
    // leaves the scene as the layer's owner.
    Node* layerRaw = layer.get();
    layer.reset();
    // The RefPtr that spawn() returns is a temporary and is gone at the end of this statement,
    // which leaves the layer holding the armature.
    spawn(layerRaw)->getAnimation()->play("walk");
    const Leave how = GetParam();
    react = [how](Armature* a, MovementEventType type, const std::string&) {
        // Start arrives from inside play(), before any frame has run; the reaction has to wait for
        // an event raised by the update.
        if (type != Loop) return;
        switch (how) {
        case Leave::RemoveSelf: a->removeFromParent(); break;
        case Leave::RemoveParent:
            // Takes the layer out of the scene, which frees the layer and, with it, the armature
            // whose call-back is running.
            if (Node* parent = a->getParent()) parent->removeFromParent();
            break;
        case Leave::StopAnimation: a->getAnimation()->stop(); break;
        case Leave::PauseNode: a->pause(); break;
        }
    };
    director.mainLoop(1.0); // four loop ends fall in this one frame
    frames(60);
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "walk"}, {1, Loop, "walk"}}));
    // In the RemoveParent case the layer is already destroyed and layerRaw dangles, so it is read
    // in the RemoveSelf case alone and the other case asks the scene.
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
    // An unknown name still gives a usable object, not null: it has no movements and zero size,
    // and the calls below must all work on it.
    auto ghost = Armature::create("nobody");
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0], "armature \"nobody\" is not registered");
    EXPECT_EQ(ghost->getContentSize(), Size(0, 0));
    EXPECT_EQ(ghost->getAnimation()->getMovementCount(), 0);

    int calls = 0;
    ghost->getAnimation()->setMovementEventCallFunc([&](Armature*, MovementEventType, const std::string&) { ++calls; });
    scene->addChild(ghost);
    ghost->getAnimation()->play("attack");
    // The second line comes from play() on an armature without movements. The 40 frames that
    // follow must add no events.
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
    // Clears the Start of walk, so that an empty log below means that neither the failed play()
    // nor the movement it stopped reported anything.
    events.clear();
    LogCapture cap;
    // A name that is not found does more than fail: walk was playing and must stop, so the 30
    // frames below, two loops long, stay silent.
    hero->getAnimation()->play("jump");
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].find("\"hero\""), std::string::npos) << cap.lines()[0];
    EXPECT_NE(cap.lines()[0].find("\"jump\""), std::string::npos) << cap.lines()[0];
    EXPECT_FALSE(hero->getAnimation()->isPlaying());
    frames(30);
    EXPECT_TRUE(events.empty());

    // The hero has three movements, numbered 0 to 2. The values tried are the first index past the
    // end and the one below the start.
    for (int bad : {3, -1}) {
        cap.clear();
        hero->getAnimation()->playWithIndex(bad);
        EXPECT_EQ(cap.lines().size(), 1u) << bad;
    }
    EXPECT_TRUE(events.empty());
    hero->getAnimation()->playWithIndex(1); // file order
    // Index 1 is walk, the second movement in the text. The frame is 30 because of the frames
    // stepped after the failed play().
    EXPECT_EQ(events, (std::vector<Event>{{30, Start, "walk"}}));
}

// The parameter is true to pause the node and false to pause just its animation; both must give
// the same result.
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
    // Compared exactly, without a tolerance: a paused movement's time may not be touched at all,
    // not even by adding a small step.
    EXPECT_EQ(hero->getAnimation()->getElapsed(), before);
    if (pauseTheNode) hero->resume();
    else hero->getAnimation()->resume();
    frames(30);
    // 10 frames before the pause, 20 paused and 20 more to finish the 30-frame attack put Complete
    // on frame 50.
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "attack"}, {50, Complete, "attack"}}));
}

INSTANTIATE_TEST_SUITE_P(Armature, ArmaturePausing, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "node" : "animation"); });

// --- poses --------------------------------------------------------------------------------

struct PoseCase {
    // The frame given to gotoAndPause(), counted at 60 a second from the movement's start; the
    // other fields are the pose expected there.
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
        // Frame 6 is 0.1 s, or 0.4 of the way to the key at 0.25 s: offset (4, 8), rotation 36,
        // scale 1.4 and opacity 255 - 0.4 * 200 = 175. Frame 99 lies past the 0.5 s end and is
        // held to the last key.
        hero->getAnimation()->gotoAndPause(c.frame);
        // The pose is read a few frames later, to show that the movement stays where it was put.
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
    // From frame 24 of 30 there are 6 left, so Complete falls on the very last frame stepped.
    EXPECT_EQ(events.back(), (Event{director.getFrameIndex(), Complete, "attack"}));
}

TEST_F(ArmatureTest, PoseWrapsInLoopsBlendsOnRequestAndDefaultsWithoutKeys) {
    auto hero = spawn();
    hero->getAnimation()->play("walk");
    frames(18); // 0.05 s into the second loop
    // 18 frames are 0.3 s, or 0.05 s into the second 0.25 s loop: a fifth of the way to 100.
    EXPECT_NEAR(hero->currentPose().offset.x, 20, 1e-3);

    hero->getAnimation()->play("attack");
    frames(15);
    // Makes sure that the blend below starts from (10, 20); the numbers after it mean nothing
    // otherwise.
    ASSERT_NEAR(hero->currentPose().offset.y, 20, 1e-3);
    // Over 6 frames from attack's pose (10, 20) into walk's.
    hero->getAnimation()->play("walk", 6);
    frames(3);
    // Three frames in, walk alone would be at x = 20 and the blend is half done, so x is the mean
    // of 10 and 20, and y is half of the old 20. Walk's own time runs on during the blend.
    EXPECT_NEAR(hero->currentPose().offset.x, (10 + 20) / 2.0, 1e-3);
    EXPECT_NEAR(hero->currentPose().offset.y, 10, 1e-3);
    frames(3);
    // After the sixth frame the old pose has no share left: walk is 0.1 s in, at 40.
    EXPECT_NEAR(hero->currentPose().offset.x, 40, 1e-3);
    EXPECT_NEAR(hero->currentPose().offset.y, 0, 1e-3);

    hero->getAnimation()->play("still");
    frames(10);
    const ArmatureKey k = hero->currentPose();
    // Without keys a movement gives the neutral pose, not what was left of walk's.
    EXPECT_EQ(k.offset, Vec2(0, 0));
    EXPECT_EQ(k.rotation, 0);
    EXPECT_EQ(k.scale, 1);
    EXPECT_EQ(k.opacity, 255);
}

// --- parts of their own ------------------------------------------------------------------

// A crane: the mast stands on the body, the jib hangs from the mast, the hook from the jib.
// "lift" moves the jib and the hook; "swing" is a loop of the mast alone, 0.75 s long by its keys.
const char* const kCrane = R"({
  "name": "crane",
  "parts": [
    {"name": "hook", "parent": "jib", "picture": "hook.png", "offset": [40, 0], "size": [8, 8], "z": 3},
    {"name": "mast", "offset": [0, 20], "anchor": [0.5, 0], "size": [10, 60], "scale": [1, 2]},
    {"name": "jib", "parent": "mast", "offset": [0, 60], "anchor": [0, 0.5], "size": [50, 6], "opacity": 128, "z": -1}
  ],
  "movements": [
    {"name": "lift", "duration": 1, "parts": {
      "jib": [{"time": 0}, {"time": 0.5, "rotation": 90, "offset": [4, 0], "scale": [2, 0.5], "opacity": 0}, {"time": 1}],
      "hook": [{"time": 0}, {"time": 0.25, "picture": "hook_open.png"}, {"time": 0.75, "picture": ""}]}},
    {"name": "swing", "loop": true, "parts": {"mast": [{"time": 0}, {"time": 0.75, "rotation": 270}]}},
    {"name": "cut", "duration": 0.5, "parts": {"mast": [{"time": 0}, {"time": 1, "offset": [100, 0]}]}}
  ]
})";

// Adds the crane to the hero's fixture, for movements whose keys belong to single parts. Both
// armatures are registered under their own names.
class ArmaturePartsTest : public ArmatureTest {
protected:
    void SetUp() override {
        ArmatureTest::SetUp();
        ASSERT_TRUE(director.getArmatureDataManager().addArmatureFromText(kCrane, "crane.ExportJson"));
    }
    // Like spawn(), but it logs without calling react and adds to the scene itself. Cranes share
    // one log, so a test with two tells them apart by the movement's name.
    RefPtr<Armature> crane() {
        RefPtr<Armature> a = Armature::create("crane");
        a->getAnimation()->setMovementEventCallFunc([this](Armature*, MovementEventType type, const std::string& id) {
            events.push_back({director.getFrameIndex(), type, id});
        });
        scene->addChild(a);
        return a;
    }
};

// Places of the parts in the file's order, which is also the order of partPoses(). The hook comes
// first although it hangs last in the chain, so loading cannot lean on parents being listed before
// their children.
constexpr size_t kHook = 0, kMast = 1, kJib = 2;

TEST_F(ArmaturePartsTest, LoadingLinksParentsAndOrdersByZ) {
    const ArmatureData* data = director.getArmatureDataManager().getArmatureData("crane");
    ASSERT_NE(data, nullptr);
    // A parent is kept as an index into the same vector, with -1 for a part that hangs from none.
    EXPECT_EQ(data->parts[kHook].parent, static_cast<int>(kJib));
    EXPECT_EQ(data->parts[kJib].parent, static_cast<int>(kMast));
    EXPECT_EQ(data->parts[kMast].parent, -1);
    // Sorted by z: the jib at -1, the mast at 0 for want of a z of its own, the hook at 3. Drawing
    // order and parentage are independent, as the jib is drawn before its parent.
    EXPECT_EQ(data->drawOrder, (std::vector<size_t>{kJib, kMast, kHook}));
    // Every parent is posed before its children, whatever the file order.
    const std::vector<size_t>& order = data->parentsFirst;
    ASSERT_EQ(order.size(), 3u);
    auto at = [&](size_t part) { return std::find(order.begin(), order.end(), part) - order.begin(); };
    EXPECT_LT(at(kMast), at(kJib));
    EXPECT_LT(at(kJib), at(kHook));
    // Swing gives no duration, so the time of its latest part key stands in for one.
    EXPECT_DOUBLE_EQ(data->findMovement("swing")->duration, 0.75); // the last part key
}

struct PartPoseCase {
    int frame;
    float x, y, rotation, scaleX, scaleY;
    int opacity;
    const char* hook; // the hook's picture
};

TEST_F(ArmaturePartsTest, PartPoseFollowsItsOwnKeys) {
    auto a = crane();
    a->getAnimation()->play("lift");
    const PartPoseCase cases[] = {
        {0, 0, 60, 0, 1, 1, 128, "hook.png"},
        {6, 0.8f, 60, 18, 1.2f, 0.9f, 102, "hook.png"},      // 40% of the way to the middle key
        {15, 2, 60, 45, 1.5f, 0.75f, 64, "hook_open.png"},   // half way; the change at 0.25 s holds
        {30, 4, 60, 90, 2, 0.5f, 0, "hook_open.png"},        // on the middle key
        {45, 2, 60, 45, 1.5f, 0.75f, 64, ""},                // the change at 0.75 s: back to a box
        {99, 0, 60, 0, 1, 1, 128, ""},                       // past the end: the last key holds
    };
    for (const PartPoseCase& c : cases) {
        SCOPED_TRACE(c.frame);
        a->getAnimation()->gotoAndPause(c.frame);
        const ArmaturePartPose& jib = a->partPoses()[kJib];
        // Part keys work on top of the rest pose: offsets are added to the jib's (0, 60) and
        // opacity scales its 128. Frame 6 is 0.1 s of the 0.5 s to the middle key, a fifth: x =
        // 0.8, rotation 18, scale (1.2, 0.9) and opacity 128 * 0.8, rounded to 102.
        EXPECT_NEAR(jib.offset.x, c.x, 1e-4);
        EXPECT_NEAR(jib.offset.y, c.y, 1e-4);
        EXPECT_NEAR(jib.rotation, c.rotation, 1e-4);
        EXPECT_NEAR(jib.scaleX, c.scaleX, 1e-4);
        EXPECT_NEAR(jib.scaleY, c.scaleY, 1e-4);
        EXPECT_EQ(jib.opacity, c.opacity);
        // Checked before it is dereferenced below. Pictures are not blended: the hook keeps one
        // name until the time of the next key that changes it.
        ASSERT_NE(a->partPoses()[kHook].picture, nullptr);
        EXPECT_EQ(*a->partPoses()[kHook].picture, c.hook);
        // A part without keys in the movement keeps its rest pose.
        const ArmaturePartPose& mast = a->partPoses()[kMast];
        EXPECT_EQ(mast.offset, Vec2(0, 20));
        EXPECT_EQ(mast.scaleY, 2);
    }
}

TEST_F(ArmaturePartsTest, ParentTransformsCompose) {
    auto a = crane();
    a->getAnimation()->play("lift");
    // A tolerance of 0.001 on each axis, since turning by 90 degrees in floating point does not
    // give exact values.
    auto near = [](Vec2 got, Vec2 want) { return std::fabs(got.x - want.x) < 1e-3f && std::fabs(got.y - want.y) < 1e-3f; };

    // At rest the mast is stretched twice upwards: the jib's root is 120 above the mast's foot.
    a->getAnimation()->gotoAndPause(0);
    // A pointer, so that it can be set again after the next gotoAndPause(); a reference could not
    // be.
    const std::vector<ArmaturePartPose>* poses = &a->partPoses();
    // The mast's foot is at (0, 20) and the jib sits 60 up a mast stretched by 2, so 20 + 120 =
    // 140. The hook adds its 40 along the unturned jib.
    EXPECT_PRED2(near, (*poses)[kJib].transform.apply({0, 0}), Vec2(0, 140));
    EXPECT_PRED2(near, (*poses)[kHook].transform.apply({0, 0}), Vec2(40, 140));
    EXPECT_EQ((*poses)[kHook].displayedOpacity, 128); // through the jib

    // Half way the jib has turned 90 degrees clockwise and is scaled 2 along itself, 0.5 across:
    // the hook, 40 along the jib, hangs 80 below the jib's root in the mast's space, which the
    // mast stretches to 160; one unit up the hook is half a unit to the right.
    a->getAnimation()->gotoAndPause(30);
    poses = &a->partPoses();
    EXPECT_PRED2(near, (*poses)[kJib].transform.apply({0, 0}), Vec2(4, 140));
    // 40 along a jib scaled by 2 is 80, pointing down after the turn, and the mast's stretch makes
    // it 160: 140 - 160 = -20.
    EXPECT_PRED2(near, (*poses)[kHook].transform.apply({0, 0}), Vec2(4, -20));
    EXPECT_PRED2(near, (*poses)[kHook].transform.apply({0, 1}), Vec2(4.5f, -20));
    EXPECT_EQ((*poses)[kHook].displayedOpacity, 0);

    // The swinging mast carries both: a third of the way through it has turned a quarter, and
    // its 120 units of height point right.
    a->getAnimation()->play("swing");
    // Frame 15 is 0.25 s, a third of swing's 0.75 s, so the mast has turned a third of 270
    // degrees.
    a->getAnimation()->gotoAndPause(15);
    EXPECT_NEAR(a->partPoses()[kMast].rotation, 90, 1e-3);
    // The jib's root is 120 to the right of the foot at (0, 20). The jib, at right angles to the
    // mast, now points down, and its 40 takes the hook from 20 to -20.
    EXPECT_PRED2(near, a->partPoses()[kHook].transform.apply({0, 0}), Vec2(120, -20));
}

TEST_F(ArmaturePartsTest, PartsBlendIntoTheNextMovement) {
    auto a = crane();
    a->getAnimation()->play("lift");
    frames(30); // the jib on its middle key: rotation 90
    ASSERT_NEAR(a->partPoses()[kJib].rotation, 90, 1e-3);
    // Swing has no keys for the jib, so the jib blends towards its rest pose. Half way through the
    // 10 frames, rotation goes from 90 to 45 and opacity from 0 to 64.
    a->getAnimation()->play("swing", 10);
    frames(5);
    EXPECT_NEAR(a->partPoses()[kJib].rotation, 45, 1e-3);
    EXPECT_EQ(a->partPoses()[kJib].opacity, 64);
    frames(5);
    EXPECT_NEAR(a->partPoses()[kJib].rotation, 0, 1e-3);
    EXPECT_EQ(a->partPoses()[kJib].opacity, 128);
}

TEST_F(ArmaturePartsTest, EventsKeepTheirFramesWithPartKeys) {
    auto swing = crane();
    swing->getAnimation()->play("swing");
    auto cut = crane();
    cut->getAnimation()->play("cut");
    frames(100);
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "swing"}, {0, Start, "cut"}, {30, Complete, "cut"},
                                          {45, Loop, "swing"}, {90, Loop, "swing"}}));
    // An explicit duration cuts the keys short; the pose holds where it stopped.
    EXPECT_NEAR(cut->partPoses()[kMast].offset.x, 50, 1e-3);
}

TEST_F(ArmaturePartsTest, ARemovedArmatureIsNeverTouchedAgain) {
    RefPtr<Node> layer = Node::create();
    scene->addChild(layer);
    // A plain pointer that owns nothing. It doubles as the flag for whether the armature still
    // exists, so it has to be cleared in the same step that removes the armature.
    Armature* raw = nullptr;
    {
        RefPtr<Armature> a = Armature::create("crane");
        raw = a.get();
        a->getAnimation()->setMovementEventCallFunc([this](Armature*, MovementEventType type, const std::string& id) {
            events.push_back({director.getFrameIndex(), type, id});
        });
        layer->addChild(a);
        a->getAnimation()->play("swing");
    }
    // Removed half way through a loop, from another node's update in the middle of a frame;
    // only the layer held it, so it is gone (the sanitizers catch any later use).
    scene->addChild(Driver::create([&] {
        if (raw) {
            EXPECT_EQ(raw->partPoses().size(), 3u); // posed as the renderer would
        }
        if (director.getFrameIndex() == 20 && raw) {
            // Frame 20 comes before swing's first loop end at 45. From here on the Driver must not
            // touch the armature, which is why the pointer is cleared at once.
            layer->removeChild(raw);
            raw = nullptr;
        }
    }));
    // The registration goes before the first frame is stepped, so the 20 frames of playing and
    // posing run on the data the armature itself holds.
    director.getArmatureDataManager().clear();
    // Long enough for loop ends at 45 and 90, which would show up in the log if the removed
    // armature were still being updated.
    frames(120);
    EXPECT_EQ(events, (std::vector<Event>{{0, Start, "swing"}}));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

// --- data and files -----------------------------------------------------------------------

TEST_F(ArmatureTest, ArmatureKeepsItsDataWhenTheManagerDropsIt) {
    auto hero = spawn();
    hero->getAnimation()->play("walk");
    ArmatureDataManager& m = director.getArmatureDataManager();
    m.clear();
    // The same name now stands for different data. The armature already made must keep its three
    // movements and its loops, while one created afterwards gets the new size.
    ASSERT_TRUE(m.addArmatureFromText(R"({"name":"hero","size":[1,1],"movements":[{"name":"wave"}]})", "other"));
    frames(30);
    EXPECT_EQ(events.back(), (Event{30, Loop, "walk"}));
    EXPECT_EQ(hero->getData()->movements.size(), 3u);
    EXPECT_EQ(Armature::create("hero")->getContentSize(), Size(1, 1));
}

// Armatures loaded from real files; write() puts them where the loader's search finds them.
class ArmatureFiles : public FolderTest {};

TEST_F(ArmatureFiles, LoadsThroughTheSearchPathsWithDefaults) {
    // The text opens with a UTF-8 byte order mark, which the loader has to skip. The keys are
    // listed latest first, and sizes, names and durations are left out to bring in the defaults.
    write("crate.ExportJson", "\xEF\xBB\xBF" R"({"name": "crate", "parts": [{"picture": "crate.png"}],
        "movements": [{"name": "shake", "keys": [{"time": 0.4, "rotation": 10}, {"time": 0.1, "rotation": -10}]},
                      {"name": "idle"}]})");
    ArmatureDataManager& m = director.getArmatureDataManager();
    LogCapture cap;
    ASSERT_TRUE(m.addArmatureFileInfo("crate.ExportJson"));
    // Loading the same file again succeeds quietly and is not treated as a clash of names.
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
    // The duration is the greatest key time, 0.4, although the key at 0.1 is listed last in the
    // file.
    EXPECT_DOUBLE_EQ(shake.duration, 0.4); // the last key
    ASSERT_EQ(shake.keys.size(), 2u);
    EXPECT_EQ(shake.keys[0].rotation, -10); // keys come sorted by time
    // With neither a duration nor keys, a movement lasts one second.
    EXPECT_DOUBLE_EQ(data->movements[1].duration, 1);

    EXPECT_EQ(Armature::create("crate")->getContentSize(), Size(64, 64));
    // Removal goes by file name, yet what disappears is the armature registered from that file.
    m.removeArmatureFileInfo("crate.ExportJson");
    EXPECT_EQ(m.getArmatureData("crate"), nullptr);
}

TEST_F(ArmatureFiles, TheSheetItNamesComesWithIt) {
    write("parts.plist", R"({"texture": "parts.png", "frames": {"lid.png": [0, 0, 8, 4]}})");
    write("box.ExportJson", R"({"name": "box", "sheet": "parts.plist", "parts": [{"picture": "lid.png"}], "movements": []})");
    // Loading the armature also loads the sheet it names, so the lid's frame can be found in the
    // sprite frame cache without a call of its own.
    ASSERT_TRUE(director.getArmatureDataManager().addArmatureFileInfo("box.ExportJson"));
    const SpriteFrame* lid = director.getSpriteFrameCache().getSpriteFrame("lid.png");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->texture, "parts.png");

    // A sheet that is not there leaves the armature usable, with placeholders.
    write("crate.ExportJson", R"({"name": "crate", "sheet": "gone.plist", "movements": []})");
    LogCapture cap;
    EXPECT_TRUE(director.getArmatureDataManager().addArmatureFileInfo("crate.ExportJson"));
    // Fatal, because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_NE(cap.lines().back().find("sprite sheet \"gone.plist\""), std::string::npos) << cap.lines().back();
}

TEST_F(ArmatureFiles, MissingFileLogsOneLineNamingIt) {
    LogCapture cap;
    EXPECT_FALSE(director.getArmatureDataManager().addArmatureFileInfo("ghost.ExportJson"));
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].find("ghost.ExportJson"), std::string::npos) << cap.lines()[0];
}

struct BadFile {
    // Serves both as the test's name and, with the extension added, as the file's name, which the
    // logged line must contain.
    const char* name;
    const char* text;
    // A piece of the expected message. The place it names, such as movements[0].keys[0].opacity,
    // is part of what is checked.
    const char* complaint;
};

class ArmatureBadFiles : public ArmatureFiles, public ::testing::WithParamInterface<BadFile> {};

// Each text breaks one rule of the format. The load must return false, log a single line that
// names both the file and the fault, and leave no half-read armature registered as "x".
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
    BadFile{"twice", R"({"name": "x", "movements": [{"name": "a"}, {"name": "a"}]})", "appears twice"},
    BadFile{"unknown_parent", R"({"name": "x", "parts": [{"name": "a", "parent": "b"}], "movements": []})",
            "parts[0].parent names \"b\", which is no part"},
    BadFile{"own_parent", R"({"name": "x", "parts": [{"name": "a", "parent": "a"}], "movements": []})", "the part itself"},
    BadFile{"parent_loop", R"({"name": "x", "parts": [{"name": "a", "parent": "c"}, {"name": "b", "parent": "a"},
            {"name": "c", "parent": "b"}], "movements": []})", "hangs from itself"},
    BadFile{"shared_name", R"({"name": "x", "parts": [{"name": "a"}, {"name": "a"}, {"name": "b", "parent": "a"}],
            "movements": []})", "more than one part"},
    BadFile{"bad_scale", R"({"name": "x", "parts": [{"scale": [1, "2"]}], "movements": []})", "parts[0].scale"},
    BadFile{"bad_z", R"({"name": "x", "parts": [{"z": "top"}], "movements": []})", "parts[0].z"},
    BadFile{"track_of_nobody", R"({"name": "x", "movements": [{"name": "a", "parts": {"lid": []}}]})",
            "movements[0].parts names \"lid\", which is no part"},
    BadFile{"track_not_keys", R"({"name": "x", "parts": [{"name": "lid"}], "movements": [{"name": "a", "parts": {"lid": {}}}]})",
            "movements[0].parts.lid must be an array"},
    BadFile{"bad_part_key", R"({"name": "x", "parts": [{"name": "lid"}],
            "movements": [{"name": "a", "parts": {"lid": [{"time": 0, "picture": 3}]}}]})", "movements[0].parts.lid[0].picture"},
    BadFile{"bad_sheet", R"({"name": "x", "sheet": 1, "movements": []})", "sheet must be a string"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- frame animations ---------------------------------------------------------------------

struct AnimateCase {
    const char* name;
    unsigned loops;
    std::map<uint64_t, std::string> changes; // frame → picture newly shown
    // The first frame after which the sprite has no running action.
    uint64_t doneFrame;
};

class AnimateFrames : public ::testing::TestWithParam<AnimateCase> {};

// Steps 60 frames, notes each change of picture with its frame, and compares the whole map, so a
// change too many fails as well as one too late.
TEST_P(AnimateFrames, ShowsEachFrameForItsDelayAndEndsOnTheLast) {
    const AnimateCase& c = GetParam();
    Director d;
    auto scene = Scene::create();
    d.runWithScene(scene);
    auto sprite = Sprite::create();
    scene->addChild(sprite);
    // 0.1 s is 6 frames for a picture and 24 for a cycle of four, so two loops end on frame 48,
    // within the 60 stepped.
    auto walk = Animation::create({"f0.png", "f1.png", "f2.png", "f3.png"}, 0.1, c.loops);
    sprite->runAction(Animate::create(walk));

    std::map<uint64_t, std::string> changes;
    std::string shown = sprite->getPictureName();
    uint64_t done = 0;
    for (int i = 0; i < 60; ++i) {
        d.stepFrame();
        // The chained assignment updates the remembered name and the log together, so an unchanged
        // picture is not noted again.
        if (sprite->getPictureName() != shown) changes[d.getFrameIndex()] = shown = sprite->getPictureName();
        // Zero means not finished yet, which works because the frame index is at least 1 after the
        // first step.
        if (!done && sprite->getNumberOfRunningActions() == 0) done = d.getFrameIndex();
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(done, c.doneFrame);
    EXPECT_EQ(sprite->getPictureName(), "f3.png");
}

// At a cycle's end there is no frame in between: in "twice", f0 returns on frame 24, exactly where
// "once" finishes.
INSTANTIATE_TEST_SUITE_P(Animation, AnimateFrames, ::testing::Values(
    AnimateCase{"once", 1, {{1, "f0.png"}, {6, "f1.png"}, {12, "f2.png"}, {18, "f3.png"}}, 24},
    AnimateCase{"twice", 2,
                {{1, "f0.png"}, {6, "f1.png"}, {12, "f2.png"}, {18, "f3.png"},
                 {24, "f0.png"}, {30, "f1.png"}, {36, "f2.png"}, {42, "f3.png"}}, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// An animation finds its frames once, but what it shows must follow the caches as they are now: a
// frame changed, the pictures purged, the sheets dropped and loaded again while it plays.
TEST(Animation, AChangeOfFrameShowsWhatTheCachesHoldNow) {
    Director d;
    auto scene = Scene::create();
    d.runWithScene(scene);
    SpriteFrameCache& sheets = d.getSpriteFrameCache();
    // Adds or replaces the frame of one picture. The width is the mark by which the test tells
    // which version the sprite shows.
    auto frame = [&](int i, float width) {
        sheets.addSpriteFrame("f" + std::to_string(i) + ".png", SpriteFrame{"sheet.png", Rect(0, 0, width, 8), true});
    };
    for (int i = 0; i < 3; ++i) frame(i, 10.0f + static_cast<float>(i));
    auto sprite = Sprite::create();
    scene->addChild(sprite);
    auto frames = Animation::create({"f0.png", "f1.png", "f2.png"}, 0.1);
    // Three pictures of 6 frames each make a cycle of 18, so f0 comes back on frame 18, f1 on 24
    // and f2 on 30.
    sprite->runAction(RepeatForever::create(Animate::create(frames.get())));
    // Steps up to the given frame and reads the width shown there. It cannot go back, so the calls
    // must come with rising numbers.
    auto widthAt = [&](uint64_t index) {
        while (d.getFrameIndex() < index) d.stepFrame();
        return sprite->getFrame().rect.size.width;
    };
    const float placeholder = TextureCache::kDefaultPlaceholderSize;

    EXPECT_EQ(widthAt(1), 10);
    EXPECT_EQ(widthAt(6), 11);
    // Done while f1 is showing. When f2's turn comes on frame 12 it must have the new width 22,
    // not the 12 it had when the animation was created.
    frame(2, 22);
    EXPECT_EQ(widthAt(12), 22) << "a frame changed";
    d.getTextureCache().purge();
    EXPECT_EQ(widthAt(18), 10) << "the next cycle, after the pictures were purged";
    sheets.removeAll();
    // It is f1's turn, but its frame is no longer in the cache, so the sprite falls back to the
    // placeholder's size.
    EXPECT_EQ(widthAt(24), placeholder) << "the sheets dropped";
    // f2 alone is put back, just before its turn on frame 30.
    frame(2, 30);
    EXPECT_EQ(widthAt(30), 30) << "a sheet loaded again";
    EXPECT_EQ(sprite->getPictureName(), "f2.png");
}

TEST(AnimationCache, KeepsAnimationsByNameUntilRemoved) {
    Director d;
    AnimationCache& cache = d.getAnimationCache();
    Animation* raw = nullptr;
    {
        auto run = Animation::create({"run0.png", "run1.png"}, 0.05);
        // Kept to compare addresses after the local reference has gone at the end of this block.
        raw = run.get();
        cache.addAnimation(run, "run");
    }
    // The cache's reference alone keeps it alive.
    ASSERT_EQ(cache.getAnimation("run"), raw);
    EXPECT_EQ(raw->frames().size(), 2u);
    EXPECT_EQ(cache.getAnimation("jump"), nullptr);

    auto other = Animation::create({"x.png"}, 0.1);
    // Adding under a name already taken replaces the old animation, so raw is not used after this.
    cache.addAnimation(other, "run");
    EXPECT_EQ(cache.getAnimation("run"), other.get());
    cache.removeAnimation("run");
    EXPECT_EQ(cache.getAnimation("run"), nullptr);
}

} // namespace
