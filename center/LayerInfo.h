// LayerInfo: the research centre's drill information: the drill assembled, its power and a row per planet.
#pragma once

#include "core/PopupLayer.h"

class CallerCenter;

namespace eng {
class Layout;
}

// Built once with the centre and kept disabled until opened.
class LayerInfo final : public PopupLayer {
public:
    static eng::RefPtr<LayerInfo> create();
    const char* kind() const override { return "LayerInfo"; }

    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;

private:
    LayerInfo();

    bool enabled_ = true;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
