// The mining screen's random events: the roll at each drill step and the five events it can start.
#pragma once

// Whoever resets the events (a new game, the tests) clears their shake flag with them.
#include "game/ShakeFlag.h"

#include "engine/Armature.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

#include <string>
#include <vector>

namespace eng {
class Sprite;
class TouchGroup;
class Widget;
}  // namespace eng

class CallerGame;
class CubeData;
class Event;
class EventData;
class GlobalString;
class HistoryData;
class MyInfoData;
class MyLab;
class MyPlanet;
class StorageData;

// One event at a time. Everything the layer needs from the screen goes through CallerGame, set by
// setParentNode before the first drill step.
class LayerEvent : public eng::Layer {
public:
    // Tags of what the layer puts on screen, in the layer unless said otherwise.
    enum Tag {
        kTouchGroup = 1,
        kGroundCannon = 9,   // in the screen
        kShipArrival = 10,
        kShipHover = 11,
        kShipDeparture = 12,
        kCannonShot = 13,    // in the screen
        kShipExplosion = 14,
        kFirstRain = 15,
        kLastRain = 20,
        kHero = 16,
        kHeroTouch = 17,     // in the touch group
        kHeroCube = 17,      // in the touch group
        kShipTouch = 18,     // in the touch group
    };

    static eng::RefPtr<LayerEvent> create();
    ~LayerEvent() override;
    const char* kind() const override { return "LayerEvent"; }

    void onEnter() override;
    // Times out running events and keeps the hero's touch area on the hero.
    void update(float dt) override;

    // Also puts the ground cannon into the screen when the cannon has shots.
    void setParentNode(CallerGame* scene);

    // The roll made at every drill step.
    void stepDrill();
    // Each does nothing while an event is in progress.
    void startWeather();
    void startTroubleDrill();
    void startSpaceship();
    void startHero();
    void startCube();

    // Dispels the weather; nothing unless the weather is running.
    void clickWeather();
    void clickSpaceship(eng::Ref* sender, eng::TouchEventType type);
    void clickHero(eng::Ref* sender, eng::TouchEventType type);

    void endEvent(int id);
    // The expiry of an event record.
    void endEvent(Event* event);
    // The answer to an accepted shake of the phone.
    void checkEvent();

    bool isEventActive() const { return isEventActive_; }
    // The event in progress, or the last one; -1 before the first.
    int getCurrentEventId() const { return currentEventId_; }
    bool isShipClickable() const { return shipClickable_; }
    bool isShooting() const { return isShooting_; }
    eng::TouchGroup* getTouchGroup() const { return group_.get(); }

protected:
    LayerEvent();

private:
    void beginEvent(int id);
    bool isResearched(int id) const;
    int cannonShots() const;
    // The screen the layer lives in: the CallerGame is the screen's own node.
    eng::Node* sceneNode() const;
    eng::RefPtr<eng::Armature> addArmature(eng::Node* parent, const std::string& name, const std::string& movement,
                                           int tag, float x, float y);
    void addHistory(int stringNo);
    void removeRain();

    void endMoveSpaceship(eng::Armature* ship, eng::MovementEventType type, const std::string& movement);
    void arriveSpaceship();
    void stepSpaceship(float dt);
    void stepSpaceship2(float dt);
    void leaveSpaceship();
    void explosionSpaceship();
    void playFireSound(float dt);
    void freeAfterSpaceship();
    void stopShipSound();

    void endHero();
    void endAnimation(eng::Armature* hero, eng::MovementEventType type, const std::string& movement);
    void endAnimationHero2(eng::Armature* cube, eng::MovementEventType type, const std::string& movement);
    void payHeroCube();

    CallerGame* scene_ = nullptr;
    GlobalString* strings_ = nullptr;
    MyInfoData* myInfo_ = nullptr;
    StorageData* storage_ = nullptr;
    CubeData* cubes_ = nullptr;
    HistoryData* history_ = nullptr;
    EventData* events_ = nullptr;
    // Held so that a record replaced behind the layer's back cannot dangle.
    eng::RefPtr<MyPlanet> planet_;
    eng::RefPtr<MyLab> cubeLab_;

    bool isEventActive_ = false;
    int currentEventId_ = -1;
    bool shipClickable_ = false;
    bool isShooting_ = false;
    int shipSoundId_ = -1;

    eng::RefPtr<eng::TouchGroup> group_;
    // Removed by identity: the hero's last animation and the rain share tags.
    std::vector<eng::RefPtr<eng::Sprite>> rain_;
    eng::RefPtr<eng::Armature> hero_;
    eng::RefPtr<eng::Widget> heroTouch_;
    eng::RefPtr<eng::Widget> shipTouch_;
    // Lives in the screen, so the layer cuts its call-back when it goes first.
    eng::RefPtr<eng::Armature> cannonShot_;
};
