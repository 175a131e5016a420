// LayerExit: the "quit the game?" prompt that the device back key opens in every scene.
#pragma once

#include "engine/Scene.h"

namespace eng {
class Button;
}

// Set while an exit prompt is on screen, so a second back key press cannot stack another one.
extern bool ISEXIT;

// The prompt knows nothing of what quitting must save: the scene that opens it connects the two
// buttons to its own handlers, since only the scene knows what it owns.
class LayerExit final : public eng::Layer {
public:
    static eng::RefPtr<LayerExit> create();
    const char* kind() const override { return "LayerExit"; }

    // Builds the prompt; the scene calls it once, right after create().
    void showMessage();

    // Null until showMessage() has built them.
    eng::Button* getConfirmButton() const { return confirm_; }
    eng::Button* getCancelButton() const { return cancel_; }

    static constexpr int kConfirmTag = 200;
    static constexpr int kCancelTag = 100;

private:
    LayerExit() = default;

    // Children of this layer, so they live exactly as long as the prompt does.
    eng::Button* confirm_ = nullptr;
    eng::Button* cancel_ = nullptr;
};
