// CubeNotice: what the player is told of a treasure cube's prize: the message, the number it changed redrawn and the history entry.
#include "game/CubeNotice.h"

#include "core/Singleton.h"
#include "core/Util.h"
#include "data/GlobalString.h"
#include "data/ResourceData.h"
#include "core/CallerGame.h"
#include "player/HistoryData.h"

namespace {

// The history screen draws an entry of kind 3 + id with the picture of resource id.
constexpr int kResourceHistoryKind = 3;
constexpr int kCoinsHistoryKind = 1;
constexpr int kStarsHistoryKind = 2;

}  // namespace

void CubeNotice::tell(const MiningRules::CubePrize& prize, const Texts& texts, CallerGame* scene,
                      const std::function<void(const std::string&)>& show) {
    const GlobalString* strings = Singleton<GlobalString>::instance();
    HistoryData* history = Singleton<HistoryData>::instance();
    const int64_t amount = prize.amount;
    switch (prize.kind) {
    case MiningRules::CubeKind::Find: {
        const std::string& name = Singleton<ResourceData>::instance()->getResourceName(prize.resource);
        show(Util::format(strings->getString(200), name.c_str(), amount));
        if (scene) scene->refreshMineralQt();
        history->addHistory(Util::format(strings->getString(texts.find), amount).c_str(),
                            kResourceHistoryKind + prize.resource, amount);
        break;
    }
    case MiningRules::CubeKind::Coins:
        show(Util::format(strings->getString(201), amount));
        if (scene) scene->refreshCoin();
        history->addHistory(Util::format(strings->getString(texts.coins), amount).c_str(), kCoinsHistoryKind, amount);
        break;
    case MiningRules::CubeKind::Stars:
        show(Util::format(strings->getString(202), amount));
        if (scene) scene->refreshStar();
        history->addHistory(Util::format(strings->getString(texts.stars), amount).c_str(), kStarsHistoryKind, amount);
        break;
    }
}
