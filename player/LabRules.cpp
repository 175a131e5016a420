// LabRules: what buying a research asks and changes in the player record: its next price, the refusals, the purchase and the miners' chain.
#include "player/LabRules.h"

#include "core/GameIds.h"
#include "data/LabData.h"
#include "player/MyInfoData.h"
#include "player/MyLab.h"

// Needs both the table row and the player's own record of the research; if either is missing there
// is nothing to buy. refusal and buy both start from this price, so the amount checked is the
// amount paid.
std::optional<LabRules::Price> LabRules::nextPrice(const MyInfoData& record, const LabData& lab, int id) {
    const LabBase* base = lab.getData(id);
    const MyLab* mine = record.getLabData(id);
    if (!base || !mine || mine->state == LabState::Locked) return std::nullopt;
    switch (base->type) {
    case Stepped: {
        // The step shown is the step paid: each carries its own currency, whatever the last one's.
        const LabUpgradeBase* step = base->upgrades.get(mine->level + 1);
        // A research at level 3 looks up step 4 here; when the table has no such step, the last
        // one has been reached.
        if (!step) return std::nullopt;
        return Price{step->currency != 0, step->price};
    }
    case OneOff:
        if (mine->state == LabState::Researched) return std::nullopt;
        return Price{base->currency != 0, base->price};
    case Stacking:
        return Price{base->currency != 0, base->price};
    default:
        return std::nullopt;
    }
}

int LabRules::refusal(const MyInfoData& record, const LabData& lab, int id) {
    const std::optional<Price> price = nextPrice(record, lab, id);
    if (!price) return 0;
    const int64_t held = price->stars ? record.info.star : record.info.coin;
    // Holding exactly the price is enough: 500 coins buy a research of 500.
    if (held < price->amount) return price->stars ? kStarsShort : kCoinsShort;
    const LabBase* base = lab.getData(id);
    // base needs no null check, because a price exists only for an id with both a table row and a
    // record. A count of 60 may still grow to 80; at 80 the purchase is refused.
    if (base->type == Stacking && record.getLabData(id)->count >= kStackMax) return kStackFull;
    return 0;
}

LabRules::Purchase LabRules::buy(MyInfoData& record, const LabData& lab, int id) {
    Purchase result;
    const std::optional<Price> price = nextPrice(record, lab, id);
    if (!price) return result;
    result.message = refusal(record, lab, id);
    // Leaving here, before the first write to the record, is what makes a refusal change nothing.
    if (result.message != 0) return result;

    if (price->stars) record.addStar(-price->amount);
    else record.addCoin(-price->amount);
    result.bought = true;
    result.paid = *price;

    const LabBase* base = lab.getData(id);
    MyLab* mine = record.getLabData(id);
    // Set for a step or a stack too; nextPrice asks about Researched for one-offs alone, so the
    // other kinds stay open to further purchases.
    mine->state = LabState::Researched;
    switch (base->type) {
    case Stepped:
        mine->level += 1;
        result.message = kBoughtMore;
        break;
    case Stacking:
        mine->count += kStackStep;
        result.message = kBoughtMore;
        break;
    default:
        result.message = kBoughtOnce;
        if (price->stars && isChainMiner(id)) {
            MyLab* next = record.getLabData(id + 1);
            if (next && next->state == LabState::Locked) {
                next->state = LabState::Available;
                result.opened = id + 1;
            }
        }
        break;
    }
    return result;
}

bool LabRules::fixChain(MyInfoData& record) {
    bool opened = false;
    for (int i = Research::FirstWorker; i < Research::LastWorker; ++i) {
        const MyLab* mine = record.getLabData(i);
        MyLab* next = record.getLabData(i + 1);
        // A miner opened here becomes Available, not Researched, so the next turn of the loop does
        // not open the one after it.
        if (mine && next && mine->state == LabState::Researched && next->state == LabState::Locked) {
            next->state = LabState::Available;
            opened = true;
        }
    }
    return opened;
}

int LabRules::descValue(const LabData& lab, const MyLab& mine, int id) {
    const LabUpgradeBase* step = lab.getUpgradeData(id, mine.level);
    const int value = step ? step->value : 0;
    // Integer division drops the rest: 9000 seconds give 2 hours.
    if (id == Research::CargoAmplifier) return value / 3600;
    if (id == Research::Collector) return value / 60;
    return value;
}

bool LabRules::looksResearched(const MyLab& mine, int id) {
    if (mine.state != LabState::Researched) return false;
    if (id == Research::AutoRepair || id == Research::Cannon) return mine.count >= 1;
    return true;
}

// The last miner is left out because buy opens id + 1, which must still be a miner.
bool LabRules::isChainMiner(int id) { return id >= Research::FirstWorker && id < Research::LastWorker; }
