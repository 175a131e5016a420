// LayerShop: the star shop pop-up; its screen content comes later.
#include "center/LayerShop.h"

#include "core/UtilImage.h"

#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

eng::RefPtr<LayerShop> LayerShop::create() { return eng::RefPtr<LayerShop>(new LayerShop()); }

LayerShop::LayerShop() { showLayer(); }

void LayerShop::showLayer() {
    removeChildByTag(0);
    removeChildByTag(kCloseLayerTag);
    board_ = nullptr;
    close_ = nullptr;

    auto group = eng::TouchGroup::create();
    addChild(group, 0, 0);
    // Touch-enabled over the whole screen, so the mining screen underneath takes no touches.
    board_ = UtilImage::createLayout(group.get(), kBoardTag, kBoardTag, 0, 0, 960, 640, true, true);
    board_->setBackGroundColorType(eng::Layout::Background::Solid);
    board_->setBackGroundColor(eng::colors::black);
    board_->setBackGroundColorOpacity(125);

    auto closeLayer = eng::TouchGroup::create();
    addChild(closeLayer, kCloseLayerTag, kCloseLayerTag);
    eng::Layout* close = UtilImage::createLayout(closeLayer.get(), kCloseButtonTag, kCloseButtonTag, 870.5f, 590, 46, 46, true, true);
    UtilImage::createUIImage(close, "game_ui_exit.png", true, 1, 1, true, 23, 23, 0, 1);
    close_ = close;
    setEnable(enabled_);
}

void LayerShop::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}
