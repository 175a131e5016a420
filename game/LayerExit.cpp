// LayerExit: the "quit the game?" prompt that the device back key opens in every scene.
#include "game/LayerExit.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"

#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

// Puts a dimmed two-button question over a scene and leaves the answer to that scene. open builds
// the prompt, ties the buttons to the handlers it was given and adds the layer to the scene; those
// handlers then come back through confirm or cancel. ISEXIT links the steps: open raises it and
// either answer lowers it, so an open in between returns at once.
bool ISEXIT = false;

eng::RefPtr<LayerExit> LayerExit::create() { return eng::RefPtr<LayerExit>(new LayerExit()); }

void LayerExit::showMessage() {
    // A set confirm_ marks the prompt as built, so a repeated call adds no second set of widgets.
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

void LayerExit::open(eng::Node* scene, int tag, std::function<void(eng::Ref*, eng::TouchEventType)> clickExit,
                     std::function<void(eng::Ref*, eng::TouchEventType)> clickCancel) {
    if (ISEXIT) return;
    ISEXIT = true;
    auto prompt = create();
    // Must come before the two getters below, which return null until the buttons exist.
    prompt->showMessage();
    prompt->getConfirmButton()->addTouchEventListener(std::move(clickExit));
    prompt->getCancelButton()->addTouchEventListener(std::move(clickCancel));
    scene->addChild(prompt, tag, tag);
}

void LayerExit::confirm(eng::TouchEventType type, const std::function<void()>& save) {
    if (type != eng::TouchEventType::Ended) return;
    ISEXIT = false;
    if (save) save();
    eng::Director::get().end();
}

void LayerExit::cancel(eng::Node* scene, int tag, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // The flag is global and does not go away with the prompt; left set, it would block every
    // later open.
    ISEXIT = false;
    // Finds the prompt by tag, so `tag` must be the one given to open.
    scene->removeChildByTag(tag);
}
