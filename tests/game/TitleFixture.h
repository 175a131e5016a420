// A launched game in which tests build and drive the title, the prologue and the ending, with a stand-in map.
#pragma once

#include "SceneGameFixture.h"

#include <functional>
#include <string>

class SceneTitle;

class TitleTest : public SceneGameTest {
protected:
    TitleTest();
    ~TitleTest() override;

    // Builds the screen T as a change of scene would and enters it; the first layer of the new scene.
    template <class T>
    T* show() {
        if (director.getRunningScene()) {
            director.replaceScene(eng::Scene::create());
            director.stepFrame();
        }
        auto scene = T::scene();
        T* screen = scene->getChildrenCount() ? dynamic_cast<T*>(scene->getChildren().front().get()) : nullptr;
        if (director.getRunningScene()) director.replaceScene(scene);
        else director.runWithScene(scene);
        director.stepFrame();
        return screen;
    }

    // The kind of the running screen, once a requested change has had its frames.
    std::string runningKind() const;
    // Frames until the title has played its logo once (and its notice has ended); false if never.
    bool waitReady(SceneTitle* title);
    // Frames, pausing a little between them, until `done` holds or about 10 s have passed.
    bool pumpUntil(const std::function<bool()>& done);
    void back();

    // Times the road to the map was taken: the map itself is not built.
    int toMap = 0;
};
