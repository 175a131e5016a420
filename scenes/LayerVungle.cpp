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

// Builds the whole pop-up in the constructor: a dimmed full-screen layout inside a touch group,
// then the frames, texts and star, then two buttons kept as plain pointers. No listener is
// attached here, so a tap does nothing until the owner has fetched both buttons and wired them.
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
    eng::Layout* shade = UtilImage::createShadeBoard(group.get(), 0, 100);

    UtilImage::createUI9Image(shade, {.picture = "game_ui_popup2.png", .tag = 1, .at = {480, 320}, .size = {411, 272}});
    // Centred under the close button's left edge: a longer title is written smaller, not into it.
    UtilImage::fitTextWidth(UtilImage::createUILabelTTF(shade, {.text = strings->getString(831),
                                                                .font = "fonts/NanumGothic.ttf", .size = 23, .tag = 2,
                                                                .at = {480, 393}}),
                            kTitleWidth, kSmallestTitle);
    UtilImage::createUI9Image(shade, {.picture = "game_ui_lab_indexbox.png", .tag = 3, .at = {480, 300},
                                      .size = {365, 135}});
    UtilImage::createUIImage(shade, {.picture = "star5.png", .tag = 4, .at = {340, 270}});
    view_ = UtilImage::createUIButtonWithText(shade, {.text = strings->getString(832),
                                                      .font = "fonts/NanumGothicExtraBold.ttf", .size = 24},
                                              {.normal = "ads_button.png", .tag = kViewTag, .at = {549.5f, 301}});
    view_->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.3, 1.05f), eng::ScaleTo::create(0.3, 0.95f)})));
    close_ = UtilImage::createUIButton(shade, {.normal = "game_ui_exit.png", .tag = kCloseTag, .at = {650, 422}});
}
