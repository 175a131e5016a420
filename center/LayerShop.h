// LayerShop: the star shop pop-up; its screen content comes later.
#pragma once

#include "core/PopupLayer.h"

namespace eng {
class Layout;
class Widget;
}

// Built once with the screen that owns it and kept disabled (neither drawn nor touchable) until
// opened. Its close button is wired by the owner, which alone knows what closing gives back.
class LayerShop final : public PopupLayer {
public:
    static eng::RefPtr<LayerShop> create();
    const char* kind() const override { return "LayerShop"; }

    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    static constexpr int kBoardTag = 2;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;

private:
    LayerShop();

    bool enabled_ = true;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
