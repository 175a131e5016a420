// The price resources fetch in coins: the table's sale price, times the refinery's multiplier while it runs.
#include "player/SaleRules.h"

#include "core/Amount.h"
#include "core/GameIds.h"
#include "data/LabData.h"
#include "data/ResourceData.h"
#include "player/MyInfoData.h"
#include "player/MiningRules.h"
#include "player/MyLab.h"
#include "player/MyPlanetResource.h"
#include "player/MyResource.h"

bool SaleRules::isRefineryOn(const MyLab* refinery) {
    return refinery && refinery->state == LabState::Researched && refinery->ampState == AmpState::Running;
}

// The null test sits inside isRefineryOn, so refinery->level is read only after that call has
// returned true.
int SaleRules::refineryMultiplier(const MyLab* refinery, const LabData& labs) {
    if (!isRefineryOn(refinery)) return 1;
    const LabUpgradeBase* row = labs.getUpgradeData(Research::Refinery, refinery->level);
    return row ? row->value : 1;
}

// The unit price is raised first, then multiplied by the quantity: price 5, multiplier 3 and 100
// units give 15, then 1500. Both products go through Amount::multiply, so neither step can
// overflow.
int64_t SaleRules::worth(const ResourceData& resources, int id, int64_t qt, int64_t multiplier) {
    const int64_t price = Amount::multiply(resources.getSalePrice(id), multiplier);
    return Amount::multiply(qt, price);
}

// The multiplier is the caller's choice and the refinery is not consulted here, unlike in
// exchange.
SaleRules::Sale SaleRules::sellPlanet(MyInfoData& player, const ResourceData& resources, int64_t multiplier) {
    Sale sale;
    const MyPlanetResource* stock = player.info.planetResources.get(player.info.planet);
    if (!stock) return sale;
    for (int id = 0; id < MiningRules::kResourceCount; ++id) {
        MyResource* held = stock->resources.get(id);
        if (!held || held->locked == 1) continue;
        const int64_t credit = worth(resources, id, held->qt, multiplier);
        player.addCoin(credit);
        sale.coins = Amount::add(sale.coins, credit);
        sale.sold = Amount::add(sale.sold, held->qt);
        // Emptied last, because the credit and the sold count above both read this quantity.
        held->qt = 0;
    }
    return sale;
}

int64_t SaleRules::exchange(MyInfoData& player, const ResourceData& resources, const LabData& labs, int id) {
    // Read once, so the amount priced and the amount removed below are the same number even though
    // the stock is spread over several planets.
    const int64_t total = player.getAllPlanetResourceQt(id);
    if (total <= 0) return 0;
    const int64_t gain = worth(resources, id, total, refineryMultiplier(player.getLabData(Research::Refinery), labs));
    player.addCoin(gain);
    player.minusAllPlanetResource(id, total);
    return gain;
}
