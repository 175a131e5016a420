// LayerResource: the research centre's exchange: every planet's stock of a resource turned into coins.
#include "upgrade/LayerResource.h"

#include "core/UtilImage.h"

#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

eng::RefPtr<LayerResource> LayerResource::create() { return eng::RefPtr<LayerResource>(new LayerResource()); }

LayerResource::LayerResource() { showLayer(); }

void LayerResource::showLayer() {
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

void LayerResource::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}
