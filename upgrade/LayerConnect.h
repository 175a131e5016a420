// LayerConnect: the research centre's mission chain: the quest board as the centre shows it.
#pragma once

#include "core/PopupLayer.h"

#include <functional>

class CallerCenter;

namespace eng {
class Layout;
}

// Built once with the centre and kept disabled until opened.
class LayerConnect final : public PopupLayer {
public:
    static eng::RefPtr<LayerConnect> create();
    const char* kind() const override { return "LayerConnect"; }

    void setParentNode(CallerCenter* parent) { parent_ = parent; }
    // Where claiming the last mission leads: set by the centre, which knows how to leave.
    void setEndingPath(std::function<void()> path) { endingPath_ = std::move(path); }

    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;

private:
    LayerConnect();

    CallerCenter* parent_ = nullptr;
    std::function<void()> endingPath_;
    bool enabled_ = true;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
