// SceneMap: the planet map, the hub between the title, the mining screen and the research centre, with the free-star offer.
#include "scenes/SceneMap.h"
#include "scenes/LayerConf.h"

#include "config/HostConfig.h"
#include "bridge/NativeUtils.h"
#include "bridge/OrinaxNative.h"
#include "bridge/OrinaxNativeData.h"
#include "center/LayerShop.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Static.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/LevelData.h"
#include "widgets/LayerMessage.h"
#include "game/LayerTuto.h"
#include "player/MyInfoData.h"
#include "core/ChangeScene.h"
#include "core/Navigator.h"
#include "widgets/LayerExit.h"
#include "scenes/LayerVungle.h"

#include "engine/Action.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <cstdint>

namespace {

// Builds the planet map and runs what the player can do there: choose a planet, open the shop or
// settings, save, tap the character, or watch an ad for stars. init sets the state and the
// observers, addImage builds the widgets whose listeners lead to the click methods, and Navigator
// carries the player to the next screen. The star offer rests on three flags: adReady_, coolDown_
// and adRequested_. update watches the clock and asks for ads, doNotification takes the host's
// answers, dispMsg pays, and checkVungleBtn turns the flags into the button's look.
constexpr const char* kChangeStar = "CHANGE_STAR";
constexpr const char* kMapMusic = "bgm/bgm_map.mp3";
constexpr const char* kSaveKey = "saveData";
constexpr const char* kRemoveSaveKey = "removeME";
constexpr const char* kRewardKey = "dispMsg";

constexpr int kStringDrillTooWeak = 410;
constexpr int kStringEngineTooWeak = 411;
constexpr int kStringSaving = 824;
constexpr int kStringSaved = 825;
constexpr int kStringNotSignedIn = 826;
constexpr int kStringReward = 833;
constexpr int kStringNoAd = 834;
constexpr int kStringSaveFailed = 835;

// The overlay's last word stays long enough to be read; a failure is worth more time than a success.
constexpr float kSavedSeconds = 0.3f;
constexpr float kSaveFailedSeconds = 2.0f;

// The ad clock: the wait is looked at every 20 s, an ad asked for every 30 s while none is ready.
constexpr float kClockLook = 20;
// Measured on the same adTimer_ as kClockLook, so a reset made for one restarts the count for the
// other.
constexpr float kAdPoll = 30;
constexpr float kTimerWrap = 100;

struct PlanetArea {
    float x, y, width, height;
};
// The order is the planet number: entry 3 gets the tag kFirstPlanet + 3, which clickPlanet ties to
// the drill level, and entry 4 the one tied to the engine level.
constexpr PlanetArea kPlanetAreas[] = {
    {398, 417, 130, 130}, {16, 40, 240, 220}, {133, 330, 150, 150}, {621, 422, 190, 160}, {599, 0, 360, 270},
};

// Gives -1 for a null sender as well as for one that is not a node, since dynamic_cast of null is
// null.
int senderTag(eng::Ref* sender) {
    const auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

// One round takes 0.6 s, up to 1.05 and down to 0.95. It does not end by itself, so whoever starts
// it must also stop it.
eng::RefPtr<eng::Action> pulse() {
    return eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.3, 1.05f), eng::ScaleTo::create(0.3, 0.95f)}));
}

}  // namespace

eng::RefPtr<SceneMap> SceneMap::create() {
    // The RefPtr owns the layer before init runs; were init to return false, the layer would be
    // destroyed on return and its destructor would take the observers out again.
    eng::RefPtr<SceneMap> layer(new SceneMap());
    if (!layer->init()) return nullptr;
    return layer;
}

eng::RefPtr<eng::Scene> SceneMap::scene() { return sceneHolding<SceneMap>(); }

SceneMap::SceneMap() = default;

// The observers capture a bare `this`, so one added in init must be removed here, or a later
// notification would call into a destroyed layer. Without a current director there is no centre to
// remove them from.
SceneMap::~SceneMap() {
    if (eng::Director* director = eng::Director::current()) {
        director->getNotificationCenter().removeObserver(this, kChangeStar);
        director->getNotificationCenter().removeObserver(this, OrinaxNative::kVideoNotification);
        director->getNotificationCenter().removeObserver(this, MyInfoData::kSaveFailedNotification);
    }
}

// The order of the steps matters: the data pointers are set before addImage prints coins and
// stars, and the message layer is added before the notice is shown through it.
bool SceneMap::init() {
    gameServiceShown_ = false;
    adRequested_ = false;
    coolDown_ = true;
    // Starting at the limit makes the first update look at the wait at once instead of 20 s later.
    adTimer_ = kClockLook;
    adReady_ = false;
    isSelectingPlanet_ = false;
    isSaving_ = false;
    strings_ = Singleton<GlobalString>::instance();
    myInfo_ = Singleton<MyInfoData>::instance();

    eng::NotificationCenter& notes = eng::Director::get().getNotificationCenter();
    notes.addObserver(this, kChangeStar, [this](eng::Ref* o) { changeStar(o); });
    notes.addObserver(this, OrinaxNative::kVideoNotification, [this](eng::Ref* o) { doNotification(o); });
    // A reward's save that fails is said here; the save button's overlay says its own.
    notes.addObserver(this, MyInfoData::kSaveFailedNotification, [this](eng::Ref*) {
        if (!isSaving_) showMessageInt(kStringSaveFailed);
    });

    // Must come before the wait is judged: isRewardWaitOver compares the time with CTIME and may
    // overwrite and save it.
    UtilImage::loadCTIME();
    coolDown_ = !isRewardWaitOver(UtilImage::getSecondNow());

    // walk needs walker_, which addImage creates.
    addImage();
    walk();

    auto shop = LayerShop::create();
    layerShop_ = shop.get();
    addChild(shop, kLayerShop, kLayerShop);
    layerShop_->setEnable(false);
    Sound::playBGM(kMapMusic, true);

    auto message = LayerMessage::create();
    layerMessage_ = message.get();
    addChild(message, kLayerMessage, kLayerMessage);
    // The tutorial goes before the notice. While gTutoMap is 1, ISGONJI stays set and the notice
    // waits for a visit without the tutorial; once shown, the flag is cleared so that it does not
    // come up again on the next visit.
    if (gTutoMap == 1) {
        addChild(LayerTuto::create(1), kLayerTuto, kLayerTuto);
    } else if (ISGONJI) {
        ISGONJI = false;
        showMessage(GONJITXT);
    }

    if (NativeUtils::isSignedIn()) {
        // The score is the metres of the player's planets added up, times the current quest less
        // 3. With 1000 metres, quest 10 gives 7000 and quest 1 gives -2000.
        int64_t meters = 0;
        for (const auto& [index, planet] : myInfo_->planets()) meters += planet->meter;
        // The host takes 32 bits: the product is cut to them, as the service has always been sent.
        // Deep planets make the 64-bit product overflow, so it is taken modulo 2^64, which leaves
        // the low 32 bits exactly those of the true product.
        const uint64_t score = static_cast<uint64_t>(meters) * static_cast<uint64_t>(static_cast<int64_t>(myInfo_->getCurrentQuest()) - 3);
        // A product beyond 32 bits changes its value here: 5,000,000,000 is sent as 705,032,704,
        // and 3,000,000,000 as -1,294,967,296.
        NativeUtils::submitScore(HostConfig::GS_ID_00, static_cast<int32_t>(static_cast<uint32_t>(score)));
    }

    // Asked this late because an answer runs doNotification, which needs the observer, the offer's
    // widgets and the message layer in place.
    OrinaxNative::getVunAd();
    scheduleUpdate();
    eng::EventDispatcher& events = eng::Director::get().getEventDispatcher();
    auto touches = eng::EventListenerTouchOneByOne::create();
    // Claims the touch so that its end is delivered to touchEnded.
    touches->onTouchBegan = [](eng::Touch*) { return true; };
    touches->onTouchEnded = [this](eng::Touch* t) { touchEnded(t->location); };
    events.addEventListenerWithSceneGraphPriority(touches.get(), this);
    LayerExit::attach(this, LayerExit::Saves::Progress);
    return true;
}

// Other methods find several of these widgets again by tag, such as kStarNumber in changeStar and
// kExitButton in the shop and settings, so a tag changed here must still match there.
void SceneMap::addImage() {
    UtilImage::createImage(this, "map_bg.png", 0, 0, 480, 320, 1, true);

    auto group = eng::TouchGroup::create();
    // A borrowed pointer: the scene tree holds the group once it is added, and the same goes for
    // walker_.
    touchGroup_ = group.get();
    addChild(group, 1, 1);
    // Not touch-enabled itself: a touch that hits no button reaches the screen, for the character.
    rootLayout_ = UtilImage::createLayout(touchGroup_, 0, 0, 0, 0, 960, 640, false, true);

    auto map = eng::Armature::create("mainmap");
    map->getAnimation()->play("ani0");
    map->setPosition(480, 320);
    rootLayout_->addChild(map, 1, kMapAnimation);
    // The same armature as the map, playing another of its clips: ani0 is the map itself, ani1 to
    // ani5 the planets' zooms, ani6 this character.
    auto walker = eng::Armature::create("mainmap");
    walker->getAnimation()->play("ani6");
    walker->setPosition(382, 100);
    walker_ = walker.get();
    rootLayout_->addChild(walker, 2, kWalker);

    UtilImage::createUIImage(rootLayout_, "game_ui_top_bar.png", true, 1, 3, true, 480, 611, 0, 1);
    UtilImage::createUIImage(rootLayout_, "game_ui_coin_bar.png", true, 2, 4, true, 182.5f, 614, 0, 1);
    UtilImage::createUIImage(rootLayout_, "game_ui_coin_small.png", true, 3, 4, true, 62, 614, 0, 1);
    UtilImage::createUIImage(rootLayout_, "game_ui_coin_bar.png", true, 4, 4, true, 488.5f, 614, 0, 1);
    UtilImage::createUIImage(rootLayout_, "game_ui_star_small.png", true, 6, 4, true, 373, 614, 0, 1);
    UtilImage::createUIImage(rootLayout_, "game_ui_star2.png", true, 7, 4, true, 389, 600, 0, 1);
    // Right-aligned at the anchor, so longer numbers grow to the left.
    UtilImage::createAtlasInWidget(rootLayout_, Util::lltos(myInfo_->info.coin), "fonts/coin_number.png", 16, 22,
                                   kCoinNumber, 5, 304, 614, 1, {1, 0.5f});
    UtilImage::createAtlasInWidget(rootLayout_, Util::lltos(myInfo_->info.star), "fonts/star_number.png", 16, 22,
                                   kStarNumber, 5, 608, 614, 1, {1, 0.5f});
    // Covers x 344 to 614 and y 595 to 635, over the star icon and its number, so tapping the
    // stars opens the shop.
    UtilImage::createLayout(rootLayout_, kStarArea, 6, 344, 595, 270, 40, true, true)
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickShop(s, t); });

    UtilImage::createUIButton(rootLayout_, "images/icon_save.png", "", "", false, kSaveButton, 7, 770, 610.5f, 0)
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickSave(s, t); });
    UtilImage::createUIButton(rootLayout_, "game_ui_config.png", "", "", true, kConfigButton, 7, 830, 610.5f, 0)
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickConfig(s, t); });
    // Where the shop's close button sits, so the one gives way to the other.
    UtilImage::createUIButton(rootLayout_, "game_ui_exit.png", "", "", true, kExitButton, 7, 893.5f, 613, 0)
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickClose(s, t); });

    for (int tag : {kLeaderButton, kArchiveButton}) {
        const bool leader = tag == kLeaderButton;
        // The x values are the character's starting 382 plus and minus 80. touchEnded moves the
        // buttons by the same rule before it shows them.
        eng::Button* button = UtilImage::createUIButton(rootLayout_, leader ? "icon_leaderboards.png" : "icon_achievements.png",
                                                        "", "", true, tag, 8, leader ? 462 : 302, 160, 0);
        button->setVisible(false);
        button->setTouchEnabled(false);
        if (leader) button->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickLeader(s, t); });
        else button->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickArchive(s, t); });
    }

    vungleButton_ = UtilImage::createUIButton(rootLayout_, "freestar00.png", "freestar00.png", "", true, kVungleButton, 9,
                                              73, 511, 0);
    vungleButton_->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickVungle(s, t); });
    vungleCaption_ = UtilImage::createUIImage(rootLayout_, Singleton<Static>::instance()->isEnglish ? "freestar_en.png"
                                                                                                    : "freestar_kr.png",
                                              true, kVungleCaption, 10, true, 73, 511, 0, 1);
    // No ad has been reported yet, so the offer starts in its resting look; checkVungleBtn lights
    // it later.
    disableVungle();
    if (!ISADVIEW) {
        // With the offer switched off the player can never ask for an ad, so this lasts the visit.
        vungleButton_->setEnabled(false);
        vungleCaption_->setVisible(false);
    }

    for (int i = 0; i < 5; ++i) {
        const PlanetArea& a = kPlanetAreas[i];
        // The tag is what carries the planet number; clickPlanet subtracts kFirstPlanet to get it
        // back.
        UtilImage::createLayout(rootLayout_, kFirstPlanet + i, 2, a.x, a.y, a.width, a.height, true, true)
            ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickPlanet(s, t); });
    }
    UtilImage::createLayout(rootLayout_, kCenterArea, 2, 364, 182, 220, 220, true, true)
        ->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCenter(s, t); });
}

// The first leg starts wherever the character stands, 382 at the beginning; after it the walk
// swings between 430 and 510, 3 s each way. The tag lets touchEnded stop this action by itself.
void SceneMap::walk() {
    auto loop = eng::RepeatForever::create(
        eng::Sequence::create({eng::MoveTo::create(3, {430, 100}), eng::MoveTo::create(3, {510, 100})}));
    loop->setTag(kWalkAction);
    walker_->runAction(loop);
}

// ---- planets, centre, shop, settings, exit ------------------------------------------------

void SceneMap::clickPlanet(eng::Ref* sender, eng::TouchEventType type) {
    // Acting on Ended alone gives one action per tap, here and in the other click methods.
    if (type != eng::TouchEventType::Ended) return;
    const int tag = senderTag(sender);
    if (tag < kFirstPlanet || tag > kFirstPlanet + 4) return;
    // Planet 3 opens from drill level 5 and planet 4 from engine level 10. Both tests come before
    // isSelectingPlanet_ is set, so a refusal leaves the player free to choose another.
    if (tag == kFirstPlanet + 3 && myInfo_->info.drillLevel <= 4) {
        Sound::playEffect("fx/fx_cube1.mp3");
        showMessageInt(kStringDrillTooWeak);
        return;
    }
    if (tag == kFirstPlanet + 4 && myInfo_->info.engineLevel <= 9) {
        Sound::playEffect("fx/fx_cube1.mp3");
        showMessageInt(kStringEngineTooWeak);
        return;
    }
    if (isSelectingPlanet_) return;
    // Stays set for the rest of the visit, so a second tap during the zoom can neither change the
    // planet nor start another animation.
    isSelectingPlanet_ = true;
    Sound::playEffect("fx/fx_planetselect.mp3");
    // Not saved here: the mining screen works with it and saves what it changes.
    myInfo_->info.planet = tag - kFirstPlanet;

    auto zoom = eng::Armature::create("mainmap");
    // Planets count from 0 and their clips from 1: planet 0 plays ani1, planet 4 plays ani5.
    zoom->getAnimation()->play("ani" + std::to_string(tag - kFirstPlanet + 1));
    zoom->setPosition(480, 320);
    addChild(zoom, kPlanetAnimation, kPlanetAnimation);
    zoom->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType t, const std::string& m) { endPlanetAnimation(a, t, m); });
}

void SceneMap::endPlanetAnimation(eng::Armature* armature, eng::MovementEventType, const std::string&) {
    // The first event is the one that counts; the screen is on its way out after it.
    if (armature) armature->getAnimation()->setMovementEventCallFunc(nullptr);
    Navigator::get().toGame();
}

void SceneMap::clickCenter(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    goCenter();
}

void SceneMap::goCenter() {
    Sound::stopBGM();
    Navigator::get().toCenter();
}

void SceneMap::clickShop(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    layerShop_->setEnable(true);
    layerShop_->showLayer();
    if (eng::Widget* close = layerShop_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCloseShop(s, t); });
    if (eng::Widget* exit = touchGroup_->getWidgetByTag(kExitButton)) exit->setVisible(false);
}

void SceneMap::clickCloseShop(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    layerShop_->setEnable(false);
    // Undoes what clickShop did to the exit button; without it the map would be left with no
    // visible way back to the title.
    if (eng::Widget* exit = touchGroup_->getWidgetByTag(kExitButton)) exit->setVisible(true);
}

void SceneMap::clickConfig(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    openSettings(true);
}

void SceneMap::clickCloseConf(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    openSettings(false);
}

// Serves both opening and closing, so the settings and the exit button cannot get out of step. The
// static_cast is unchecked, so kLayerConf must belong to a LayerConf and to no other child.
void SceneMap::openSettings(bool open) {
    // Built on first use and kept: the switches read the stored settings as they are built.
    auto* conf = static_cast<LayerConf*>(getChildByTag(kLayerConf));
    if (!conf) {
        auto made = LayerConf::create();
        // Still valid after this block, because the layer holds the child once `made` has gone.
        conf = made.get();
        addChild(made, kLayerConf, kLayerConf);
        conf->setEnable(false);
    }
    conf->setEnable(open);
    if (open) {
        conf->showLayer();
        if (eng::Widget* close = conf->getCloseButton())
            close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickCloseConf(s, t); });
    }
    // The exit button gives way to the settings as it does to the shop.
    if (eng::Widget* exit = touchGroup_->getWidgetByTag(kExitButton)) exit->setVisible(!open);
}

void SceneMap::clickClose(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::stopBGM();
    Sound::playEffect("fx/fx_touch.mp3");
    Navigator::get().toTitle();
}

// Reads the number from myInfo_ and ignores the object it is given, which is why dispMsg can call
// it with null.
void SceneMap::changeStar(eng::Ref*) {
    if (auto* label = dynamic_cast<eng::TextAtlas*>(rootLayout_->getChildByTag(kStarNumber)))
        label->setString(Util::lltos(myInfo_->info.star));
}

void SceneMap::showMessage(const std::string& text) { layerMessage_->showMessage(text); }

void SceneMap::showMessageInt(int stringNo) { layerMessage_->showMessageByID(stringNo); }

// ---- save ---------------------------------------------------------------------------------

void SceneMap::clickSave(eng::Ref*, eng::TouchEventType type) {
    // isSaving_ drops further taps until removeME clears it. It also silences the save-failed
    // observer from init, since the overlay reports the result itself.
    if (type != eng::TouchEventType::Ended || isSaving_) return;
    isSaving_ = true;
    Sound::playEffect("fx/fx_touch.mp3");
    touchGroup_->removeWidgetByTag(kSaveOverlay);
    // Touch-enabled and full screen: it takes the touches meant for the buttons while it is up.
    eng::Layout* overlay = UtilImage::createLayout(touchGroup_, kSaveOverlay, kSaveOverlay, 0, 0, 960, 640, true, true);
    overlay->setBackGroundColorType(eng::Layout::Background::Solid);
    overlay->setBackGroundColor(eng::colors::black);
    overlay->setBackGroundColorOpacity(100);
    UtilImage::createUIImage(overlay, "game_ui_text_box.png", true, 1, 1, true, 480, 320, 0, 1)->setOpacity(200);
    UtilImage::createUILabelTTF(overlay, strings_->getString(kStringSaving), "fonts/NanumGothic.ttf", 20, 2, 2, 480, 320);
    // The half second gives the overlay time to be drawn before saveData does both writes in one
    // callback.
    scheduleOnce([this](float) { saveData(); }, 0.5f, kSaveKey);
}

void SceneMap::saveData() {
    // Both are tried even when the first fails: what can be kept, is.
    const bool recordSaved = myInfo_->saveMyInfo();
    // Called in a statement of its own: inside one && with saveMyInfo it would be skipped whenever
    // that failed.
    const bool levelsSaved = Singleton<LevelData>::instance()->saveHoldData();
    const bool saved = recordSaved && levelsSaved;
    // Child 2 is the label clickSave put there; child 1 is the box behind it. If the overlay is
    // missing, the saving still counts and removeME is still scheduled.
    if (eng::Widget* overlay = touchGroup_->getWidgetByTag(kSaveOverlay))
        if (auto* label = dynamic_cast<eng::Text*>(overlay->getChildByTag(2)))
            label->setString(strings_->getString(saved ? kStringSaved : kStringSaveFailed));
    // Scheduled whatever the outcome, since removeME is what makes the save button work again.
    // From the tap that is 0.5 + 0.3 = 0.8 s after a success and 2.5 s after a failure.
    scheduleOnce([this](float) { removeME(); }, saved ? kSavedSeconds : kSaveFailedSeconds, kRemoveSaveKey);
}

void SceneMap::removeME() {
    touchGroup_->removeWidgetByTag(kSaveOverlay);
    isSaving_ = false;
}

// ---- character and games service ----------------------------------------------------------

void SceneMap::touchEnded(eng::Vec2 at) {
    const eng::Vec2 me = walker_->getPosition();
    // A box reaching 50 units each way from the character. With it at (430, 100), a touch at (480,
    // 60) counts but one at (380, 60) does not, as the left edge is excluded and the right one
    // included.
    if (!(me.x - 50 < at.x && at.x <= me.x + 50 && me.y - 50 < at.y && at.y < me.y + 50)) return;
    Sound::playEffect("fx/fx_cube1.mp3");
    auto* leader = dynamic_cast<eng::Widget*>(rootLayout_->getChildByTag(kLeaderButton));
    auto* archive = dynamic_cast<eng::Widget*>(rootLayout_->getChildByTag(kArchiveButton));
    // The character either walks or shows the two buttons. It is stopped before they are placed,
    // so they stay beside it: standing at 470, it gets them at 550 and 390.
    if (gameServiceShown_) {
        walk();
        gameServiceShown_ = false;
    } else {
        walker_->stopActionByTag(kWalkAction);
        gameServiceShown_ = true;
        if (leader) leader->setPosition(me.x + 80, 160);
        if (archive) archive->setPosition(me.x - 80, 160);
    }
    for (eng::Widget* button : {leader, archive}) {
        if (!button) continue;
        button->setVisible(gameServiceShown_);
        button->setTouchEnabled(gameServiceShown_);
    }
}

void SceneMap::clickArchive(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // Asked at each tap, not remembered from init, so the answer fits the moment of the tap.
    if (NativeUtils::isSignedIn()) NativeUtils::showAchievements();
    else showMessageInt(kStringNotSignedIn);
}

void SceneMap::clickLeader(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    if (NativeUtils::isSignedIn()) NativeUtils::showLeaderboards();
    else showMessageInt(kStringNotSignedIn);
}

// ---- the free-star offer ------------------------------------------------------------------

bool SceneMap::isRewardWaitOver(int64_t now) {
    // The clock has been set back. The wait starts again from the present, so a stamp far in the
    // future cannot block the offer until that date: with CTIME 5000 and now 4000, CTIME becomes
    // 4000 and the full TIME_24 runs from there.
    if (now < CTIME) {
        CTIME = now;
        UtilImage::saveCTIME();
        return false;
    }
    // A clock the reader let through cannot overflow this; a test's or a host's clock still could.
    int64_t waited = 0;
    // The overflow test must come first, since `waited` holds a wrapped value when it is true;
    // such a huge gap counts as waited out. Otherwise, with TIME_24 at 100 and CTIME at 1000, 1099
    // is too early and 1100 is enough.
    return __builtin_sub_overflow(now, CTIME, &waited) || waited >= TIME_24;
}

void SceneMap::startVungleBtnAni() { vungleButton_->runAction(pulse()); }

// Stopping leaves the button at whatever size the pulse had reached, so the scale is put back to
// 1.
void SceneMap::stopVungleBtnAni() {
    vungleButton_->stopAllActions();
    vungleButton_->setScale(1);
}

// Changes the look and nothing else: a resting button can still be tapped, and clickVungle then
// answers that there is no ad.
void SceneMap::setVungleLook(bool active) {
    const char* picture = active ? "freestar00.png" : "freestar01.png";
    UtilImage::changeImageUIButton(vungleButton_, picture, picture, true);
    const bool english = Singleton<Static>::instance()->isEnglish;
    const char* caption = active ? (english ? "freestar_en.png" : "freestar_kr.png")
                                 : (english ? "freestar_en2.png" : "freestar_kr2.png");
    if (auto* image = dynamic_cast<eng::ImageView*>(vungleCaption_)) image->loadTexture(caption, true);
}

void SceneMap::enableVungle() {
    // Stopped before it is started again, or repeated calls would run several pulses on the one
    // button.
    stopVungleBtnAni();
    setVungleLook(true);
    startVungleBtnAni();
}

void SceneMap::disableVungle() {
    stopVungleBtnAni();
    setVungleLook(false);
}

// Works the look out afresh from the two flags, so callers must change the flags first and call
// this afterwards.
void SceneMap::checkVungleBtn() {
    disableVungle();
    if (adReady_ && !coolDown_) enableVungle();
}

void SceneMap::clickVungle(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    if (coolDown_ || !adReady_) {
        showMessageInt(kStringNoAd);
        return;
    }
    // The button steps aside while the pop-up offers the same ad; clickVunCancel or the outcome in
    // doNotification brings it back.
    disableVungle();
    vungleButton_->setEnabled(false);
    vungleCaption_->setVisible(false);
    auto popup = LayerVungle::create();
    popup->getViewButton()->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickVunView(s, t); });
    popup->getCloseButton()->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickVunCancel(s, t); });
    addChild(popup, kLayerVungle, kLayerVungle);
}

void SceneMap::clickVunView(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    if (adRequested_) {
        eng::traceLine("ISVUNGLEBTN  TRUE");
        return;
    }
    eng::traceLine("ISVUNGLEBTN  FALSE");
    Sound::playEffect("fx/fx_touch.mp3");
    // Set before the ad is asked for, so an outcome reported during that very call already counts
    // as requested. While it is set, a second tap asks for nothing and the pop-up cannot be closed
    // by hand.
    adRequested_ = true;
    Sound::stopBGM();
    OrinaxNative::showVunAd();
}

void SceneMap::clickVunCancel(eng::Ref*, eng::TouchEventType type) {
    // Once an ad has been asked for, the pop-up waits for doNotification to remove it.
    if (type != eng::TouchEventType::Ended || adRequested_) return;
    Sound::playEffect("fx/fx_touch.mp3");
    removeChildByTag(kLayerVungle);
    vungleButton_->setEnabled(true);
    vungleCaption_->setVisible(true);
    enableVungle();
}

void SceneMap::doNotification(eng::Ref* object) {
    const auto* data = dynamic_cast<const OrinaxNativeData*>(object);
    if (!data) return;
    eng::traceLine("COMPLETE::%d,,%d", data->type, data->status);
    switch (data->type) {
        case OrinaxNative::kAdNotReady:
            // Word on whether an ad is available touches the flag and the look, then returns, so
            // an open pop-up and the music are left alone.
            adReady_ = false;
            checkVungleBtn();
            return;
        case OrinaxNative::kAdReady:
            adReady_ = true;
            checkVungleBtn();
            return;
        case OrinaxNative::kAdWatched:
            // Paid only for the ad this screen asked to play, and once: a host that repeats
            // itself, or reports an ad nobody asked for, must not hand out stars.
            if (!adRequested_) {
                eng::logLine("ads: a watched ad nobody asked for pays nothing");
                return;
            }
            // Cleared before paying, so a repeated report finds it false and is turned away above.
            adRequested_ = false;
            break;
        default:
            break;
    }
    // Reached when an ad has been watched or has failed: the pop-up goes, and the music that
    // clickVunView stopped starts again.
    removeChildByTag(kLayerVungle);
    Sound::playBGM(kMapMusic, true);
    if (data->type == OrinaxNative::kAdWatched) {
        vungleButton_->setEnabled(true);
        vungleCaption_->setVisible(true);
        disableVungle();
        // The new wait is stored at once, ahead of the payment, so it still holds if the player
        // leaves the screen or the game.
        CTIME = UtilImage::getSecondNow();
        UtilImage::saveCTIME();
        coolDown_ = true;
        scheduleOnce([this](float) { dispMsg(); }, 0.1f, kRewardKey);
    } else if (data->type == OrinaxNative::kAdFailed) {
        showMessage(data->message);
        adRequested_ = false;
        // A failed ad leaves CTIME alone, so it costs the player no new wait. With adReady_ false,
        // update goes back to asking for another.
        adReady_ = false;
        // The pop-up is gone with its outcome; the button comes back, resting until a new ad loads.
        if (ISADVIEW) {
            vungleButton_->setEnabled(true);
            vungleCaption_->setVisible(true);
        }
        checkVungleBtn();
    }
}

void SceneMap::dispMsg() {
    showMessage(Util::format(strings_->getString(kStringReward), ADSTAR));
    // Held at the ceiling a save can store: past it, every later save would be refused.
    myInfo_->addStar(ADSTAR);
    // If this fails, the observer from init tells the player, unless the save button's overlay is
    // up at that moment.
    myInfo_->saveMyInfo();
    changeStar(nullptr);
    checkVungleBtn();
}

// While the wait lasts, the first check sets the clock back to 0 at 20 s, so it does not reach the
// 30 s of the second. Polling for ads therefore begins once the wait is over, 30 s after the look
// that ended it.
void SceneMap::update(float dt) {
    adTimer_ += dt;
    // With the wait over and an ad ready, neither check resets the clock; the wrap to 20 keeps it
    // from growing without end.
    if (adTimer_ >= kTimerWrap) adTimer_ = kClockLook;
    if (coolDown_ && adTimer_ >= kClockLook) {
        adTimer_ = 0;
        const int64_t now = UtilImage::getSecondNow();
        eng::traceLine("CTIME::%lld,,,,%lld", static_cast<long long>(CTIME), static_cast<long long>(now));
        // This call may move CTIME back to now, so the trace above shows the value from before.
        if (isRewardWaitOver(now)) {
            coolDown_ = false;
            checkVungleBtn();
        }
    }
    if (!adReady_ && adTimer_ >= kAdPoll) {
        adTimer_ = 0;
        OrinaxNative::getVunAd();
    }
}
