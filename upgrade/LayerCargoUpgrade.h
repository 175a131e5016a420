// LayerCargoUpgrade: the mining scene's pop-up for buying and switching the cargo levels of the planet being mined.
#pragma once

#include "upgrade/LayerUpgrade.h"

// One list, the current planet's cargo table; the preview shows the cargo line's building.
class LayerCargoUpgrade final : public LayerUpgrade {
public:
    static eng::RefPtr<LayerCargoUpgrade> create();
    const char* kind() const override { return "LayerCargoUpgrade"; }

    void drawCargoUpgrade() { drawList(0); }
    void refreshCargoUpgrade() { refreshList(0); }
    void refreshCargoLevel(int level) { refreshLevel(level); }
    void setCargo(int level);
    void setPowerText(int level) override { setLinePowerText(level); }
    void clickCargo(eng::Ref* sender, eng::TouchEventType type) { clickRow(sender, type); }

    static float previewScale(int level) { return level > 27 ? 0.82f : 1.0f; }

private:
    LayerCargoUpgrade();
    void buildPreview(eng::Layout* panel) override;
    void preview(int level) override { setCargo(level); }
    void rebuildInScene() override;
};
