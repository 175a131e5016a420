// LayerHistory: the research centre's history: the log of notable gains, newest first.
#pragma once

#include "core/PopupLayer.h"

class CallerCenter;

namespace eng {
class Layout;
}

// Built once with the centre and kept disabled until opened.
class LayerHistory final : public PopupLayer {
public:
    static eng::RefPtr<LayerHistory> create();
    const char* kind() const override { return "LayerHistory"; }

    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;

private:
    LayerHistory();

    bool enabled_ = true;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
