// LayerBuy: the mining scene's pop-up that sells each resource in a fixed pack for stars, into the stock of the planet being mined.
#include "upgrade/LayerBuy.h"

#include "core/CallerGame.h"
#include "core/Sound.h"
#include "data/ResourceData.h"
#include "player/MyInfoData.h"
#include "player/StarPurchase.h"

// Sells the selected resource's pack for stars, on top of a ResourceBoard that is given the tags,
// strings and pictures. The board asks itemNumber and descNumber for its figures, while
// clickChange leaves both the price check and the exchange to StarPurchase. Afterwards it
// refreshes the scene and saves the player.
eng::RefPtr<LayerBuy> LayerBuy::create() { return eng::RefPtr<LayerBuy>(new LayerBuy()); }

LayerBuy::LayerBuy()
    : ResourceBoard({.titleString = 320,
                     .itemTag = kItemTag,
                     .descTag = kDescTag,
                     .closeLayerTag = kCloseLayerTag,
                     .currencyPicture = "game_ui_star3.png",
                     .buttonString = 104}) {
    // Called here because virtual calls reach this class's overrides only once the base
    // constructor has finished.
    showLayer();
}

int64_t LayerBuy::itemNumber(int r) const { return resources_->getResCount(r); }

int64_t LayerBuy::descNumber(int r) const { return resources_->getStarCount(r); }

void LayerBuy::clickChange(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || getSelected() < 0) return;
    const int selected = getSelected();
    if (!StarPurchase::canBuy(*myInfo_, *resources_, selected)) {
        if (parent_) parent_->showMessageInt(600);
        return;
    }
    Sound::playEffect("fx/fx_coin.mp3");
    StarPurchase::buy(*myInfo_, *resources_, selected);
    if (parent_) {
        parent_->refreshMineralQt();
        parent_->refreshStar();
    }
    // Saved before the success message and outside the parent check, so a purchase is kept even
    // when no scene is attached.
    myInfo_->saveMyInfo();
    if (parent_) parent_->showMessageInt(601);
}
