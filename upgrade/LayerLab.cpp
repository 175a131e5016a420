// LayerLab: the research centre's lab: the twenty researches, their detail and their purchase.
#include "upgrade/LayerLab.h"

#include "core/UtilImage.h"

#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

eng::RefPtr<LayerLab> LayerLab::create() { return eng::RefPtr<LayerLab>(new LayerLab()); }

LayerLab::LayerLab() { showLayer(); }

void LayerLab::showLayer() {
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

void LayerLab::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}
