// LayerVungle: the pop-up that offers a video ad for free stars.
#pragma once

#include "engine/Scene.h"

namespace eng {
class Button;
}

// Knows nothing of the ad flow: the map connects the two buttons, since only the map knows
// whether an ad is playing and what closing gives back.
class LayerVungle final : public eng::Layer {
public:
    static eng::RefPtr<LayerVungle> create();
    const char* kind() const override { return "LayerVungle"; }

    eng::Button* getViewButton() const { return view_; }
    eng::Button* getCloseButton() const { return close_; }

    static constexpr int kViewTag = 200;
    static constexpr int kCloseTag = 100;

private:
    LayerVungle();

    // Children of this layer, so they live exactly as long as the pop-up does.
    eng::Button* view_ = nullptr;
    eng::Button* close_ = nullptr;
};
