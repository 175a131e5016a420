// ChangeScene: the empty in-between screen that builds the next screen only once the previous one is gone.
#pragma once

#include "engine/Director.h"
#include "engine/Scene.h"

// Every full screen T offers `T::create()` (null when its set-up fails) and `T::scene()` (an
// engine scene holding one T, or an empty scene when T could not be made). Going through this
// template keeps two full screens from ever being alive at once: T is built only after the
// screen that asked for it has left and been released.
// The scene() half of that convention, written once: an engine scene holding one T, or nothing
// when T could not be made.
template <class T>
eng::RefPtr<eng::Scene> sceneHolding() {
    auto s = eng::Scene::create();
    if (auto screen = T::create()) s->addChild(screen);
    return s;
}

template <class T>
class ChangeScene final : public eng::Layer {
public:
    static eng::RefPtr<ChangeScene> create() { return eng::RefPtr<ChangeScene>(new ChangeScene()); }

    static eng::RefPtr<eng::Scene> scene() {
        auto s = eng::Scene::create();
        s->addChild(create());
        return s;
    }

    // Asks the engine to show T next; takes effect at the start of the next frame.
    static void request() { eng::Director::get().replaceScene(scene()); }

    const char* kind() const override { return "ChangeScene"; }

    void onEnterTransitionDidFinish() override {
        eng::Layer::onEnterTransitionDidFinish();
        eng::Director::get().replaceScene(T::scene());
    }

private:
    ChangeScene() = default;
};
