// SceneConfHost: a bare screen that holds the settings as the map holds them, for the runner's scripts and golden pictures until the map opens them itself.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

class LayerConf;

// Opens the settings at once; their close button closes them, and a touch on the backdrop opens
// them again. Plays the map's music, as the settings expect of the screen under them.
class SceneConfHost final : public eng::Layer {
public:
    static eng::RefPtr<SceneConfHost> create();
    static eng::RefPtr<eng::Scene> scene();
    const char* kind() const override { return "SceneConfHost"; }

    void clickConfig(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseConf(eng::Ref* sender, eng::TouchEventType type);

    // The map's tag for its settings layer.
    static constexpr int kLayerConf = 71;

private:
    SceneConfHost();
    void openConf();

    LayerConf* conf_ = nullptr;
};
