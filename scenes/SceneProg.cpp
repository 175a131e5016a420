// SceneProg: the opening story, told once: four captions over a flight, a closing animation, then the map.
#include "scenes/SceneProg.h"

#include "core/ChangeScene.h"
#include "core/Navigator.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "widgets/LayerExit.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kStartKey = "start1";
constexpr const char* kCaptionFont = "fonts/NanumGothicExtraBold.ttf";

}  // namespace

eng::RefPtr<SceneProg> SceneProg::create() {
    eng::RefPtr<SceneProg> layer(new SceneProg());
    if (!layer->init()) return nullptr;
    return layer;
}

eng::RefPtr<eng::Scene> SceneProg::scene() { return sceneHolding<SceneProg>(); }

bool SceneProg::init() {
    // The title's load list registers the story; a replay from elsewhere must not depend on it.
    eng::ArmatureDataManager& armatures = eng::Director::get().getArmatureDataManager();
    if (!armatures.getArmatureData("op2")) armatures.addArmatureFileInfo("op2.ExportJson");
    auto story = eng::Armature::create("op2");
    story->getAnimation()->play("ani01");
    story->setPosition(480, 320);
    addChild(story, 0, kAnimationTag);

    // Cleared as soon as the story starts, so leaving it early does not bring it back next launch.
    gINI = 0;
    UtilImage::saveConf();
    Sound::playBGM("bgm/bgm_open.mp3", false);
    scheduleOnce([this](float dt) { start1(dt); }, 1.0f, kStartKey);

    eng::EventDispatcher& events = eng::Director::get().getEventDispatcher();
    // The story cannot be skipped: touches are taken and go nowhere.
    auto touches = eng::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [](eng::Touch*) { return true; };
    events.addEventListenerWithSceneGraphPriority(touches.get(), this);
    // The story changes nothing of the player's but the flag it has saved already.
    LayerExit::attach(this, LayerExit::Saves::Nothing);
    return true;
}

void SceneProg::showCaption(int stringNo, void (SceneProg::*next)(eng::Node*)) {
    const std::string text = Util::replaceAll(Singleton<GlobalString>::instance()->getString(stringNo), "|n", "\n");
    eng::Text* caption =
        UtilImage::createUILabelTTF(this, text, kCaptionFont, 25, kCaptionTag, kCaptionTag, 90, 490, eng::Vec2{0, 0.5f});
    caption->setTextHorizontalAlignment(eng::TextHAlignment::Left);
    auto then = eng::CallFunc::create([this, next](eng::Node* n) { (this->*next)(n); });
    if (stringNo == kFirstCaption) {
        caption->runAction(eng::Sequence::create({eng::DelayTime::create(2), eng::FadeOut::create(1), then}));
        return;
    }
    caption->setOpacity(0);
    caption->runAction(eng::Sequence::create(
        {eng::FadeIn::create(1), eng::DelayTime::create(2), eng::FadeOut::create(1), then}));
}

void SceneProg::start1(float) { showCaption(kFirstCaption, &SceneProg::start2); }

void SceneProg::start2(eng::Node* previous) {
    previous->removeFromParent();
    showCaption(kFirstCaption + 1, &SceneProg::start3);
}

void SceneProg::start3(eng::Node* previous) {
    previous->removeFromParent();
    showCaption(kFirstCaption + 2, &SceneProg::start4);
}

void SceneProg::start4(eng::Node* previous) {
    previous->removeFromParent();
    showCaption(kLastCaption, &SceneProg::start5);
}

void SceneProg::start5(eng::Node* previous) {
    previous->removeFromParent();
    auto* story = dynamic_cast<eng::Armature*>(getChildByTag(kAnimationTag));
    story->getAnimation()->play("ani02");
    // Without its closing flight the story would never end; the map is where it leads anyway.
    if (!story->getAnimation()->isPlaying()) {
        animationEvent(story, eng::MovementEventType::Complete, "");
        return;
    }
    story->setPosition(480, 320);
    // Set after the play, so the first event it hears is the end of the closing flight.
    story->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType t, const std::string& m) { animationEvent(a, t, m); });
}

void SceneProg::animationEvent(eng::Armature*, eng::MovementEventType, const std::string&) {
    if (left_) return;
    left_ = true;
    Sound::stopBGM();
    Navigator::get().toMap();
}

