// SceneCenter: the research centre, the hub whose buildings open the lab, the drill information, the mission chain, the history, the exchange and the star shop.
#include "center/SceneCenter.h"

#include "center/LayerCenterUI.h"
#include "center/LayerHistory.h"
#include "center/LayerInfo.h"
#include "center/LayerShop.h"
#include "core/ChangeScene.h"
#include "core/Navigator.h"
#include "core/PopupLayer.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/UtilImage.h"
#include "player/MyInfoData.h"
#include "upgrade/LayerConnect.h"
#include "upgrade/LayerLab.h"
#include "upgrade/LayerResource.h"
#include "widgets/LayerExit.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

namespace {

constexpr const char* kChangeStar = "CHANGE_STAR";
constexpr int kStringSaveFailed = 835;

}  // namespace

eng::RefPtr<SceneCenter> SceneCenter::create() {
    // The RefPtr owns the layer from the start, so a failed init releases it on return.
    eng::RefPtr<SceneCenter> layer(new SceneCenter());
    if (!layer->init()) return nullptr;
    return layer;
}

eng::RefPtr<eng::Scene> SceneCenter::scene() { return sceneHolding<SceneCenter>(); }

SceneCenter::~SceneCenter() {
    // Both observers registered in init capture a bare this and must be removed here, unless the
    // director is already gone.
    if (eng::Director* director = eng::Director::current()) {
        director->getNotificationCenter().removeObserver(this, kChangeStar);
        director->getNotificationCenter().removeObserver(this, MyInfoData::kSaveFailedNotification);
    }
}

bool SceneCenter::init() {
    myInfo_ = Singleton<MyInfoData>::instance();
    eng::NotificationCenter& notes = eng::Director::get().getNotificationCenter();
    notes.addObserver(this, kChangeStar, [this](eng::Ref* o) { changeStar(o); });
    notes.addObserver(this, MyInfoData::kSaveFailedNotification, [this](eng::Ref*) {
        // The observer is registered before the message layer is built further down, hence the
        // null check.
        if (layerMessage_) layerMessage_->showMessageByID(kStringSaveFailed);
    });

    UtilImage::createImage(this, "center_bg.png", 0, 0, 480, 320, 2, true);
    auto group = eng::TouchGroup::create();
    touchGroup_ = group.get();
    addChild(group, kTouchGroupTag, kTouchGroupTag);

    auto hub = LayerCenterUI::create();
    hub_ = hub.get();
    addChild(hub, kHubTag, kHubTag);

    auto ui = LayerUI::create();
    layerUI_ = ui.get();
    // Called before the close button and star area are fetched below, so that listeners go on the
    // nodes this call leaves in place.
    layerUI_->showLayer(true, true);
    addChild(ui, kLayerUITag, kLayerUITag);

    auto lab = LayerLab::create();
    lab->setParentNode(this);
    auto connect = LayerConnect::create();
    connect->setParentNode(this);
    auto resource = LayerResource::create();
    resource->setParentNode(this);
    // The order must follow the Screen enum, because one index picks the entry here, its tag in
    // kScreenTags and its pointer in screens_. Index 5, for instance, is the shop with tag 4,
    // which puts it above the bar at 3 but below the other screens at 100 to 104.
    const std::array<eng::RefPtr<PopupLayer>, kScreens> built = {lab, LayerInfo::create(), connect, LayerHistory::create(),
                                                                  resource, LayerShop::create()};
    for (int i = 0; i < kScreens; ++i) {
        // screens_ holds bare pointers. Ownership passes to the child list in the next line, so a
        // screen must not be removed from the centre while its entry is still used.
        screens_[static_cast<size_t>(i)] = built[static_cast<size_t>(i)].get();
        addChild(built[static_cast<size_t>(i)], kScreenTags[static_cast<size_t>(i)], kScreenTags[static_cast<size_t>(i)]);
        // Screens begin closed. LayerShop and LayerInfo also remember this state and apply it
        // again when they rebuild themselves.
        built[static_cast<size_t>(i)]->setEnable(false);
    }

    // Above every screen, so a refusal or a failed save is seen whichever is open.
    auto message = LayerMessage::create();
    layerMessage_ = message.get();
    addChild(message, kLayerMessage, kLayerMessage);

    if (eng::Layout* close = layerUI_->getCloseButton())
        close->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickClose(s, t); });
    // Entry k handles the hub's area k, so this order must match the areas of LayerCenterUI. The
    // shop is missing here because it opens from the bar's star area below. If kAreas grew without
    // a new entry, the added slot would be a null handler.
    const std::array<void (SceneCenter::*)(eng::Ref*, eng::TouchEventType), LayerCenterUI::kAreas> areas = {
        &SceneCenter::clickLab, &SceneCenter::clickInfo, &SceneCenter::clickConnect, &SceneCenter::clickHistory,
        &SceneCenter::clickResource};
    for (int k = 0; k < LayerCenterUI::kAreas; ++k) {
        // Copied so that the listener can keep it by value; the table itself ends with this
        // function.
        auto handler = areas[static_cast<size_t>(k)];
        if (eng::Layout* area = hub_->getArea(k))
            area->addTouchEventListener([this, handler](eng::Ref* s, eng::TouchEventType t) { (this->*handler)(s, t); });
    }
    if (eng::Layout* star = layerUI_->getStarArea())
        star->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickShop(s, t); });

    Sound::playBGM("bgm/bgm_spaceship.mp3", true);

    LayerExit::attach(this, LayerExit::Saves::Progress);
    return true;
}

// Gives null outside 0 to kScreens - 1. That covers the -1 of index_, so closing when nothing is
// open falls through harmlessly in showLayer.
PopupLayer* SceneCenter::getScreen(int index) const {
    return index >= 0 && index < kScreens ? screens_[static_cast<size_t>(index)] : nullptr;
}

void SceneCenter::refreshCoin() { layerUI_->setCoin(); }

void SceneCenter::refreshStar() { layerUI_->setStar(); }

// The object is ignored, as LayerShop posts null; the bar is simply told to renew its star figure.
void SceneCenter::changeStar(eng::Ref*) { refreshStar(); }

// Opening and closing mirror each other: the bar's close button, the dimming layout, the screen's
// enabled state and index_ change together. A new step on one side needs its counterpart on the
// other.
void SceneCenter::showLayer(bool show, int index) {
    PopupLayer* screen = getScreen(index);
    if (!screen) return;
    eng::Layout* close = layerUI_->getCloseButton();
    if (show) {
        // The centre cannot be left while a screen is open over it.
        if (close) close->setEnabled(false);
        // Drops a layout that may remain from an earlier call, so two never stack up and darken
        // the screen twice.
        touchGroup_->removeChildByTag(kDimTag);
        eng::Layout* dim = UtilImage::createLayout(touchGroup_, kDimTag, kDimTag, 0, 0, 960, 640, false, true);
        dim->setBackGroundColorType(eng::Layout::Background::Solid);
        dim->setBackGroundColor(eng::colors::black);
        // 127 of 255 is about half black.
        dim->setBackGroundColorOpacity(127);
        // Enabled before the rebuild, because LayerShop and LayerInfo give their new nodes the
        // stored state at the end of showLayer. For LayerInfo this call is also what hands over
        // the depth achievements; its rebuild does not do so.
        screen->setEnable(true);
        if (index == kShop) Sound::playEffect("fx/fx_touch.mp3");
        screen->showLayer();
        // Has to follow showLayer, which in LayerShop and LayerInfo replaces the close button. A
        // listener attached earlier would sit on the discarded one, and the screen could not be
        // closed.
        if (eng::Widget* screenClose = screen->getCloseButton())
            screenClose->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickClose2(s, t); });
        index_ = index;
    } else {
        touchGroup_->removeChildByTag(kDimTag);
        if (index == kShop) Sound::playEffect("fx/fx_touch.mp3");
        // The screen is disabled, not removed, so its pointer in screens_ stays valid for the next
        // opening.
        screen->setEnable(false);
        if (close) close->setEnabled(true);
        // Back to -1, which lets open() accept a touch again. Closing a screen other than the
        // recorded one leaves the record as it is.
        if (index_ == index) index_ = -1;
    }
}

// Shared by the six click handlers, which differ just in their index. The sound comes before the
// check on index_, so a touch that opens nothing is still heard.
void SceneCenter::open(int index, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    // One screen at a time: the dimming layout covers the hub while one is open, but the star bar
    // stays above it.
    if (index_ >= 0) return;
    showLayer(true, index);
}

void SceneCenter::clickLab(eng::Ref*, eng::TouchEventType type) { open(kLab, type); }
void SceneCenter::clickInfo(eng::Ref*, eng::TouchEventType type) { open(kInfo, type); }
void SceneCenter::clickConnect(eng::Ref*, eng::TouchEventType type) { open(kConnect, type); }
void SceneCenter::clickHistory(eng::Ref*, eng::TouchEventType type) { open(kHistory, type); }
void SceneCenter::clickResource(eng::Ref*, eng::TouchEventType type) { open(kResource, type); }
void SceneCenter::clickShop(eng::Ref*, eng::TouchEventType type) { open(kShop, type); }

void SceneCenter::clickClose2(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    // One handler serves all the screens, since index_ tells which is open. A second touch after
    // closing passes -1 and does nothing.
    showLayer(false, index_);
}

// showLayer disables this button while a screen is open, so leaving for the map starts from the
// bare centre.
void SceneCenter::clickClose(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    Sound::playEffect("fx/fx_touch.mp3");
    // The music goes on: the map starts its own.
    Navigator::get().toMap();
}

