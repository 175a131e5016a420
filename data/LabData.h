// The research catalogue of the lab, with the level thresholds that call for a gate research.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <cstdint>
#include <string>

namespace eng {
class FileUtils;
}

class LabUpgradeBase : public eng::Ref {
public:
    int value = 0;     // the step's effect (seconds for researches 8 and 11)
    int currency = 0;  // 0 coins, otherwise stars
    int64_t price = 0;
};

class LabBase : public eng::Ref {
public:
    int type = 0;  // 0 one-off, 1 with steps, 2 one-off of the stacking kind
    std::string name;
    std::string desc;  // "|n" already turned into "\n"; for type 1 a format taking one int
    int currency = 0;  // for type 1 the last step's currency
    int64_t price = 0;
    int param = 0;     // type 1: cooling time in seconds for the amplifiers 6, 7 and 8
    IntMap<LabUpgradeBase> upgrades;  // type 1: step -> row
};

class LabData {
public:
    // Indices into labParams and labGates.
    enum Gate { EngineGate = 0, DrillGate = 1, FactoryGate = 2, CargoGate = 3 };

    // The localised lab table through the director's file service.
    bool readLabData(TableError* error = nullptr);
    // A count line, the four thresholds, then one block per research: id, type, name, desc and,
    // by type, currency and price (0, 2), or param, a step count and the steps (1).
    bool readLabFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // nullptr (logged) for a research the table does not hold.
    LabBase* getData(int id) const;
    // A step beyond the research's steps gives the nearest step (logged); nullptr when the
    // research is missing or has no steps.
    LabUpgradeBase* getUpgradeData(int id, int step) const;

    // Upgrades to a level at or above the threshold need the gate research: engine, drill head,
    // factory, cargo.
    int labParams[4] = {0, 0, 0, 0};
    const int labGates[4] = {2, 3, 4, 5};

    const IntMap<LabBase>& labs() const { return labs_; }

private:
    IntMap<LabBase> labs_;
    LookupLog missing_;
};
