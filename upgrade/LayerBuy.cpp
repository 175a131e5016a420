// LayerBuy: the mining scene's pop-up that sells each resource in a fixed pack for stars, into the stock of the planet being mined.
#include "upgrade/LayerBuy.h"

#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/ResourceData.h"
#include "game/CallerGame.h"
#include "player/MyInfoData.h"
#include "player/StarPurchase.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

#include <cstdlib>

namespace {

constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
constexpr int kResources = 18;
constexpr int kFirstOoparts = 12;


// The pictures lay their contents out from their centre.
eng::Vec2 fromCentre(const eng::Node* node, float dx, float dy) {
    const eng::Size size = node->getContentSize();
    return {size.width / 2 + dx, size.height / 2 + dy};
}

}  // namespace

eng::RefPtr<LayerBuy> LayerBuy::create() { return eng::RefPtr<LayerBuy>(new LayerBuy()); }

LayerBuy::LayerBuy()
    : strings_(Singleton<GlobalString>::instance()),
      myInfo_(Singleton<MyInfoData>::instance()),
      resources_(Singleton<ResourceData>::instance()) {
    showLayer();
}

void LayerBuy::showLayer() {
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    board_ = nullptr;
    detail_ = nullptr;
    close_ = nullptr;
    selected_ = -1;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the mining screen underneath takes no touches.
    board_ = UtilImage::createShadeBoard(root.get(), kBoardTag, 125);
    detail_ = UtilImage::createLayout(root.get(), kDetailLayoutTag, kDetailLayoutTag, 0, 0, 960, 640, false, true);

    UtilImage::createUI9Image(board_, "labb_popup.png", true, kFrameTag, kFrameTag, true, 477, 292, 868, 556, 0);
    UtilImage::createUIImage(board_, "labb_center_subject.png", true, kSubjectTag, kSubjectTag, true, 477, 531, 0, 1);
    UtilImage::createUILabelTTF(board_, strings_->getString(320), kBoldFont, 25, kSubjectTextTag, kSubjectTextTag, 477, 531);
    UtilImage::createUI9Image(board_, "labb_index_box.png", true, kIndexBoxTag, kIndexBoxTag, true, 350, 274, 490, 437, 0);
    UtilImage::createUILabelTTF(board_, strings_->getString(155), kBoldFont, 25, kMineralHeadingTag, kMineralHeadingTag, 350, 455);
    UtilImage::createUILabelTTF(board_, strings_->getString(156), kBoldFont, 25, kOopartsHeadingTag, kOopartsHeadingTag, 350, 231);

    for (int r = 0; r < kResources; ++r) {
        const bool ooparts = r >= kFirstOoparts;
        const int column = ooparts ? r - kFirstOoparts : r % 6;
        const float x = 161.0f + 75.0f * static_cast<float>(column);
        const float y = ooparts ? 161.0f : (r < 6 ? 382.0f : 310.0f);
        eng::Button* item = UtilImage::createUIButton(board_, ooparts ? "mineral_mineral_box02.png" : "mineral_mineral_box00.png",
                                                      "mineral_mineral_box01.png", "mineral_mineral_box01.png", true,
                                                      kItemTag + r, kItemTag + r, x, y, 0);
        item->setName(Util::itos(r));
        item->setTouchEnabled(true);
        item->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickItem(s, t); });
        const eng::Vec2 centre = fromCentre(item, 0, 0);
        UtilImage::createUIImage(item, UtilImage::resourcePicture(r), true, kItemIconTag, kItemIconTag, true, centre.x, centre.y, 0, 1);
        const eng::Vec2 below = fromCentre(item, 0, -20);
        UtilImage::createAtlasInWidget(item, Util::itos(resources_->getResCount(r)), "fonts/number_mineral.png", 13, 16,
                                       kItemNumberTag, kItemNumberTag, below.x, below.y, 0.9f);
    }
    UtilImage::createUIImage(board_, "labb_lab_box.png", true, kDetailBoxTag, kDetailBoxTag, true, 723, 274, 0, 1);

    close_ = UtilImage::createCornerClose(this, kCloseLayerTag, kCloseButtonTag);
    setEnable(enabled_);

    if (auto* first = dynamic_cast<eng::Widget*>(board_->getChildByTag(kItemTag))) first->setBright(false);
    showDesc(0);
}

void LayerBuy::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (detail_) detail_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}

void LayerBuy::showDesc(int r) {
    if (!detail_) return;
    for (int tag = kDescBoxTag; tag <= kDescBuyTag; ++tag) detail_->removeChildByTag(tag);
    eng::ImageView* box =
        UtilImage::createUIImage(detail_, "mineral_mineral_box00.png", true, kDescBoxTag, kDescBoxTag, true, 721, 390, 0, 1);
    const eng::Vec2 centre = fromCentre(box, 0, 0);
    UtilImage::createUIImage(box, UtilImage::resourcePicture(r), true, 1, 1, true, centre.x, centre.y, 0, 1);
    UtilImage::createUILabelTTF(detail_, resources_->getResourceName(r), kBoldFont, 25, kDescNameTag, kDescNameTag, 719, 324);
    UtilImage::createUIImage(detail_, "game_ui_star3.png", true, kDescStarTag, kDescStarTag, true, 721, 277, 0, 0.6f);
    UtilImage::createAtlasInWidget(detail_, Util::itos(resources_->getStarCount(r)), "fonts/coin_number.png", 16, 22,
                                   kDescPriceTag, kDescPriceTag, 721, 245, 1);
    eng::Button* buy = UtilImage::createUIButtonWithText(detail_, strings_->getString(104), kBoldFont, 25, "labb_button.png", "",
                                                         "", true, kDescBuyTag, kDescBuyTag, 723, 160, 0);
    buy->setTouchEnabled(true);
    buy->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickChange(s, t); });
    selected_ = r;
}

void LayerBuy::clickItem(eng::Ref* sender, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    auto* touched = dynamic_cast<eng::Widget*>(sender);
    if (!touched || !board_) return;
    Sound::playEffect("fx/fx_touch.mp3");
    if (selected_ >= 0) {
        if (auto* before = dynamic_cast<eng::Widget*>(board_->getChildByTag(kItemTag + selected_))) before->setBright(true);
    }
    touched->setBright(false);
    showDesc(std::atoi(touched->getName().c_str()));
}

void LayerBuy::clickChange(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || selected_ < 0) return;
    if (!StarPurchase::canBuy(*myInfo_, *resources_, selected_)) {
        if (parent_) parent_->showMessageInt(600);
        return;
    }
    Sound::playEffect("fx/fx_coin.mp3");
    StarPurchase::buy(*myInfo_, *resources_, selected_);
    if (parent_) {
        parent_->refreshMineralQt();
        parent_->refreshStar();
    }
    myInfo_->saveMyInfo();
    if (parent_) parent_->showMessageInt(601);
}
