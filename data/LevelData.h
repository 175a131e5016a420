// The 13 level tables: drill head, power and engine, and a factory and a cargo table per planet.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <cstdint>
#include <string>

namespace eng {
class FileUtils;
}

// A mineral consumed by buying a level; an amount of 0 is no requirement.
class NeedMineral : public eng::Ref {
public:
    int resourceId = 0;
    int64_t amount = 0;
};

class LevelInfo : public eng::Ref {
public:
    std::string name;
    int power = 0;
    // 0 not owned, 1 owned, 2 owned and in use; filled from the owned-level save after loading.
    int hold = 0;
    IntMap<NeedMineral> needMinerals;  // requirements 0..5
    int64_t price = 0;
};

using LevelTable = IntMap<LevelInfo>;

class LevelData {
public:
    // Kinds of readLevelData(int).
    enum Kind { Drill = 0, Power = 1, Engine = 2 };

    // All 13 localised tables through the director's file service, in this order: lv_drill,
    // lv_power, lv_engine, lv_cargo1..5, lv_factory1..5. Stops at the first that is not whole.
    bool readLevelData(TableError* error = nullptr);
    bool readLevelData(int kind, TableError* error = nullptr);
    bool readLevelCargo(int n, TableError* error = nullptr);    // n = 1..5
    bool readLevelFactory(int n, TableError* error = nullptr);  // n = 1..5

    // A count line, then per level exactly 9 lines: name, power, six "resourceId;amount" lines,
    // price. Lines after the last level are not read.
    static bool readLevelFile(const eng::FileUtils& files, const std::string& name, LevelTable& out,
                              TableError* error = nullptr);

    LevelTable& getDrillData() { return drill_; }
    LevelTable& getPowerData() { return power_; }
    LevelTable& getEngineData() { return engine_; }
    // n = 1..5; a number outside is brought into that range.
    LevelTable& getFactoryTable(int n);
    LevelTable& getCargoTable(int n);
    // Planet 0 -> table 1, 1 -> 2, 2 -> 3, 3 -> 4, any other value -> table 5.
    LevelTable& getCurrentFactoryData(int planet);
    LevelTable& getCurrentCargoData(int planet);

    // power of the drill level + of the power level + of the engine level (note the order). A
    // level beyond its table counts as the nearest level there is (logged).
    int getTotalPower(int drillLevel, int powerLevel, int engineLevel) const;

private:
    int powerAt(const LevelTable& table, int level, const char* what) const;

    LevelTable drill_;
    LevelTable power_;
    LevelTable engine_;
    LevelTable factory_[5];
    LevelTable cargo_[5];
    LookupLog missing_;
};
