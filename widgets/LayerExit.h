// LayerExit: the "quit the game?" prompt that the device back key opens in every scene.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

namespace eng {
class Button;
}

// Set while an exit prompt is on screen, so a second back key press cannot stack another one.
extern bool ISEXIT;

// Every scene answers the back key with this prompt and nothing else: the back key never
// navigates. What quitting saves is the one thing the scenes differ in, and they say it when they
// attach the prompt.
class LayerExit final : public eng::Layer {
public:
    // What confirming saves before the game ends: the title, the story and the ending hold no
    // progress; the map, the mining screen and the centre hold all of it.
    enum class Saves { Nothing, Progress };

    // The prompt's tag and z-order in its scene: above every pop-up, the ad's included.
    static constexpr int kTag = 29000;
    static constexpr int kConfirmTag = 200;
    static constexpr int kCancelTag = 100;

    // From now on the back key of `scene` opens the prompt over it, unless one is up already.
    static void attach(eng::Node* scene, Saves saves);
    static bool isOpen() { return ISEXIT; }

    const char* kind() const override { return "LayerExit"; }
    // A prompt going away with its screen must not leave the back key dead in the next one.
    ~LayerExit() override;

    // Builds the prompt; once, right after it is made.
    void showMessage();

    // The two answers, when the touch ends: quitting saves what the scene holds and ends the
    // game; cancelling takes the prompt away.
    void clickExit(eng::Ref* sender, eng::TouchEventType type);
    void clickCancel(eng::Ref* sender, eng::TouchEventType type);

    // Null until showMessage() has built them.
    eng::Button* getConfirmButton() const { return confirm_; }
    eng::Button* getCancelButton() const { return cancel_; }

private:
    explicit LayerExit(Saves saves) : saves_(saves) {}
    static void open(eng::Node* scene, Saves saves);

    Saves saves_;
    // This prompt set ISEXIT and has not cleared it yet.
    bool holdsFlag_ = false;
    // Children of this layer, so they live exactly as long as the prompt does.
    eng::Button* confirm_ = nullptr;
    eng::Button* cancel_ = nullptr;
};
