// LayerLab: the research centre's lab: the twenty researches, their detail and their purchase.
#pragma once

#include "core/PopupLayer.h"

#include "engine/Event.h"

class CallerCenter;
class GlobalString;
class LabData;
class LayerMessage;
class MyInfoData;

namespace eng {
class Button;
class Layout;
}

// Built once with the centre and kept disabled until opened. The prices, refusals and purchases
// are LabRules'; this screen shows them and redraws what a purchase changed.
class LayerLab final : public PopupLayer {
public:
    static eng::RefPtr<LayerLab> create();
    const char* kind() const override { return "LayerLab"; }

    void setParentNode(CallerCenter* parent) { parent_ = parent; }

    // Builds the grid and the frame afresh from the record (the miners' chain fixed up first), and
    // shows the selected research again in the detail panel.
    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    // The detail panel: picture, name, description and the buy button with the next price. A
    // locked research is shown but does not become the selection.
    void showItem(int n);
    void showDesc(int n);

    // A research of the grid.
    void clickItem(eng::Ref* sender, eng::TouchEventType type);
    // The buy button: the selected research's next purchase.
    void clickUpgrade(eng::Ref* sender, eng::TouchEventType type);

    int getSelected() const { return selected_; }
    eng::Layout* getBoard() const { return board_; }
    eng::Layout* getPanel() const { return panel_; }
    eng::Button* getItem(int n) const;
    eng::Button* getBuyButton() const;
    LayerMessage* getMessage() const { return message_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kPanelTag = 3;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;
    static constexpr int kMessageTag = 19000;
    // On the board, clear of the grid's 10 to 29.
    static constexpr int kFrameTag = 5;
    static constexpr int kSubjectTag = 6;
    static constexpr int kSubjectTextTag = 7;
    // Research j's button is kItemTag + j; inside it its icon, the lock and the charges left.
    static constexpr int kItemTag = 10;
    static constexpr int kItemIconTag = 1;
    static constexpr int kItemLockTag = 2;
    static constexpr int kItemCountTag = 5;
    // In the panel.
    static constexpr int kPanelBoxTag = 30;
    static constexpr int kPanelIndexBoxTag = 31;
    static constexpr int kPanelTitleTag = 35;
    static constexpr int kPanelIconTag = 36;
    static constexpr int kPanelDescTag = 40;
    static constexpr int kBuyTag = 39;
    // Inside the buy button.
    static constexpr int kBuyPriceTag = 38;
    static constexpr int kBuyCurrencyTag = 37;

private:
    LayerLab();

    GlobalString* strings_;
    MyInfoData* myInfo_;
    LabData* lab_;
    CallerCenter* parent_ = nullptr;
    bool enabled_ = true;
    int selected_ = -1;
    eng::Layout* board_ = nullptr;
    eng::Layout* panel_ = nullptr;
    eng::Widget* close_ = nullptr;
    LayerMessage* message_ = nullptr;
};
