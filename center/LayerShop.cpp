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
    board_ = UtilImage::createShadeBoard(group.get(), kBoardTag, 125);

    close_ = UtilImage::createCornerClose(this, kCloseLayerTag, kCloseButtonTag);
    setEnable(enabled_);
}

void LayerShop::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}
