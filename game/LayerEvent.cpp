// The mining screen's random events: the roll at each drill step and the five events it can start.
#include "game/LayerEvent.h"

#include "config/HostConfig.h"
#include "bridge/NativeUtils.h"
#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/UserMath.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/CubeData.h"
#include "data/EventData.h"
#include "data/GlobalString.h"
#include "data/LevelData.h"
#include "data/QuestType.h"
#include "data/StorageData.h"
#include "core/CallerGame.h"
#include "game/CubeNotice.h"
#include "player/HistoryData.h"
#include "player/MiningRules.h"
#include "player/MyInfoData.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

#include <cstdint>
#include <cstdio>

namespace {

// Researches the events look at.

// The depth divisors of the roll, in the order the roll tries them.
constexpr int64_t kHeroDepth = 4989;
// The roll starts an event only at depths that are exact multiples of its divisor. A depth of 3714
// is twice 1857, so it can bring the spaceship, while 3715 matches none of the four.
constexpr int64_t kWeatherDepth = 3512;
constexpr int64_t kBreakdownDepth = 2531;
constexpr int64_t kSpaceshipDepth = 1857;

// The hero's cube pays from this one row of the cube table, whichever planet is being mined.
constexpr int kHeroCubeRow = 5;
constexpr int kHeroFind = 17;

const eng::Vec2 kCentre{480, 320};
// One spot for each rain tag from kFirstRain to kLastRain, in two rows of three. startWeather
// indexes this array by tag offset, so a wider tag range needs more spots here or the loop reads
// past the end.
const eng::Vec2 kRainSpots[] = {{185, 454}, {485, 454}, {785, 454}, {185, 154}, {485, 154}, {785, 154}};

// Timer keys. Scheduling and cancelling must use the same string, and the two thefts have separate
// keys because only one of them is armed for a given ship.
const char* const kTimerSteal = "stepSpaceship";
const char* const kTimerSteal2 = "stepSpaceship2";
const char* const kTimerFire = "playFireSound";


// Counts one step only while the player is signed in; a step earned while signed out is not stored
// here for later.
void achievementPlusOne(const char* id) {
    if (NativeUtils::isSignedIn()) NativeUtils::incrementAchievement(id, 1);
}

}  // namespace

eng::RefPtr<LayerEvent> LayerEvent::create() { return eng::RefPtr<LayerEvent>(new LayerEvent()); }

LayerEvent::LayerEvent() {
    strings_ = Singleton<GlobalString>::instance();
    myInfo_ = Singleton<MyInfoData>::instance();
    storage_ = Singleton<StorageData>::instance();
    cubes_ = Singleton<CubeData>::instance();
    history_ = Singleton<HistoryData>::instance();
    events_ = Singleton<EventData>::instance();
    // The planet and the cube research are fetched once, here, and stepDrill reads the held
    // records. The other researches are looked up afresh each time through isResearched.
    planet_ = myInfo_->getPlanetInfo(myInfo_->info.planet);
    cubeLab_ = myInfo_->getLabData(Research::Cube);

    // The rain frames have a sheet of their own; loading it again is free.
    UtilImage::loadImageByPlist("event/rain");

    setContentSize({960, 640});
    // The group has the layer's size and sits at its origin, so a position in the group equals the
    // same position in the layer. update relies on this when it places the hero's touch area from
    // the hero's own position.
    group_ = eng::TouchGroup::create();
    group_->setAnchorPoint({0, 0});
    group_->setPosition(0, 0);
    group_->setContentSize({960, 640});
    addChild(group_, kTouchGroup, kTouchGroup);
}

LayerEvent::~LayerEvent() {
    // The cannon's shot plays in the screen, which may outlive this layer by a frame.
    if (cannonShot_) {
        // The call-back captures this layer by plain pointer, so it has to be cut before the layer
        // goes.
        cannonShot_->getAnimation()->setMovementEventCallFunc(nullptr);
        cannonShot_->removeFromParent();
    }
}

void LayerEvent::onEnter() {
    eng::Layer::onEnter();
    // Without this update is not called, so the weather would not time out and the hero's touch
    // area would not follow him.
    scheduleUpdate();
}

void LayerEvent::setParentNode(CallerGame* scene) {
    // Stored before sceneNode is asked, because sceneNode looks at scene_ first.
    scene_ = scene;
    eng::Node* screen = sceneNode();
    if (!screen || !isResearched(Research::Cannon) || cannonShots() < 1) return;
    // A second call finds the cannon already standing and adds no other.
    if (screen->getChildByTag(kGroundCannon)) return;
    addArmature(screen, "cannon", "ani_cannon", kGroundCannon, kCentre.x, kCentre.y);
}

// CallerGame is cast across to the node type. When scene_ is null or is not a node, the cast gives
// null and the layer's parent is used instead, which may itself be null, so callers check the
// result.
eng::Node* LayerEvent::sceneNode() const {
    if (auto* node = dynamic_cast<eng::Node*>(scene_)) return node;
    return getParent();
}

// A research without a record counts as not researched.
bool LayerEvent::isResearched(int id) const {
    const MyLab* lab = myInfo_->getLabData(id);
    return lab && lab->state == LabState::Researched;
}

int LayerEvent::cannonShots() const {
    const MyLab* lab = myInfo_->getLabData(Research::Cannon);
    return lab ? lab->count : 0;
}

// Starts the movement and adds the armature with its tag serving as the drawing order too. The
// returned reference lets the caller attach a call-back or keep the armature for later removal.
eng::RefPtr<eng::Armature> LayerEvent::addArmature(eng::Node* parent, const std::string& name,
                                                   const std::string& movement, int tag, float x, float y) {
    eng::RefPtr<eng::Armature> armature = eng::Armature::create(name);
    armature->getAnimation()->play(movement);
    armature->setPosition(x, y);
    parent->addChild(armature, tag, tag);
    return armature;
}

void LayerEvent::addHistory(int stringNo) { history_->addHistory(strings_->getString(stringNo), 0, 0); }

// ---- the roll -------------------------------------------------------------------------------

void LayerEvent::stepDrill() {
    // Without a planet record there is no depth to roll on.
    if (isEventActive_ || !planet_) return;
    const int64_t depth = planet_->meter;
    // Drawn once and shared by the weather and the breakdown tests, so a 6 passes both and a 5
    // passes only the breakdown's.
    const int b = UserMath::randomLimit(1, 10);
    const int64_t coin = myInfo_->info.coin;
    const int planet = myInfo_->info.planet;

    // The gauge's figure without the cargo amplifier's room.
    const int fill = MiningRules::fillPercent(*myInfo_, *storage_, nullptr);

    // Several tests can match at one depth. The first event to start sets isEventActive_ and the
    // later start calls then return at once, so the order of these lines is the priority.
    // Breakdown needs a fill of at most 49 and the spaceship more than 49, so those two cannot
    // both pass in the same roll.
    if (depth % kHeroDepth == 0) startHero();
    if (depth % kWeatherDepth == 0 && coin >= 10000 && b > 5) startWeather();
    if (depth % kBreakdownDepth == 0 && fill <= 49 && b > 4) startTroubleDrill();
    if (depth % kSpaceshipDepth == 0 && coin >= 100000 && fill > 49) startSpaceship();
    // The cube's interval is the first line of the planet's cube row; a row without one never
    // surfaces a cube.
    const CubeBase* row = cubes_->getData(planet);
    const int interval = row ? row->header : 0;
    // The interval is checked for being positive before the remainder is taken, which also avoids
    // dividing by zero when the row is missing.
    if (interval > 0 && depth % interval == 0 && cubeLab_ && cubeLab_->state == LabState::Researched) startCube();
}

// Claims the layer for one event. The start methods call it right after their own isEventActive_
// check and before anything else, so no second event can slip in. The sound and vibration come
// only with the early warning research.
void LayerEvent::beginEvent(int id) {
    if (isResearched(Research::EarlyWarning)) {
        Sound::playEffect("fx/fx_warning.mp3");
        Sound::playVibrate(500);
    }
    isEventActive_ = true;
    // Kept after the event ends, so it tells which event is in progress only together with
    // isEventActive_.
    currentEventId_ = id;
}

void LayerEvent::startWeather() {
    if (isEventActive_) return;
    beginEvent(EventData::Weather);
    if (scene_) scene_->resetWeatherButton(true);
    events_->setEvent(EventData::Weather, true);
    removeRain();
    for (int i = 0; i < kLastRain - kFirstRain + 1; ++i) {
        const int tag = kFirstRain + i;
        eng::Sprite* rain =
            UtilImage::createAnimation(this, "event/rain", tag, tag, 4, 0.2f, -1, kRainSpots[i].x, kRainSpots[i].y, 1, true);
        // Kept so removeRain can take out these very sprites. The rain's tags run from 15 to 20
        // and the hero uses 16, so removal by tag could hit the wrong one.
        rain_.emplace_back(rain);
    }
    Sound::playEffect("fx/fx_weather.mp3");
    addHistory(303);
}

void LayerEvent::startTroubleDrill() {
    if (isEventActive_) return;
    beginEvent(EventData::Breakdown);
    events_->setEvent(EventData::Breakdown, true);
    addHistory(301);
    if (scene_) scene_->startTroubleDrill();
}

void LayerEvent::startSpaceship() {
    if (isEventActive_) return;
    // The visit is a chain of animations: arrival, then either a cannon shot or hovering, then an
    // explosion or a departure. endMoveSpaceship moves it on by the name of the movement that
    // finished.
    beginEvent(EventData::Spaceship);
    Sound::playEffect("fx/fx_ufo0.mp3");
    events_->setEvent(EventData::Spaceship, true);
    eng::RefPtr<eng::Armature> ship = addArmature(this, "cannon", "ani_ufo0", kShipArrival, kCentre.x, kCentre.y);
    ship->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string& m) { endMoveSpaceship(a, type, m); });
    addHistory(305);
}

void LayerEvent::startHero() {
    if (isEventActive_) return;
    beginEvent(EventData::Hero);
    events_->setEvent(EventData::Hero, true);
    if (hero_) hero_->removeFromParent();
    hero_ = addArmature(this, "hero", "ani1", kHero, -150, 507);
    // The hero crosses 1140 units in 4 seconds, from -150 to 990, and endHero then frees the layer
    // if nobody touched him.
    hero_->runAction(eng::Sequence::create({eng::MoveTo::create(4, {990, 507}), eng::CallFunc::create([this] { endHero(); })}));
    if (heroTouch_) heroTouch_->removeFromParent();
    eng::Layout* touch = UtilImage::createLayout(group_.get(), kHeroTouch, kHeroTouch, -75, 497, 100, 100, true, true);
    touch->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) { clickHero(sender, type); });
    heroTouch_ = touch;
    Sound::playEffect("fx/fx_hero.mp3");
    addHistory(307);
}

// No event record is started here, so this method sets no time limit; the layer stays busy until
// endEvent is called with the cube's id or another ending frees it.
void LayerEvent::startCube() {
    if (isEventActive_) return;
    beginEvent(EventData::Cube);
    if (scene_) scene_->startCube();
}

// ---- weather --------------------------------------------------------------------------------

void LayerEvent::clickWeather() {
    // The button is dimmed once the rain is over, but a late tap must not count as a dispel.
    const Event* weather = events_->getEvent(EventData::Weather);
    if (!weather || !weather->running) return;
    // Counted before endEvent clears the running flag. A second tap then stops at the check above,
    // so one weather counts once.
    myInfo_->checkQuest(QuestType::WeatherTap, 1);
    endEvent(EventData::Weather);
    addHistory(304);
    achievementPlusOne(HostConfig::GS_ID_30);
    if (scene_) scene_->showMessage(Util::format(strings_->getString(830), ""));
    Sound::playEffect("fx/fx_cube1.mp3");
}

void LayerEvent::removeRain() {
    for (const eng::RefPtr<eng::Sprite>& rain : rain_) rain->removeFromParent();
    rain_.clear();
}

// ---- spaceship ------------------------------------------------------------------------------

void LayerEvent::endMoveSpaceship(eng::Armature* ship, eng::MovementEventType type, const std::string& movement) {
    // Start and loop notices are ignored. The hovering movements have no branch below, so a
    // hovering ship stays until it is shot or its timer fires.
    if (type != eng::MovementEventType::Complete) return;
    if (movement == "ani_ufo0") {
        ship->removeFromParent();
        arriveSpaceship();
    } else if (movement == "ani_ufo_4") {
        shipClickable_ = false;
        isShooting_ = false;
        ship->removeFromParent();
        freeAfterSpaceship();
    } else if (movement == "ani_ufo_3" || movement == "ani_ufo_5") {
        ship->removeFromParent();
        // Cleared only when the finished blast is the held cannon shot; an explosion in the layer
        // leaves the member alone.
        if (ship == cannonShot_.get()) cannonShot_.reset();
        // explosionSpaceship hid the ground cannon for the shot. It shows again only if shots
        // remain, so it stays hidden once the count is 0.
        if (isResearched(Research::Cannon)) {
            eng::Node* screen = sceneNode();
            if (eng::Node* cannon = screen ? screen->getChildByTag(kGroundCannon) : nullptr)
                cannon->setVisible(cannonShots() > 0);
        }
        isShooting_ = false;
        freeAfterSpaceship();
    }
}

void LayerEvent::freeAfterSpaceship() {
    // A touched spaceship frees the layer at once; another event may have begun during the
    // explosion, and it must stay the one in progress.
    if (currentEventId_ != EventData::Spaceship) return;
    // Clearing the shake flag along with the event lets the next event answer a shake.
    isEventActive_ = false;
    isGShake = 0;
}

void LayerEvent::arriveSpaceship() {
    // With a shot ready the ship is brought down on arrival: no hovering, no touch area and no
    // theft timer.
    if (isResearched(Research::Cannon) && cannonShots() > 0) {
        // The shot is drawn while the charge still counts; it is used up after.
        explosionSpaceship();
        MiningRules::useCharge(myInfo_->getLabData(Research::Cannon));
        return;
    }
    // One draw decides what the ship is after, and with it both the hovering animation and the
    // timer armed below: 0 to 4 takes coins, anything higher takes minerals. The player has 5
    // seconds before the theft.
    const int r = UserMath::randomLimit(0, 10);
    const bool takesCoins = r <= 4;
    eng::RefPtr<eng::Armature> ship = addArmature(this, "cannon", takesCoins ? "ani_ufo_2_coin" : "ani_ufo_2_mineral",
                                                  kShipHover, kCentre.x, kCentre.y);
    ship->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string& m) { endMoveSpaceship(a, type, m); });
    if (takesCoins) scheduleOnce([this](float dt) { stepSpaceship(dt); }, 5, kTimerSteal);
    else scheduleOnce([this](float dt) { stepSpaceship2(dt); }, 5, kTimerSteal2);
    shipClickable_ = true;
    // A ship that got away leaves its touch area behind, inert because shipClickable_ is false, so
    // it is replaced here.
    if (shipTouch_) shipTouch_->removeFromParent();
    eng::Layout* touch = UtilImage::createLayout(group_.get(), kShipTouch, kShipTouch, 430, 516, 95, 60, true, true);
    touch->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) { clickSpaceship(sender, type); });
    shipTouch_ = touch;
    stopShipSound();
    // The id is kept because the sound must be stopped by hand when the ship is shot or has
    // stolen. The line before stops any earlier one while its id is still known.
    shipSoundId_ = Sound::playEffect("fx/fx_ufo1.mp3", true);
}

void LayerEvent::stopShipSound() {
    Sound::stopEffect(shipSoundId_);
    shipSoundId_ = -1;
}

void LayerEvent::clickSpaceship(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // The first condition turns down taps when no ship is hovering, the second taps during a blast
    // that is still playing.
    if (!shipClickable_ || isShooting_) return;
    isShooting_ = true;
    // The layer is freed before the blast ends, so a new event may begin meanwhile;
    // freeAfterSpaceship allows for that.
    isEventActive_ = false;
    isGShake = 0;
    if (shipTouch_) {
        // The member is emptied first, and the local reference keeps the area alive while it
        // leaves its parent.
        eng::RefPtr<eng::Widget> touch = shipTouch_;
        shipTouch_.reset();
        touch->removeFromParent();
    }
    stopShipSound();
    explosionSpaceship();
}

// Shared by the cannon on arrival and by the player's tap or shake. It picks the blast by whether
// a cannon shot is left, so the charge must be used only after this call.
void LayerEvent::explosionSpaceship() {
    events_->setEvent(EventData::Spaceship, false);
    // Whatever happens next, this ship can no longer be shot; a later ship must not inherit it.
    shipClickable_ = false;
    removeChildByTag(kShipHover);
    eng::RefPtr<eng::Armature> blast;
    eng::Node* screen = sceneNode();
    if (isResearched(Research::Cannon) && cannonShots() > 0 && screen) {
        if (eng::Node* cannon = screen->getChildByTag(kGroundCannon)) cannon->setVisible(false);
        if (cannonShot_) cannonShot_->removeFromParent();
        blast = addArmature(screen, "cannon", "ani_ufo_3", kCannonShot, kCentre.x, kCentre.y);
        cannonShot_ = blast;
        // The shot's sound follows the start of its animation by 0.3 seconds, while the plain
        // explosion sounds at once.
        scheduleOnce([this](float dt) { playFireSound(dt); }, 0.3f, kTimerFire);
    } else {
        blast = addArmature(this, "cannon", "ani_ufo_5", kShipExplosion, kCentre.x, kCentre.y);
        Sound::playEffect("fx/fx_canon.mp3");
    }
    // Both theft timers are cancelled, as nothing records which one was armed. Left running, a
    // ship already shot down would still steal.
    unschedule(kTimerSteal);
    unschedule(kTimerSteal2);
    blast->setVisible(true);
    blast->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string& m) { endMoveSpaceship(a, type, m); });
    myInfo_->checkQuest(QuestType::SpaceshipDown, 1);
    addHistory(306);
    achievementPlusOne(HostConfig::GS_ID_31);
}

void LayerEvent::playFireSound(float) { Sound::playEffect("fx/fx_canon.mp3"); }

// The coin theft, reached when nobody shot the ship within 5 seconds. The screen's figure is
// refreshed after the coins are taken, and the ship then departs. stepSpaceship2 does the same for
// minerals.
void LayerEvent::stepSpaceship(float) {
    unschedule(kTimerSteal);
    stopShipSound();
    events_->setEvent(EventData::Spaceship, false);
    MiningRules::stealCoins(*myInfo_);
    if (scene_) scene_->refreshCoin();
    leaveSpaceship();
}

void LayerEvent::stepSpaceship2(float) {
    unschedule(kTimerSteal2);
    stopShipSound();
    events_->setEvent(EventData::Spaceship, false);
    MiningRules::stealStock(*myInfo_);
    if (scene_) scene_->refreshMineralQt();
    leaveSpaceship();
}

// Swaps the hovering ship for the departing one. The layer stays busy until that animation
// completes and endMoveSpaceship frees it.
void LayerEvent::leaveSpaceship() {
    removeChildByTag(kShipHover);
    eng::RefPtr<eng::Armature> ship = addArmature(this, "cannon", "ani_ufo_4", kShipDeparture, kCentre.x, kCentre.y);
    ship->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string& m) { endMoveSpaceship(a, type, m); });
    // From here taps and shakes are refused, although the touch area is still in the group.
    shipClickable_ = false;
}

// ---- hero -----------------------------------------------------------------------------------

void LayerEvent::endHero() {
    isEventActive_ = false;
    isGShake = 0;
    if (hero_) {
        // This can run from the hero's own action sequence, so a local reference holds him while
        // his actions are stopped and he leaves the layer.
        eng::RefPtr<eng::Armature> hero = hero_;
        hero_.reset();
        hero->stopAllActions();
        hero->removeFromParent();
    }
    if (heroTouch_) {
        eng::RefPtr<eng::Widget> touch = heroTouch_;
        heroTouch_.reset();
        touch->removeFromParent();
    }
}

void LayerEvent::clickHero(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // Once the hero is gone (crossed, or already touched) there is nothing left to touch.
    if (!hero_) return;
    // Read before endHero, which empties hero_. The touched hero then plays his last animation
    // where he was tapped.
    const eng::Vec2 at = hero_->getPosition();
    endHero();
    // This armature is not stored in hero_, so a second tap finds no hero and the prize cannot be
    // started twice. The layer is already free, and another event may begin while the cube opens.
    eng::RefPtr<eng::Armature> hero = addArmature(this, "hero", "ani2", kHero, at.x, at.y);
    hero->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType t, const std::string& m) { endAnimation(a, t, m); });
    myInfo_->checkQuest(QuestType::HeroTap, 1);
    achievementPlusOne(HostConfig::GS_ID_28);
}

void LayerEvent::endAnimation(eng::Armature* hero, eng::MovementEventType, const std::string&) {
    // Only the first event counts: the hero leaves the stage here, so no later one arrives.
    hero->getAnimation()->setMovementEventCallFunc(nullptr);
    hero->removeFromParent();
    // The cube follows the hero's last animation, and the prize is paid only when the cube's own
    // call-back arrives.
    eng::RefPtr<eng::Armature> cube = addArmature(group_.get(), "cube", "ani_02", kHeroCube, kCentre.x, kCentre.y);
    cube->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType t, const std::string& m) { endAnimationHero2(a, t, m); });
    Sound::playEffect("fx/fx_cube0.mp3");
}

void LayerEvent::endAnimationHero2(eng::Armature* cube, eng::MovementEventType, const std::string&) {
    cube->getAnimation()->setMovementEventCallFunc(nullptr);
    cube->removeFromParent();
    payHeroCube();
}

void LayerEvent::payHeroCube() {
    Sound::playEffect("fx/fx_cube1.mp3");
    const CubeBase* row = cubes_->getData(kHeroCubeRow);
    if (!row) return;
    // Without a planet record the prize is worked out for depth 0.
    const MiningRules::CubePrize prize = MiningRules::openCube(*myInfo_, *row, planet_ ? planet_->meter : 0, kHeroFind);
    CubeNotice::tell(prize, {308, 309, 310}, scene_, [this](const std::string& text) {
        if (scene_) scene_->showMessage(text);
    });
    // Saved after openCube, so that what it changed in the player's data is included.
    myInfo_->saveMyInfo();
    Singleton<LevelData>::instance()->saveHoldData();
}

// ---- ending and timeouts --------------------------------------------------------------------

void LayerEvent::endEvent(int id) {
    // Cleared first, so update does not time the event out again.
    if (Event* event = events_->getEvent(id)) event->running = false;
    switch (id) {
    case EventData::Weather:
        if (scene_) scene_->resetWeatherButton(false);
        removeRain();
        break;
    case EventData::Breakdown:
        if (scene_) scene_->stopTroubleDrill();
        myInfo_->checkQuest(QuestType::BreakdownEnd, 1);
        addHistory(302);
        break;
    default:
        break;
    }
    // The layer is freed whatever id was passed, with no comparison against currentEventId_, so
    // callers should pass the event in progress.
    isEventActive_ = false;
    isGShake = 0;
}

void LayerEvent::endEvent(Event* event) {
    if (!event) return;
    event->running = false;
    // Only the weather is ended by its clock. For any other event expiry just clears the running
    // flag, and the layer stays busy until that event's own ending.
    if (event->id == EventData::Weather) endEvent(EventData::Weather);
}

void LayerEvent::update(float dt) {
    for (const auto& entry : events_->events()) {
        Event* event = entry.second.get();
        if (!event->running) continue;
        // Time is added only to running records, so one that has been stopped does not go on
        // towards its limit.
        event->elapsed += dt;
        if (event->elapsed >= event->duration) endEvent(event);
    }
    if (isEventActive_ && currentEventId_ == EventData::Hero && hero_ && heroTouch_)
        heroTouch_->setPosition(hero_->getPosition() - eng::Vec2{50, 50});
}

// ---- shake ----------------------------------------------------------------------------------

void LayerEvent::checkEvent() {
    // One shake is answered per event. The flag is set before the switch, so a shake that a case
    // turns down uses up the answer too, until an ending clears the flag.
    if (!isEventActive_ || isGShake != 0) return;
    isGShake = 1;
    switch (currentEventId_) {
    case EventData::Weather:
        // A shake dispels the weather only with the weather research, while clickWeather itself
        // does not ask for it.
        if (isResearched(Research::Weather) && gSAKPOP) clickWeather();
        break;
    case EventData::Breakdown:
        if (gSAKPOP) endEvent(EventData::Breakdown);
        break;
    case EventData::Spaceship:
        // A shake shoots the ship only when no cannon shots are left. The null sender is fine
        // because clickSpaceship looks only at the touch type.
        if (cannonShots() < 1 && gSAKPOP) clickSpaceship(nullptr, eng::TouchEventType::Ended);
        break;
    case EventData::Cube: {
        // A charged collector fetches the cube itself.
        const bool collectorReady = MiningRules::isRunning(myInfo_->getLabData(Research::Collector));
        // The cube has a switch of its own, gSAKQUB, where the other events use gSAKPOP.
        if (gSAKQUB && !collectorReady && scene_) scene_->clickCube();
        break;
    }
    case EventData::Hero:
        if (gSAKPOP) clickHero(nullptr, eng::TouchEventType::Ended);
        break;
    default:
        break;
    }
}
