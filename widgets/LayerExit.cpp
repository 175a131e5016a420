// LayerExit: the "quit the game?" prompt that the device back key opens in every scene.
#include "widgets/LayerExit.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "player/GameSave.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

bool ISEXIT = false;

void LayerExit::attach(eng::Node* scene, Saves saves) {
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [scene, saves](eng::KeyCode key) {
        if (key == eng::KeyCode::Back) open(scene, saves);
    };
    eng::Director::get().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys.get(), scene);
}

void LayerExit::open(eng::Node* scene, Saves saves) {
    if (ISEXIT) return;
    ISEXIT = true;
    eng::RefPtr<LayerExit> prompt(new LayerExit(saves));
    prompt->holdsFlag_ = true;
    prompt->showMessage();
    LayerExit* self = prompt.get();
    self->confirm_->addTouchEventListener([self](eng::Ref* s, eng::TouchEventType t) { self->clickExit(s, t); });
    self->cancel_->addTouchEventListener([self](eng::Ref* s, eng::TouchEventType t) { self->clickCancel(s, t); });
    scene->addChild(prompt, kTag, kTag);
}

LayerExit::~LayerExit() {
    if (holdsFlag_) ISEXIT = false;
}

void LayerExit::showMessage() {
    if (confirm_) return;
    const GlobalString* strings = Singleton<GlobalString>::instance();

    auto group = eng::TouchGroup::create();
    addChild(group, 0, 0);
    // Touch-enabled and full screen: while the question is up, nothing underneath can be touched,
    // though it all keeps running.
    eng::Layout* shade = UtilImage::createLayout(group.get(), 0, 0, 0, 0, 960, 640, true, true);
    shade->setBackGroundColorType(eng::Layout::Background::Solid);
    shade->setBackGroundColor(eng::colors::black);
    shade->setBackGroundColorOpacity(100);

    UtilImage::createUI9Image(shade, "game_ui_popup2.png", true, 1, 1, true, 480, 320, 550, 240, 0);
    UtilImage::createUILabelTTF(shade, strings->getString(828), "fonts/NanumGothic.ttf", 25, 2, 2, 480, 360);
    confirm_ = UtilImage::createUIButtonWithText(shade, strings->getString(827), "fonts/NanumGothicExtraBold.ttf", 30,
                                                 "labb_button.png", "", "", true, kConfirmTag, kConfirmTag, 480, 260, 0);
    cancel_ = UtilImage::createUIButton(shade, "game_ui_exit.png", "", "", true, kCancelTag, kCancelTag, 711, 405, 0);
}

void LayerExit::clickExit(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    ISEXIT = false;
    holdsFlag_ = false;
    if (saves_ == Saves::Progress) GameSave::saveAll();
    eng::Director::get().end();
}

void LayerExit::clickCancel(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    ISEXIT = false;
    holdsFlag_ = false;
    // Last: the prompt may go with it.
    removeFromParent();
}
