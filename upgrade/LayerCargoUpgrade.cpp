// LayerCargoUpgrade: the mining scene's pop-up for buying and switching the cargo levels of the planet being mined.
#include "upgrade/LayerCargoUpgrade.h"

#include "core/CallerGame.h"

eng::RefPtr<LayerCargoUpgrade> LayerCargoUpgrade::create() { return eng::RefPtr<LayerCargoUpgrade>(new LayerCargoUpgrade()); }

LayerCargoUpgrade::LayerCargoUpgrade()
    : LayerLineUpgrade(UpgradeRules::Cargo, 106, {"cargo2", {186, 200}, "game_ui_capacity.png", 100}) {
    build();
}

// A larger store changes nothing about the workers, so unlike the factory there is no reset.
void LayerCargoUpgrade::rebuildInScene() {
    if (parent_) parent_->setCargo();
}
