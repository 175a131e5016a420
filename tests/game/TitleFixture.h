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
        return enterScene<T>();
    }

    // Frames until the title has played its logo once (and its notice has ended); false if never.
    bool waitReady(SceneTitle* title);
    // Frames, pausing a little between them, until `done` holds or about 10 s have passed.
    bool pumpUntil(const std::function<bool()>& done);
    void back();

    // Times the road to the map was taken: the map itself is not built.
    int toMap = 0;
};
