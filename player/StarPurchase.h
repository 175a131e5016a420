// The mineral purchase's rule: a resource's pack for its price in stars, into the stock of the planet being mined.
#pragma once

class MyInfoData;
class ResourceData;

class StarPurchase {
public:
    // Stars exactly equal to the price are enough.
    static bool canBuy(const MyInfoData& player, const ResourceData& resources, int id);
    // Pays the price and adds the pack to the current planet's stock; false, with nothing
    // changed, when the stars fall short. The caller saves.
    static bool buy(MyInfoData& player, const ResourceData& resources, int id);
};
