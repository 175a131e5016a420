// Production interval and the shown output figure per planet and factory level.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <string>

namespace eng {
class FileUtils;
}

class Factory : public eng::Ref {
public:
    float productTime = 0;  // seconds between two production steps
    int amount = 0;         // the figure the drill info screen shows
};

class PlanetFactory : public eng::Ref {
public:
    int planetId = 0;
    IntMap<Factory> levels;  // factory level -> record
};

class FactoryData {
public:
    // Creates the event switches too: the production time depends on the weather event.
    FactoryData();

    // "factory_info.dat" through the director's file service.
    bool readFactoryData(TableError* error = nullptr);
    // A planet count, then per planet a level count and one "productTime;amount" line per level.
    bool readFactoryFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // A planet or level beyond the table gives the nearest one there is (logged); nullptr only
    // before the table is read.
    Factory* getFactory(int planet, int level) const;
    // The level's productTime, doubled while the weather event runs; 1 s when there is no record.
    float getProductTime(int planet, int level) const;

    const IntMap<PlanetFactory>& planets() const { return planets_; }

private:
    IntMap<PlanetFactory> planets_;
    LookupLog missing_;
};
