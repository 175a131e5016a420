// LayerFactoryUpgrade: the mining scene's pop-up for buying and switching the factory levels of the planet being mined.
#include "upgrade/LayerFactoryUpgrade.h"

#include "core/UtilImage.h"
#include "game/CallerGame.h"
#include "player/MyInfoData.h"

#include "engine/ui/Layout.h"

using namespace eng;

RefPtr<LayerFactoryUpgrade> LayerFactoryUpgrade::create() { return RefPtr<LayerFactoryUpgrade>(new LayerFactoryUpgrade()); }

LayerFactoryUpgrade::LayerFactoryUpgrade()
    : LayerUpgrade({{{UpgradeRules::Factory, 105, 247}}, 20, 315, "game_ui_s_menu_select.png", "game_ui_s_menu_select.png"}) {
    build();
}

void LayerFactoryUpgrade::buildPreview(Layout* panel) {
    buildLinePreview(panel, "gme_ui_speed.png", 110);
    for (int i = 0; i < 5; ++i)
        UtilImage::createUIImage(panel, "game_ui_worker.png", true, kFirstWorkerIcon + i, kFirstWorkerIcon + i, false,
                                 118 + 42.0f * static_cast<float>(i), 110, 0, 0.7f);
    setFactory(myInfo_->getCurrentFactoryLevel());
}

// The larger buildings of the high levels would not fit the panel at full size.
float LayerFactoryUpgrade::previewScale(int level) {
    if (level >= 25) return 0.4f;
    if (level >= 12) return 0.5f;
    if (level == 11) return 0.7f;
    if (level >= 8) return 0.8f;
    return 1;
}

// The same steps as the workers the scene sets walking: one more every eight levels.
int LayerFactoryUpgrade::workerIcons(int level) {
    if (level <= 7) return 1;
    if (level <= 15) return 2;
    if (level <= 23) return 3;
    if (level <= 31) return 4;
    return 5;
}

void LayerFactoryUpgrade::setFactory(int level) {
    showBuilding("factory2", {186, 281}, previewScale(level), level);
    const int shown = workerIcons(level);
    for (int i = 0; i < 5; ++i)
        if (Node* icon = preview_->getChildByTag(kFirstWorkerIcon + i)) icon->setVisible(i < shown);
}

void LayerFactoryUpgrade::rebuildInScene() {
    if (!parent_) return;
    parent_->setFactory();
    parent_->resetWorker();
}
