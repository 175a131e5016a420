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

// Puts a single confirmation prompt over a scene when the back key is released, and ends the game
// if it is confirmed. attach() ties the key to the scene, open() builds the prompt and wires its
// buttons, and the click handlers end the game or take the prompt away. ISEXIT is shared by all
// scenes and holds off a second prompt, while holdsFlag_ marks the prompt answerable for clearing
// it.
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
    // Has to run before the listeners are added, because it creates the two buttons they go on.
    prompt->showMessage();
    LayerExit* self = prompt.get();
    // Captures a plain pointer: a counted reference held by the prompt's own button would keep the
    // prompt alive in a cycle.
    self->confirm_->addTouchEventListener([self](eng::Ref* s, eng::TouchEventType t) { self->clickExit(s, t); });
    self->cancel_->addTouchEventListener([self](eng::Ref* s, eng::TouchEventType t) { self->clickCancel(s, t); });
    scene->addChild(prompt, kTag, kTag);
}

// Covers a prompt that goes away with its scene, unanswered; ISEXIT would otherwise stay set and
// no later back key could open one.
LayerExit::~LayerExit() {
    if (holdsFlag_) ISEXIT = false;
}

void LayerExit::showMessage() {
    // A second call keeps the buttons already built, along with their listeners.
    if (confirm_) return;
    const GlobalString* strings = Singleton<GlobalString>::instance();

    auto group = eng::TouchGroup::create();
    addChild(group, 0, 0);
    // Touch-enabled and full screen: while the question is up, nothing underneath can be touched,
    // though it all keeps running.
    eng::Layout* shade = UtilImage::createShadeBoard(group.get(), 0, 100);

    UtilImage::createUI9Image(shade, {.picture = "game_ui_popup2.png", .tag = 1, .at = {480, 320}, .size = {550, 240}});
    UtilImage::createUILabelTTF(shade, {.text = strings->getString(828), .font = "fonts/NanumGothic.ttf", .size = 25,
                                        .tag = 2, .at = {480, 360}});
    confirm_ = UtilImage::createUIButtonWithText(shade, {.text = strings->getString(827),
                                                         .font = "fonts/NanumGothicExtraBold.ttf", .size = 30},
                                                 {.normal = "labb_button.png", .tag = kConfirmTag, .at = {480, 260}});
    cancel_ = UtilImage::createUIButton(shade, {.normal = "game_ui_exit.png", .tag = kCancelTag, .at = {711, 405}});
}

void LayerExit::clickExit(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    ISEXIT = false;
    holdsFlag_ = false;
    // Saved before the director is told to end, and only where the scene asked for it.
    if (saves_ == Saves::Progress) GameSave::saveAll();
    eng::Director::get().end();
}

void LayerExit::clickCancel(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    ISEXIT = false;
    // Given up before removal, so the destructor cannot clear the flag again after a newer prompt
    // has taken it.
    holdsFlag_ = false;
    // Last: the prompt may go with it.
    removeFromParent();
}
