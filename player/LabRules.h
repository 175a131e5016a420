// LabRules: what buying a research asks and changes in the player record: its next price, the refusals, the purchase and the miners' chain.
#pragma once

#include <cstdint>
#include <optional>

class LabBase;
class LabData;
class MyInfoData;
class MyLab;

// The lab screen keeps the widgets and the order of the effects; every decision about coins,
// stars, states, steps and stacks is here, so it can be checked without a screen.
class LabRules {
public:
    // LabBase::type.
    enum Kind { OneOff = 0, Stepped = 1, Stacking = 2 };

    // What the next purchase of a research costs. A stepped research's steps may each be in
    // coins or in stars, so the currency travels with the price.
    struct Price {
        bool stars = false;
        int64_t amount = 0;
    };

    // What a purchase did: the string of its message (325 a one-off bought, 326 a step or a stack,
    // 203 coins short, 204 stars short, 205 the stack full, 0 nothing to buy), and when bought,
    // what was paid and the miner it opened at once (-1 for none).
    struct Purchase {
        int message = 0;
        bool bought = false;
        Price paid;
        int opened = -1;
    };

    static constexpr int kBoughtOnce = 325;
    static constexpr int kBoughtMore = 326;
    static constexpr int kCoinsShort = 203;
    static constexpr int kStarsShort = 204;
    static constexpr int kStackFull = 205;
    // A stacking research grows by this much per purchase, up to kStackMax.
    static constexpr int kStackStep = 20;
    static constexpr int kStackMax = 80;

    // The price the buy button shows, or none when there is nothing to buy: a locked research, a
    // one-off already bought, a stepped research on its last step. A full stack still shows its
    // price; the refusal comes with the purchase.
    static std::optional<Price> nextPrice(const MyInfoData& record, const LabData& lab, int id);
    // 0 when the purchase may go ahead, else the refusal's string. Funds are asked first, so a full
    // stack that cannot be paid for is refused for the money.
    static int refusal(const MyInfoData& record, const LabData& lab, int id);
    // Pays in the currency shown and moves the research on; a refusal changes nothing. A miner
    // bought with stars opens the next miner at once; one bought with coins leaves it to
    // fixChain. The caller saves.
    static Purchase buy(MyInfoData& record, const LabData& lab, int id);

    // Every miner bought opens the next one, if still locked. True when one was opened.
    static bool fixChain(MyInfoData& record);

    // The number a stepped research's description is formatted with: the current step's value,
    // research 8's seconds as whole hours and research 11's as whole minutes.
    static int descValue(const LabData& lab, const MyLab& mine, int id);
    // Whether the grid shows the research as bought: a charge research (13, 14) with no charge
    // left looks available again, to invite the next purchase.
    static bool looksResearched(const MyLab& mine, int id);

private:
    static bool isChainMiner(int id);
};
