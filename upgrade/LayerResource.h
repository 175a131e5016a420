// LayerResource: the research centre's exchange: every planet's stock of a resource turned into coins.
#pragma once

#include "upgrade/ResourceBoard.h"

class CallerCenter;
class LabData;
class LayerMessage;

// Built once with the centre and kept disabled until opened; laid out as the mining scene's star
// purchase is. Each button counts the resource over all planets; the detail prices that stock
// plainly, while the exchange pays it with the refinery's multiplier, by the same rule as the
// mining scene's sale (SaleRules).
class LayerResource final : public ResourceBoard {
public:
    static eng::RefPtr<LayerResource> create();
    const char* kind() const override { return "LayerResource"; }

    void setParentNode(CallerCenter* parent) { parent_ = parent; }
    LayerMessage* getLayerMessage() const { return message_; }

    // The exchange button: the selected resource's whole stock, from every planet, for coins.
    void clickChange(eng::Ref* sender, eng::TouchEventType type) override;
    // Every button's stock, counted again.
    void refreshLayer();

    static constexpr int kCloseLayerTag = 200;
    static constexpr int kLayerMessage = 19000;
    // Resource r's button is 100 + r.
    static constexpr int kItemTag = 100;
    // The detail, in the detail layout.
    static constexpr int kDescTag = 160;
    static constexpr int kDescBoxTag = kDescTag + kDescBox;
    static constexpr int kDescNameTag = kDescTag + kDescName;
    static constexpr int kDescCoinTag = kDescTag + kDescCurrency;
    static constexpr int kDescValueTag = kDescTag + kDescPrice;
    static constexpr int kDescChangeTag = kDescTag + kDescButton;

protected:
    int64_t itemNumber(int r) const override;
    int64_t descNumber(int r) const override;

private:
    LayerResource();

    LabData* labs_;
    CallerCenter* parent_ = nullptr;
    LayerMessage* message_ = nullptr;
};
