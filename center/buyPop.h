// buyPop: the dialog that buys one star pack through the device's store, waits for the store's answer and credits the stars.
#pragma once

#include "engine/Scene.h"

#include <cstdint>
#include <string>

namespace eng {
class Menu;
class MenuItemSprite;
class ProgressTimer;
class Text;
}

class GlobalString;
class MyInfoData;

// One pack of the store: what the shop lists and what the dialog sells. The texts are string numbers.
struct StarPack {
    const char* productId;
    int64_t stars;
    int label;    // the price on the shop's button
    int offer;    // the dialog's question
    int success;  // what the dialog says once the stars are in
};

// Offer -> waiting (the buy item deaf, the ring turning) -> result (OK in place of buy) -> closed.
// Only the answer to the dialog's own request counts, and only once: the store may repeat itself,
// and a pack must never be paid twice. The close works in every state but the moment between an
// answer and its effect, and a wait with no answer ends as a cancel after kStoreWaitSeconds.
class buyPop final : public eng::Layer {
public:
    static constexpr int kPacks = 5;
    // Null for an index that is no pack.
    static const StarPack* pack(int index);

    // Null for an index that is no pack.
    static eng::RefPtr<buyPop> create(int index);
    ~buyPop() override;
    const char* kind() const override { return "buyPop"; }

    enum class State { Offer, Waiting, Answered, Result };
    State getState() const { return state_; }
    int getIndex() const { return index_; }

    // ---- the menu's items and the store's answer
    void clickBuy(eng::Ref* sender);
    // "PAYMENT_DATA".
    void receiveBuy(eng::Ref* object);
    void paymentResult();
    void paymentErr();
    void clickOK(eng::Ref* sender);
    void clickClose(eng::Ref* sender);
    // The store never answered: the result look with the failure's text, nothing paid.
    void endWait();

    eng::Menu* getMenu() const { return menu_; }
    eng::MenuItemSprite* getBuyItem() const { return buy_; }
    eng::MenuItemSprite* getOkItem() const { return ok_; }
    eng::MenuItemSprite* getCloseItem() const { return close_; }
    eng::Text* getLabel() const { return label_; }
    eng::ProgressTimer* getRing() const { return ring_; }

    static constexpr const char* kBuyNotification = "BUYNOTIFY";
    static constexpr int kGroupTag = 0;
    static constexpr int kShadeTag = 1;
    static constexpr int kBackTag = 2;
    static constexpr int kMenuTag = 3;
    static constexpr int kCloseTag = 1010;
    static constexpr int kRingTag = 1011;
    static constexpr int kOkTag = 1012;
    static constexpr int kBuyTag = 1013;
    static constexpr int kLabelTag = 1014;
    // On the buy item.
    static constexpr int kPriceTag = 1;
    // Before every touch group, so while the dialog listens nothing under it can be touched.
    static constexpr int kMenuPriority = -128;
    // The history entry of a purchase.
    static constexpr int kHistoryKind = 2;
    static constexpr int kStringFailed = 500;
    static constexpr int kStringHistory = 605;
    // Room for a player going through the store's own purchase screen; a store silent for longer
    // is taken as gone.
    static constexpr float kStoreWaitSeconds = 60;

private:
    explicit buyPop(int index);
    void loadIni();
    // The result look: the ring gone, OK in place of buy.
    void showAnswered();
    // Gone from the shop, and "BUYNOTIFY" posted.
    void close();

    int index_;
    GlobalString* strings_;
    MyInfoData* myInfo_;
    State state_ = State::Offer;
    std::string message_;
    std::string historyText_;
    eng::Menu* menu_ = nullptr;
    eng::MenuItemSprite* buy_ = nullptr;
    eng::MenuItemSprite* ok_ = nullptr;
    eng::MenuItemSprite* close_ = nullptr;
    eng::Text* label_ = nullptr;
    eng::ProgressTimer* ring_ = nullptr;
};
