// LayerDrillUpgrade: the mining scene's pop-up for buying and switching the drill head, power unit and engine.
#pragma once

#include "upgrade/LayerUpgrade.h"

// Three lists behind three tabs (kinds 0 drill head, 1 power, 2 engine) and a preview of the
// assembled drill with the power figures of the row looked at.
class LayerDrillUpgrade final : public LayerUpgrade {
public:
    static eng::RefPtr<LayerDrillUpgrade> create();
    const char* kind() const override { return "LayerDrillUpgrade"; }

    void drawDrillUpgrade() { drawList(0); }
    void drawPowerUpgrade() { drawList(1); }
    void drawEngineUpgrade() { drawList(2); }
    void refreshDrillUpgrade() { refreshList(0); }
    void refreshPowerUpgrade() { refreshList(1); }
    void refreshEngineUpgrade() { refreshList(2); }
    void refreshDrillLevel(int level) { refreshLevel(level); }
    // Rebuilds the preview drill from these three levels.
    void setDrill(int drillLevel, int powerLevel, int engineLevel);
    // The sum of the three rows' power, as the drill uses it.
    int getPowerValue(int drillLevel, int powerLevel, int engineLevel) const;
    void setPowerText(int level) override;
    void clickDrill(eng::Ref* sender, eng::TouchEventType type) { clickRow(sender, type); }

    // In the preview.
    enum PreviewTag {
        kDrillBase = 10,
        kDrillHead = 11,
        kDrillEngine = 12,
        kDrillPower = 13,
        kCurrentTotal = 14,
        kLookedAtTotal = 19,
        kFirstCaption = 150,  // + kind
    };

private:
    struct Levels {
        int drill, power, engine;
    };

    LayerDrillUpgrade();
    // The player's three levels with the selected kind's replaced by `level`: what a row looked
    // at would make of the drill.
    Levels levelsWith(int level) const;
    void buildPreview(eng::Layout* panel) override;
    void preview(int level) override;
    void rebuildInScene() override;
};
