// LayerFactoryUpgrade: the mining scene's pop-up for buying and switching the factory levels of the planet being mined.
#include "upgrade/LayerFactoryUpgrade.h"

#include "core/CallerGame.h"
#include "core/UtilImage.h"

#include "engine/ui/Layout.h"

using namespace eng;

RefPtr<LayerFactoryUpgrade> LayerFactoryUpgrade::create() { return RefPtr<LayerFactoryUpgrade>(new LayerFactoryUpgrade()); }

LayerFactoryUpgrade::LayerFactoryUpgrade()
    : LayerLineUpgrade(UpgradeRules::Factory, 105, {"factory2", {186, 281}, "gme_ui_speed.png", 110}) {
    build();
}

void LayerFactoryUpgrade::buildPreview(Layout* panel) {
    // Before the building: drawing it shows as many of them as the level has workers.
    for (int i = 0; i < 5; ++i)
        UtilImage::createUIImage(panel, "game_ui_worker.png", true, kFirstWorkerIcon + i, kFirstWorkerIcon + i, false,
                                 118 + 42.0f * static_cast<float>(i), 110, 0, 0.7f);
    LayerLineUpgrade::buildPreview(panel);
}

// The larger factories of the high levels would not fit the panel at full size.
float LayerFactoryUpgrade::previewScale(int level) {
    if (level >= 25) return 0.4f;
    if (level >= 12) return 0.5f;
    if (level == 11) return 0.7f;
    if (level >= 8) return 0.8f;
    return 1;
}

void LayerFactoryUpgrade::setFactory(int level) {
    showBuilding(previewScale(level), level);
    const int shown = UpgradeRules::workerCount(level);
    for (int i = 0; i < 5; ++i)
        if (Node* icon = preview_->getChildByTag(kFirstWorkerIcon + i)) icon->setVisible(i < shown);
}

void LayerFactoryUpgrade::rebuildInScene() {
    if (!parent_) return;
    parent_->setFactory();
    parent_->resetWorker();
}
