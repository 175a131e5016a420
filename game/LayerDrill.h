// The drill panel of the mining screen: the depth clock, the ground, breakdowns, the cube and the drill's boosts.
#pragma once

#include "player/MiningRules.h"
#include "player/PhaseClock.h"

#include "engine/Armature.h"
#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Button;
class Layout;
class TouchGroup;
}  // namespace eng

class CallerGame;
class CubeData;
class DrillData;
class GlobalString;
class LabData;
class MyInfoData;
class MyLab;
class MyPlanet;

// The simulation runs whether the panel is slid in or not; only the screen it lives in stops it.
// Everything the panel needs from the screen goes through CallerGame, set by setParentNode
// before the first frame.
class LayerDrill : public eng::Layer {
public:
    // Tags of the panel's own pieces that the screen and the other layers look for.
    enum Tag {
        kPanelGroup = 0,
        kScreenGroup = 1,
        kGroundLayout = 1,
        kContentLayout = 2,
        kButtonLayout = 3,
        kFirstStrip = 10,
        kShade = 10,
        kOverlay = 11,
        kCube = 16,
        kCloseButton = 70,
        kKilometres = 100,
        kMetres = 101,
        kKilometreUnit = 102,
        kMetreUnit = 103,
        kCubeTouch = 300,
        kEngineAmplifier = 400,
        kEngineAmplifierTouch = 405,
        kTresureIcon = 411,
        kTresureBar = 413,
        kTresureBlink = 414,
        kTresureBadge = 415,
    };

    static eng::RefPtr<LayerDrill> create();
    const char* kind() const override { return "LayerDrill"; }

    void setParentNode(CallerGame* scene) { scene_ = scene; }
    void onEnter() override;
    // The ground and the step clock, then the engine amplifier, then the treasure collector.
    void update(float dt) override;

    void showLayer(bool show);
    // Rebuilds the drill assembly (30-34) from the player's current parts.
    void setDrill();
    void checkDrillStep();
    void moveLand(float dt);

    void startTroubleDrill();
    void stopTroubleDrill();
    void clickDrillPopup(eng::Ref* sender, eng::TouchEventType type);
    // A notice over the whole screen for 1.5 s; it takes no touches.
    void showMessage(const std::string& text);

    void startCube();
    // Also called with no sender by the screen after a shake. Does nothing unless a cube is
    // in the panel.
    void clickCube(eng::Ref* sender, eng::TouchEventType type);

    void setTresure();
    void startTresure();
    void startCooltimeTresure();

    void setEngineAmplifier();
    void startEngineAmplifier();
    void startCooltimeEngineAmplifier();
    void waitEngineAmplifier();
    void clickEngineAmplifier(eng::Ref* sender, eng::TouchEventType type);

    eng::TouchGroup* getPanelGroup() const { return panel_.get(); }
    eng::TouchGroup* getScreenGroup() const { return screen_.get(); }
    eng::Layout* getContentLayout() const { return content_.get(); }
    // The screen gives it its close handler.
    eng::Button* getCloseButton() const;
    bool isShown() const { return isShown_; }
    bool isBroken() const { return isBroken_; }
    float getStepPeriod() const { return stepPeriod_; }
    float getScrollSpeed() const { return scrollSpeed_; }
    eng::Vec2 getCubeSpot() const { return cubeSpot_; }
    bool isEngineAmplifierActive() const;

    // Where a cube can surface, in the panel's coordinates.
    static constexpr int kCubeSpotCount = 3;
    static const eng::Vec2 kCubeSpots[kCubeSpotCount];

protected:
    LayerDrill();

private:
    bool init();
    void buildPanel();
    void refreshDepth();
    void computeStepPeriod();
    int64_t depth() const;

    void endShowLayer() {}
    void endCube1(eng::Armature* cube, eng::MovementEventType type, const std::string& movement);
    void endCube2(float dt);
    void autoCube(float dt);
    void autoCube2();
    void endAutoCube();
    void openCube();
    void payCube();
    eng::RefPtr<eng::Armature> addCube(eng::Node* group, const std::string& movement, eng::Vec2 at, bool watch);

    void stepEngineAmplifier(float dt);
    void stepTresure(float dt);
    void showTresureCharged();
    bool isTresureCharged() const;

    CallerGame* scene_ = nullptr;
    GlobalString* strings_ = nullptr;
    DrillData* drillData_ = nullptr;
    MyInfoData* myInfo_ = nullptr;
    LabData* labData_ = nullptr;
    CubeData* cubes_ = nullptr;
    // Held so that a record replaced behind the panel's back cannot dangle.
    eng::RefPtr<MyPlanet> planet_;
    eng::RefPtr<MyLab> engineLab_;
    eng::RefPtr<MyLab> tresureLab_;
    // Looked up once, when the panel is built.
    MiningRules::AmplifierTimes engineTimes_;
    // Behind the engine research's timer1 and timer2.
    PhaseClock engineRun_;
    PhaseClock engineCool_;
    float tresureChargeTime_ = 0;

    eng::Vec2 cubeSpot_;
    float stepPeriod_ = 1;
    // What stepPeriod_ was computed from: the table is asked again only when one of these
    // changes, not on every frame.
    struct PeriodInputs {
        int drill, engine, power, planet;
        int64_t depth;
        bool operator==(const PeriodInputs&) const = default;
    };
    PeriodInputs periodInputs_{};
    bool periodKnown_ = false;
    float stepTimer_ = 0;
    float scrollSpeed_ = 0;
    bool isShown_ = false;
    bool isBroken_ = false;

    eng::RefPtr<eng::TouchGroup> panel_;
    eng::RefPtr<eng::TouchGroup> screen_;
    eng::RefPtr<eng::Layout> ground_;
    // The ground's strips, found once when built rather than by tag on every frame.
    std::vector<eng::RefPtr<eng::Node>> strips_;
    eng::RefPtr<eng::Layout> content_;
    eng::RefPtr<eng::Layout> buttons_;
    // The breakdown's own overlay: a notice uses the same tags, so it is removed by identity.
    eng::RefPtr<eng::Layout> troubleShade_;
    eng::RefPtr<eng::Layout> troubleTouch_;
};
