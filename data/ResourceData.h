// The minerals and rare finds (names, prices, packs) and, per planet, what the drill brings up by depth.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class FileUtils;
}

// Resource ids are the line positions of the base table: 0-11 minerals, 12-17 rare finds.
class Resource : public eng::Ref {
public:
    std::string name;
    int salePrice = 0;  // coins per unit sold
    int starCount = 0;  // stars per purchase pack
    int resCount = 0;   // units per purchase pack
};

// One depth row: the chance in percent of each resource id, in id order.
class DepthRow : public eng::Ref {
public:
    std::vector<float> probabilities;
};

class PlanetResource : public eng::Ref {
public:
    int planetId = 0;
    // Depth key -> row, in file order: the lookup takes the first row deep enough.
    IntMap<DepthRow> depthTable;
};

class ResourceData {
public:
    // resource_base (localised), then "resource_info.dat", through the director's file service.
    bool readRsourceBase(TableError* error = nullptr);
    bool readResourceData(TableError* error = nullptr);
    bool readResourceBaseFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);
    // Needs the base table first when it is to check that every row's resources exist.
    bool readResourceInfoFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // An id the base table does not hold gives "" or 0 (logged).
    const std::string& getResourceName(int id) const;
    int getSalePrice(int id) const;
    int getStarCount(int id) const;
    int getResCount(int id) const;

    // The key of the first row, in file order, whose depth is at least `depth`; 0 when none is, or
    // when the planet has no rows (an unknown planet is logged).
    int getDepth(int planet, int64_t depth) const;
    // The row stored under exactly that key (its low 32 bits), or nullptr.
    const std::vector<float>* getProbablity(int planet, int64_t depth) const;
    // A resource drawn at random for that depth (one percentage roll); 0 when the planet or the row
    // is missing.
    int getResourceID(int planet, int64_t depth) const;
    // The id a roll of 0-99 selects in a row: the first whose running sum reaches the roll. A roll
    // the row does not reach (a row short of 100) goes to the last resource that can occur.
    static int resourceForRoll(const std::vector<float>& probabilities, int roll);

    int planetCount = 0;
    int resourceCount = 0;
    const IntMap<PlanetResource>& planets() const { return planets_; }
    const IntMap<Resource>& resources() const { return resources_; }

private:
    IntMap<PlanetResource> planets_;
    IntMap<Resource> resources_;
    LookupLog missing_;
};
