// LayerQuest: the mining scene's quest board: up to five quests of the chain with their progress, and the claim of each achieved one.
#pragma once

#include "upgrade/QuestBoard.h"

class CallerGame;

// The board as the mining scene shows it: the scene lights its quest button while something can
// be claimed, and shows the reward message and the new coins itself.
class LayerQuest final : public QuestBoard {
public:
    static eng::RefPtr<LayerQuest> create();
    const char* kind() const override { return "LayerQuest"; }

    void setParentNode(CallerGame* parent) { parent_ = parent; }
    // Quests the last drawing offered to claim.
    int getAchievedCount() const { return achieved_; }

protected:
    void listDrawn(int achieved) override;
    void refreshCoin() override;
    void showMessage(const std::string& text) override;

private:
    LayerQuest();

    CallerGame* parent_ = nullptr;
    int achieved_ = 0;
};
