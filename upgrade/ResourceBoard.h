// ResourceBoard: the pop-up that lays out the eighteen resources as buttons beside the detail of the chosen one, with one action button under it.
#pragma once

#include "core/PopupLayer.h"

#include "engine/Event.h"

#include <cstdint>

class GlobalString;
class MyInfoData;
class ResourceData;

namespace eng {
class Layout;
class TextAtlas;
class Widget;
}

// The mining scene's star purchase and the research centre's exchange look and choose alike;
// what each button's number counts, what the detail's price is, and what the action does are the
// deriving screen's. The tags that differ between the two come with the screen's Look, so each
// keeps the ones its owner and its tests know it by.
class ResourceBoard : public PopupLayer {
public:
    // Builds the screen afresh, close button included, with the first resource selected.
    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    // Replaced by each showLayer(), so the owner wires it after that call.
    eng::Widget* getCloseButton() const override { return close_; }
    // The detail of resource r (picture, name, price, action button); r becomes the selection.
    void showDesc(int r);

    // A resource button: it becomes the selection.
    void clickItem(eng::Ref* sender, eng::TouchEventType type);
    // The action button under the detail.
    virtual void clickChange(eng::Ref* sender, eng::TouchEventType type) = 0;

    eng::Layout* getBoard() const { return board_; }
    eng::Layout* getDetail() const { return detail_; }
    int getSelected() const { return selected_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kDetailLayoutTag = 3;
    static constexpr int kCloseButtonTag = 300;
    // In the board.
    static constexpr int kFrameTag = 10;
    static constexpr int kSubjectTag = 11;
    static constexpr int kSubjectTextTag = 12;
    static constexpr int kIndexBoxTag = 13;
    static constexpr int kMineralHeadingTag = 14;
    static constexpr int kOopartsHeadingTag = 15;
    static constexpr int kDetailBoxTag = 150;
    // Inside a resource button: its picture and, tagged 1, its number.
    static constexpr int kItemIconTag = 2;
    static constexpr int kItemNumberTag = 1;
    // The detail's widgets, from the screen's first detail tag on.
    static constexpr int kDescBox = 0;
    static constexpr int kDescName = 1;
    static constexpr int kDescCurrency = 2;
    static constexpr int kDescPrice = 3;
    static constexpr int kDescButton = 4;

    static constexpr int kResources = 18;
    static constexpr int kFirstOoparts = 12;

protected:
    struct Look {
        int titleString;
        int itemTag;        // resource r's button is itemTag + r
        int descTag;        // the detail's widgets are descTag + kDescBox .. descTag + kDescButton
        int closeLayerTag;  // the close button's group on the screen
        const char* currencyPicture;
        int buttonString;   // the action button's caption
    };
    explicit ResourceBoard(const Look& look);

    // The number under resource r's button.
    virtual int64_t itemNumber(int r) const = 0;
    // The price the detail shows for resource r.
    virtual int64_t descNumber(int r) const = 0;

    // Writes every button's number again.
    void refreshItemNumbers();
    // Takes the detail away; the selection stays.
    void removeDesc();

    GlobalString* strings_;
    MyInfoData* myInfo_;
    ResourceData* resources_;

private:
    // A slot's count, made to fit its strip.
    static void writeItemNumber(eng::TextAtlas* number, int64_t value);

    Look look_;
    bool enabled_ = true;
    int selected_ = -1;
    eng::Layout* board_ = nullptr;
    eng::Layout* detail_ = nullptr;
    eng::Widget* close_ = nullptr;
};
