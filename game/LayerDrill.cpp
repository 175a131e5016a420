// The drill panel of the mining screen: the depth clock, the ground, breakdowns, the cube and the drill's boosts.
#include "game/LayerDrill.h"

#include "config/HostConfig.h"
#include "bridge/NativeUtils.h"
#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/UserMath.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/QuestType.h"
#include "core/CallerGame.h"
#include "game/CubeNotice.h"
#include "game/ShakeFlag.h"
#include "player/MiningRules.h"
#include "player/MyInfoData.h"
#include "player/MyLab.h"
#include "player/MyPlanet.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <cstdio>

namespace {

// Equal and opposite to kPanelX, so a shown panel rests at x = -401 + 401 = 0. Changing one
// without the other leaves it off its place.
constexpr float kPanelWidth = 401;
constexpr float kPanelHeight = 573;
constexpr float kPanelX = -401;  // just off the left edge until slid in
constexpr float kPanelY = 3;
constexpr float kSlideTime = 0.2f;
// Tag carried by the slide action, by which showLayer finds and stops a slide still running.
constexpr int kSlideAction = 1;

constexpr int kStripCount = 4;
constexpr float kStripX = 162;
// Start heights exactly kStripGap apart, highest first: 479 - 197 = 282, 282 - 197 = 85, 85 - 197
// = -112. moveLand counts on this order when it wraps a strip behind its predecessor.
constexpr float kStripY[kStripCount] = {479, 282, 85, -112};
constexpr float kStripGap = 197;
// A strip whose top has passed the ground's top edge goes below the lowest one.
constexpr float kStripWrapY = 679;

constexpr float kDepthCentreX = 192;
constexpr float kKilometresWidth = 104;
// Measured from the number's right edge to the unit's position, not between the two pictures'
// edges.
constexpr float kKilometreUnitGap = 29;
constexpr float kMetreUnitGap = 6;

// The five part tags must stay consecutive, with the stones last: setDrill clears the range base
// to stones, while the breakdown loops run base to power and treat the stones apart because those
// are hidden as well as paused.
constexpr int kDrillBase = 30;
constexpr int kDrillHead = 31;
constexpr int kDrillEngine = 32;
constexpr int kDrillPower = 33;
constexpr int kDrillStones = 34;
constexpr float kDrillX = 193;
constexpr float kDrillY = 328;


// Event ids handed to the scene's endEvent; each has to match the event that is being closed.
constexpr int kBreakdownEvent = 1;
constexpr int kCubeEvent = 3;

// Seconds a closed cube waits on the panel for a tap before endCube2 sends it away.
constexpr float kCubeWait = 30;
constexpr float kCollectorDelay = 1;
constexpr float kCollectorFlight = 0.5f;
// The same point at which setTresure puts the collector's icon, so a collected cube flies into it.
// Move both together.
const eng::Vec2 kCollectorAt{337, 63};
const eng::Vec2 kScreenCentre{480, 320};

constexpr const char* kFont = "fonts/NanumGothic.ttf";
constexpr float kFontSize = 20;
constexpr float kMessageTime = 1.5f;


// The string table marks a line break as "|n": "a|nb" becomes two lines.
std::string lineBreaks(const std::string& text) { return Util::replaceAll(text, "|n", "\n"); }

// Covers the whole 960 x 640 screen in black. Opacity is out of 255, so the breakdown's 127 is
// about half dark and a message's 100 is a little lighter.
eng::Layout* createShade(eng::Node* group, int tag, uint8_t opacity) {
    eng::Layout* shade = UtilImage::createLayout(group, tag, tag, 0, 0, 960, 640, false, true);
    shade->setBackGroundColorType(eng::Layout::Background::Solid);
    shade->setBackGroundColor({0, 0, 0});
    shade->setBackGroundColorOpacity(opacity);
    return shade;
}

eng::RefPtr<eng::Action> blinkForever() {
    return eng::RepeatForever::create(eng::Sequence::create({eng::FadeIn::create(0.16), eng::FadeOut::create(0.16)}));
}

// Null for a null parent, a missing tag or a child that is no armature, so callers must check the
// result. The parts are missing until setDrill has run.
eng::Armature* armatureAt(const eng::Node* parent, int tag) {
    return dynamic_cast<eng::Armature*>(parent ? parent->getChildByTag(tag) : nullptr);
}

// This and the two helpers below accept null, so callers can pass a getChildByTag result straight
// in.
void pauseNode(eng::Node* node) {
    if (node) node->pause();
}

void resumeNode(eng::Node* node) {
    if (node) node->resume();
}

void setShown(eng::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

}  // namespace

// Positions in the panel's own coordinates; startCube picks one at random for each cube.
const eng::Vec2 LayerDrill::kCubeSpots[kCubeSpotCount] = {{60, 115}, {46, 501}, {343, 201}};

// Construction is in two steps: the constructor sets up nothing itself, and a layer whose init
// fails is released here and reported as null.
eng::RefPtr<LayerDrill> LayerDrill::create() {
    eng::RefPtr<LayerDrill> layer(new LayerDrill());
    if (!layer->init()) return nullptr;
    return layer;
}

LayerDrill::LayerDrill() = default;

// The order matters: the planet must be known and the panel built before refreshDepth, and each
// boost's nodes must exist before its saved state is shown, because the state methods look the
// nodes up by tag. The drill itself is not drawn here; that takes a call to setDrill.
bool LayerDrill::init() {
    strings_ = Singleton<GlobalString>::instance();
    drillData_ = Singleton<DrillData>::instance();
    myInfo_ = Singleton<MyInfoData>::instance();
    labData_ = Singleton<LabData>::instance();
    cubes_ = Singleton<CubeData>::instance();

    planet_ = myInfo_->getPlanetInfo(myInfo_->info.planet);
    // A record without the planet (already logged by the record) digs a depth of its own
    // rather than taking the screen down.
    if (!planet_) planet_ = eng::RefPtr<MyPlanet>(new MyPlanet());
    // Either lab may be null, so both are tested before their state is read.
    engineLab_ = myInfo_->getLabData(Research::EngineAmplifier);
    tresureLab_ = myInfo_->getLabData(Research::Collector);

    buildPanel();
    refreshDepth();
    computeStepPeriod();

    // An amplifier that is not researched gets no nodes at all. stepEngineAmplifier relies on the
    // same condition.
    if (engineLab_ && engineLab_->state == LabState::Researched) {
        setEngineAmplifier();
        if (engineLab_->ampState == AmpState::Cooling) startCooltimeEngineAmplifier();
        else if (engineLab_->ampState == AmpState::Running) startEngineAmplifier();
        else if (engineLab_->ampState == AmpState::Ready) waitEngineAmplifier();
        engineTimes_ = MiningRules::amplifierTimes(*labData_, Research::EngineAmplifier, *engineLab_);
    }
    if (tresureLab_ && tresureLab_->state == LabState::Researched) {
        setTresure();
        if (tresureLab_->ampState == AmpState::Cooling) startCooltimeTresure();
        else if (tresureLab_->ampState == AmpState::Running) startTresure();
        // When the level has no row, the charge time keeps the value it already had.
        if (const LabUpgradeBase* row = labData_->getUpgradeData(Research::Collector, tresureLab_->level)) {
            tresureChargeTime_ = static_cast<float>(row->value);
        }
    }
    return true;
}

// Makes two roots: panel_ slides in and out with the ground, read-out and buttons, while screen_
// stays put and carries what covers the whole screen, such as overlays, messages and the opened
// cube. Meant to run once, since it appends to strips_.
void LayerDrill::buildPanel() {
    panel_ = eng::TouchGroup::create();
    panel_->setContentSize({kPanelWidth, kPanelHeight});
    panel_->setPosition(kPanelX, kPanelY);
    addChild(panel_, kPanelGroup, kPanelGroup);

    screen_ = eng::TouchGroup::create();
    screen_->setContentSize({960, 640});
    addChild(screen_, kScreenGroup, kScreenGroup);

    // Planets count from 0 but their pictures from 1: planet 0 uses drillaa_scroll_1.png.
    const int look = myInfo_->info.planet + 1;
    char name[100];

    ground_ = UtilImage::createLayout(panel_, kGroundLayout, kGroundLayout, 0, 11, kPanelWidth, 561, false, true);
    std::snprintf(name, sizeof name, "drillaa_scroll_%d.png", look);
    for (int i = 0; i < kStripCount; ++i) {
        UtilImage::createUIImage(ground_, name, true, kFirstStrip + i, kFirstStrip + i, true, kStripX, kStripY[i], 0, 1);
    }
    // Kept in creation order, so strips_[i] sits just below strips_[i - 1] at the start and
    // moveLand needs no lookup by tag each frame.
    for (int i = 0; i < kStripCount; ++i) strips_.emplace_back(ground_->getChildByTag(kFirstStrip + i));

    content_ = UtilImage::createLayout(panel_, kContentLayout, kContentLayout, 0, 0, kPanelWidth, kPanelHeight, false, true);
    UtilImage::createUIImage(content_, "drillaa_side_bg.png", true, 4, 4, true, 374, 292.5f, 0, 1);
    std::snprintf(name, sizeof name, "drillaa_light_%d.png", look);
    UtilImage::createUIImage(content_, name, true, 5, 5, true, 178, 292.5f, 0, 1);
    std::snprintf(name, sizeof name, "drillaa_shadow_%d.png", look);
    UtilImage::createUISprite(content_, name, true, 14, 14, true, 178, 292.5f, 0, 1)->setBlendFunc(eng::BlendFunc::kShade);
    UtilImage::createUIImage(content_, "drillaa_km_box.png", true, 99, 99, true, 194.5f, 64, 0, 1);
    // Both numbers start as "0"; init fills in the real depth through refreshDepth right after the
    // panel is built.
    UtilImage::createAtlas(content_, "0", "fonts/drill_number.png", 20, 29, kKilometres, kKilometres, kDepthCentreX, 75, 1);
    UtilImage::createAtlas(content_, "0", "fonts/drill_number.png", 20, 29, kMetres, kMetres, kDepthCentreX, 49, 0.7f);
    UtilImage::createUIImage(content_, "drillaa_km.png", true, kKilometreUnit, kKilometreUnit, true, kDepthCentreX, 75, 0, 1);
    UtilImage::createUIImage(content_, "drillaa_m.png", true, kMetreUnit, kMetreUnit, true, kDepthCentreX, 49, 0, 1);

    buttons_ = UtilImage::createLayout(panel_, kButtonLayout, kButtonLayout, 0, 0, kPanelWidth, kPanelHeight, false, true);
    UtilImage::createUIButton(buttons_, "game_ui_tapbutton.png", "game_ui_tapbutton.png", "", true, kCloseButton,
                              kCloseButton, 380, 301, 180);
}

// Null before buildPanel has run. No listener is attached here, so whoever owns the panel decides
// what closing does.
eng::Button* LayerDrill::getCloseButton() const {
    return dynamic_cast<eng::Button*>(buttons_ ? buttons_->getChildByTag(kCloseButton) : nullptr);
}

// The per-frame update starts only once the layer has entered, after the base class has done its
// own part.
void LayerDrill::onEnter() {
    eng::Layer::onEnter();
    scheduleUpdate();
}

void LayerDrill::update(float dt) {
    // A step reaches the event layer and the quests, which may reach back into this panel.
    eng::RefPtr<LayerDrill> hold(this);
    // The ground goes first, so a step dug in this frame still counts with the boost as it stood
    // before stepEngineAmplifier can end or renew it.
    moveLand(dt);
    stepEngineAmplifier(dt);
    stepTresure(dt);
}

// ---- showing ----------------------------------------------------------------------------

void LayerDrill::showLayer(bool show) {
    // Changes at once, before the slide has run, so it tells where the panel is heading rather
    // than where it is.
    isShown_ = show;
    // Slid to where it belongs rather than by its width, so a second call cannot push it off.
    panel_->stopActionByTag(kSlideAction);
    // Shown is x = 0, hidden is x = -401.
    const float x = show ? kPanelX + kPanelWidth : kPanelX;
    auto slide = eng::Sequence::create(
        {eng::MoveTo::create(kSlideTime, {x, kPanelY}), eng::CallFunc::create([this]() { endShowLayer(); })});
    // Without the tag the next call could not stop this slide. Stopping it also drops its closing
    // call, so endShowLayer runs only for a slide that reaches its end.
    slide->setTag(kSlideAction);
    panel_->runAction(slide);
    if (show) Sound::playEffect("fx/fx_drillrectouch.mp3");
}

// ---- the drill and its depth ------------------------------------------------------------

void LayerDrill::setDrill() {
    // Throws away every part and rebuilds the drill from the levels in the record, so call it
    // again whenever a part's level changes.
    for (int tag = kDrillBase; tag <= kDrillStones; ++tag) content_->removeChildByTag(tag);
    const MyInfo& info = myInfo_->info;
    char movement[100];
    auto add = [this](int tag, const char* file, const char* play) {
        auto part = eng::Armature::create(file);
        part->setPosition(kDrillX, kDrillY);
        content_->addChild(part, tag, tag);
        part->getAnimation()->play(play);
    };
    add(kDrillBase, "drill_engine", "ani_base");
    // Levels are padded to two digits: drill level 7 plays "ani_drill_07". A level without such a
    // movement in the armature file has nothing to play.
    std::snprintf(movement, sizeof movement, "ani_drill_%02d", info.drillLevel);
    add(kDrillHead, "drill_drill2", movement);
    std::snprintf(movement, sizeof movement, "ani_engine_%02d", info.engineLevel);
    add(kDrillEngine, "drill_engine", movement);
    std::snprintf(movement, sizeof movement, "ani_power_%02d", info.powerLevel);
    add(kDrillPower, "drill_power", movement);
    add(kDrillStones, "drill_drill2", "ani_stone2");
    // A part changed during a breakdown must not start turning on its own.
    if (isBroken_) {
        for (int tag = kDrillBase; tag <= kDrillPower; ++tag) {
            if (eng::Armature* part = armatureAt(content_, tag)) part->getAnimation()->pause();
        }
        if (eng::Armature* stones = armatureAt(content_, kDrillStones)) {
            stones->getAnimation()->pause();
            stones->setVisible(false);
        }
    }
}

// Needs init to have run: it leaves planet_ set in every case, so there is no null check here.
int64_t LayerDrill::depth() const { return planet_->meter; }

// Runs every frame but asks the drill table only when one of the five inputs has changed. Depth is
// one of them, so a dug step leads to a new lookup. Any further value the period comes to depend
// on must join PeriodInputs, or a stale period stays in use.
void LayerDrill::computeStepPeriod() {
    const MyInfo& info = myInfo_->info;
    const PeriodInputs inputs{info.drillLevel, info.engineLevel, info.powerLevel, info.planet, depth()};
    // The flag covers the first call, when periodInputs_ holds nothing worth comparing.
    if (periodKnown_ && inputs == periodInputs_) return;
    // Despite the method's name the result is used as a time: moveLand waits this many seconds
    // between steps.
    stepPeriod_ = drillData_->getVelocity(inputs.drill, inputs.engine, inputs.power, inputs.planet, inputs.depth);
    periodInputs_ = inputs;
    periodKnown_ = true;
}

bool LayerDrill::isEngineAmplifierActive() const { return MiningRules::isRunning(engineLab_.get()); }

void LayerDrill::moveLand(float dt) {
    stepTimer_ += dt;
    if (stepTimer_ >= stepPeriod_) {
        // One step a frame at most: what is left over is dropped, not carried.
        stepTimer_ = 0;
        checkDrillStep();
    }
    // Comes after the step so that the new depth already sets the next wait and the scroll speed.
    computeStepPeriod();
    // Distance per frame, larger for a shorter period: a period of 1 gives 10 - 2 = 8, a period of
    // 4 gives 2. From 4.95 upwards the floor of 0.1 applies, which keeps the ground from stopping
    // or running backwards. The amplifier doubles the result, floor included.
    scrollSpeed_ = 10 - 2 * stepPeriod_;
    if (scrollSpeed_ <= 0.1f) scrollSpeed_ = 0.1f;
    if (isEngineAmplifierActive()) scrollSpeed_ *= 2;

    eng::Node* strips[kStripCount];
    for (int i = 0; i < kStripCount; ++i) strips[i] = strips_[static_cast<size_t>(i)].get();
    for (int i = 0; i < kStripCount; ++i) {
        eng::Node* strip = strips[i];
        // The strip above in the cycle; for strip 0 that is (0 + 4 - 1) % 4 = 3, the lowest one
        // when strip 0 reaches the top.
        eng::Node* before = strips[(i + kStripCount - 1) % kStripCount];
        if (!strip || !before) continue;
        // With strip 0 at 678, strip 3 stands at 87, so strip 0 moves to 87 - 197 = -110. Placing
        // it relative to its predecessor, not at a fixed height, keeps the strips joined whatever
        // the speed.
        if (strip->getPositionY() + 1 >= kStripWrapY) strip->setPositionY(before->getPositionY() - kStripGap);
    }
    // A pass of its own: moving strips while wrapping would measure one strip against another that
    // has not moved yet and open a gap of one step.
    for (eng::Node* strip : strips) {
        if (strip) strip->setPositionY(strip->getPositionY() + scrollSpeed_);
    }
}

void LayerDrill::checkDrillStep() {
    // moveLand has already reset its timer, so steps that fall due during a breakdown are lost,
    // not made up after the repair.
    if (isBroken_) return;
    // Must come first: the read-out, the scene and the quest below all work from the depth it
    // changes.
    MiningRules::dig(*planet_, engineLab_.get());
    refreshDepth();
    if (scene_) scene_->stepDrill();
    myInfo_->checkQuest(QuestType::Depth, planet_->meter);
}

// Splits the depth in two: 12345 metres shows as 12 and 345. Call it after every change of the
// planet's depth, as nothing else updates the read-out.
void LayerDrill::refreshDepth() {
    const int64_t metres = depth();
    auto* km = dynamic_cast<eng::TextAtlas*>(content_->getChildByTag(kKilometres));
    auto* m = dynamic_cast<eng::TextAtlas*>(content_->getChildByTag(kMetres));
    if (!km || !m) return;
    // The read-out's box holds the kilometres with their unit; a deeper drill writes them smaller.
    UtilImage::writeCount(km, metres / 1000, kKilometresWidth, 1);
    m->setString(Util::lltos(metres % 1000));
    // Number and unit together stay centred under the drill whatever the number's length.
    auto centre = [this](eng::Node* number, int unitTag, float gap) {
        eng::Node* unit = content_->getChildByTag(unitTag);
        if (!unit) return;
        // Shifting the number left by half the unit's width makes room for the unit. With a unit
        // 40 wide and a number 60 wide, the number sits at 192 - 20 = 172 and the unit at 172 + 30
        // + 29 = 231.
        number->setPositionX(kDepthCentreX - unit->getContentSize().width / 2);
        // The content size ignores scaling, and writeCount may have shrunk the kilometres, so the
        // scale has to be multiplied in or the unit would drift away from a long number.
        const float width = number->getContentSize().width * number->getScaleX();
        unit->setPositionX(number->getPositionX() + width / 2 + gap);
    };
    centre(km, kKilometreUnit, kKilometreUnitGap);
    centre(m, kMetreUnit, kMetreUnitGap);
}

// ---- breakdown --------------------------------------------------------------------------

void LayerDrill::startTroubleDrill() {
    // A second start would stack a second overlay that nothing ever removes.
    if (isBroken_) return;
    // Set before anything else: it stops checkDrillStep from digging, and stopTroubleDrill does
    // nothing without it, which matters when the automatic repair ends the event at the bottom of
    // this method.
    isBroken_ = true;
    for (int tag = kDrillBase; tag <= kDrillPower; ++tag) {
        if (eng::Armature* part = armatureAt(content_, tag)) part->getAnimation()->pause();
    }
    if (eng::Armature* stones = armatureAt(content_, kDrillStones)) {
        stones->getAnimation()->pause();
        stones->setVisible(false);
    }
    if (scene_) scene_->stopWorker();

    // Shade and popup are held in members because showMessage uses the same two tags on the same
    // parent; a lookup by tag could remove a message instead.
    troubleShade_ = createShade(screen_, kShade, 127);
    troubleTouch_ = UtilImage::createLayout(screen_, kOverlay, kOverlay, 0, 0, 960, 640, true, true);
    troubleTouch_->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) { clickDrillPopup(sender, type); });
    UtilImage::createUI9Image(troubleTouch_, "labb_popup.png", true, 1, 1, true, 480, 320, 500, 260, 0);
    UtilImage::createUIImage(troubleTouch_, "labb_lab_icon14.png", true, 2, 2, true, 488, 382, 0, 1);
    UtilImage::createUILabelTTF(troubleTouch_, lineBreaks(strings_->getString2(160)), kFont, kFontSize, 3, 3, 488, 303);
    UtilImage::createUILabelTTF(troubleTouch_, lineBreaks(strings_->getString2(161)), kFont, kFontSize, 4, 4, 488, 275);
    Sound::playEffect("fx/fx_trouble.mp3");

    // Automatic repair comes last, so that the overlay and the paused parts are complete when
    // ending the event undoes them. The scene is tested first: without one, no charge is used up.
    // This repair counts towards the same achievement as one made by hand.
    if (scene_ && MiningRules::useCharge(myInfo_->getLabData(Research::AutoRepair))) {
        scene_->endEvent(kBreakdownEvent);
        if (NativeUtils::isSignedIn()) NativeUtils::incrementAchievement(HostConfig::GS_ID_29, 1);
    }
}

void LayerDrill::clickDrillPopup(eng::Ref*, eng::TouchEventType type) {
    // One tap reports several touch types and only its end counts. The second test ignores touches
    // that arrive after the repair, so one breakdown is not counted twice.
    if (type != eng::TouchEventType::Ended || !isBroken_) return;
    // Ending the event removes the overlay this touch arrived on.
    eng::RefPtr<LayerDrill> hold(this);
    if (scene_) scene_->endEvent(kBreakdownEvent);
    if (NativeUtils::isSignedIn()) NativeUtils::incrementAchievement(HostConfig::GS_ID_29, 1);
    Sound::playEffect("fx/fx_cube1.mp3");
    showMessage(strings_->getString2(829));
}

// Mirrors startTroubleDrill: whatever that pauses, hides or stops must be undone here. The flag
// makes a call without a breakdown harmless, so workers are not started a second time.
void LayerDrill::stopTroubleDrill() {
    if (!isBroken_) return;
    isBroken_ = false;
    if (troubleShade_) troubleShade_->removeFromParent();
    if (troubleTouch_) troubleTouch_->removeFromParent();
    troubleShade_.reset();
    troubleTouch_.reset();
    for (int tag = kDrillBase; tag <= kDrillPower; ++tag) {
        if (eng::Armature* part = armatureAt(content_, tag)) part->getAnimation()->resume();
    }
    if (eng::Armature* stones = armatureAt(content_, kDrillStones)) {
        stones->setVisible(true);
        stones->getAnimation()->resume();
    }
    if (scene_) scene_->startWorker();
}

// Each message owns its nodes and takes them away after kMessageTime, so nobody has to close it
// and two messages may overlap without one removing the other.
void LayerDrill::showMessage(const std::string& text) {
    eng::Layout* shade = createShade(screen_, kShade, 100);
    eng::Layout* box = UtilImage::createLayout(screen_, kOverlay, kOverlay, 0, 0, 960, 640, false, true);
    UtilImage::createUIImage(box, "game_ui_text_box.png", true, 1, 1, true, 480, 320, 0, 1)->setOpacity(200);
    UtilImage::createUILabelTTF(box, lineBreaks(text), kFont, kFontSize, 2, 2, 480, 320);
    // Shade and box each get a sequence of their own, since RemoveSelf removes only the node it
    // runs on.
    for (eng::Node* part : {static_cast<eng::Node*>(shade), static_cast<eng::Node*>(box)}) {
        part->runAction(eng::Sequence::create({eng::DelayTime::create(kMessageTime), eng::RemoveSelf::create()}));
    }
}

// ---- the cube ---------------------------------------------------------------------------

eng::RefPtr<eng::Armature> LayerDrill::addCube(eng::Node* group, const std::string& movement, eng::Vec2 at, bool watch) {
    auto cube = eng::Armature::create("cube");
    cube->setPosition(at);
    // A cube carries the same tag on the panel and on the screen. Lookups in panel_ therefore find
    // only a cube still to be opened, never one already opening.
    group->addChild(cube, kCube, kCube);
    cube->getAnimation()->play(movement);
    // Watched from after the start, so the first event it reports is the end of the movement.
    if (watch) {
        // Unwatched cubes do not reach endCube1; their next step comes from a timer, a tap or the
        // collector.
        cube->getAnimation()->setMovementEventCallFunc(
            [this](eng::Armature* a, eng::MovementEventType type, const std::string& id) { endCube1(a, type, id); });
    }
    return cube;
}

bool LayerDrill::isTresureCharged() const { return MiningRules::isRunning(tresureLab_.get()); }

void LayerDrill::startCube() {
    // Remembered because the waiting and the leaving cube are new armatures that must appear at
    // the same spot.
    cubeSpot_ = kCubeSpots[UserMath::randomIndex(kCubeSpotCount)];
    // Read once, so the whole appearance follows one path. A charged collector means no touch area
    // and no watching: autoCube takes the cube after a second. Otherwise the cube goes through
    // endCube1 and can be tapped.
    const bool collect = isTresureCharged();
    addCube(panel_, "ani_05", cubeSpot_, !collect);
    if (collect) {
        scheduleOnce([this](float dt) { autoCube(dt); }, kCollectorDelay, "autoCube");
        return;
    }
    // A 50 by 50 square centred on the cube: the spot {60, 115} is covered from (35, 90) to (85,
    // 140).
    eng::Layout* touch = UtilImage::createLayout(panel_, kCubeTouch, kCubeTouch, cubeSpot_.x - 25, cubeSpot_.y - 25, 50,
                                                 50, true, true);
    touch->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) { clickCube(sender, type); });
}

// Moves a cube on by the movement that just ended. On the panel ani_05 leads to the waiting
// ani_04, and ani_06 ends the event without a prize. On the screen ani_01 leads to ani_02, whose
// end pays and closes the event.
void LayerDrill::endCube1(eng::Armature* cube, eng::MovementEventType type, const std::string& movement) {
    if (type == eng::MovementEventType::Start) return;
    eng::RefPtr<LayerDrill> hold(this);
    // The cube that reported is done whatever comes next; after this it is not touched again.
    if (cube) cube->removeFromParent();
    if (movement == "ani_05") {
        addCube(panel_, "ani_04", cubeSpot_, false);
        // openCube cancels this timer when the player taps in time.
        scheduleOnce([this](float dt) { endCube2(dt); }, kCubeWait, "endCube2");
    } else if (movement == "ani_06") {
        // The touch area goes only now, so a cube can still be tapped while it is leaving.
        panel_->removeWidgetByTag(kCubeTouch);
        if (scene_) scene_->endEvent(kCubeEvent);
    } else if (movement == "ani_01") {
        addCube(screen_, "ani_02", kScreenCentre, true);
    } else if (movement == "ani_02") {
        // The prize is paid before the event ends, as the scene may react to the end at once.
        payCube();
        if (scene_) scene_->endEvent(kCubeEvent);
    }
}

// The wait is over: swaps the idle cube for a watched one playing ani_06, whose end makes endCube1
// close the event.
void LayerDrill::endCube2(float) {
    unschedule("endCube2");
    eng::Node* waiting = panel_->getChildByTag(kCube);
    if (!waiting) return;
    waiting->removeFromParent();
    addCube(panel_, "ani_06", cubeSpot_, true);
}

void LayerDrill::clickCube(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // Only a cube on the panel can be opened: a stray call must not pay out.
    if (!panel_->getChildByTag(kCube)) return;
    openCube();
}

void LayerDrill::openCube() {
    isGShake = 1;
    eng::traceLine(">>>>>click cube");
    // Both timers must go with the cube they were set for; one left running could take away or
    // collect the next cube too early.
    unschedule("endCube2");
    unschedule("autoCube");
    // With the panel's cube gone, clickCube turns down a second tap, so one cube pays once. The
    // prize itself follows later, when ani_02 ends in endCube1.
    panel_->removeChildByTag(kCube);
    panel_->removeWidgetByTag(kCubeTouch);
    addCube(screen_, "ani_01", kScreenCentre, true);
    Sound::playEffect("fx/fx_cube0.mp3");
}

void LayerDrill::payCube() {
    Sound::playEffect("fx/fx_cube1.mp3");
    const int planet = myInfo_->info.planet;
    // A planet without a row pays nothing, but endCube1 still ends the event, so the game goes on.
    const CubeBase* row = cubes_->getData(planet);
    if (!row) return;
    // Each planet's cube holds that planet's own rare find.
    const MiningRules::CubePrize prize = MiningRules::openCube(*myInfo_, *row, depth(), planet + 12);
    // The three numbers are the history strings for a find, coins and stars, in that order. tell
    // calls the lambda before it returns and does not keep it.
    CubeNotice::tell(prize, {311, 312, 313}, scene_, [this](const std::string& text) { showMessage(text); });
    // A find waits for the next save; coins and stars are kept at once.
    if (prize.kind != MiningRules::CubeKind::Find) myInfo_->saveMyInfo();
}

// ---- treasure collector -----------------------------------------------------------------

void LayerDrill::setTresure() {
    UtilImage::createUIImage(content_, "labb_lab_icon12.png", true, kTresureIcon, kTresureIcon, true, 337, 63, 0, 1);
    UtilImage::createUIImage(content_, "labb_cooltime02.png", true, 412, 412, true, 359, 120, 0, 1);
    // Anchored at the middle of its left edge, so the scale set by stepTresure makes the bar grow
    // to the right.
    UtilImage::createUIImage(content_, "labb_cooltime01.png", true, kTresureBar, kTresureBar, true, 333, 124, {0, 0.5f}, 0,
                             1);
    eng::ImageView* blink =
        UtilImage::createUIImage(content_, "labb_cooltime03.png", true, kTresureBlink, kTresureBlink, true, 359, 120, 0, 1);
    blink->setOpacity(0);
    blink->runAction(blinkForever());
    eng::ImageView* badge = UtilImage::createUIImage(content_, "labb_lab_icon12_1.png", true, kTresureBadge, kTresureBadge,
                                                     true, 337, 66, 0, 1);
    // Up 14 and down 14 cancel out, so the badge never drifts however long it bobs.
    badge->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::MoveBy::create(0.25, {0, 14}), eng::MoveBy::create(0.25, {0, -14})})));
}

// Needs a collector lab, which it uses without a check; init calls it only after testing for one.
void LayerDrill::startTresure() {
    MiningRules::chargeCollector(*tresureLab_);
    showTresureCharged();
}

// Changes only the picture. stepTresure calls it when stepCollector has already reported the
// charge, so the lab is not charged again.
void LayerDrill::showTresureCharged() {
    eng::Node* blink = content_->getChildByTag(kTresureBlink);
    resumeNode(blink);
    setShown(blink, true);
    setShown(content_->getChildByTag(kTresureBadge), true);
}

void LayerDrill::startCooltimeTresure() {
    eng::Node* blink = content_->getChildByTag(kTresureBlink);
    pauseNode(blink);
    setShown(blink, false);
    setShown(content_->getChildByTag(kTresureBadge), false);
}

// Counts only while the collector is cooling; charged or not researched, it leaves the lab alone.
// The bar follows the progress until the step that reports the charge, which switches the display
// instead.
void LayerDrill::stepTresure(float dt) {
    if (!tresureLab_ || tresureLab_->state != LabState::Researched || tresureLab_->ampState != AmpState::Cooling) return;
    eng::Node* bar = content_->getChildByTag(kTresureBar);
    if (!bar) return;
    const MiningRules::CollectorStep step = MiningRules::stepCollector(*tresureLab_, tresureChargeTime_, dt);
    if (step.charged) showTresureCharged();
    else bar->setScaleX(step.bar);
}

void LayerDrill::autoCube(float) {
    unschedule("autoCube");
    autoCube2();
}

// Moves the cube to the collector while shrinking it to nothing, both in half a second, then opens
// it. Without a cube it stops here, and the charge is kept.
void LayerDrill::autoCube2() {
    eng::Node* cube = panel_->getChildByTag(kCube);
    if (!cube) return;
    cube->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::MoveTo::create(kCollectorFlight, kCollectorAt), eng::ScaleTo::create(kCollectorFlight, 0)}),
         eng::CallFunc::create([this]() { endAutoCube(); })}));
}

// Opens the cube as a tap would, then spends the charge. Spending this late means that only a cube
// really collected costs one.
void LayerDrill::endAutoCube() {
    eng::RefPtr<LayerDrill> hold(this);
    panel_->removeChildByTag(kCube);
    openCube();
    MiningRules::spendCollector(*tresureLab_);
    startCooltimeTresure();
}

// ---- engine amplifier -------------------------------------------------------------------

void LayerDrill::setEngineAmplifier() {
    // Five consecutive tags: t the active glow, t + 1 the icon, t + 2 the gauge's frame, t + 3 its
    // bar, t + 4 the blink. The methods below address the nodes by these offsets, so a new one
    // must not shift them.
    const int t = kEngineAmplifier;
    UtilImage::createUIAnimation(content_, "labb_active", t, t, 4, 0.083f, -1, 61, 326, 1, true)
        ->setBlendFunc(eng::BlendFunc::kAdditive);
    eng::ImageView* icon = UtilImage::createUIImage(content_, "labb_lab_icon07.png", true, t + 1, t + 1, true, 70, 326, 0, 0.5f);
    icon->runAction(
        eng::RepeatForever::create(eng::Sequence::create({eng::ScaleTo::create(0.16, 0.55f), eng::ScaleTo::create(0.16, 0.5f)})));
    UtilImage::createUIImage(content_, "labb_cooltime02.png", true, t + 2, t + 2, true, 91, 374, 0, 1);
    UtilImage::createUIImage(content_, "labb_cooltime01.png", true, t + 3, t + 3, true, 65, 378, {0, 0.5f}, 0, 1);
    eng::ImageView* blink = UtilImage::createUIImage(content_, "labb_cooltime03.png", true, t + 4, t + 4, true, 91, 374, 0, 1);
    blink->setOpacity(0);
    blink->runAction(blinkForever());
}

void LayerDrill::startEngineAmplifier() {
    setShown(content_->getChildByTag(kEngineAmplifier), true);
    // The icon's pulse may have been paused by an earlier cooldown.
    resumeNode(content_->getChildByTag(kEngineAmplifier + 1));
}

// Stops the glow, the pulse and the blink while the amplifier recovers. The loop passes over t +
// 2, the frame, which runs no action; the blink is hidden too, or it could freeze half lit.
void LayerDrill::startCooltimeEngineAmplifier() {
    setShown(content_->getChildByTag(kEngineAmplifier), false);
    for (int tag = kEngineAmplifier + 1; tag <= kEngineAmplifier + 4; ++tag) {
        if (tag != kEngineAmplifier + 2) pauseNode(content_->getChildByTag(tag));
    }
    setShown(content_->getChildByTag(kEngineAmplifier + 4), false);
}

void LayerDrill::waitEngineAmplifier() {
    setShown(content_->getChildByTag(kEngineAmplifier), false);
    for (int tag = kEngineAmplifier + 1; tag <= kEngineAmplifier + 4; ++tag) {
        if (tag != kEngineAmplifier + 2) resumeNode(content_->getChildByTag(tag));
    }
    setShown(content_->getChildByTag(kEngineAmplifier + 4), true);
    // Reached from init and again after each cooldown; the test keeps a second touch area from
    // being laid over the first.
    if (panel_->getWidgetByTag(kEngineAmplifierTouch)) return;
    eng::Layout* touch =
        UtilImage::createLayout(panel_, kEngineAmplifierTouch, kEngineAmplifierTouch, 18, 288, 73, 94, true, true);
    touch->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) { clickEngineAmplifier(sender, type); });
}

void LayerDrill::clickEngineAmplifier(eng::Ref*, eng::TouchEventType type) {
    // fireAmplifier stands last so that it is tried only for a finished touch with a lab present.
    // If it refuses, the touch area stays and the player can tap again.
    if (type != eng::TouchEventType::Ended || !engineLab_ || !MiningRules::fireAmplifier(*engineLab_)) return;
    // The area this touch arrived on goes; nothing below looks at it again.
    panel_->removeWidgetByTag(kEngineAmplifierTouch);
    startEngineAmplifier();
    Sound::playEffect("fx/fx_buff.mp3");
}

// Advances the boost and turns the outcome into one change on screen. The rules decide when a
// phase ends; engineRun_ and engineCool_ are the clocks handed to them on each frame.
void LayerDrill::stepEngineAmplifier(float dt) {
    if (!engineLab_ || engineLab_->state != LabState::Researched) return;
    eng::Node* bar = content_->getChildByTag(kEngineAmplifier + 3);
    if (!bar) return;
    const MiningRules::AmplifierStep step = MiningRules::stepAmplifier(*engineLab_, engineTimes_, engineRun_, engineCool_, dt);
    switch (step.what) {
    case MiningRules::AmplifierStep::Gauge: bar->setScaleX(step.bar); break;
    case MiningRules::AmplifierStep::CoolingBegins: startCooltimeEngineAmplifier(); break;
    // Puts the touch area back, which clickEngineAmplifier removed when the boost was fired.
    case MiningRules::AmplifierStep::ReadyNow: waitEngineAmplifier(); break;
    case MiningRules::AmplifierStep::Nothing: break;
    }
}
