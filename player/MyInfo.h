// The player's currencies, current parts and planet, and each planet's factory, cargo and stock.
#pragma once

#include "core/IntMap.h"
#include "player/MyPlanetResource.h"

#include <cstdint>
#include <vector>

class MyInfo {
public:
    MyInfo();
    ~MyInfo();

    // False once the save is read; the title sets it when its assets are in, so that a later tap
    // goes straight to the map. Never saved.
    bool loaded = false;
    int64_t star = 0;
    int64_t coin = 0;
    int drillLevel = 0;
    int engineLevel = 0;
    int powerLevel = 0;
    int planet = 0;  // the planet being played
    // Indexed by planet, in the order the save lists them.
    std::vector<int> factoryLevels;
    std::vector<int> cargoLevels;
    IntMap<MyPlanetResource> planetResources;
};
