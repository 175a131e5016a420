// Per-planet and per-level drill constants, and the drill's step interval computed from them.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <cstdint>
#include <string>

namespace eng {
class FileUtils;
}

class PlanetConst : public eng::Ref {
public:
    int id = 0;
    float value = 0;
};

class DrillConst : public eng::Ref {
public:
    int id = 0;
    float value = 0;
};

class DrillData {
public:
    // "drill_info.dat" through the director's file service.
    bool readDrillData(TableError* error = nullptr);
    // Line 0 the planet constants; then the drill, engine and power lists, each a count line and
    // one value per line.
    bool readDrillFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // Seconds per drill step: planet x (drill + engine + power) x depth / 1000, in float and in
    // that order, with a depth of 0 counted as 1. A level or planet beyond its list uses the
    // nearest entry there is (logged), so an old save never makes the drill stop or race; before
    // the table is read the answer is 1 s.
    float getVelocity(int drillLevel, int engineLevel, int powerLevel, int planet, int64_t depth) const;

    const IntMap<PlanetConst>& planets() const { return planets_; }
    const IntMap<DrillConst>& drills() const { return drills_; }
    const IntMap<DrillConst>& engines() const { return engines_; }
    const IntMap<DrillConst>& powers() const { return powers_; }

private:
    template <class T>
    float valueAt(const IntMap<T>& list, int index, const char* what) const;

    IntMap<PlanetConst> planets_;
    IntMap<DrillConst> drills_;
    IntMap<DrillConst> engines_;
    IntMap<DrillConst> powers_;
    LookupLog missing_;
};
