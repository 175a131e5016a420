// One explanation card of the first visits: a dimmed screen with a text panel, gone at a touch.
#include "game/LayerTuto.h"

#include "core/CallerGame.h"
#include "core/Singleton.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"

#include "engine/Action.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

namespace {

// Shows one numbered card, waits for a touch, clears the card's flag, fades out and then decides
// what follows. Card 1 only saves the settings, cards 2 to 6 ask the mining screen for the next
// card, and card 7 saves and reports the end of the chain. The numbers here must match the cases
// of the screen's setTutoNext().
constexpr int kFirstMiningStep = 2;
constexpr int kLastStep = 7;
// Not a card number: the screen takes it as the signal to close the mineral panel and free its
// tab.
constexpr int kChainDone = 999;
constexpr float kSlideTime = 0.5f;
constexpr float kFadeTime = 0.5f;

}  // namespace

eng::RefPtr<LayerTuto> LayerTuto::create(int step) { return eng::RefPtr<LayerTuto>(new LayerTuto(step)); }

LayerTuto::LayerTuto(int step) : step_(step) {
    strings_ = Singleton<GlobalString>::instance();
    loadIni();
}

// Returns the address of the global flag, so that the caller can both read and clear it. Any step
// outside 1 to 7 gives nullptr.
int* LayerTuto::flagOf(int step) {
    switch (step) {
    case 1: return &gTutoMap;
    case 2: return &gTutoPalnet;
    case 3: return &gTutoDrill;
    case 4: return &gTutoRes;
    case 5: return &gTutoShake;
    case 6: return &gTutoHelp;
    case 7: return &gTutoEnd;
    default: return nullptr;
    }
}

void LayerTuto::loadIni() {
    setContentSize({960, 640});
    group_ = eng::TouchGroup::create();
    group_->setAnchorPoint({0, 0});
    group_->setPosition(0, 0);
    group_->setContentSize({960, 640});
    addChild(group_, kTouchGroup, kTouchGroup);

    eng::Layout* shade = UtilImage::createLayout(group_.get(), kShade, kShade, 0, 0, 960, 640, true, true);
    shade->setBackGroundColorType(eng::Layout::Background::Solid);
    shade->setBackGroundColor({0, 0, 0});
    shade->setBackGroundColorOpacity(125);
    shade->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) { clickLayout(sender, type); });

    // Above the shade, and not touchable, so that a touch anywhere reaches the shade.
    eng::Layout* panel = UtilImage::createLayout(group_.get(), kPanel, kPanel, 0, 0, 960, 640, false, true);
    UtilImage::createUIImage(panel, "tutorial.png", false, kPicture, kPicture, true, 480, 110, 0, 1);
    if (step_ == 5) UtilImage::createUIImage(panel, "help_shake.png", false, kShakePicture, kShakePicture, true, 480, 320, 0, 1);

    // Card texts start at string 701 for card 1. The table writes a line break as "|n", which is
    // turned into a real one here.
    const std::string text = Util::replaceAll(strings_->getString(700 + step_), "|n", "\n");
    // Starts left of the screen and slides to the middle in half a second.
    text_ = UtilImage::createUILabelTTF(panel, text, "fonts/NanumGothic.ttf", 22, kText, kText, -480, 110);
    text_->runAction(eng::MoveTo::create(kSlideTime, {480, 110}));
}

void LayerTuto::clickLayout(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // A second touch during the fade would open the next card twice.
    if (isClosing_) return;
    isClosing_ = true;
    // Cleared at the touch, before the fade, but only in memory; the settings are written in
    // removeME() after card 1 or card 7.
    if (int* flag = flagOf(step_)) *flag = 0;
    runAction(eng::Sequence::create({eng::FadeOut::create(kFadeTime), eng::CallFunc::create([this] { removeME(); })}));
}

void LayerTuto::removeME() {
    // The screen may add the next card before this one has gone.
    eng::RefPtr<LayerTuto> hold(this);
    // Cards 2 to 6 save nothing here, so a chain broken off midway has not had its cleared flags
    // written by these cards.
    if (step_ == 1) {
        UtilImage::saveConf();
    } else if (step_ >= kFirstMiningStep && step_ < kLastStep) {
        if (scene_) scene_->setTutoNext(step_ + 1);
    } else if (step_ == kLastStep) {
        UtilImage::saveConf();
        if (scene_) scene_->setTutoNext(kChainDone);
    }
    removeFromParent();
}
