// QuestBoard: the quest chain as a board: up to five quests with their progress, and the claim of each achieved one, drawn and paid alike wherever it is shown.
#pragma once

#include "core/PopupLayer.h"

#include "engine/Event.h"

#include <string>

class GlobalString;
class MyInfoData;
class QuestData;

namespace eng {
class Button;
class Layout;
class TouchGroup;
class Widget;
}

// The mining scene and the research centre show the same chain from the same player record, so
// a claim made on one is gone from the other. What differs between them (who is told about the
// coins and the claimable count, where the reward message goes, when the claim is saved) is left
// to the screen deriving from this. Built once with its scene and kept disabled (neither drawn nor
// touchable) until opened. What a quest's condition is and what its line says come from
// QuestRules. A claim flies for 1.384 s before it pays; the busy flag holds every other claim off
// until the board is redrawn.
class QuestBoard : public PopupLayer {
public:
    // Builds the whole board afresh, close button included.
    void showLayer() override;
    // Evaluates the quests on the board again and redraws their list.
    void showLayerDetail();
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }

    void clickComplete(eng::Ref* sender, eng::TouchEventType type);
    // The claim button has popped in: it pulses until touched.
    void endBtnShow(eng::Node* button);
    // The claim button has flown to the emblem: the claim is paid.
    void endBtnShow2(eng::Node* button);

    // Replaced by each showLayer(), so the owner wires it after that call.
    eng::Widget* getCloseButton() const override { return close_; }
    eng::Layout* getBoard() const { return board_; }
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

protected:
    // When a paid claim is saved: before the reward message (and its sound), or after it.
    enum class SaveClaim { BeforeMessage, AfterMessage };
    explicit QuestBoard(SaveClaim saveClaim);

    // The list has been drawn; `achieved` of its quests can be claimed.
    virtual void listDrawn(int achieved) = 0;
    // A claim has been paid: the coins shown by the owner are out of date.
    virtual void refreshCoin() = 0;
    virtual void showMessage(const std::string& text) = 0;

private:
    // Draws slot `slot`; true when it holds a claim button.
    bool addStrip(int slot, int index, int status, float y);

    GlobalString* strings_;
    QuestData* questData_;
    MyInfoData* myInfo_;
    SaveClaim saveClaim_;
    bool enabled_ = true;
    bool busy_ = false;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
};
