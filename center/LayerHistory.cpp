// LayerHistory: the research centre's history: the log of notable gains, newest first.
#include "center/LayerHistory.h"

#include "core/UtilImage.h"

#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

eng::RefPtr<LayerHistory> LayerHistory::create() { return eng::RefPtr<LayerHistory>(new LayerHistory()); }

LayerHistory::LayerHistory() { showLayer(); }

void LayerHistory::showLayer() {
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

void LayerHistory::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}
