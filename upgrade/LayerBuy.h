// LayerBuy: the mining scene's pop-up that sells each resource in a fixed pack for stars, into the stock of the planet being mined.
#pragma once

#include "upgrade/ResourceBoard.h"

class CallerGame;

// Built once with the scene and kept disabled (neither drawn nor touchable) until opened; laid out
// as the research centre's exchange is. Each button counts the resource's pack, the detail shows
// its price in stars. The price rule is StarPurchase's. Its close button is wired by the owner,
// which alone knows what closing gives back.
class LayerBuy final : public ResourceBoard {
public:
    static eng::RefPtr<LayerBuy> create();
    const char* kind() const override { return "LayerBuy"; }

    void setParentNode(CallerGame* parent) { parent_ = parent; }

    // The buy button: the selected resource's pack, if the stars reach its price.
    void clickChange(eng::Ref* sender, eng::TouchEventType type) override;

    static constexpr int kCloseLayerTag = 400;
    // Resource r's button is 300 + r.
    static constexpr int kItemTag = 300;
    // The detail, in the detail layout.
    static constexpr int kDescTag = 260;
    static constexpr int kDescBoxTag = kDescTag + kDescBox;
    static constexpr int kDescNameTag = kDescTag + kDescName;
    static constexpr int kDescStarTag = kDescTag + kDescCurrency;
    static constexpr int kDescPriceTag = kDescTag + kDescPrice;
    static constexpr int kDescBuyTag = kDescTag + kDescButton;

protected:
    int64_t itemNumber(int r) const override;
    int64_t descNumber(int r) const override;

private:
    LayerBuy();

    CallerGame* parent_ = nullptr;
};
