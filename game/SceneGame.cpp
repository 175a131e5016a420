// SceneGame: the mining screen of one planet, owner of every layer on it and of the work that belongs to none.
#include "game/SceneGame.h"

#include "center/LayerShop.h"
#include "core/ChangeScene.h"
#include "core/GameIds.h"
#include "core/Navigator.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Static.h"
#include "core/UtilImage.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/QuestType.h"
#include "game/LayerDrill.h"
#include "game/LayerEvent.h"
#include "game/LayerFactory.h"
#include "widgets/LayerMessage.h"
#include "game/LayerTuto.h"
#include "widgets/LayerUI.h"
#include "player/HistoryData.h"
#include "player/MiningRules.h"
#include "player/MyInfoData.h"
#include "player/QuestRules.h"
#include "widgets/LayerExit.h"
#include "upgrade/LayerBuy.h"
#include "upgrade/LayerCargoUpgrade.h"
#include "upgrade/LayerDrillUpgrade.h"
#include "upgrade/LayerFactoryUpgrade.h"
#include "player/UpgradeRules.h"
#include "upgrade/LayerQuest.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

#include <algorithm>
#include <cstdio>

namespace {

// Builds the mining screen in one pass and then joins its layers together. addImage() creates
// buildings, walkers, panels and pop-ups, and starts the landing; when that animation completes,
// animationEvent() sets the walkers going and offers the map button. Layers call back through the
// CallerGame methods, which pass the request to the layer concerned. Each frame, update() moves
// both amplifiers on and looks for achieved quests. Two flags shape most handlers: isSettingUp_
// holds until the ship is down, and the shared isPopupOpen lets one pop-up open at a time.
constexpr const char* kChangeStar = "CHANGE_STAR";
// "Your progress could not be saved..."
constexpr int kStringSaveFailed = 835;
// Names the delayed take-off call, so that goMap() can cancel exactly that timer.
constexpr const char* kGoMapKey = "goMap";

// The mineral panel's pieces whose touches the screen routes.
constexpr int kSellArea = 102;
// These three repeat the tags LayerFactory gives its widgets, and clickMineralLayer() depends on
// their being equal.
constexpr int kFactoryClose = 115;
constexpr int kFirstMineralButton = 10;

// Where the walkers turn.
constexpr eng::Vec2 kWalkerShip{330, 130};
// An outbound walker goes from here to the ship, and a back walker returns from the ship to here.
constexpr eng::Vec2 kWalkerBuildings{660, 130};

// Offsets from an amplifier's tag base.
constexpr int kGlow = 0;
// A part's tag is the amplifier's tagBase plus one of these, so the bases must lie at least five
// apart for the two sets of widgets to stay distinct.
constexpr int kIcon = 1;
constexpr int kFrame = 2;
constexpr int kBar = 3;
constexpr int kBlink = 4;

// A research with no entry in the save counts as not researched, so callers need no null test.
bool isResearched(const MyInfoData* info, int research) {
    const MyLab* lab = info->getLabData(research);
    return lab && lab->state == LabState::Researched;
}

// The pattern must take exactly one int: "ani%02d" with 3 gives "ani03". The result is cut at 47
// characters.
std::string format(const char* pattern, int value) {
    char text[48];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

eng::RefPtr<eng::Armature> armature(const char* name, const std::string& movement) {
    auto a = eng::Armature::create(name);
    a->getAnimation()->play(movement);
    return a;
}

// A null sender, or one that is not a node, gives -1, which no handler here acts on as a tag.
int senderTag(eng::Ref* sender) {
    const auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

}  // namespace

// A constructor cannot report failure, so the set-up sits in init() and a refusal there comes back
// as nullptr.
eng::RefPtr<SceneGame> SceneGame::create() {
    eng::RefPtr<SceneGame> layer(new SceneGame());
    if (!layer->init()) return nullptr;
    return layer;
}

// The landing's sound is played here, with the scene's creation; the take-off's sound is in
// setDrillBuild().
eng::RefPtr<eng::Scene> SceneGame::scene() {
    auto s = sceneHolding<SceneGame>();
    Sound::playEffect("fx/fx_ship0.mp3");
    return s;
}

// Fills in just what differs between the two amplifiers: research, tags, positions and icon.
// Shared methods do the rest from these values. The lab entries are fetched later, in addImage().
SceneGame::SceneGame() {
    factoryAmp_.research = Research::FactoryAmplifier;
    factoryAmp_.tagBase = kFactoryAmplifier;
    factoryAmp_.touchTag = kFactoryAmplifierTouch;
    factoryAmp_.glowAt = {526, 302};
    factoryAmp_.iconAt = {535, 302};
    factoryAmp_.frameAt = {556, 350};
    factoryAmp_.barAt = {530, 354};
    factoryAmp_.touchAt = {506, 279};
    factoryAmp_.touchSize = {84, 68};
    factoryAmp_.icon = "labb_lab_icon08.png";

    cargoAmp_.research = Research::CargoAmplifier;
    cargoAmp_.tagBase = kCargoAmplifier;
    cargoAmp_.touchTag = kCargoAmplifierTouch;
    cargoAmp_.glowAt = {710, 154};
    cargoAmp_.iconAt = {721, 154};
    cargoAmp_.frameAt = {742, 202};
    cargoAmp_.barAt = {716, 206};
    cargoAmp_.touchAt = {690, 128};
    cargoAmp_.touchSize = {84, 68};
    cargoAmp_.icon = "labb_lab_icon09.png";
}

// The observers hold a plain pointer to this screen, so they must go before it does. The Director
// may already be gone at shutdown, hence the test on current().
SceneGame::~SceneGame() {
    eng::Director* director = eng::Director::current();
    if (director) {
        director->getNotificationCenter().removeObserver(this, kChangeStar);
        director->getNotificationCenter().removeObserver(this, MyInfoData::kSaveFailedNotification);
    }
}

bool SceneGame::init() {
    isLeaving_ = false;
    questReady_ = false;
    // The card opened next may ask for panels and tabs through setTutoNext(), which uses them
    // untested, so the screen has to be built first.
    addImage();

    // Opens only the first card of the chain; each card asks for the next when it is dismissed.
    if (gTutoPalnet == 1) openTutorialCard(2);

    scheduleUpdate();
    eng::EventDispatcher& events = eng::Director::get().getEventDispatcher();
    auto shake = eng::EventListenerAcceleration::create([this](const eng::Acceleration& a) { didAccelerate(a); });
    events.addEventListenerWithSceneGraphPriority(shake.get(), this);
    LayerExit::attach(this, LayerExit::Saves::Progress);
    // The screen's own touches all arrive through its touch groups; it needs no listener of its own.
    return true;
}

// The order matters in several places: the lab entries before the amplifiers, the walkers before
// the mineral panel that needs their amount, and each layer before the calls that use it.
void SceneGame::addImage() {
    eng::Director::get().getNotificationCenter().addObserver(this, kChangeStar, [this](eng::Ref* o) { changeStar(o); });
    // Whatever saved, the player hears it here: their play may not be kept until saves land again.
    eng::Director::get().getNotificationCenter().addObserver(this, MyInfoData::kSaveFailedNotification,
                                                             [this](eng::Ref*) { showMessageInt(kStringSaveFailed); });

    static_ = Singleton<Static>::instance();
    std::fill(std::begin(workerKind_), std::end(workerKind_), 0);
    isLanded_ = false;
    frameCount_ = 0;
    lastShakeFrame_ = 0;
    workerCount_ = 0;
    // The Static singleton outlives this screen, so a value left from an earlier one would block
    // every area that opens a pop-up.
    static_->isPopupOpen = false;
    // Stays true until the landing completes. Until then the map button stays hidden, quests are
    // not checked and walkers set off one after another.
    isSettingUp_ = true;

    myInfo_ = Singleton<MyInfoData>::instance();
    auto message = LayerMessage::create();
    layerMessage_ = message.get();
    addChild(message, kLayerMessage, kLayerMessage);
    levelData_ = Singleton<LevelData>::instance();
    labData_ = Singleton<LabData>::instance();
    cargoAmp_.lab = myInfo_->getLabData(Research::CargoAmplifier);
    factoryAmp_.lab = myInfo_->getLabData(Research::FactoryAmplifier);

    const int planet = myInfo_->info.planet;
    // Planet 3, for example, uses planet03.png, drawn at twice its size.
    UtilImage::createImage(this, {.picture = format("planet%02d.png", planet), .tag = 0, .at = {480, 320}, .scale = 2});

    auto group = eng::TouchGroup::create();
    touchGroup_ = group.get();
    addChild(group, kTouchGroup, kTouchGroup);
    // Not touch-enabled itself: touches outside the areas below reach the layers underneath.
    rootLayout_ = UtilImage::createLayout(touchGroup_, {.tag = 0});
    auto tabHandler = [this](eng::Ref* s, eng::TouchEventType t) { touchEvent2(s, t); };
    UtilImage::createUIButton(rootLayout_, {.normal = "new_tabbtn.png", .pressed = "new_tabbtn.png",
                                            .disabled = "new_tabbtn.png", .tag = kDrillTab, .at = {32, 298}})
        ->addTouchEventListener(tabHandler);
    UtilImage::createUIButton(rootLayout_, {.normal = "new_tabbtn.png", .pressed = "new_tabbtn.png",
                                            .disabled = "new_tabbtn.png", .tag = kFactoryTab, .at = {929, 308},
                                            .rotation = 180})
        ->addTouchEventListener(tabHandler);

    setCargo();
    if (cargoAmp_.lab && cargoAmp_.lab->state == LabState::Researched) {
        setCargoAmplifier();
        // The state comes from the lab entry, so an amplifier that was running, cooling or ready
        // when the screen is entered is shown as such. setCargoAmplifier() must come before,
        // because these calls look up the widgets it makes.
        switch (cargoAmp_.lab->ampState) {
            case AmpState::Cooling: startCooltimeCargoAmplifier(); break;
            case AmpState::Running: startCargoAmplifier(); break;
            case AmpState::Ready: waitCargoAmplifier(); break;
            default: break;
        }
    }
    setFactory();
    if (factoryAmp_.lab && factoryAmp_.lab->state == LabState::Researched) {
        setFactoryAmplifier();
        switch (factoryAmp_.lab->ampState) {
            case AmpState::Cooling: startCooltimeFactoryAmplifier(); break;
            case AmpState::Running: startFactoryAmplifier(); break;
            case AmpState::Ready: waitFactoryAmplifier(); break;
            default: break;
        }
    }

    // Two armatures stand in the same place, one for landing and one for taking off.
    // setDrillBuild() shows one and hides the other.
    for (int tag : {kShipLanding, kShipTakeOff}) {
        auto ship = eng::Armature::create("drill_build2");
        ship->setPosition(230, 120);
        ship->setVisible(false);
        addChild(ship, tag, tag);
    }
    // Starts the landing. Its completion reaches animationEvent(), which expects the walkers added
    // below.
    setDrillBuild(true);

    // Kinds are read once: a research bought elsewhere shows on the next visit.
    for (int slot = 0; slot < kMaxWorkers; ++slot)
        workerKind_[slot] = isResearched(myInfo_, Research::FirstWorker + slot) ? slot + 1 : 0;
    // The factory's level decides how many walkers there are; the research decides only what kind
    // each slot has.
    const int workers = workerCountForLevel(myInfo_->getCurrentFactoryLevel());
    // Without animation: they stand by the buildings until the ship is down.
    for (int i = 0; i < workers; ++i) addWorker(false);
    // Has to follow the loop above, since it looks only at the workers added so far.
    const int workerAmount = getWorkerAmount();

    auto drill = LayerDrill::create();
    layerDrill_ = drill.get();
    layerDrill_->setParentNode(this);
    addChild(drill, kLayerDrill, kLayerDrill);
    if (eng::Button* close = layerDrill_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCloseDrillLayer(s, t); });

    auto ui = LayerUI::create();
    layerUI_ = ui.get();
    layerUI_->isGameForm = true;
    layerUI_->showLayer(true, false);
    addChild(ui, kLayerUI, kLayerUI);
    if (eng::Layout* star = layerUI_->getStarArea())
        star->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickShop(s, t); });

    // The panel begins producing from its constructor, so it needs the amount at creation;
    // resetWorker() hands it later changes.
    auto factory = LayerFactory::create(workerAmount);
    layerFactory_ = factory.get();
    addChild(factory, kLayerFactory, kLayerFactory);
    layerFactory_->setTouchListener([this](eng::Ref* s, eng::TouchEventType t) { clickMineralLayer(s, t); });
    auto coin = eng::Armature::create("coin");
    coin->setPosition(120, 100);
    coin->setVisible(false);
    // The panel's mineralToCoin() looks for this child in its group and plays it at each sale that
    // sold something.
    layerFactory_->getTouchGroup()->addChild(coin, kCoinEffect, kCoinEffect);

    setDrill();

    auto drillUpgrade = LayerDrillUpgrade::create();
    layerDrillUpgrade_ = drillUpgrade.get();
    layerDrillUpgrade_->setParentNode(this);
    addChild(drillUpgrade, kLayerDrillUpgrade, kLayerDrillUpgrade);
    // The upgrade screens wait far below the 640-unit-high view until their showLayer() is called.
    layerDrillUpgrade_->setPositionY(-960);
    auto factoryUpgrade = LayerFactoryUpgrade::create();
    layerFactoryUpgrade_ = factoryUpgrade.get();
    layerFactoryUpgrade_->setParentNode(this);
    addChild(factoryUpgrade, kLayerFactoryUpgrade, kLayerFactoryUpgrade);
    layerFactoryUpgrade_->setPositionY(-960);
    auto cargoUpgrade = LayerCargoUpgrade::create();
    layerCargoUpgrade_ = cargoUpgrade.get();
    layerCargoUpgrade_->setParentNode(this);
    addChild(cargoUpgrade, kLayerCargoUpgrade, kLayerCargoUpgrade);
    layerCargoUpgrade_->setPositionY(-960);

    auto event = LayerEvent::create();
    layerEvent_ = event.get();
    layerEvent_->setParentNode(this);
    addChild(event, kLayerEvent, kLayerEvent);

    // Both the picture and its touch area exist only with this research, which is read once while
    // the screen is built.
    if (isResearched(myInfo_, Research::MineralPurchase)) {
        auto refine = armature("cannon", "ani_starrefine");
        refine->setPosition(480, 320);
        addChild(refine, kStarRefine, kStarRefine);
        // The armature takes no touches of its own here, so a touch area is laid out separately.
        // The buildings below are handled the same way.
        UtilImage::createLayout(rootLayout_, {.tag = kStarRefineTouch, .at = {609, 9}, .size = {80, 80},
                                              .touchEnabled = true})
            ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickStarRefine(s, t); });
    }

    UtilImage::createLayout(rootLayout_, {.tag = kFactoryArea, .at = {385, 150}, .size = {220, 180},
                                          .touchEnabled = true})
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickFactory(s, t); });
    UtilImage::createLayout(rootLayout_, {.tag = kCargoArea, .at = {690, 55}, .size = {200, 220}, .touchEnabled = true})
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCargo(s, t); });
    UtilImage::createLayout(rootLayout_, {.tag = kDrillArea, .at = {80, 100}, .size = {240, 260}, .touchEnabled = true})
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickDrillLayer(s, t); });

    questButton_ = layerUI_->getButton(kQuestButton);
    if (questButton_) {
        questButton_->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickQuest(s, t); });
        // 100 is the dimmed look of a button with nothing to collect; a quest achieved raises it
        // to 255.
        questButton_->setOpacity(100);
    }

    auto quest = LayerQuest::create();
    layerQuest_ = quest.get();
    layerQuest_->setParentNode(this);
    addChild(quest, kLayerQuest, kLayerQuest);
    // The quest, shop and purchase pop-ups are built once and kept disabled. Their click handlers
    // enable them and their close handlers disable them again.
    layerQuest_->setEnable(false);
    auto shop = LayerShop::create();
    layerShop_ = shop.get();
    addChild(shop, kLayerShop, kLayerShop);
    layerShop_->setEnable(false);
    auto buy = LayerBuy::create();
    layerBuy_ = buy.get();
    layerBuy_->setParentNode(this);
    addChild(buy, kLayerBuy, kLayerBuy);
    layerBuy_->setEnable(false);

    Sound::playBGM(format("bgm/bgm_stage%d.mp3", planet), true);
}

// ---- CallerGame ---------------------------------------------------------------------------

void SceneGame::refreshCoin() {
    // The methods in this group pass a request on and do nothing when the layer for it is not
    // there.
    if (layerUI_) layerUI_->setCoin();
}

void SceneGame::refreshStar() {
    if (layerUI_) layerUI_->setStar();
}

void SceneGame::refreshMineralQt() {
    if (layerFactory_) layerFactory_->refreshMineralQt();
}

void SceneGame::setDrill() {
    if (layerDrill_) layerDrill_->setDrill();
}

void SceneGame::stepDrill() {
    if (layerEvent_) layerEvent_->stepDrill();
}

// Pauses both figures of each worker, the hidden one included, because either may hold the running
// action. Pausing keeps their place, and startWorker() lets them go on from it.
void SceneGame::stopWorker() {
    for (int slot = 0; slot < workerCount_; ++slot) {
        for (int tag : {kOutboundWalker + slot, kBackWalker + slot})
            if (eng::Node* walker = getChildByTag(tag)) walker->pause();
    }
}

void SceneGame::startWorker() {
    for (int slot = 0; slot < workerCount_; ++slot) {
        for (int tag : {kOutboundWalker + slot, kBackWalker + slot})
            if (eng::Node* walker = getChildByTag(tag)) walker->resume();
    }
}

void SceneGame::endEvent(int id) {
    if (layerEvent_) layerEvent_->endEvent(id);
}

void SceneGame::startCube() {
    if (layerDrill_) layerDrill_->startCube();
}

void SceneGame::startTroubleDrill() {
    if (layerDrill_) layerDrill_->startTroubleDrill();
}

void SceneGame::stopTroubleDrill() {
    if (layerDrill_) layerDrill_->stopTroubleDrill();
}

// Passed on as a touch that has ended, with no sender, so the drill layer's own touch handler does
// the work.
void SceneGame::clickCube() {
    if (layerDrill_) layerDrill_->clickCube(nullptr, eng::TouchEventType::Ended);
}

// Without the research the button is not offered at all, so there is nothing to switch. Touch and
// brightness change together, so the button looks the way it behaves.
void SceneGame::resetWeatherButton(bool on) {
    if (!isResearched(myInfo_, Research::Weather)) return;
    eng::Widget* weather = barWidget(kWeatherButton);
    if (!weather) return;
    weather->setTouchEnabled(on);
    weather->setBright(on);
}

// Called again after an upgrade: the old building is removed first, as the new one takes the same
// tag. Level 3 plays "ani03".
void SceneGame::setFactory() {
    removeChildByTag(kFactoryBuilding);
    auto building = armature("factory2", format("ani%02d", myInfo_->getCurrentFactoryLevel()));
    building->setPosition(514, 262);
    addChild(building, kFactoryBuilding, kFactoryBuilding);
}

void SceneGame::setCargo() {
    removeChildByTag(kCargoBuilding);
    auto building = armature("cargo2", format("ani%02d", myInfo_->getCurrentCargoLevel()));
    building->setPosition(773, 133);
    addChild(building, kCargoBuilding, kCargoBuilding);
}

void SceneGame::showMessage(const std::string& text) {
    if (layerMessage_) layerMessage_->showMessage(text);
}

void SceneGame::showMessageInt(int stringNo) {
    if (layerMessage_) layerMessage_->showMessageByID(stringNo);
}

void SceneGame::delegateCloseUpgradeView() { showMapButton(true); }

// Rebuilds the walkers when the factory's level calls for a different number, and leaves them
// alone otherwise, so that walks in progress are not broken off.
void SceneGame::resetWorker() {
    const int wanted = workerCountForLevel(myInfo_->getCurrentFactoryLevel());
    if (wanted == workerCount_) return;
    stopWorker();
    // A factory bought during the landing must not end the setting up before the ship is down.
    const bool wasSettingUp = isSettingUp_;
    // Runs over the old count, so it has to come before workerCount_ is set to 0.
    for (int slot = 0; slot < workerCount_; ++slot) {
        removeChildByTag(kOutboundWalker + slot);
        removeChildByTag(kBackWalker + slot);
    }
    // Set for the rebuild alone, so that the new walkers take the staggered first walk. The
    // earlier value is put back at the end.
    isSettingUp_ = true;
    workerCount_ = 0;
    for (int i = 0; i < wanted; ++i) addWorker(true);
    // The amount depends on the best kind among the workers present, so it can change along with
    // their number.
    if (layerFactory_) layerFactory_->setWorkerAmple(getWorkerAmount());
    isSettingUp_ = wasSettingUp;
}

// Besides the look, this controls the check in update(): while questReady_ is true no quests are
// checked, and false starts the checking again.
void SceneGame::resetQuestBtn(bool ready) {
    if (questButton_) questButton_->setOpacity(ready ? 255 : 100);
    questReady_ = ready;
}

// Moves the screen to match the card: 3 opens the drill panel, 4 swaps it for the mineral panel, 5
// to 7 show only a card. A tab is disabled while its panel is out, and enabled again when the
// chain moves on.
void SceneGame::setTutoNext(int step) {
    eng::Widget* drillTab = touchGroup_->getWidgetByTag(kDrillTab);
    eng::Widget* factoryTab = touchGroup_->getWidgetByTag(kFactoryTab);
    switch (step) {
        case 3:
            drillTab->setTouchEnabled(false);
            layerDrill_->showLayer(true);
            openTutorialCard(step);
            break;
        case 4:
            drillTab->setTouchEnabled(true);
            layerDrill_->showLayer(false);
            factoryTab->setTouchEnabled(false);
            layerFactory_->showLayer(true);
            openTutorialCard(step);
            break;
        case 5:
        case 6:
        case 7:
            openTutorialCard(step);
            break;
        // The number LayerTuto sends after its last card. It undoes what card 4 did to the mineral
        // panel and its tab.
        case 999:
            factoryTab->setTouchEnabled(true);
            layerFactory_->showLayer(false);
            break;
        default:
            break;
    }
}

// ---- touches ----------------------------------------------------------------------------

void SceneGame::clickDrillLayer(eng::Ref* sender, eng::TouchEventType type) {
    // Also ignored while the drill panel is out, unlike the factory and cargo areas, which test
    // only for an open pop-up.
    if (type != eng::TouchEventType::Ended || static_->isPopupOpen || layerDrill_->isShown()) return;
    // Set before anything is shown, so touches on the other areas are turned away from here on.
    static_->isPopupOpen = true;
    showMapButton(false);
    const int tag = senderTag(sender);
    // The touched tag picks the page: kDrillArea itself, or any other sender, gives 0, the next
    // tag 1 and the one after it 2.
    const int kind = tag == kDrillArea + 1 ? 1 : tag == kDrillArea + 2 ? 2 : 0;
    layerDrillUpgrade_->showLayer(true, kind, true);
}

void SceneGame::clickFactory(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || static_->isPopupOpen) return;
    static_->isPopupOpen = true;
    showMapButton(false);
    layerFactoryUpgrade_->showLayer(true, 0, true);
}

void SceneGame::clickCargo(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || static_->isPopupOpen) return;
    static_->isPopupOpen = true;
    showMapButton(false);
    layerCargoUpgrade_->showLayer(true, 0, true);
}

void SceneGame::clickShop(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || static_->isPopupOpen) return;
    static_->isPopupOpen = true;
    showMapButton(false);
    Sound::playEffect("fx/fx_touch.mp3");
    layerShop_->setEnable(true);
    layerShop_->showLayer();
    // The button is fetched after showLayer(), at each opening, and the handler is attached only
    // if there is one.
    if (eng::Widget* close = layerShop_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCloseShop(s, t); });
}

// Opens the quest list and dims its button. Clearing questReady_ also lets update() check the
// quests again.
void SceneGame::clickQuest(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || static_->isPopupOpen) return;
    static_->isPopupOpen = true;
    showMapButton(false);
    resetQuestBtn(false);
    Sound::playEffect("fx/fx_touch.mp3");
    layerQuest_->setEnable(true);
    layerQuest_->showLayer();
    if (eng::Widget* close = layerQuest_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCloseQuest(s, t); });
}

void SceneGame::clickStarRefine(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || static_->isPopupOpen) return;
    static_->isPopupOpen = true;
    showMapButton(false);
    Sound::playEffect("fx/fx_touch.mp3");
    Sound::playEffect("fx/fx_touch.mp3");
    layerBuy_->setEnable(true);
    layerBuy_->showLayer();
    if (eng::Widget* close = layerBuy_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCloseBuy(s, t); });
}

void SceneGame::clickWeather(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    layerEvent_->clickWeather();
}

// Tells the panel's parts apart by tag. Mineral buttons start at 10, so tag 14 means id 4; a tag
// outside these ranges is ignored.
void SceneGame::clickMineralLayer(eng::Ref* sender, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    const int tag = senderTag(sender);
    if (tag == kSellArea) {
        mineralToCoin();
    } else if (tag == kFactoryClose) {
        eng::Widget* factoryTab = touchGroup_->getWidgetByTag(kFactoryTab);
        // Undoes what touchEvent2() did when the panel opened: the tab was hidden as well as
        // disabled.
        factoryTab->setVisible(true);
        factoryTab->setTouchEnabled(true);
        layerFactory_->showLayer(false);
        Sound::playEffect("fx/fx_drillrectouch.mp3");
    } else if (tag >= kFirstMineralButton && tag < kFirstMineralButton + LayerFactory::kResourceCount) {
        layerFactory_->showLock(tag - kFirstMineralButton);
    }
}

// The counterpart of the kDrillTab case in touchEvent2(), which disabled the tab while the panel
// was out.
void SceneGame::clickCloseDrillLayer(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    touchGroup_->getWidgetByTag(kDrillTab)->setTouchEnabled(true);
    layerDrill_->showLayer(false);
    Sound::playEffect("fx/fx_drillrectouch.mp3");
}

// The reverse of clickQuest(). isPopupOpen is cleared so that the other areas answer again, and
// the quest check starts anew with whatever was done in the list.
void SceneGame::clickCloseQuest(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    layerQuest_->setEnable(false);
    static_->isPopupOpen = false;
    showMapButton(true);
    resetQuestBtn(false);
}

void SceneGame::clickCloseShop(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    layerShop_->setEnable(false);
    static_->isPopupOpen = false;
    showMapButton(true);
}

void SceneGame::clickCloseBuy(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    layerBuy_->setEnable(false);
    static_->isPopupOpen = false;
    showMapButton(true);
}

// Serves the two side tabs and the map button. A tab is disabled as its panel opens, so it cannot
// be pressed twice, and the panel's close handler enables it again.
void SceneGame::touchEvent2(eng::Ref* sender, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || static_->isPopupOpen) return;
    switch (senderTag(sender)) {
        case kDrillTab:
            touchGroup_->getWidgetByTag(kDrillTab)->setTouchEnabled(false);
            layerDrill_->showLayer(true);
            break;
        case kFactoryTab: {
            eng::Widget* tab = touchGroup_->getWidgetByTag(kFactoryTab);
            tab->setTouchEnabled(false);
            tab->setVisible(false);
            layerFactory_->showLayer(true);
            break;
        }
        case kMapButton:
            // The take-off is delayed and animated, so further presses can arrive in the meantime;
            // only the first may start it.
            if (isLeaving_) return;
            if (!isLanded_) {
                setDrillBuild(true);
                return;
            }
            isLeaving_ = true;
            layerDrill_->showLayer(false);
            layerFactory_->showLayer(false);
            // Gives the panels time to slide away; the mineral panel's slide takes the same 0.2
            // seconds.
            scheduleOnce([this](float dt) { goMap(dt); }, 0.2f, kGoMapKey);
            break;
        default:
            break;
    }
}

void SceneGame::changeStar(eng::Ref*) { refreshStar(); }

// Reached from the sell area and from a shake. The coins are redrawn after the sale because the
// panel does not touch the coin display.
void SceneGame::mineralToCoin() {
    layerFactory_->mineralToCoin();
    refreshCoin();
}

// ---- the drill-ship ---------------------------------------------------------------------

void SceneGame::setDrillBuild(bool landing) {
    auto* landingShip = dynamic_cast<eng::Armature*>(getChildByTag(kShipLanding));
    auto* takeOffShip = dynamic_cast<eng::Armature*>(getChildByTag(kShipTakeOff));
    // Without both ships nothing starts, and no completion event follows.
    if (!landingShip || !takeOffShip) return;
    auto onEvent = [this](eng::Armature* a, eng::MovementEventType t, const std::string& m) { animationEvent(a, t, m); };
    if (landing) {
        takeOffShip->setVisible(false);
        landingShip->setVisible(true);
        // Set when the landing starts, not when it ends. It tells animationEvent() which of the
        // two movements has completed; isSettingUp_ is the flag for the ship being down.
        isLanded_ = true;
        // The handler is set before play(), so the end of the movement cannot be missed.
        landingShip->getAnimation()->setMovementEventCallFunc(onEvent);
        landingShip->getAnimation()->play("ani01");
    } else {
        Sound::playEffect("fx/fx_ship1.mp3");
        landingShip->setVisible(false);
        takeOffShip->setVisible(true);
        isLanded_ = false;
        takeOffShip->getAnimation()->setMovementEventCallFunc(onEvent);
        takeOffShip->getAnimation()->play("ani03");
    }
}

// Ends both ship movements. After a take-off it asks for the map; after a landing it starts the
// walkers, ends the setting up and puts the buttons in place.
void SceneGame::animationEvent(eng::Armature*, eng::MovementEventType type, const std::string&) {
    if (type != eng::MovementEventType::Complete) return;
    if (!isLanded_) {
        // The request takes effect at the next frame, so this screen is still whole until then.
        Navigator::get().toMap();
        Sound::stopBGM();
        return;
    }
    for (int slot = 0; slot < workerCount_; ++slot) {
        auto* outbound = dynamic_cast<eng::Armature*>(getChildByTag(kOutboundWalker + slot));
        eng::Node* back = getChildByTag(kBackWalker + slot);
        if (!outbound || !back) continue;
        // A rebuild before the landing may have set them walking already; one loop each.
        outbound->stopAllActions();
        back->stopAllActions();
        // addWorker() had stopped this movement so that the figure stood still; it has to play
        // again before the walk.
        outbound->getAnimation()->play(format("ani_%d_01", workerKind_[slot]));
        // Begins the loop as if the back walker had just reached the buildings, which sends the
        // outbound one off.
        endMoveRightWork(back);
    }
    // Must follow the loop above, which relies on the flag for its staggered start, and come
    // before showMapButton(), which refuses to show the button while the flag is set.
    isSettingUp_ = false;
    showMapButton(true);
    // Attached only now, so the map button does not answer before the ship is down.
    if (eng::Widget* map = barWidget(kMapButton))
        map->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { touchEvent2(s, t); });
    if (isResearched(myInfo_, Research::Weather)) {
        layerUI_->showButton(kWeatherButton, true);
        if (eng::Widget* weather = barWidget(kWeatherButton)) {
            weather->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickWeather(s, t); });
            // Shown but not yet usable; resetWeatherButton() switches it on.
            weather->setTouchEnabled(false);
            weather->setBright(false);
        }
    }
}

// Only starts the take-off. The change to the map follows in animationEvent() when that movement
// completes.
void SceneGame::goMap(float) {
    unschedule(kGoMapKey);
    setDrillBuild(false);
}

// ---- workers ------------------------------------------------------------------------------

// The factory upgrade screen shows the same number of worker icons.
int SceneGame::workerCountForLevel(int factoryLevel) { return UpgradeRules::workerCount(factoryLevel); }

// One unit plus the highest kind among the workers present; their number does not add to it. Kinds
// 0, 2 and 1 give 1 + 2 = 3.
int SceneGame::getWorkerAmount() const {
    int best = 0;
    for (int slot = 0; slot < workerCount_; ++slot) best = std::max(best, workerKind_[slot]);
    return 1 + best;
}

// Adds the worker for the next free slot, up to kMaxWorkers. Each worker is two figures, one per
// direction, of which one is visible at a time, and their tags carry the slot.
void SceneGame::addWorker(bool animated) {
    const int slot = workerCount_;
    if (slot >= kMaxWorkers) return;
    const int kind = workerKind_[slot];

    auto back = armature("worker2", format("ani_%d_02", kind));
    back->setPosition(kWalkerShip.x, kWalkerShip.y);
    back->setVisible(false);
    addChild(back, kWorkerZ, kBackWalker + slot);
    auto outbound = armature("worker2", format("ani_%d_01", kind));
    outbound->setPosition(kWalkerBuildings.x, kWalkerBuildings.y);
    outbound->setVisible(true);
    addChild(outbound, kWorkerZ, kOutboundWalker + slot);
    // The actions must exist before endMoveRightWork() runs one of them.
    buildWalkerLoop(slot);

    if (animated) endMoveRightWork(back.get());
    else outbound->getAnimation()->stop();  // stands by the buildings until the ship is down
    // Counted last, as the slot number above is the count before this worker.
    workerCount_ += 1;
}

// Builds a slot's actions once, to be run again on each round. Outbound takes about 4 seconds,
// with 2 of walking and 2 of waiting, and the way back about 2.1. The closing calls of the two
// sequences start each other, so the loop has no end of its own.
void SceneGame::buildWalkerLoop(int slot) {
    auto toShip = [this](eng::Node* n) { endMoveLeftWork(n); };
    auto toBuildings = [this](eng::Node* n) { endMoveRightWork(n); };
    auto outbound = [&](double wait) {
        return eng::Sequence::create({eng::DelayTime::create(wait), eng::FadeIn::create(0.01),
                                      eng::MoveTo::create(2, kWalkerShip), eng::FadeOut::create(0.01),
                                      eng::DelayTime::create(2), eng::CallFunc::create(toShip)});
    };
    WalkerLoop& loop = walkers_[slot];
    // Waits the slot number in seconds: slot 0 leaves at once, slot 3 after three seconds. The
    // later rounds use the action without that wait.
    loop.outFirst = outbound(slot);
    loop.out = outbound(0);
    loop.back = eng::Sequence::create({eng::FadeIn::create(0.01), eng::MoveTo::create(2, kWalkerBuildings),
                                       eng::DelayTime::create(0.1), eng::CallFunc::create(toBuildings)});
}

// The back walker has reached the buildings: it is hidden, and the outbound figure of the same
// slot starts from there. Also called directly to start a loop.
void SceneGame::endMoveRightWork(eng::Node* back) {
    if (!back) return;
    // The action passes only the node, so the slot is recovered from its tag. A node from outside
    // the back walkers' range is ignored.
    const int slot = back->getTag() - kBackWalker;
    if (slot < 0 || slot >= kMaxWorkers) return;
    eng::Node* outbound = getChildByTag(kOutboundWalker + slot);
    if (!outbound) return;
    back->setVisible(false);
    outbound->setPosition(kWalkerBuildings.x, kWalkerBuildings.y);
    outbound->setVisible(true);
    // While the screen is setting up, each worker waits its slot number in seconds, so they set
    // off one after another rather than as one block.
    outbound->runAction(isSettingUp_ ? walkers_[slot].outFirst.get() : walkers_[slot].out.get());
}

// The mirror of endMoveRightWork(): at the ship the outbound figure gives way to the back one.
// There is no staggered variant here, since the spacing between walkers is already set by the
// first walk.
void SceneGame::endMoveLeftWork(eng::Node* outbound) {
    if (!outbound) return;
    const int slot = outbound->getTag() - kOutboundWalker;
    if (slot < 0 || slot >= kMaxWorkers) return;
    eng::Node* back = getChildByTag(kBackWalker + slot);
    if (!back) return;
    outbound->setVisible(false);
    back->setPosition(kWalkerShip.x, kWalkerShip.y);
    back->setVisible(true);
    back->runAction(walkers_[slot].back.get());
}

// ---- amplifiers -----------------------------------------------------------------------------

void SceneGame::setFactoryAmplifier() { setAmplifier(factoryAmp_); }
// These named methods only choose the amplifier; the shared methods taking an Amplifier do the
// work, so both behave alike.
void SceneGame::startFactoryAmplifier() { startAmplifier(factoryAmp_); }
void SceneGame::startCooltimeFactoryAmplifier() { startCooltimeAmplifier(factoryAmp_); }
void SceneGame::waitFactoryAmplifier() { waitAmplifier(factoryAmp_); }
void SceneGame::clickFactoryAmplifier(eng::Ref*, eng::TouchEventType type) { clickAmplifier(factoryAmp_, type); }
void SceneGame::setCargoAmplifier() { setAmplifier(cargoAmp_); }
void SceneGame::startCargoAmplifier() { startAmplifier(cargoAmp_); }
void SceneGame::startCooltimeCargoAmplifier() { startCooltimeAmplifier(cargoAmp_); }
void SceneGame::waitCargoAmplifier() { waitAmplifier(cargoAmp_); }
void SceneGame::clickCargoAmplifier(eng::Ref*, eng::TouchEventType type) { clickAmplifier(cargoAmp_, type); }

// Returns nullptr when the layout or the part does not exist, so the callers test each part before
// using it.
eng::Node* SceneGame::amplifierPart(const Amplifier& amp, int offset) const {
    return rootLayout_ ? rootLayout_->getChildByTag(amp.tagBase + offset) : nullptr;
}

// Builds the widgets once and only when there is a lab entry. It leaves the amplifier in no
// particular state: one of the start, cooling or wait methods is expected to follow.
void SceneGame::setAmplifier(Amplifier& amp) {
    if (amp.built || !amp.lab) return;
    if (!eng::Director::get().getSpriteFrameCache().isSheetLoaded("labb_active.plist"))
        UtilImage::loadImageByPlist("labb_active");
    const int t = amp.tagBase;
    UtilImage::createUIAnimation(rootLayout_, {.base = "labb_active", .tag = t + kGlow, .frames = 4, .delay = 0.083f,
                                               .at = amp.glowAt, .visible = false})
        ->setBlendFunc(eng::BlendFunc::kAdditive);
    UtilImage::createUIImage(rootLayout_, {.picture = amp.icon, .tag = t + kIcon, .at = amp.iconAt, .scale = 0.5f})
        ->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(0.16, 0.55f), eng::ScaleTo::create(0.16, 0.5f)})));
    UtilImage::createUIImage(rootLayout_, {.picture = "labb_cooltime02.png", .tag = t + kFrame, .at = amp.frameAt});
    // Anchored at the middle of its left edge, so that changing scaleX moves only the right end,
    // as a gauge should.
    eng::ImageView* bar = UtilImage::createUIImage(rootLayout_, {.picture = "labb_cooltime01.png", .tag = t + kBar,
                                                                 .at = amp.barAt, .anchor = {0, 0.5f}});
    bar->setScaleX(1);
    amp.bar = bar;
    eng::ImageView* blink = UtilImage::createUIImage(rootLayout_, {.picture = "labb_cooltime03.png", .tag = t + kBlink,
                                                                   .at = amp.frameAt});
    // Starts unseen, and its endless fade runs from here on; cooling hides and pauses it, and the
    // ready state brings it back.
    blink->setOpacity(0);
    blink->runAction(
        eng::RepeatForever::create(eng::Sequence::create({eng::FadeIn::create(0.16), eng::FadeOut::create(0.16)})));

    // Worked out once from the lab entry and then used in each frame's step.
    amp.times = MiningRules::amplifierTimes(*labData_, amp.research, *amp.lab);
    // Set last, since stepAmplifier() does nothing until it is true.
    amp.built = true;
}

// Shows the running state. The icon's pulse may have been paused by an earlier cooling, so it is
// resumed.
void SceneGame::startAmplifier(Amplifier& amp) {
    if (eng::Node* glow = amplifierPart(amp, kGlow)) glow->setVisible(true);
    if (eng::Node* icon = amplifierPart(amp, kIcon)) icon->resume();
}

// Shows the cooling state: no glow, no blink and a still icon. The bar goes on changing all the
// same, as stepAmplifier() sets its scale directly and not through an action.
void SceneGame::startCooltimeAmplifier(Amplifier& amp) {
    if (eng::Node* glow = amplifierPart(amp, kGlow)) glow->setVisible(false);
    for (int part : {kIcon, kBar, kBlink})
        if (eng::Node* n = amplifierPart(amp, part)) n->pause();
    if (eng::Node* blink = amplifierPart(amp, kBlink)) blink->setVisible(false);
}

// Shows the ready state: the blink returns, and a touch area is laid over the icon. That area
// exists only in this state, which is why clickAmplifier() removes it.
void SceneGame::waitAmplifier(Amplifier& amp) {
    if (!amp.lab) return;
    if (eng::Node* glow = amplifierPart(amp, kGlow)) glow->setVisible(false);
    for (int part : {kIcon, kBar, kBlink})
        if (eng::Node* n = amplifierPart(amp, part)) n->resume();
    if (eng::Node* blink = amplifierPart(amp, kBlink)) blink->setVisible(true);
    // One area at most, however the ready state was reached.
    UtilImage::removeWidgetByTag(touchGroup_, amp.touchTag);
    // Told by address, since amp is one of the two members. The handler keeps only this flag and
    // calls the matching named method.
    const bool factory = &amp == &factoryAmp_;
    UtilImage::createLayout(rootLayout_, {.tag = amp.touchTag, .at = amp.touchAt, .size = amp.touchSize,
                                          .touchEnabled = true})
        ->addTouchEventListener([this, factory](eng::Ref* s, eng::TouchEventType t) {
            if (factory) clickFactoryAmplifier(s, t);
            else clickCargoAmplifier(s, t);
        });
}

// fireAmplifier() stands last in the test because it acts on the lab entry: it must not run for an
// unfinished touch or without an entry. If it refuses, the touch changes nothing.
void SceneGame::clickAmplifier(Amplifier& amp, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || !amp.lab || !MiningRules::fireAmplifier(*amp.lab)) return;
    // The area is the sender of this very touch; the touch group keeps it alive until we return.
    UtilImage::removeWidgetByTag(touchGroup_, amp.touchTag);
    startAmplifier(amp);
    Sound::playEffect("fx/fx_buff.mp3");
    // A cargo boost changes the percentage at once, so the gauge is not left until the next
    // mineral is made.
    redrawGaugeFor(amp);
}

void SceneGame::redrawGaugeFor(const Amplifier& amp) {
    // The cargo amplifier changes the room the gauge is measured against. Production redraws the
    // gauge only when it makes a step, and over the normal room it makes none, so a storage left
    // over-full when the boost ends would go on showing the halved figure.
    if (&amp == &cargoAmp_ && layerFactory_) layerFactory_->setStoragePercent();
}

// MiningRules keeps the time in amp.run and amp.cool and reports what happened in this frame. The
// widgets are changed only on that report, so the rules and the picture cannot drift apart.
void SceneGame::stepAmplifier(Amplifier& amp, float dt) {
    if (!amp.built || !amp.lab || amp.lab->state != LabState::Researched) return;
    const MiningRules::AmplifierStep step = MiningRules::stepAmplifier(*amp.lab, amp.times, amp.run, amp.cool, dt);
    switch (step.what) {
        case MiningRules::AmplifierStep::Gauge:
            if (amp.bar) amp.bar->setScaleX(step.bar);
            break;
        // The boost has just ended, so the cargo gauge is measured against the normal room again.
        // Becoming ready changes no room and needs no redraw.
        case MiningRules::AmplifierStep::CoolingBegins:
            startCooltimeAmplifier(amp);
            redrawGaugeFor(amp);
            break;
        case MiningRules::AmplifierStep::ReadyNow:
            waitAmplifier(amp);
            break;
        case MiningRules::AmplifierStep::Nothing:
            break;  // ready: waits for the touch
    }
}

// ---- frame, shake, back key -------------------------------------------------------------------

void SceneGame::update(float dt) {
    // Counted in each frame, during the landing as well; didAccelerate() uses it to space the
    // shakes.
    frameCount_ += 1;
    stepAmplifier(factoryAmp_, dt);
    stepAmplifier(cargoAmp_, dt);
    // Quests wait until the landing is over, and once one is found the search rests until
    // resetQuestBtn(false).
    if (!isSettingUp_ && !questReady_) checkQuests();
}

// Looks through the first quests on the board and stops at the first achieved one, since one is
// enough to light the button.
void SceneGame::checkQuests() {
    const QuestData* table = Singleton<QuestData>::instance();
    const auto& board = myInfo_->activeQuests().entries();
    // Limits the loop to the size of watched_ as well as to the board, so neither is read past its
    // end.
    const size_t count = std::min(board.size(), kWatchedQuests);
    for (size_t k = 0; k < count; ++k) {
        MyQuest* mine = board[k].second.get();
        if (!mine) continue;
        // Covers quests settled elsewhere, such as at a purchase, whose status already says so.
        if (mine->status == QuestStatus::Achieved) {
            lightQuestButton();
            return;
        }
        WatchedQuest& slot = watched_[k];
        // The table row is kept per board position and looked up again only when another quest has
        // taken that position, which spares a lookup in each frame.
        if (!slot.found || slot.key != board[k].first) {
            slot = {board[k].first, true, table->getQuest(board[k].first)};
            // Only what the frame can change on its own is watched here: coins, stocks and depth.
            // The levels are settled when they are bought, the counted quests where they are counted.
            const Quest* row = slot.row.get();
            slot.watched = row && (row->type == QuestType::HaveCoin || row->type == QuestType::HaveResource ||
                                   row->type == QuestType::Depth);
        }
        if (!slot.watched) continue;
        // slot.row is not null here: watched is true only when the row was found.
        if (QuestRules::isMet(*myInfo_, *slot.row, *mine)) {
            mine->status = QuestStatus::Achieved;
            lightQuestButton();
            return;
        }
    }
}

// Setting questReady_ stops the check in update(), so the sound is played once and not in each
// frame.
void SceneGame::lightQuestButton() {
    questReady_ = true;
    if (questButton_) questButton_->setOpacity(255);
    Sound::playEffect("fx/fx_quest.mp3");
}

// A shake is a rise of more than 0.2 in x between two readings, more than 20 frames after the last
// shake. Going from 0.1 to 0.35 counts, a fall of the same size does not. After a shake at frame
// 100, the next can count from frame 121.
void SceneGame::didAccelerate(const eng::Acceleration& reading) {
    if (gVib == 0) return;
    if (reading.x - lastAcceleration_.x > 0.2 && frameCount_ > lastShakeFrame_ + 20) {
        lastShakeFrame_ = frameCount_;
        if (layerEvent_) layerEvent_->checkEvent();
        // Selling by shaking is a setting of its own; the event check above runs at each shake
        // regardless.
        if (gSAKCOIN == 1) mineralToCoin();
    }
    // Kept after each reading, shake or not, so that the comparison is between neighbouring
    // readings.
    lastAcceleration_ = {static_cast<float>(reading.x), static_cast<float>(reading.y)};
}

// ---- helpers ------------------------------------------------------------------------------

eng::Widget* SceneGame::barWidget(int tag) const { return layerUI_ ? layerUI_->getButton(tag) : nullptr; }

// Hiding works at any time, while showing is refused until the ship is down.
void SceneGame::showMapButton(bool show) {
    // The button belongs to a ship that has landed: a pop-up closed during the landing leaves it
    // to the landing's end, which shows it.
    if (show && isSettingUp_) return;
    if (layerUI_) layerUI_->showButton(kMapButton, show);
}

// The card needs this screen as its parent node to ask for the next one. The card before it may
// still be present under the same tag at this moment, since it removes itself only after asking.
void SceneGame::openTutorialCard(int step) {
    auto card = LayerTuto::create(step);
    card->setParentNode(this);
    addChild(card, kLayerTuto, kLayerTuto);
}
