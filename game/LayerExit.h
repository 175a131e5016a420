// LayerExit: the "quit the game?" prompt that the device back key opens in every scene.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

#include <functional>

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

    // What every scene does with the back key, written once: unless a prompt is up, build one and
    // add it to `scene` at `tag`, its confirm button calling `scene`'s clickExit and its cancel
    // button its clickCancel (each given the touch).
    static void open(eng::Node* scene, int tag, std::function<void(eng::Ref*, eng::TouchEventType)> clickExit,
                     std::function<void(eng::Ref*, eng::TouchEventType)> clickCancel);
    // The two answers as the scenes' handlers give them, when the touch ends: quitting saves what
    // the scene owns (`save` may be empty: the title, the story and the ending own nothing) and
    // ends the game; cancelling takes the prompt at `tag` off `scene`.
    static void confirm(eng::TouchEventType type, const std::function<void()>& save);
    static void cancel(eng::Node* scene, int tag, eng::TouchEventType type);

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
