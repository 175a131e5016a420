// LayerCargoUpgrade: the mining scene's pop-up for buying cargo levels; its screen content comes later.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

class CallerGame;

namespace eng {
class Layout;
}

// Built once with the scene and parked below the screen (y = -960) until opened, so opening it
// costs nothing and it keeps its state between visits. It tells the scene it closed through
// CallerGame only.
class LayerCargoUpgrade final : public eng::Layer {
public:
    static eng::RefPtr<LayerCargoUpgrade> create();
    const char* kind() const override { return "LayerCargoUpgrade"; }

    void setParentNode(CallerGame* parent) { parent_ = parent; }
    // Opens (show) or closes the screen on `kind`, which this screen has no use for; `animate` slides it in.
    void showLayer(bool show, int kind, bool animate);
    // The close panel's touch handler: closes the screen and hands control back to the scene.
    void clickClose(eng::Ref* sender, eng::TouchEventType type);

    int getSelectedKind() const { return selectedKind_; }
    bool isOpen() const { return open_; }
    eng::Layout* getClosePanel() const { return closePanel_; }

    static constexpr int kRootTag = 1;
    static constexpr int kClosePanelTag = 22;

private:
    LayerCargoUpgrade();

    CallerGame* parent_ = nullptr;
    int selectedKind_ = 0;
    bool open_ = false;
    eng::Layout* closePanel_ = nullptr;
};
