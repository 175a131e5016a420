// DemoScene: a small scene that shows what the engine draws and how it reacts, until the game's title exists.
#include "DemoScene.h"

#include "engine/Action.h"
#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <string>

using namespace eng;

namespace {

// Fills one 960 by 640 layer with widgets and moving nodes, each exercising a different engine
// feature. create makes the layer and build wires everything in one pass; after that the scene is
// driven by a touch listener, a one-second timer, endless actions and a key listener. Widgets sit
// in a touch group and the animated nodes directly on the layer. The callbacks find the labels
// they change by tag, through the group, so a changed tag or parent silently stops the updates.
class DemoLayer final : public Layer {
public:
    static RefPtr<DemoLayer> create() {
        RefPtr<DemoLayer> l(new DemoLayer());
        l->build();
        return l;
    }

private:
    int taps_ = 0;
    int seconds_ = 0;

    void build() {
        // Comes first because Armature::create below asks for "demo" by name.
        Director::get().getArmatureDataManager().addArmatureFileInfo("demo/demo.ExportJson");

        auto group = TouchGroup::create();
        addChild(group, 0, kDemoGroup);

        // Anchored at its corner, the panel covers the layer from the origin; z -1 keeps it behind
        // the other widgets of the group.
        auto bg = Layout::create();
        bg->setAnchorPoint({0, 0});
        bg->setSize({960, 640});
        bg->setBackGroundColorType(Layout::Background::Solid);
        bg->setBackGroundColor({24, 28, 46});
        group->addChild(bg, -1, 2);

        auto title = Text::create("Bedrockly engine demo", "fonts/NanumGothicExtraBold.ttf", 36);
        title->setPosition(480, 590);
        group->addChild(title, 1, 3);

        auto label = Text::create("taps: 0", "fonts/NanumGothic.ttf", 28);
        label->setPosition(480, 200);
        group->addChild(label, 1, kDemoLabel);

        auto button = Button::create("demo/button.png", "demo/button_pressed.png");
        button->setTitleText("Tap me");
        button->setTitleFontName("fonts/NanumGothic.ttf");
        button->setTitleFontSize(26);
        button->setPosition(480, 120);
        // A touch reports several phases; counting only Ended makes one press and release one tap.
        button->addTouchEventListener([this](Ref*, TouchEventType t) {
            if (t != TouchEventType::Ended) return;
            ++taps_;
            // The cast gives null for a missing or different widget; the tap is then still counted
            // and only the text stays as it was.
            if (auto* l = dynamic_cast<Text*>(getChildByTag(kDemoGroup)->getChildByTag(kDemoLabel)))
                l->setString("taps: " + std::to_string(taps_));
            Director::get().getAudio().playEffect("fx/fx_touch.mp3");
        });
        group->addChild(button, 2, kDemoButton);

        // The image holds 24 by 32 cells starting at '0', so the string set here may contain
        // digits only.
        auto counter = TextAtlas::create("0", "demo/digits.png", 24, 32, '0');
        counter->setPosition(860, 590);
        group->addChild(counter, 1, kDemoCounter);
        // Counts its own calls and ignores the elapsed time passed in.
        schedule([this](float) {
            ++seconds_;
            if (auto* c = dynamic_cast<TextAtlas*>(getChildByTag(kDemoGroup)->getChildByTag(kDemoCounter)))
                c->setString(std::to_string(seconds_));
        }, 1.0f, "seconds");

        auto ball = Sprite::create("demo/ball.png");
        ball->setPosition(120, 420);
        addChild(ball, 1, kDemoBall);
        // One round takes 1.5 + 0.5 + 1.5 + 0.5 = 4 seconds and ends at the starting place with
        // full opacity, so the repeat shows no jump.
        ball->runAction(RepeatForever::create(Sequence::create(
            {MoveTo::create(1.5, {840, 420}), FadeTo::create(0.5, 120), MoveTo::create(1.5, {120, 420}), FadeIn::create(0.5)})));

        auto box = Sprite::create("demo/box.png");
        box->setPosition(240, 280);
        addChild(box, 1, kDemoBox);
        // The turn lasts 2 seconds and the two scalings 1 + 1, so both end together, at a full
        // circle and scale 1, before the next round.
        box->runAction(RepeatForever::create(Spawn::create({RotateBy::create(2.0, 360),
            Sequence::create({ScaleTo::create(1.0, 1.3f), ScaleTo::create(1.0, 1.0f)})})));

        auto progress = ProgressTimer::create(Sprite::create("demo/ring.png"));
        progress->setPosition(720, 280);
        addChild(progress, 1, kDemoProgress);
        // The zero-length second step empties the ring at once; without it the next round would
        // start at 100 and show no filling.
        progress->runAction(RepeatForever::create(Sequence::create({ProgressTo::create(2.0, 100), ProgressTo::create(0, 0)})));

        auto hero = Armature::create("demo");
        hero->setPosition(480, 300);
        hero->getAnimation()->play("walk");
        addChild(hero, 1, kDemoArmature);

        auto keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode k) {
            if (k != KeyCode::Back) return;
            // The demo has no exit prompt yet; say what happened and leave on the second press.
            if (getChildByTag(kDemoBackLabel)) {
                Director::get().end();
                return;
            }
            // The note is also the memory of the first press: its tag is what the next release
            // looks for. Nothing here removes it, so the second press may come at any later time.
            auto note = Text::create("Back again to leave", "fonts/NanumGothic.ttf", 24);
            note->setPosition(480, 40);
            addChild(note, 5, kDemoBackLabel);
        };
        Director::get().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys.get(), this);
    }
};

} // namespace

RefPtr<Scene> createDemoScene() {
    auto scene = Scene::create();
    scene->addChild(DemoLayer::create());
    return scene;
}
