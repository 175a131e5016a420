// The mineral purchase's rule: a resource's pack for its price in stars, into the stock of the planet being mined.
#include "player/StarPurchase.h"

#include "data/ResourceData.h"
#include "player/MyInfoData.h"

bool StarPurchase::canBuy(const MyInfoData& player, const ResourceData& resources, int id) {
    return player.info.star >= resources.getStarCount(id);
}

bool StarPurchase::buy(MyInfoData& player, const ResourceData& resources, int id) {
    if (!canBuy(player, resources, id)) return false;
    player.addStar(-static_cast<int64_t>(resources.getStarCount(id)));
    player.addResourceQt(id, resources.getResCount(id));
    return true;
}
