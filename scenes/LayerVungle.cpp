// LayerVungle: the pop-up that offers a video ad for free stars.
#include "scenes/LayerVungle.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"

#include "engine/Action.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

eng::RefPtr<LayerVungle> LayerVungle::create() { return eng::RefPtr<LayerVungle>(new LayerVungle()); }

namespace {

// Twice the way from the pop-up's middle to the close button's left edge, less some air.
constexpr float kTitleWidth = 284;
constexpr float kSmallestTitle = 16;

}  // namespace

LayerVungle::LayerVungle() {
    const GlobalString* strings = Singleton<GlobalString>::instance();
    auto group = eng::TouchGroup::create();
    addChild(group, 0, 0);
    // Touch-enabled and full screen: the map's buttons underneath take nothing while it is up.
    eng::Layout* shade = UtilImage::createLayout(group.get(), 0, 0, 0, 0, 960, 640, true, true);
    shade->setBackGroundColorType(eng::Layout::Background::Solid);
    shade->setBackGroundColor(eng::colors::black);
    shade->setBackGroundColorOpacity(100);

    UtilImage::createUI9Image(shade, "game_ui_popup2.png", true, 1, 1, true, 480, 320, 411, 272, 0);
    // Centred under the close button's left edge: a longer title is written smaller, not into it.
    UtilImage::fitTextWidth(UtilImage::createUILabelTTF(shade, strings->getString(831), "fonts/NanumGothic.ttf", 23, 2, 2, 480, 393),
                            kTitleWidth, kSmallestTitle);
    UtilImage::createUI9Image(shade, "game_ui_lab_indexbox.png", true, 3, 3, true, 480, 300, 365, 135, 0);
    UtilImage::createUIImage(shade, "star5.png", true, 4, 4, true, 340, 270, 0, 1);
    view_ = UtilImage::createUIButtonWithText(shade, strings->getString(832), "fonts/NanumGothicExtraBold.ttf", 24,
                                              "ads_button.png", "", "", true, kViewTag, kViewTag, 549.5f, 301, 0);
    view_->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.3, 1.05f), eng::ScaleTo::create(0.3, 0.95f)})));
    close_ = UtilImage::createUIButton(shade, "game_ui_exit.png", "", "", true, kCloseTag, kCloseTag, 650, 422, 0);
}
