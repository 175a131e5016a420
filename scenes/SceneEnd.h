// SceneEnd: the ending credits after the last mission, a chain of pictures, then a touch back to the title.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

class SceneEnd final : public eng::Layer {
public:
    // Null when the screen could not be set up.
    static eng::RefPtr<SceneEnd> create();
    // An engine scene holding one SceneEnd (empty when it could not be made).
    static eng::RefPtr<eng::Scene> scene();

    const char* kind() const override { return "SceneEnd"; }

    static constexpr int kBackgroundTag = 0;
    static constexpr int kCloudTag = 1;
    // The credit being shown, and the pictures that cross the screen beside it.
    static constexpr int kCreditTag = 2;
    static constexpr int kFlyerTag = 3;
    static constexpr const char* kSheet = "end";

    // True once the credits are over and a touch leads back to the title.
    bool isFinished() const { return finished_; }

private:
    SceneEnd() = default;
    bool init();

    // Each step is named after the credit it ends, and takes that picture off the screen.
    void endBackAppear(eng::Node* background);
    void endGameDesign(eng::Node* credit);
    void endUIDesign(eng::Node* credit);
    void endIllustDesign(eng::Node* credit);
    void endProgram(eng::Node* credit);
    void endSound(eng::Node* credit);
    void endHalvo(eng::Node* credit);
    void endBackRm(eng::Node* background);

    // A credit from the sheet, transparent, that fades in, stays and fades out before `next`;
    // `role` is the string of the role written on it with the team's name, 0 for none.
    void showCredit(const char* picture, int role, float x, float y, eng::Vec2 anchor, void (SceneEnd::*next)(eng::Node*));
    // A ship (or its smoke) that waits, then crosses to `to` while fading and shrinking away.
    void flyAcross(const char* picture, float x, float y, eng::Vec2 anchor, eng::Vec2 to);

    bool onTouchBegan(eng::Touch* touch);

    bool finished_ = false;
    bool left_ = false;
};
