// LayerHistory: the research centre's history: the log of notable gains, newest first.
#pragma once

#include "core/PopupLayer.h"

class GlobalString;
class HistoryData;
class History;

namespace eng {
class Layout;
class ScrollView;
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

    eng::Layout* getPanel() const { return panel_; }
    // nullptr while the log is empty: there is nothing to scroll.
    eng::ScrollView* getList() const { return list_; }

    // The list's content height for n entries: 40 a row and room above the first and below the
    // last, never lower than the view (whose top the first row then keeps).
    static float contentHeight(int entries);
    static constexpr float kRowHeight = 40;
    static constexpr float kListWidth = 786;
    static constexpr float kListHeight = 430;

    static constexpr int kRootTag = 0;
    static constexpr int kPanelTag = 2;
    static constexpr int kCloseLayerTag = 200;
    // In the panel.
    static constexpr int kFrameTag = 10;
    static constexpr int kSubjectTag = 11;
    static constexpr int kSubjectTextTag = 12;
    static constexpr int kListTag = 5;
    // Row r's pieces in the list's content, at kRowTag + 10 r + the piece.
    static constexpr int kRowTag = 100;
    static constexpr int kRowStripe = 0;
    static constexpr int kRowText = 1;
    static constexpr int kRowTime = 2;
    static constexpr int kRowIcon = 3;
    static constexpr int kRowAmount = 4;

private:
    LayerHistory();
    void showRow(eng::Node* content, float height, int r, const History& entry);

    GlobalString* strings_;
    HistoryData* history_;
    bool enabled_ = true;
    eng::Layout* panel_ = nullptr;
    eng::ScrollView* list_ = nullptr;
    eng::Widget* close_ = nullptr;
};
