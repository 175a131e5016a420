// The quest board's reading of the chain: whether each quest's condition holds, what its progress line says, and what a claim pays and moves on.
#include "player/QuestRules.h"

#include "core/GameIds.h"
#include "core/Util.h"
#include "data/QuestData.h"
#include "data/QuestType.h"
#include "player/MyInfoData.h"
#include "player/MyLab.h"
#include "player/UpgradeRules.h"

namespace {

// Only for the level quests (types 0 to 4), whose targetId names the planet.
int level(const MyInfoData& player, const Quest& quest) {
    return UpgradeRules::level(player, UpgradeRules::lineOf(static_cast<QuestType::Type>(quest.type)), static_cast<int>(quest.targetId));
}

int64_t depth(const MyInfoData& player, const Quest& quest) {
    const MyPlanet* planet = player.getPlanetInfo(static_cast<int>(quest.targetId));
    // A planet with no record counts as depth 0 instead of being dereferenced.
    return planet ? planet->meter : 0;
}

// A range test, so it depends on the counted types staying contiguous: a type numbered between
// these two would be treated as counted and skipped by evaluate().
bool isCounted(int type) { return type >= QuestType::BreakdownEnd && type <= QuestType::WeatherTap; }

// The price of a coin or mineral quest, then its reward.
void pay(MyInfoData& player, const Quest& quest) {
    if (quest.type == QuestType::HaveCoin) player.addCoin(-quest.target);
    if (quest.type == QuestType::HaveResource) player.minusResourceForPlanets(static_cast<int>(quest.targetId), quest.target);
    // The last mission's reward column holds the marker "end" (read as -999), not a reward.
    if (quest.isEnd) return;
    if (quest.rewardType == 0) player.addCoin(quest.reward);
    if (quest.rewardType != 1) return;
    // The chain may name a research the player has already bought; taking it back to
    // "available" would lose the purchase, and the save would keep the loss.
    if (MyLab* lab = player.getLabData(static_cast<int>(quest.reward)); lab && lab->state < LabState::Available)
        lab->state = LabState::Available;
}

}  // namespace

bool QuestRules::isMet(const MyInfoData& player, const Quest& quest, const MyQuest& mine) {
    switch (quest.type) {
        // Levels compare with the low 32 bits of the target, as the reports do.
        case QuestType::DrillLevel:
        case QuestType::PowerLevel:
        case QuestType::EngineLevel:
        case QuestType::FactoryLevel:
        // Equality, not a minimum: with a target of 5, level 6 does not meet the quest.
        case QuestType::CargoLevel: return level(player, quest) == static_cast<int>(quest.target);
        case QuestType::HaveCoin: return player.info.coin >= quest.target;
        case QuestType::HaveResource:
            return player.getAllPlanetResourceQt(static_cast<int>(quest.targetId)) >= quest.target;
        case QuestType::Depth: return depth(player, quest) >= quest.target;
        // Counted types have no live condition to test, so the stored status is the answer.
        default: return mine.status == QuestStatus::Achieved;
    }
}

int QuestRules::evaluate(const MyInfoData& player, const Quest& quest, MyQuest& mine) {
    if (isCounted(quest.type)) return mine.status;
    // Only what is on the board moves: a claimed quest stays claimed.
    if (mine.status != QuestStatus::Active && mine.status != QuestStatus::Achieved) return mine.status;
    // Works in both directions. With a target of 5000 coins, reaching 5000 gives Achieved;
    // spending down to 4200 gives Active again at the next call.
    mine.status = isMet(player, quest, mine) ? QuestStatus::Achieved : QuestStatus::Active;
    return mine.status;
}

std::string QuestRules::progressText(const MyInfoData& player, const Quest& quest, const MyQuest& mine) {
    // Narrowed as in isMet(), so a level line shows the very number that was compared. The wider
    // types below print the full 64-bit target.
    const int target = static_cast<int>(quest.target);
    switch (quest.type) {
        case QuestType::DrillLevel:
        case QuestType::PowerLevel:
        case QuestType::EngineLevel: return Util::format("No.%d / No.%d", level(player, quest), target);
        case QuestType::FactoryLevel:
        case QuestType::CargoLevel: return Util::format("Lv.%d / Lv.%d", level(player, quest), target);
        case QuestType::HaveCoin: return Util::format("%lld / %lld", player.info.coin, quest.target);
        case QuestType::HaveResource:
            return Util::format("%lld / %lld", player.getAllPlanetResourceQt(static_cast<int>(quest.targetId)), quest.target);
        case QuestType::Depth:
            // Metres shown as kilometres with one decimal, which rounds: 1999 of 2000 reads "2.0Km
            // / 2.0Km" although isMet() still says no.
            return Util::format("%.1fKm / %.1fKm", static_cast<double>(depth(player, quest)) / 1000.0,
                                static_cast<double>(quest.target) / 1000.0);
        // Counted quests show their stored counter, since nothing in the player's levels or stocks
        // can reproduce it.
        default: return Util::format("%lld / %lld", mine.progress, quest.target);
    }
}

std::string QuestRules::rewardMessage(const Quest& quest) {
    // Only reward type 0 passes through the formatter; other messages are returned untouched, so a
    // percent sign in them stays literal.
    if (quest.rewardType == 0) return Util::format(quest.rewardMsg.c_str(), quest.reward);
    return quest.rewardMsg;
}

QuestRules::Claim QuestRules::claim(MyInfoData& player, const QuestData& table, int index) {
    Claim result;
    // The chain moves on only from a quest on the board, and only such a quest is paid: paying
    // one off the board and moving on would skip a quest.
    if (!player.retireQuest(index)) return result;
    result.claimed = true;
    if (const Quest* quest = table.getQuest(index)) {
        pay(player, *quest);
        result.message = rewardMessage(*quest);
    }
    return result;
}
