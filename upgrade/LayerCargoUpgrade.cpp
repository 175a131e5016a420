// LayerCargoUpgrade: the mining scene's pop-up for buying and switching the cargo levels of the planet being mined.
#include "upgrade/LayerCargoUpgrade.h"

#include "game/CallerGame.h"
#include "player/MyInfoData.h"

using namespace eng;

RefPtr<LayerCargoUpgrade> LayerCargoUpgrade::create() { return RefPtr<LayerCargoUpgrade>(new LayerCargoUpgrade()); }

LayerCargoUpgrade::LayerCargoUpgrade()
    : LayerUpgrade({{{UpgradeRules::Cargo, 106, 247}}, 20, 316, "game_ui_s_menu_select.png", "game_ui_s_menu_select.png"}) {
    build();
}

void LayerCargoUpgrade::buildPreview(Layout* panel) {
    buildLinePreview(panel, "game_ui_capacity.png", 100);
    setCargo(myInfo_->getCurrentCargoLevel());
}

void LayerCargoUpgrade::setCargo(int level) { showBuilding("cargo2", {186, 200}, previewScale(level), level); }

// A larger store changes nothing about the workers, so unlike the factory there is no reset.
void LayerCargoUpgrade::rebuildInScene() {
    if (parent_) parent_->setCargo();
}
