// SceneProg: the opening story, told once: four captions over a flight, a closing animation, then the map.
#pragma once

#include "engine/Armature.h"
#include "engine/Event.h"
#include "engine/Scene.h"

#include <string>

class SceneProg final : public eng::Layer {
public:
    // Null when the screen could not be set up.
    static eng::RefPtr<SceneProg> create();
    // An engine scene holding one SceneProg (empty when it could not be made).
    static eng::RefPtr<eng::Scene> scene();

    const char* kind() const override { return "SceneProg"; }

    static constexpr int kAnimationTag = 0;
    static constexpr int kCaptionTag = 10;
    // The captions' strings, in the order they are told.
    static constexpr int kFirstCaption = 401;
    static constexpr int kLastCaption = 404;

private:
    SceneProg() = default;
    bool init();

    void start1(float dt);
    // Each takes the caption that asked for it off the screen before the next one comes.
    void start2(eng::Node* previous);
    void start3(eng::Node* previous);
    void start4(eng::Node* previous);
    void start5(eng::Node* previous);
    void showCaption(int stringNo, void (SceneProg::*next)(eng::Node*));
    void animationEvent(eng::Armature* armature, eng::MovementEventType type, const std::string& movement);

    bool left_ = false;
};
