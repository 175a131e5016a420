// LayerFactoryUpgrade: the mining scene's pop-up for buying and switching the factory levels of the planet being mined.
#pragma once

#include "upgrade/LayerLineUpgrade.h"

// The current planet's factory table; the preview shows the factory and one worker icon per
// worker the level brings.
class LayerFactoryUpgrade final : public LayerLineUpgrade {
public:
    static eng::RefPtr<LayerFactoryUpgrade> create();
    const char* kind() const override { return "LayerFactoryUpgrade"; }

    void drawFactoryUpgrade() { drawList(0); }
    void refreshFactoryUpgrade() { refreshList(0); }
    void refreshFactoryLevel(int level) { refreshLevel(level); }
    void setFactory(int level);
    void clickFactory(eng::Ref* sender, eng::TouchEventType type) { clickRow(sender, type); }

    // How large the factory of a level is drawn in the preview.
    static float previewScale(int level);

    static constexpr int kFirstWorkerIcon = 60;  // in the preview, five of them

private:
    LayerFactoryUpgrade();
    void buildPreview(eng::Layout* panel) override;
    void preview(int level) override { setFactory(level); }
    void rebuildInScene() override;
};
