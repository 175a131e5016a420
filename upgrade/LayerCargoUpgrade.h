// LayerCargoUpgrade: the mining scene's pop-up for buying and switching the cargo levels of the planet being mined.
#pragma once

#include "upgrade/LayerLineUpgrade.h"

// The current planet's cargo table; the preview shows the cargo line's building.
class LayerCargoUpgrade final : public LayerLineUpgrade {
public:
    static eng::RefPtr<LayerCargoUpgrade> create();
    const char* kind() const override { return "LayerCargoUpgrade"; }

    void drawCargoUpgrade() { drawList(0); }
    void refreshCargoUpgrade() { refreshList(0); }
    void refreshCargoLevel(int level) { refreshLevel(level); }
    void setCargo(int level) { showBuilding(level > 27 ? 0.82f : 1.0f, level); }
    void clickCargo(eng::Ref* sender, eng::TouchEventType type) { clickRow(sender, type); }

private:
    LayerCargoUpgrade();
    void preview(int level) override { setCargo(level); }
    void rebuildInScene() override;
};
