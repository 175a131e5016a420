// LayerBuy: the mining scene's pop-up that sells each resource in a fixed pack for stars, into the stock of the planet being mined.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

class CallerGame;
class GlobalString;
class MyInfoData;
class ResourceData;

namespace eng {
class Layout;
class Widget;
}

// Built once with the scene and kept disabled (neither drawn nor touchable) until opened; laid out
// as the research centre's exchange is. The price rule is StarPurchase's. Its close button is
// wired by the owner, which alone knows what closing gives back.
class LayerBuy final : public eng::Layer {
public:
    static eng::RefPtr<LayerBuy> create();
    const char* kind() const override { return "LayerBuy"; }

    void setParentNode(CallerGame* parent) { parent_ = parent; }
    // Builds the screen afresh, close button included, with the first resource selected.
    void showLayer();
    void setEnable(bool enable);
    bool isEnable() const { return enabled_; }
    // The detail of resource r (picture, name, price, buy button); r becomes the selection.
    void showDesc(int r);

    // A resource button: it becomes the selection.
    void clickItem(eng::Ref* sender, eng::TouchEventType type);
    // The buy button: the selected resource's pack, if the stars reach its price.
    void clickChange(eng::Ref* sender, eng::TouchEventType type);

    // Replaced by each showLayer(), so the owner wires it after that call.
    eng::Widget* getCloseButton() const { return close_; }
    eng::Layout* getBoard() const { return board_; }
    eng::Layout* getDetail() const { return detail_; }
    int getSelected() const { return selected_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kDetailLayoutTag = 3;
    static constexpr int kCloseLayerTag = 400;
    static constexpr int kCloseButtonTag = 300;
    // In the board.
    static constexpr int kFrameTag = 10;
    static constexpr int kSubjectTag = 11;
    static constexpr int kSubjectTextTag = 12;
    static constexpr int kIndexBoxTag = 13;
    static constexpr int kMineralHeadingTag = 14;
    static constexpr int kOopartsHeadingTag = 15;
    static constexpr int kDetailBoxTag = 150;
    // Resource r's button is 300 + r; inside it its picture and, tagged 1, its pack size.
    static constexpr int kItemTag = 300;
    static constexpr int kItemIconTag = 2;
    static constexpr int kItemNumberTag = 1;
    // The detail, in the detail layout.
    static constexpr int kDescBoxTag = 260;
    static constexpr int kDescNameTag = 261;
    static constexpr int kDescStarTag = 262;
    static constexpr int kDescPriceTag = 263;
    static constexpr int kDescBuyTag = 264;

private:
    LayerBuy();

    GlobalString* strings_;
    MyInfoData* myInfo_;
    ResourceData* resources_;
    CallerGame* parent_ = nullptr;
    bool enabled_ = true;
    int selected_ = -1;
    eng::Layout* board_ = nullptr;
    eng::Layout* detail_ = nullptr;
    eng::Widget* close_ = nullptr;
};
