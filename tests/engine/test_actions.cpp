// Frame-exact timing of actions: moves, fades, call-backs, sequences, repeats, stopping by tag.
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

struct ActionsFixture : ::testing::Test {
    Director director;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> node = Node::create();
    void SetUp() override {
        director.runWithScene(scene);
        scene->addChild(node);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.stepFrame();
    }
};

TEST_F(ActionsFixture, SequenceLandsEachStepOnTheFrameItsTimeIsReached) {
    std::vector<uint64_t> calls;
    node->setPosition(0, 0);
    // 0.5 s move, call, 0.25 s fade, call: at 60 fps the ends fall on frames 30 and 45.
    node->runAction(Sequence::create({MoveBy::create(0.5, {60, 0}),
                                      CallFunc::create([&] { calls.push_back(director.getFrameIndex()); }),
                                      FadeOut::create(0.25),
                                      CallFunc::create([&] { calls.push_back(director.getFrameIndex()); })}));
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    frames(14);
    EXPECT_NEAR(node->getPositionX(), 58, 1e-3);
    EXPECT_TRUE(calls.empty());
    frames(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], 30u);
    EXPECT_EQ(node->getOpacity(), 255);
    frames(7);
    EXPECT_NEAR(node->getOpacity(), 255 - 255 * 7 / 15.0, 1.0);
    frames(8);
    EXPECT_EQ(node->getOpacity(), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], 45u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsFixture, ActionStartedMidFrameCountsFromThatFrame) {
    // Started from a timer during frame 10: a 0.1 s delay ends on frame 16, not 15.
    uint64_t fired = 0;
    node->scheduleOnce([&](float) {
        node->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([&] { fired = director.getFrameIndex(); })}));
    }, 10 / 60.0f, "start");
    frames(20);
    EXPECT_EQ(fired, 16u);
}

TEST_F(ActionsFixture, SpawnAndRepeatFinishTogether) {
    node->runAction(Repeat::create(Spawn::create({ScaleTo::create(0.25, 2.0f, 3.0f), RotateBy::create(0.5, 90)}), 2));
    frames(30);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3);
    EXPECT_NEAR(node->getRotation(), 90, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_NEAR(node->getRotation(), 180, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsFixture, RepeatForeverRunsUntilStoppedByTag) {
    int laps = 0;
    Action* a = node->runAction(RepeatForever::create(Sequence::create(
        {MoveTo::create(0.1, {10, 0}), MoveTo::create(0.1, {0, 0}), CallFunc::create([&] { ++laps; })})));
    a->setTag(100);
    node->runAction(FadeTo::create(1.0, 0))->setTag(7);
    frames(60);
    EXPECT_EQ(laps, 5);
    ASSERT_NE(node->getActionByTag(100), nullptr);
    node->stopActionByTag(100);
    EXPECT_EQ(node->getActionByTag(100), nullptr);
    const Vec2 stoppedAt = node->getPosition();
    frames(30);
    EXPECT_EQ(laps, 5);
    EXPECT_EQ(node->getPosition(), stoppedAt);
    EXPECT_EQ(node->getOpacity(), 0); // the other action ran to its end
}

// A repeat keeps a copy of where its sequence is, so that most frames skip the sequence: short
// frames, a frame across a part, one across a whole cycle and one ending on a part's last instant
// must all land where the parts, run one after another, put the node. Every time and value is a
// sum of powers of two, so the expected values are exact.
TEST_F(ActionsFixture, RepeatedSequenceLandsOnItsPartsValuesWhateverTheFrameLengths) {
    node->setPosition(0, 0);
    node->runAction(RepeatForever::create(Sequence::create({MoveBy::create(0.25, {16, 0}), ScaleTo::create(0.25, 2.0f),
                                                            MoveBy::create(0.25, {-16, 0}), ScaleTo::create(0.25, 1.0f)})));
    std::vector<double> steps(10, 1 / 64.0);
    for (double dt : {0.375, 1 / 64.0, 1 / 64.0, 1 / 64.0, 1 / 64.0, 1 / 64.0, 1.25, 1 / 16.0}) steps.push_back(dt);
    for (int i = 0; i < 8; ++i) steps.push_back(1 / 64.0);
    steps.push_back(0.203125); // to 2.25 s: the end of a cycle's first part
    double time = 0;
    for (double dt : steps) {
        director.mainLoop(dt);
        time += dt;
        const double local = time - std::floor(time);
        const int part = static_cast<int>(local / 0.25);
        const double u = (local - 0.25 * part) / 0.25;
        const double x[] = {16 * u, 16, 16 - 16 * u, 0};
        const double scale[] = {1, 1 + u, 2, 2 - u};
        SCOPED_TRACE("at " + std::to_string(time) + " s");
        EXPECT_FLOAT_EQ(node->getPositionX(), static_cast<float>(x[part]));
        EXPECT_FLOAT_EQ(node->getScale(), static_cast<float>(scale[part]));
    }
    EXPECT_EQ(time, 2.25);
}

TEST_F(ActionsFixture, InstantActionsAndRemoveSelfStopTheRest) {
    bool afterRemove = false;
    RefPtr<Node> child = Node::create();
    node->addChild(child);
    child->runAction(Sequence::create({Hide::create(), DelayTime::create(0.05), Show::create(), RemoveSelf::create(),
                                       CallFunc::create([&] { afterRemove = true; })}));
    frames(1);
    EXPECT_FALSE(child->isVisible());
    frames(2);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    frames(5);
    EXPECT_FALSE(afterRemove);
}

TEST_F(ActionsFixture, CallbackRemovingItsParentIsSafe) {
    // The parent is the last owner of the child: the removal must not free what is running.
    RefPtr<Node> parent = Node::create();
    Node* child = nullptr;
    {
        RefPtr<Node> c = Node::create();
        parent->addChild(c);
        child = c.get();
    }
    scene->addChild(parent);
    parent.reset();
    int ran = 0;
    child->runAction(Sequence::create({DelayTime::create(0.02), CallFunc::create([&](Node* self) {
        ++ran;
        self->getParent()->removeFromParent();
        self->setPosition(1, 1); // still alive for the rest of its own call-back
    }), MoveBy::create(1, {5, 5})}));
    frames(10);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(scene->getChildrenCount(), 1u); // only the fixture's node is left
}

// The frame loop skips holding nodes whose actions cannot run code: a call-back buried inside a
// composite must still count as code, or its removal would free the node mid-step (the sanitizer
// build sees that as a use after free).
TEST_F(ActionsFixture, CallbackDeepInsideACompositeStillHoldsItsNode) {
    struct Case {
        const char* name;
        std::function<ActionPtr(ActionPtr)> wrap;
    };
    const Case cases[] = {
        {"sequence in a repeat-forever", [](ActionPtr cb) { return ActionPtr(RepeatForever::create(Sequence::create({MoveBy::create(0.02, {1, 0}), cb}))); }},
        {"spawn", [](ActionPtr cb) { return ActionPtr(Spawn::create({FadeTo::create(0.5, 0), Sequence::create({DelayTime::create(0.02), cb})})); }},
        {"repeat", [](ActionPtr cb) { return ActionPtr(Repeat::create(Sequence::create({ScaleTo::create(0.02, 2), cb}), 3)); }},
        {"repeat-forever of a call-back alone", [](ActionPtr cb) { return ActionPtr(RepeatForever::create(cb)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> parent = Node::create();
        Node* child = nullptr;
        {
            RefPtr<Node> owned = Node::create();
            parent->addChild(owned);
            child = owned.get();
        }
        scene->addChild(parent);
        parent.reset(); // the scene holds the parent, the parent is the child's last owner
        int ran = 0;
        child->runAction(c.wrap(CallFunc::create([&](Node* self) {
            ++ran;
            self->getParent()->removeFromParent();
            self->setPosition(2, 2); // still alive for the rest of its own call-back
        })).get());
        frames(10);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(scene->getChildrenCount(), 1u); // only the fixture's node is left
    }
}

// With hundreds of nodes the loop reads the chains of nodes ahead of the one it steps. A call-back
// that stops (and so destroys) the chains of the nodes after it must leave nothing reading them
// (the sanitizer build sees a stale read as a use after free), and the stopped nodes stay put.
TEST_F(ActionsFixture, CallbackDestroyingTheChainsOfNodesAheadInABigSceneIsSafe) {
    constexpr int kNodes = 300, kKiller = 40;
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back());
    }
    auto chain = [] {
        return RepeatForever::create(Sequence::create({MoveBy::create(0.2, {10, 0}), ScaleTo::create(0.1, 2), MoveBy::create(0.2, {-10, 0})}));
    };
    int kills = 0;
    for (int i = 0; i < kNodes; ++i) {
        if (i != kKiller) {
            nodes[static_cast<size_t>(i)]->runAction(chain());
            continue;
        }
        nodes[static_cast<size_t>(i)]->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([&] {
            ++kills;
            for (int k = kKiller + 1; k < kNodes; ++k) nodes[static_cast<size_t>(k)]->stopAllActions();
        })}));
    }
    frames(10);
    ASSERT_EQ(kills, 1);
    const float before = nodes[0]->getPositionX();
    const Vec2 stoppedAt = nodes[kNodes - 1]->getPosition();
    frames(3);
    EXPECT_NE(nodes[0]->getPositionX(), before); // the nodes before the call-back run on
    EXPECT_EQ(nodes[kNodes - 1]->getPosition(), stoppedAt);
    EXPECT_EQ(nodes[kNodes - 1]->getNumberOfRunningActions(), 0u);
}

// A node keeps its first action inside itself and the rest on the heap: a call-back that adds
// actions while its own list is being stepped, and one that stops another action, must leave
// every action stepped once a frame, the new ones from the next frame on.
TEST_F(ActionsFixture, ActionsAddedAndStoppedDuringTheirNodesStepKeepTheirOrder) {
    std::vector<std::string> log;
    auto mark = [&](std::string what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    Action* second = nullptr;
    node->runAction(Sequence::create({DelayTime::create(0.01), mark("first"), CallFunc::create([&](Node* self) {
        self->runAction(Sequence::create({mark("added 1")}));
        self->runAction(Sequence::create({mark("added 2")}));
        self->stopAction(second);
    })}));
    second = node->runAction(Sequence::create({DelayTime::create(0.01), mark("second")}));
    node->runAction(Sequence::create({DelayTime::create(0.01), mark("third")}));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "added 1", "added 2"}));
    frames(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A fade cut short (a panel closed mid-animation) must leave the node where the fade had got to:
// jumping to the end or back to the start would flash on screen.
TEST_F(ActionsFixture, FadeStoppedHalfWayStaysAtTheHalfWayOpacity) {
    struct Fade {
        const char* name;
        uint8_t start;
        std::function<ActionPtr()> make; // one second long
        int halfWay;
    };
    const Fade fades[] = {
        {"FadeOut", 255, [] { return ActionPtr(FadeOut::create(1.0)); }, 128},
        {"FadeIn", 0, [] { return ActionPtr(FadeIn::create(1.0)); }, 128},
        {"FadeTo", 255, [] { return ActionPtr(FadeTo::create(1.0, 55)); }, 155},
        {"FadeTo inside a sequence", 40, [] { return ActionPtr(Sequence::create({FadeTo::create(1.0, 240), FadeOut::create(1.0)})); }, 140},
    };
    struct Stop {
        const char* name;
        std::function<void(Node*, Action*)> stop;
    };
    const Stop stops[] = {
        {"stopAction", [](Node* n, Action* a) { n->stopAction(a); }},
        {"stopActionByTag", [](Node* n, Action*) { n->stopActionByTag(5); }},
        {"stopAllActions", [](Node* n, Action*) { n->stopAllActions(); }},
        {"removed from the scene", [](Node* n, Action*) { n->removeFromParent(); }},
    };
    for (const Fade& fade : fades) {
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::string(fade.name) + " stopped by " + stop.name);
            RefPtr<Node> target = Node::create();
            scene->addChild(target);
            target->setOpacity(fade.start);
            Action* action = target->runAction(fade.make().get());
            action->setTag(5);
            frames(30);
            EXPECT_NEAR(target->getOpacity(), fade.halfWay, 1);
            stop.stop(target.get(), action);
            EXPECT_NEAR(target->getOpacity(), fade.halfWay, 1) << "stopping moved the opacity";
            frames(60);
            EXPECT_NEAR(target->getOpacity(), fade.halfWay, 1) << "the fade went on after it was stopped";
            EXPECT_EQ(target->getNumberOfRunningActions(), 0u);
            target->removeFromParent();
        }
    }
}

TEST_F(ActionsFixture, PausedNodeHoldsItsActionsAndTimers) {
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    node->runAction(MoveBy::create(1.0, {60, 0}));
    frames(30);
    node->pause();
    frames(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    node->resume();
    frames(30);
    EXPECT_EQ(ticks, 60);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}

TEST_F(ActionsFixture, ProgressToMovesThePercentage) {
    RefPtr<ProgressTimer> p = ProgressTimer::create(Sprite::create("none.png"));
    scene->addChild(p);
    p->setPercentage(20);
    p->runAction(ProgressTo::create(0.5, 70));
    frames(15);
    EXPECT_NEAR(p->getPercentage(), 45, 1e-3);
    frames(15);
    EXPECT_FLOAT_EQ(p->getPercentage(), 70);
}

TEST_F(ActionsFixture, ActionsOnANodeOutsideTheSceneWaitUntilItEnters) {
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveBy::create(0.5, {30, 0}));
    frames(10);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 0);
    scene->addChild(loose);
    frames(30);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 30);
}

} // namespace
