// LayerQuest: the mining scene's quest board: up to five quests of the chain with their progress, and the claim of each achieved one.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

#include <functional>

class CallerGame;
class GlobalString;
class MyInfoData;
class QuestData;

namespace eng {
class Button;
class Layout;
class TouchGroup;
class Widget;
}

// Built once with the scene and kept disabled (neither drawn nor touchable) until opened. What a
// quest's condition is and what its line says come from QuestRules, which the research centre's
// board shares. A claim flies for 1.384 s before it pays; the busy flag holds every other claim
// off until the board is redrawn.
class LayerQuest final : public eng::Layer {
public:
    static eng::RefPtr<LayerQuest> create();
    const char* kind() const override { return "LayerQuest"; }

    void setParentNode(CallerGame* parent) { parent_ = parent; }
    // Where claiming the last mission leads: set by the scene, which knows how to leave.
    void setEndingPath(std::function<void()> path) { endingPath_ = std::move(path); }

    // Builds the whole board afresh, close button included.
    void showLayer();
    // Evaluates the quests on the board again and redraws their list.
    void showLayerDetail();
    void setEnable(bool enable);
    bool isEnable() const { return enabled_; }

    void clickComplete(eng::Ref* sender, eng::TouchEventType type);
    // The claim button has popped in: it pulses until touched.
    void endBtnShow(eng::Node* button);
    // The claim button has flown to the emblem: the claim is paid.
    void endBtnShow2(eng::Node* button);

    // Replaced by each showLayer(), so the owner wires it after that call.
    eng::Widget* getCloseButton() const { return close_; }
    eng::Layout* getBoard() const { return board_; }
    int getAchievedCount() const { return achieved_; }
    bool isBusy() const { return busy_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;
    // In the board.
    static constexpr int kFrameTag = 1;
    static constexpr int kSubjectTag = 3;
    static constexpr int kSubjectTextTag = 4;
    static constexpr int kEmblemTag = 5;
    static constexpr int kQuestNumberTag = 6;
    // Slot k of the board: its left strip 10 + k, its main strip 20 + k, its claim button 30 + k
    // and the claim button's emblem copy 70 + k.
    static constexpr int kLeftStripTag = 10;
    static constexpr int kStripTag = 20;
    static constexpr int kClaimTag = 30;
    static constexpr int kEmblemCopyOffset = 40;
    static constexpr int kSlots = 5;
    // On a main strip.
    static constexpr int kRewardBoxTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kProgressTag = 3;
    static constexpr int kPlanetIconTag = 4;
    static constexpr int kKindIconTag = 5;
    static constexpr int kRewardIconTag = 6;
    static constexpr int kRewardNumberTag = 7;

    // Seconds from the touch on a claim button to the payment.
    static constexpr double kClaimSeconds = 1.384;

private:
    LayerQuest();

    void addStrip(int slot, int index, int status, float y);

    GlobalString* strings_;
    QuestData* questData_;
    MyInfoData* myInfo_;
    CallerGame* parent_ = nullptr;
    std::function<void()> endingPath_;
    bool enabled_ = true;
    bool busy_ = false;
    int achieved_ = 0;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
