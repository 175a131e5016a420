// LayerResource: the research centre's exchange: every planet's stock of a resource turned into coins.
#include "upgrade/LayerResource.h"

#include "core/CallerCenter.h"
#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "data/LabData.h"
#include "player/MyInfoData.h"
#include "player/SaleRules.h"
#include "widgets/LayerMessage.h"

namespace {

// The exchange's messages speak of a mineral or of an oopart.
constexpr int kMineralDone = 321;
constexpr int kOopartsDone = 322;
constexpr int kMineralNone = 323;
constexpr int kOopartsNone = 324;

}  // namespace

eng::RefPtr<LayerResource> LayerResource::create() { return eng::RefPtr<LayerResource>(new LayerResource()); }

LayerResource::LayerResource()
    : ResourceBoard({.titleString = 154,
                     .itemTag = kItemTag,
                     .descTag = kDescTag,
                     .closeLayerTag = kCloseLayerTag,
                     .currencyPicture = "game_ui_coin.png",
                     .buttonString = 170}),
      labs_(Singleton<LabData>::instance()) {
    // Kept for the screen's life: showLayer() rebuilds only the board, the detail and the close.
    auto message = LayerMessage::create();
    message_ = message.get();
    addChild(message, kLayerMessage, kLayerMessage);
    showLayer();
}

int64_t LayerResource::itemNumber(int r) const { return myInfo_->getAllPlanetResourceQt(r); }

// What the stock is worth before the refinery: the exchange alone applies the multiplier.
int64_t LayerResource::descNumber(int r) const { return SaleRules::worth(*resources_, r, myInfo_->getAllPlanetResourceQt(r), 1); }

void LayerResource::refreshLayer() { refreshItemNumbers(); }

void LayerResource::clickChange(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || getSelected() < 0) return;
    const int selected = getSelected();
    const bool ooparts = selected >= kFirstOoparts;
    const int64_t total = myInfo_->getAllPlanetResourceQt(selected);
    if (total <= 0) {
        message_->showMessageByID(ooparts ? kOopartsNone : kMineralNone);
        return;
    }
    Sound::playEffect("fx/fx_coin.mp3");
    SaleRules::exchange(*myInfo_, *resources_, *labs_, selected);

    refreshLayer();
    // Its stock is gone; the button stays chosen, and touching it again shows the 0 left.
    removeDesc();
    if (parent_) parent_->refreshCoin();
    message_->showMessageByID(ooparts ? kOopartsDone : kMineralDone);
    myInfo_->saveMyInfo();
}
