// LayerLab: the research centre's lab: the twenty researches, their detail and their purchase.
#pragma once

#include "core/PopupLayer.h"

class CallerCenter;

namespace eng {
class Layout;
}

// Built once with the centre and kept disabled until opened.
class LayerLab final : public PopupLayer {
public:
    static eng::RefPtr<LayerLab> create();
    const char* kind() const override { return "LayerLab"; }

    void setParentNode(CallerCenter* parent) { parent_ = parent; }

    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;

private:
    LayerLab();

    CallerCenter* parent_ = nullptr;
    bool enabled_ = true;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
