// LayerShop: the star shop pop-up, the five star packs of the device's store, each opening the purchase dialog.
#pragma once

#include "core/PopupLayer.h"

#include "engine/Event.h"

namespace eng {
class Layout;
class Widget;
}

class buyPop;
class GlobalString;

// Built once with the screen that owns it and kept disabled (neither drawn nor touchable) until
// opened. Its close button is wired by the owner, which alone knows what closing gives back; the
// owner also refreshes its own star number on "CHANGE_STAR", which the shop posts when a purchase
// dialog closes.
class LayerShop final : public PopupLayer {
public:
    static eng::RefPtr<LayerShop> create();
    ~LayerShop() override;
    const char* kind() const override { return "LayerShop"; }

    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    // A pack's buy button: opens the purchase dialog for it.
    void clickBuy(eng::Ref* sender, eng::TouchEventType type);
    // "BUYNOTIFY": a purchase dialog closed.
    void doBuyNotify(eng::Ref* object);

    eng::Layout* getBoard() const { return board_; }
    // The dialog open now, or null.
    buyPop* getBuyPop() const;

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kPopupTag = 3;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;
    // Pack i's button is kBuyButtonTag + i; its row's pictures and number are tagged by row below.
    static constexpr int kBuyButtonTag = 100;
    static constexpr int kRowBarTag = 10;
    static constexpr int kRowGlowTag = 20;
    static constexpr int kRowNumberTag = 30;
    static constexpr int kRowStarTag = 40;   // + 10 * row + star
    static constexpr int kBuyPopTag = 10000;

private:
    LayerShop();
    void addRow(int row);

    GlobalString* strings_;
    bool enabled_ = true;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
