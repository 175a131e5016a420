// The price resources fetch in coins: the table's sale price, times the refinery's multiplier while it runs.
#pragma once

#include <cstdint>

class LabData;
class MyInfoData;
class MyLab;
class ResourceData;

// Plain functions shared by every place that turns resources into coins (the mining scene's sale,
// the research centre's exchange), so a unit can never be worth two prices.
class SaleRules {
public:
    // Researched and switched on. No screen switches it: the save holds the switch.
    static bool isRefineryOn(const MyLab* refinery);
    // The value of the refinery's upgrade step while it is on; 1 while it is off or its step is
    // missing from the lab table.
    static int refineryMultiplier(const MyLab* refinery, const LabData& labs);
    // What `qt` units of resource `id` fetch at `multiplier` times their sale price, held below
    // the amounts' ceiling however large the stock or the multiplier.
    static int64_t worth(const ResourceData& resources, int id, int64_t qt, int64_t multiplier);
    struct Sale {
        int64_t coins = 0;
        int64_t sold = 0;
    };
    // The mining screen's sale: every resource of the current planet that is not locked, at
    // `multiplier` times its price, its stock emptied. What was credited and how many units went;
    // with nothing unlocked held, nothing changes. The caller saves.
    static Sale sellPlanet(MyInfoData& player, const ResourceData& resources, int64_t multiplier);
    // The exchange: the whole holding of resource `id` over every planet turned into coins at the
    // refinery's price, and exactly that holding taken away. The coins paid; 0, changing nothing,
    // when nothing is held. The caller saves.
    static int64_t exchange(MyInfoData& player, const ResourceData& resources, const LabData& labs, int id);
};
