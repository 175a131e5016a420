// LayerShop: the star shop pop-up, the five star packs of the device's store, each opening the purchase dialog.
#include "center/LayerShop.h"

#include "center/buyPop.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "widgets/LayerUI.h"

#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

#include <array>

namespace {

// SceneCenter.cpp declares this same text for its observer; the two must stay equal, or the star
// figure in its bar is not refreshed.
constexpr const char* kChangeStar = "CHANGE_STAR";
// The bigger the pack, the taller its stack of stars.
constexpr std::array<int, buyPop::kPacks> kStackHeights = {1, 2, 3, 5, 7};

// Row 0 sits at 485 and each further row 93 lower, so the fifth, row 4, is at 485 - 372 = 113.
float rowY(int row) { return 485.0f - 93.0f * static_cast<float>(row); }

}  // namespace

eng::RefPtr<LayerShop> LayerShop::create() { return eng::RefPtr<LayerShop>(new LayerShop()); }

LayerShop::LayerShop() : strings_(Singleton<GlobalString>::instance()) {
    // The callback holds a bare this, so the destructor has to remove the observer before the
    // object is gone.
    eng::Director::get().getNotificationCenter().addObserver(this, buyPop::kBuyNotification,
                                                             [this](eng::Ref* o) { doBuyNotify(o); });
    showLayer();
}

LayerShop::~LayerShop() {
    // current() can give null, and then there is no notification center left to unregister from.
    if (eng::Director* director = eng::Director::current())
        director->getNotificationCenter().removeObserver(this, buyPop::kBuyNotification);
}

// Builds everything anew, and SceneCenter calls it on each opening. The close button is therefore
// a new object each time, and a listener put on the previous one is lost. The two pointers are
// cleared because their nodes go with the removed children.
void LayerShop::showLayer() {
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    board_ = nullptr;
    close_ = nullptr;

    auto group = eng::TouchGroup::create();
    addChild(group, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the screen underneath takes no touches; the rows are
    // inside it, so disabling it takes them away too.
    board_ = UtilImage::createShadeBoard(group.get(), kBoardTag, 125);
    UtilImage::createUI9Image(board_, "game_ui_popup2.png", true, kPopupTag, kPopupTag, true, 480, 300, 540, 500, 0);
    for (int row = 0; row < buyPop::kPacks; ++row) addRow(row);

    auto ui = LayerUI::create();
    ui->showLayer(false, true);
    close_ = ui->getCloseButton();
    addChild(ui, kCloseLayerTag, kCloseLayerTag);
    // The new nodes have not seen the stored state yet; without this a rebuild of a closed shop
    // could leave it open to touches.
    setEnable(enabled_);
}

void LayerShop::addRow(int row) {
    // The pack is used without a null check, so row must stay within 0 to kPacks - 1, as the loop
    // in showLayer keeps it.
    const StarPack& pack = *buyPop::pack(row);
    const float y = rowY(row);
    UtilImage::createUIImage(board_, "game_ui_star_bar.png", true, kRowBarTag + row, kRowBarTag + row, true, 480, y, 0, 1);
    UtilImage::createUIImage(board_, "game_ui_star_eff.png", true, kRowGlowTag + row, kRowGlowTag + row, true, 278, y + 5,
                             0, 1);
    for (int k = 0; k < kStackHeights[static_cast<size_t>(row)]; ++k) {
        // Ten tags are set aside per row, so a stack must stay below ten stars. Row 4's seventh
        // star gets 40 + 40 + 6 = 86, still under the buy buttons at 100. The tag is also the
        // z-order, so each star overlaps the one before it.
        const int tag = kRowStarTag + 10 * row + k;
        UtilImage::createUIImage(board_, "game_ui_star3.png", true, tag, tag, true, 289.0f + 10.0f * static_cast<float>(k),
                                 y + 2.0f * static_cast<float>(k), 0, 1);
    }
    UtilImage::createAtlasInWidget(board_, Util::lltos(pack.stars), "fonts/star_number.png", 16, 22, kRowNumberTag + row,
                                   kRowNumberTag + row, 480, y, 1, {0.5f, 0.5f});
    // The button's tag carries the pack: clickBuy subtracts kBuyButtonTag to get the row back.
    eng::Button* buy = UtilImage::createUIButtonWithText(board_, strings_->getString(pack.label),
                                                         "fonts/NanumGothicExtraBold.ttf", 35, "labb_button.png", "", "",
                                                         true, kBuyButtonTag + row, kBuyButtonTag + row, 662, y, 0);
    buy->setScaleX(0.62f);
    buy->setScaleY(0.64f);
    buy->setTouchEnabled(true);
    buy->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickBuy(s, t); });
}

void LayerShop::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}

buyPop* LayerShop::getBuyPop() const { return dynamic_cast<buyPop*>(getChildByTag(kBuyPopTag)); }

void LayerShop::clickBuy(eng::Ref* sender, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    const auto* button = dynamic_cast<const eng::Node*>(sender);
    if (!button) return;
    Sound::playEffect("fx/fx_touch.mp3");
    // The dialog covers the rows, so a second one cannot be asked for; one is enough even so.
    if (getBuyPop()) return;
    // Tag 103 gives pack 3. When create returns null nothing is added, and the next touch can try
    // again.
    if (auto dialog = buyPop::create(button->getTag() - kBuyButtonTag)) addChild(dialog, kBuyPopTag, kBuyPopTag);
}

// Passes the dialog's notice on under the name the owner listens to. It carries no amount, so
// listeners have to read the stars themselves.
void LayerShop::doBuyNotify(eng::Ref*) { eng::Director::get().getNotificationCenter().postNotification(kChangeStar, nullptr); }
