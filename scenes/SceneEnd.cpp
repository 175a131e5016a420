// SceneEnd: the ending credits after the last mission, a chain of pictures, then a touch back to the title.
#include "scenes/SceneEnd.h"

#include "core/Sound.h"
#include "core/UtilImage.h"
#include "core/ChangeScene.h"
#include "core/Navigator.h"
#include "core/Singleton.h"
#include "data/GlobalString.h"
#include "widgets/LayerExit.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

// Plays the ending as a chain of timed steps. init fades the background in, and after that the
// sequence on one picture ends by calling the next step, which first takes the finished picture
// away. showCredit carries the member pointer that links a step to its successor, while flyAcross
// and the light in endGameDesign run beside the chain and remove themselves. endHalvo closes the
// chain by fading the background, and endBackRm then sets finished_. Until that moment
// onTouchBegan has no effect, and left_ lets it leave once.
constexpr eng::Vec2 kCentre{0.5f, 0.5f};
constexpr eng::Vec2 kLowerRight{1, 0};
constexpr eng::Vec2 kLowerLeft{0, 0};
constexpr eng::Vec2 kTopRight{1, 1};
constexpr eng::Vec2 kRightCentre{1, 0.5f};

// The credits' words, from the string table: the roles in order, the team, the thanks.
constexpr int kGameDesignString = 840;
// The roles are reached as kGameDesignString + 0 to + 4, that is 840 to 844, so the table must
// keep them consecutive and in credit order.
constexpr int kTeamString = 845;
constexpr int kThanksString = 846;
constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
constexpr eng::Color3B kRoleColour{255, 210, 60};
constexpr eng::Color3B kThanksColour{255, 226, 110};
// A card's words keep this much of its width clear, half on each side.
constexpr float kCardMargin = 40;
constexpr float kSmallestCreditSize = 16;

}  // namespace

eng::RefPtr<SceneEnd> SceneEnd::create() {
    eng::RefPtr<SceneEnd> layer(new SceneEnd());
    if (!layer->init()) return nullptr;
    return layer;
}

eng::RefPtr<eng::Scene> SceneEnd::scene() { return sceneHolding<SceneEnd>(); }

bool SceneEnd::init() {
    // Loaded first, because the later steps ask for the sheet's pictures by name.
    UtilImage::loadImageByPlist(kSheet);
    eng::Sprite* background = UtilImage::createImage(this, "ending.png", kBackgroundTag, kBackgroundTag, 480, 320, 1, true);
    // Hidden until the 5 s fade brings it up; the credits start when that fade ends.
    background->setOpacity(0);
    Sound::playBGM("bgm/bgm_ending.mp3", false);
    background->runAction(eng::Sequence::create(
        {eng::FadeIn::create(5), eng::CallFunc::create([this](eng::Node* n) { endBackAppear(n); })}));

    eng::EventDispatcher& events = eng::Director::get().getEventDispatcher();
    auto touches = eng::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](eng::Touch* t) { return onTouchBegan(t); };
    events.addEventListenerWithSceneGraphPriority(touches.get(), this);
    // The ending changes nothing of the player's, so quitting saves nothing.
    LayerExit::attach(this, LayerExit::Saves::Nothing);
    return true;
}

// One link takes 2 + 5 + 2 = 9 s, then `next` receives the credit as its node. The credit is not
// removed here: `next` has to do it, or the faded picture stays in the layer.
void SceneEnd::showCredit(const char* picture, int role, float x, float y, eng::Vec2 anchor,
                          void (SceneEnd::*next)(eng::Node*)) {
    eng::Sprite* credit = UtilImage::createImageByCache(this, picture, kCreditTag, kCreditTag, x, y, 1, true);
    // The anchor decides which point of the picture x and y place: with kLowerRight, (910, 153) is
    // its lower right corner.
    credit->setAnchorPoint(anchor);
    if (role != 0) {
        // The card is a plain plate; the words are the content language's and fade with it.
        const GlobalString* strings = Singleton<GlobalString>::instance();
        // The words are children of the credit, so they are placed in its own coordinates and half
        // its width centres them wherever it stands.
        const float middle = credit->getContentSize().width / 2;
        eng::Text* title = UtilImage::createUILabelTTF(credit, strings->getString(role), kBoldFont, 26, 1, 1, middle, 72,
                                                       kCentre, kRoleColour);
        UtilImage::fitTextWidth(title, credit->getContentSize().width - kCardMargin, kSmallestCreditSize);
        eng::Text* names = UtilImage::createUILabelTTF(credit, strings->getString(kTeamString), kBoldFont, 22, 2, 2, middle, 34);
        UtilImage::fitTextWidth(names, credit->getContentSize().width - kCardMargin, kSmallestCreditSize);
    }
    credit->setOpacity(0);
    credit->runAction(eng::Sequence::create({eng::FadeIn::create(2), eng::DelayTime::create(5), eng::FadeOut::create(2),
                                             eng::CallFunc::create([this, next](eng::Node* n) { (this->*next)(n); })}));
}

void SceneEnd::flyAcross(const char* picture, float x, float y, eng::Vec2 anchor, eng::Vec2 to) {
    // Two flyers may carry kFlyerTag at once, as the smoke and the ship do. That works because
    // they are not looked up by tag: RemoveSelf ends them after 2 + 5 = 7 s.
    eng::Sprite* flyer = UtilImage::createImageByCache(this, picture, kFlyerTag, kFlyerTag, x, y, 1, true);
    flyer->setAnchorPoint(anchor);
    flyer->runAction(eng::Sequence::create(
        {eng::DelayTime::create(2),
         eng::Spawn::create({eng::MoveTo::create(5, to), eng::FadeOut::create(5), eng::ScaleTo::create(5, 0.0f)}),
         eng::RemoveSelf::create()}));
}

void SceneEnd::endBackAppear(eng::Node*) {
    eng::Sprite* cloud = UtilImage::createImageByCache(this, "end_cloud1.png", kCloudTag, kCloudTag, 0, 320, 1, true);
    cloud->setAnchorPoint(kLowerRight);
    // The drift lasts as long as the six credits, 6 x 9 = 54 s, so a credit added or retimed needs
    // a new duration here.
    cloud->runAction(eng::MoveTo::create(54, {810, 320}));
    showCredit("gd.png", kGameDesignString, 910, 153, kLowerRight, &SceneEnd::endGameDesign);
}

void SceneEnd::endGameDesign(eng::Node* credit) {
    credit->removeFromParent();
    eng::Sprite* light = UtilImage::createImageByCache(this, "end_light2.png", kFlyerTag, kFlyerTag, 480, 320, 1, true);
    light->setOpacity(0);
    // Runs 2 + 2 + 5 + 2 = 11 s, so it is still fading out when the 9 s credit beside it has gone.
    light->runAction(eng::Sequence::create({eng::DelayTime::create(2), eng::FadeIn::create(2),
                                            eng::MoveTo::create(5, {610, 420}), eng::FadeOut::create(2),
                                            eng::RemoveSelf::create()}));
    showCredit("uid.png", kGameDesignString + 1, 480, 220, kCentre, &SceneEnd::endUIDesign);
}

void SceneEnd::endUIDesign(eng::Node* credit) {
    credit->removeFromParent();
    showCredit("illust.png", kGameDesignString + 2, 115, 120, kLowerLeft, &SceneEnd::endIllustDesign);
}

void SceneEnd::endIllustDesign(eng::Node* credit) {
    credit->removeFromParent();
    showCredit("program.png", kGameDesignString + 3, 853, 406, kTopRight, &SceneEnd::endProgram);
    // Smoke and ship both cover 1040 units in the same 5 s, so the smoke's right edge stays 10
    // units behind the ship's centre.
    flyAcross("end_smoke.png", -210, 543, kRightCentre, {830, 543});
    flyAcross("end_spaceship.png", -200, 540, kCentre, {840, 540});
}

void SceneEnd::endProgram(eng::Node* credit) {
    credit->removeFromParent();
    showCredit("end_sound.png", kGameDesignString + 4, 30, 355, kLowerLeft, &SceneEnd::endSound);
}

void SceneEnd::endSound(eng::Node* credit) {
    credit->removeFromParent();
    showCredit("halvo.png", 0, 480, 320, kCentre, &SceneEnd::endHalvo);
    flyAcross("spaceship_m3.png", -200, 540, kCentre, {840, 540});
}

// The thanks picture has no next step and stays up. The chain goes on through the background,
// which waits 4 s and fades for 5.
void SceneEnd::endHalvo(eng::Node* credit) {
    credit->removeFromParent();
    eng::Sprite* thanks = UtilImage::createImageByCache(this, "thanks.png", kCreditTag, kCreditTag, 480, 320, 1, true);
    eng::Text* words = UtilImage::createUILabelTTF(thanks, Singleton<GlobalString>::instance()->getString(kThanksString),
                                                   kBoldFont, 42, 1, 1, thanks->getContentSize().width / 2, 70, kCentre,
                                                   kThanksColour);
    UtilImage::fitTextWidth(words, thanks->getContentSize().width - kCardMargin, kSmallestCreditSize);
    thanks->setOpacity(0);
    thanks->runAction(eng::FadeIn::create(2));
    if (eng::Node* background = getChildByTag(kBackgroundTag))
        background->runAction(eng::Sequence::create({eng::DelayTime::create(4), eng::FadeOut::create(5),
                                                     eng::CallFunc::create([this](eng::Node* n) { endBackRm(n); })}));
    if (eng::Node* cloud = getChildByTag(kCloudTag)) {
        // Stopped first, so that the cloud fades where it stands even if its move has not quite
        // ended.
        cloud->stopAllActions();
        cloud->runAction(eng::FadeOut::create(3));
    }
}

void SceneEnd::endBackRm(eng::Node* background) {
    background->removeFromParent();
    // By the durations alone this comes 5 + 54 + 9 = 68 s after init.
    finished_ = true;
}

// Claims the touch even when it does nothing with it. left_ keeps a second touch from asking for
// the title again while this screen is still up.
bool SceneEnd::onTouchBegan(eng::Touch*) {
    if (finished_ && !left_) {
        left_ = true;
        Sound::stopBGM();
        Navigator::get().toTitle();
    }
    return true;
}

