// SceneProg: stand-in for the opening story's screen, so the settings' story button has somewhere to go.
#pragma once

#include "engine/Scene.h"

// Only the two entry points every full screen offers (scenes/ChangeScene.h); the story itself,
// its captions and its way on to the map belong to the screen that replaces this one.
class SceneProg final : public eng::Layer {
public:
    static eng::RefPtr<SceneProg> create();
    static eng::RefPtr<eng::Scene> scene();
    const char* kind() const override { return "SceneProg"; }

private:
    SceneProg() = default;
};
