// LayerCargoUpgrade: the mining scene's pop-up for buying cargo levels; its screen content comes later.
#include "upgrade/LayerCargoUpgrade.h"

#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Static.h"
#include "core/UtilImage.h"
#include "game/CallerGame.h"

#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

eng::RefPtr<LayerCargoUpgrade> LayerCargoUpgrade::create() { return eng::RefPtr<LayerCargoUpgrade>(new LayerCargoUpgrade()); }

LayerCargoUpgrade::LayerCargoUpgrade() {
    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    closePanel_ = UtilImage::createLayout(root.get(), kClosePanelTag, kClosePanelTag, 783, 572, 176, 68, true, false);
    UtilImage::createUIImage(closePanel_, "game_ui_exit.png", true, 1, 1, true, 88, 34, 0, 1);
    closePanel_->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) { clickClose(sender, type); });
}

void LayerCargoUpgrade::showLayer(bool show, int kind, bool animate) {
    (void)animate;
    selectedKind_ = kind;
    open_ = show;
    setPositionY(show ? 0.0f : -960.0f);
    closePanel_->setVisible(show);
}

void LayerCargoUpgrade::clickClose(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended || !open_) return;
    Sound::playEffect("fx/fx_touch.mp3");
    showLayer(false, selectedKind_, false);
    // The scene set the lock when it opened this screen; whoever closes the screen lifts it.
    Singleton<Static>::instance()->isPopupOpen = false;
    if (parent_) parent_->delegateCloseUpgradeView();
}
