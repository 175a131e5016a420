// LayerInfo: the research centre's drill information: the drill assembled, its power and a row per planet.
#include "center/LayerInfo.h"

#include "core/UtilImage.h"

#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

eng::RefPtr<LayerInfo> LayerInfo::create() { return eng::RefPtr<LayerInfo>(new LayerInfo()); }

LayerInfo::LayerInfo() { showLayer(); }

void LayerInfo::showLayer() {
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    board_ = nullptr;
    close_ = nullptr;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the centre underneath takes no touches.
    board_ = UtilImage::createShadeBoard(root.get(), kBoardTag, 125);
    close_ = UtilImage::createCornerClose(this, kCloseLayerTag, kCloseButtonTag);
    setEnable(enabled_);
}

void LayerInfo::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}
