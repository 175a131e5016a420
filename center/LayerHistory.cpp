// LayerHistory: the research centre's history: the log of notable gains, newest first.
#include "center/LayerHistory.h"

#include "core/Singleton.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "player/HistoryData.h"
#include "widgets/LayerUI.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TouchGroup.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kFont = "fonts/NanumGothic.ttf";
constexpr int kTitleString = 153;
// The board and its title are drawn first, the list over them (tags stay the screen's own numbers).
constexpr int kBoardZ = 0;
constexpr int kTitleZ = 1;
constexpr int kListZ = 5;
// The first row's centre lies this far below the content's top, and the last row's this far above
// its bottom.
constexpr float kTopGap = 38;
constexpr float kBottomGap = 20;
// Where a row's text and time start, half the width of an amount's icon as drawn, the air kept
// between a row's pieces, and the smallest its text is written before it is cut short.
constexpr float kTextX = 8;
constexpr float kTimeX = 655;
constexpr float kIconHalf = 15;
constexpr float kGap = 8;
constexpr float kSmallestText = 14;

// Coins have a picture and digits of their own; everything else is counted like stars.
struct KindLook {
    std::string icon;
    const char* digits;
    float iconX;
    float amountX;
};

bool lookOf(int kind, KindLook& look) {
    char name[40];
    if (kind <= 0) return false;
    if (kind == 1) {
        look = {"game_ui_coin.png", "fonts/coin_number.png", 480, 500};
        return true;
    }
    if (kind == 2) {
        look = {"game_ui_star.png", "fonts/star_number.png", 501, 522};
        return true;
    }
    if (kind <= 14) std::snprintf(name, sizeof name, "mineral_mineral%02d.png", kind - 2);
    else std::snprintf(name, sizeof name, "mineral_ooparts%02d.png", kind - 14);
    look = {name, "fonts/star_number.png", 501, 522};
    return true;
}

}  // namespace

eng::RefPtr<LayerHistory> LayerHistory::create() { return eng::RefPtr<LayerHistory>(new LayerHistory()); }

LayerHistory::LayerHistory()
    : strings_(Singleton<GlobalString>::instance()), history_(Singleton<HistoryData>::instance()) {
    showLayer();
}

float LayerHistory::contentHeight(int entries) {
    // Rows stand kRowHeight apart from kTopGap below the top; the last must keep kBottomGap
    // beneath it, or a long log puts its oldest rows under the content where no scroll reaches.
    const float rows = kTopGap + kRowHeight * static_cast<float>(std::max(entries - 1, 0)) + kBottomGap;
    return std::max(rows, kListHeight);
}

void LayerHistory::showLayer() {
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    panel_ = nullptr;
    list_ = nullptr;
    close_ = nullptr;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the centre underneath takes no touches.
    panel_ = UtilImage::createShadeBoard(root.get(), kPanelTag, 125);
    UtilImage::createBoardFrame(panel_, strings_->getString(kTitleString),
                                {kFrameTag, kBoardZ, kSubjectTag, kTitleZ, kSubjectTextTag, kTitleZ});

    const IntMap<History>& entries = history_->entries();
    const int n = history_->size();
    if (n > 0) {
        auto list = eng::ScrollView::create();
        list_ = list.get();
        list_->setDirection(eng::ScrollDirection::Vertical);
        list_->setBounceEnabled(true);
        list_->setAnchorPoint({0, 0});
        list_->setPosition(93, 62);
        list_->setSize({kListWidth, kListHeight});
        const float height = contentHeight(n);
        list_->setInnerContainerSize({kListWidth, height});
        panel_->addChild(list, kListZ, kListTag);
        eng::Node* content = list_->getInnerContainer();
        for (int r = 0; r < n; ++r) {
            if (const History* entry = entries.get(n - 1 - r)) showRow(content, height, r, *entry);
        }
        list_->jumpToTop();
    }

    auto ui = LayerUI::create();
    ui->showLayer(false, true);
    close_ = ui->getCloseButton();
    addChild(ui, kCloseLayerTag, kCloseLayerTag);
    setEnable(enabled_);
}

void LayerHistory::showRow(eng::Node* content, float height, int r, const History& entry) {
    const float y = height - kTopGap - kRowHeight * static_cast<float>(r);
    const int base = kRowTag + 10 * r;
    // Every other row striped, so a long line of text is easy to follow to its time and amount.
    if (r % 2 == 0)
        UtilImage::createUIImage(content, "labb_history_bar02.png", true, base + kRowStripe, base + kRowStripe, true, 394, y, 0, 1);
    eng::Text* text =
        UtilImage::createUILabelTTF(content, entry.text, kFont, 20, base + kRowText, base + kRowText, 8, y, eng::Vec2{0, 0.5f});
    UtilImage::createUILabelTTF(content, entry.dateTime, kFont, 20, base + kRowTime, base + kRowTime, kTimeX, y, eng::Vec2{0, 0.5f});
    KindLook look;
    const bool counted = lookOf(entry.kind, look);
    // The text has the row up to the amount's icon, or to the time when there is none; the amount
    // has the rest up to the time.
    UtilImage::fitTextOrCut(text, (counted ? look.iconX - kIconHalf : kTimeX) - kTextX - kGap, kSmallestText);
    if (!counted) return;
    UtilImage::createUIImage(content, look.icon, true, base + kRowIcon, base + kRowIcon, true, look.iconX, y, 0, 0.65f);
    UtilImage::writeCount(UtilImage::createAtlasInWidget(content, "", look.digits, 16, 22, base + kRowAmount, base + kRowAmount,
                                                         look.amountX, y, 1, eng::Vec2{0, 0.5f}),
                          entry.value, kTimeX - look.amountX - kGap, 1);
}

void LayerHistory::setEnable(bool enable) {
    enabled_ = enable;
    if (panel_) panel_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}
