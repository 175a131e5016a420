// LayerConnect: the research centre's mission chain: the quest board as the centre shows it.
#include "upgrade/LayerConnect.h"

#include "core/CallerCenter.h"
#include "widgets/LayerMessage.h"

eng::RefPtr<LayerConnect> LayerConnect::create() { return eng::RefPtr<LayerConnect>(new LayerConnect()); }

LayerConnect::LayerConnect() : QuestBoard(SaveClaim::BeforeMessage) {
    // Kept for the screen's life: showLayer() rebuilds only the board and its close button.
    auto message = LayerMessage::create();
    message_ = message.get();
    addChild(message, kLayerMessage, kLayerMessage);
    showLayer();
}

void LayerConnect::refreshCoin() {
    if (parent_) parent_->refreshCoin();
}

void LayerConnect::showMessage(const std::string& text) { message_->showMessage(text); }
