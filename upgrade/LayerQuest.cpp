// LayerQuest: the mining scene's quest board: up to five quests of the chain with their progress, and the claim of each achieved one.
#include "upgrade/LayerQuest.h"

#include "core/CallerGame.h"

eng::RefPtr<LayerQuest> LayerQuest::create() { return eng::RefPtr<LayerQuest>(new LayerQuest()); }

LayerQuest::LayerQuest() : QuestBoard(SaveClaim::AfterMessage) { showLayer(); }

void LayerQuest::listDrawn(int achieved) {
    achieved_ = achieved;
    if (parent_) parent_->resetQuestBtn(achieved > 0);
}

void LayerQuest::refreshCoin() {
    if (parent_) parent_->refreshCoin();
}

void LayerQuest::showMessage(const std::string& text) {
    if (parent_) parent_->showMessage(text);
}
