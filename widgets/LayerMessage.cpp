// LayerMessage: short texts shown as pop-ups that go by themselves after 2 s or at a touch.
#include "widgets/LayerMessage.h"

#include "core/Singleton.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

using namespace eng;

namespace {

// The widest a message's lines run before they wrap: inside the screen with room for the box.
constexpr float kWrapWidth = 600;
// Between the text and the box's edges, all round.
constexpr Size kBoxMargin{48, 36};

}  // namespace

RefPtr<LayerMessage> LayerMessage::create() {
    RefPtr<LayerMessage> layer(new LayerMessage());
    return layer;
}

LayerMessage::LayerMessage() : strings_(Singleton<GlobalString>::instance()) {}

void LayerMessage::showMessage(const std::string& text) {
    RefPtr<TouchGroup> group = TouchGroup::create();
    group->setContentSize({960, 640});
    group->setPosition(0, 0);
    addChild(group);

    // The shade swallows every touch meant for the screen below while the message is up.
    Layout* shade = UtilImage::createLayout(group, kShade, kShade, 0, 0, 960, 640, true, true);
    shade->setBackGroundColorType(Layout::Background::Solid);
    shade->setBackGroundColor({0, 0, 0});
    shade->setBackGroundColorOpacity(100);
    shade->addTouchEventListener(&LayerMessage::clickLayout);

    Layout* box = UtilImage::createLayout(group, kBox, kBox, 0, 0, 960, 640, false, true);
    ImageView* picture = UtilImage::createUIImage(box, "game_ui_text_box.png", true, kBoxPicture, kBoxPicture, true, 480, 320, 0, 1.4f);
    picture->setOpacity(200);
    // Texts from the table and from callers alike may still carry the table's line-break mark.
    Text* label =
        UtilImage::createUILabelTTF(box, Util::replaceAll(text, "|n", "\n"), "fonts/NanumGothic.ttf", 20, kText, kText, 480, 320);
    // Lines of a broken text stay centred under each other in the box.
    label->setTextHorizontalAlignment(TextHAlignment::Center);
    // A long text wraps inside the screen, and the box grows round its lines rather than the
    // text running out of it.
    if (label->getContentSize().width > kWrapWidth) {
        const Size wrapped = Director::get().measureWrappedText(label->getString(), label->getFontName(), label->getFontSize(), kWrapWidth);
        label->setTextAreaSize({kWrapWidth, wrapped.height});
        label->setTextVerticalAlignment(TextVAlignment::Center);
    }
    const Size lines = UtilImage::drawnTextSize(label);
    const Size frame = picture->getContentSize();
    if (frame.width > 0 && lines.width + kBoxMargin.width > frame.width * picture->getScaleX())
        picture->setScaleX((lines.width + kBoxMargin.width) / frame.width);
    if (frame.height > 0 && lines.height + kBoxMargin.height > frame.height * picture->getScaleY())
        picture->setScaleY((lines.height + kBoxMargin.height) / frame.height);

    group->runAction(Sequence::create({DelayTime::create(kShowSeconds), RemoveSelf::create()}));
}

void LayerMessage::showMessageByID(int n) { showMessage(strings_->getString2(n)); }

void LayerMessage::clickLayout(Ref* sender, TouchEventType) {
    // The touch group holds the shade and itself for the rest of this touch, so taking the
    // message away from inside its own handler is safe; nothing here touches it afterwards.
    auto* shade = dynamic_cast<Node*>(sender);
    Node* group = shade ? shade->getParent() : nullptr;
    if (group && group->getParent()) group->removeFromParent();
}
