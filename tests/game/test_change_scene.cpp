// A change of screen builds the target only after the previous screen has left and been released.
#include "core/ChangeScene.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_log = nullptr;

template <int N>
struct FakeScreen : eng::Layer {
    static std::string name() { return "screen" + std::to_string(N); }
    static eng::RefPtr<FakeScreen> create() { return eng::RefPtr<FakeScreen>(new FakeScreen()); }
    static eng::RefPtr<eng::Scene> scene() {
        auto s = eng::Scene::create();
        s->addChild(create());
        return s;
    }
    FakeScreen() {
        g_log->push_back(name() + " built");
        // A screen observing a broadcast: the previous one's observer must be gone by now.
        eng::Director::get().getNotificationCenter().addObserver(this, "CHANGE_STAR", [](eng::Ref*) {});
    }
    ~FakeScreen() override {
        eng::Director::get().getNotificationCenter().removeAllObservers(this);
        g_log->push_back(name() + " released");
    }
};

TEST(ChangeScene, TargetIsBuiltOnlyAfterThePreviousScreenIsReleased) {
    std::vector<std::string> log;
    g_log = &log;
    {
        eng::Director d;
        d.runWithScene(FakeScreen<1>::scene());
        d.stepFrame();
        ChangeScene<FakeScreen<2>>::request();
        EXPECT_EQ(log.back(), "screen1 built") << "nothing happens inside the request";
        d.stepFrame(); // screen 1 leaves and goes; the bridge enters and asks for screen 2
        EXPECT_EQ(d.getNotificationCenter().observerCount(), 1u);
        d.stepFrame(); // screen 2 installed
        EXPECT_EQ(log, (std::vector<std::string>{"screen1 built", "screen1 released", "screen2 built"}));
        EXPECT_NE(d.getRunningScene()->getChildren().front()->kind(), std::string("ChangeScene"));
    }
    g_log = nullptr;
}

TEST(ChangeScene, BackKeyDuringTheBridgeFrameDoesNothing) {
    std::vector<std::string> log;
    g_log = &log;
    {
        eng::Director d;
        int backs = 0;
        d.runWithScene(FakeScreen<1>::scene());
        auto keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [&](eng::KeyCode) { ++backs; };
        d.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys.get(), d.getRunningScene()->getChildren().front().get());
        ChangeScene<FakeScreen<3>>::request();
        d.stepFrame();
        d.keyReleased(eng::KeyCode::Back); // only the bridge is running now
        EXPECT_EQ(backs, 0);
        d.stepFrame();
    }
    g_log = nullptr;
}

} // namespace
