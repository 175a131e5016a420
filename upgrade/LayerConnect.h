// LayerConnect: the research centre's mission chain: the quest board as the centre shows it.
#pragma once

#include "upgrade/QuestBoard.h"

class CallerCenter;
class LayerMessage;

// The board as the centre shows it: there is no quest button to light, so nothing is counted;
// the reward message goes on a message layer of the screen's own, and the claim is saved before
// it is told. Built once with the centre and kept disabled until opened.
class LayerConnect final : public QuestBoard {
public:
    static eng::RefPtr<LayerConnect> create();
    const char* kind() const override { return "LayerConnect"; }

    void setParentNode(CallerCenter* parent) { parent_ = parent; }
    LayerMessage* getLayerMessage() const { return message_; }

    static constexpr int kLayerMessage = 19000;

protected:
    void listDrawn(int) override {}
    void refreshCoin() override;
    void showMessage(const std::string& text) override;

private:
    LayerConnect();

    CallerCenter* parent_ = nullptr;
    LayerMessage* message_ = nullptr;
};
