// UpgradeRules: what buying or switching a level of a drill part, the factory or the cargo line asks and changes in the player record, the owned levels and the history.
#include "player/UpgradeRules.h"

#include "config/HostConfig.h"

#include "core/Amount.h"
#include "core/GameIds.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

namespace {

// Slots 0 to 5 of a row's needMinerals are looked at; an empty slot or an amount of 0 or less asks
// for nothing.
constexpr int kNeedCount = 6;

// One achievement, matched on the exact level: reaching level 6 does not match an entry for level
// 5.
struct Milestone {
    UpgradeRules::Line line;
    int planet;  // -1: any planet (the drill parts are shared)
    int level;
    const char* id;
};

// Only the level reached counts, so a level bought again after switching back unlocks again;
// the service ignores a second unlock.
constexpr Milestone kMilestones[] = {
    {UpgradeRules::DrillHead, -1, 2, HostConfig::GS_ID_18}, {UpgradeRules::DrillHead, -1, 20, HostConfig::GS_ID_19},
    {UpgradeRules::Power, -1, 3, HostConfig::GS_ID_20},     {UpgradeRules::Power, -1, 15, HostConfig::GS_ID_21},
    {UpgradeRules::Engine, -1, 6, HostConfig::GS_ID_03},    {UpgradeRules::Engine, -1, 10, HostConfig::GS_ID_04},
    {UpgradeRules::Factory, 0, 2, HostConfig::GS_ID_05},    {UpgradeRules::Factory, 0, 5, HostConfig::GS_ID_07},
    {UpgradeRules::Factory, 1, 15, HostConfig::GS_ID_01},   {UpgradeRules::Factory, 1, 30, HostConfig::GS_ID_06},
    {UpgradeRules::Factory, 2, 10, HostConfig::GS_ID_08},   {UpgradeRules::Factory, 2, 20, HostConfig::GS_ID_09},
    {UpgradeRules::Factory, 3, 15, HostConfig::GS_ID_10},   {UpgradeRules::Factory, 3, 30, HostConfig::GS_ID_11},
    {UpgradeRules::Factory, 4, 25, HostConfig::GS_ID_12},   {UpgradeRules::Factory, 4, 35, HostConfig::GS_ID_13},
    {UpgradeRules::Cargo, 0, 5, HostConfig::GS_ID_14},      {UpgradeRules::Cargo, 1, 20, HostConfig::GS_ID_15},
    {UpgradeRules::Cargo, 2, 30, HostConfig::GS_ID_22},     {UpgradeRules::Cargo, 3, 30, HostConfig::GS_ID_23},
    {UpgradeRules::Cargo, 4, 30, HostConfig::GS_ID_24},
};

// What research holds back on one line: the row where the hold begins, the research that lifts it,
// and the code returned while it stands.
struct Gate {
    int threshold;  // index into LabData::labParams and labGates
    int refusal;
};

// Power has none: its rows are never held back by research.
bool gateOf(UpgradeRules::Line line, Gate& out) {
    switch (line) {
        case UpgradeRules::Engine: out = {LabData::EngineGate, 405}; return true;
        case UpgradeRules::DrillHead: out = {LabData::DrillGate, 406}; return true;
        case UpgradeRules::Factory: out = {LabData::FactoryGate, 407}; return true;
        case UpgradeRules::Cargo: out = {LabData::CargoGate, 408}; return true;
        case UpgradeRules::Power: break;
    }
    return false;
}

}  // namespace

// The planet matters only for the factory and the cargo line, which have a table per planet; the
// three drill parts ignore it.
LevelTable& UpgradeRules::table(LevelData& levels, Line line, int planet) {
    switch (line) {
        case DrillHead: return levels.getDrillData();
        case Power: return levels.getPowerData();
        case Engine: return levels.getEngineData();
        case Factory: return levels.getCurrentFactoryData(planet);
        case Cargo: break;
    }
    return levels.getCurrentCargoData(planet);
}

// Takes the planet from the caller, so a quest can ask about a planet other than the current one.
// For the drill parts the argument has no effect.
int UpgradeRules::level(const MyInfoData& record, Line line, int planet) {
    switch (line) {
        case DrillHead: return record.info.drillLevel;
        case Power: return record.info.powerLevel;
        case Engine: return record.info.engineLevel;
        case Factory: return record.getFactoryLevel(planet);
        case Cargo: break;
    }
    return record.getCargoLevel(planet);
}

int UpgradeRules::playerLevel(const MyInfoData& record, Line line) { return level(record, line, record.info.planet); }

// Factory and cargo levels are written for the current planet only, so a caller must not use this
// for a level read from another planet.
void UpgradeRules::setPlayerLevel(MyInfoData& record, Line line, int level) {
    switch (line) {
        case DrillHead: record.info.drillLevel = level; return;
        case Power: record.info.powerLevel = level; return;
        case Engine: record.info.engineLevel = level; return;
        case Factory: record.setCurrentFactoryLevel(level); return;
        case Cargo: record.setCurrentCargoLevel(level); return;
    }
}

QuestType::Type UpgradeRules::questType(Line line) {
    switch (line) {
        case DrillHead: return QuestType::DrillLevel;
        case Power: return QuestType::PowerLevel;
        case Engine: return QuestType::EngineLevel;
        case Factory: return QuestType::FactoryLevel;
        case Cargo: break;
    }
    return QuestType::CargoLevel;
}

// The inverse of questType for the five level quests. Every other type falls through to Cargo, so
// callers must pass a level quest.
UpgradeRules::Line UpgradeRules::lineOf(QuestType::Type levelQuest) {
    switch (levelQuest) {
        case QuestType::DrillLevel: return DrillHead;
        case QuestType::PowerLevel: return Power;
        case QuestType::EngineLevel: return Engine;
        case QuestType::FactoryLevel: return Factory;
        default: break;
    }
    return Cargo;
}

int UpgradeRules::doneString(Line line) {
    switch (line) {
        case Factory: return 315;
        case Cargo: return 316;
        default: break;
    }
    return 314;
}

// Judges one entry by itself. With 100 in stock and two entries of 60 for the same mineral,
// neither is short here, yet canAfford refuses the row because together they need 120.
bool UpgradeRules::isShort(const MyInfoData& record, const NeedMineral& need) {
    return need.amount > 0 && record.getResourceQt(record.info.planet, need.resourceId) < need.amount;
}

bool UpgradeRules::isCoinShort(const MyInfoData& record, const LevelInfo& row) { return record.info.coin < row.price; }

bool UpgradeRules::canAfford(const MyInfoData& record, const LevelInfo& row) {
    // Entries naming the same mineral are added up first: paying them one after another must not
    // take the stock below zero.
    for (int k = 0; k < kNeedCount; ++k) {
        const NeedMineral* need = row.needMinerals.get(k);
        if (!need || need->amount <= 0) continue;
        // Summed afresh for each entry, so a mineral named twice is checked twice against the same
        // total. That is harmless, and the order of the slots does not matter.
        int64_t total = 0;
        for (int j = 0; j < kNeedCount; ++j) {
            const NeedMineral* same = row.needMinerals.get(j);
            if (same && same->resourceId == need->resourceId && same->amount > 0) total = Amount::add(total, same->amount);
        }
        if (record.getResourceQt(record.info.planet, need->resourceId) < total) return false;
    }
    return !isCoinShort(record, row);
}

// Must follow a successful canAfford, since nothing is checked here. The stock is read again for
// each entry, so repeated minerals add up: 150 in stock with two entries of 60 goes to 90, then
// 30.
void UpgradeRules::pay(MyInfoData& record, const LevelInfo& row) {
    const int planet = record.info.planet;
    for (int k = 0; k < kNeedCount; ++k) {
        const NeedMineral* need = row.needMinerals.get(k);
        if (!need || need->amount <= 0) continue;
        record.setResourceQt(planet, need->resourceId, record.getResourceQt(planet, need->resourceId) - need->amount);
    }
    record.addCoin(-row.price);
}

// Returns 0 when nothing holds the row back. With a threshold of 10, row 9 passes freely, while
// row 10 and above need the research to be Researched; a research absent from the record counts as
// not done.
int UpgradeRules::gateRefusal(const MyInfoData& record, const LabData& lab, Line line, int row) {
    Gate gate{};
    // gateOf has to run first: it fills in the gate whose threshold the second test uses, and a
    // line without a gate stops there.
    if (!gateOf(line, gate) || row < lab.labParams[gate.threshold]) return 0;
    const MyLab* research = record.getLabData(lab.labGates[gate.threshold]);
    return research && research->state == LabState::Researched ? 0 : gate.refusal;
}

// A shortage is reported ahead of the gate, so a row that is both too dear and held back by
// research gives kShort.
int UpgradeRules::refusal(const MyInfoData& record, const LabData& lab, Line line, int row, const LevelInfo& info) {
    if (!canAfford(record, info)) return kShort;
    return gateRefusal(record, lab, line, row);
}

// All checks come before the first change, so a refused purchase leaves the record, the table and
// the history as they were. A row already owned returns a default Purchase, with no refusal code
// set by this function.
UpgradeRules::Purchase UpgradeRules::buy(MyInfoData& record, LevelData& levels, HistoryData& history, const LabData& lab,
                                         const GlobalString& strings, Line line, int row) {
    LevelTable& rows = table(levels, line, record.info.planet);
    const LevelInfo* info = rows.get(row);
    // Paid for once: a row the player has is switched to, never bought again.
    if (info && info->hold != HoldState::NotOwned) return {};
    // A row missing from the table is refused as kShort. This relies on kShort not being 0,
    // because the code after the test dereferences info.
    const int refused = info ? refusal(record, lab, line, row, *info) : kShort;
    if (refused != 0) {
        Purchase none;
        none.refusal = refused;
        return none;
    }
    pay(record, *info);
    const Purchase bought = putInUse(record, rows, line, row);
    // Written for purchases only; switchTo adds no history entry.
    history.addHistory(strings.getString2(doneString(line)).c_str(), 0, 0);
    return bought;
}

// Neither price nor research gate is checked, as both were settled when the row was bought.
// Choosing the row already in use is accepted and leaves it in use.
UpgradeRules::Purchase UpgradeRules::switchTo(MyInfoData& record, LevelData& levels, Line line, int row) {
    LevelTable& rows = table(levels, line, record.info.planet);
    const LevelInfo* info = rows.get(row);
    // Only a row already paid for comes free.
    if (!info || info->hold == HoldState::NotOwned) return {};
    return putInUse(record, rows, line, row);
}

// Shared last step of buy and switchTo. The row must exist, which both callers have checked, and
// rows must be the table of this line on the current planet, because the previous level is read
// from there.
UpgradeRules::Purchase UpgradeRules::putInUse(MyInfoData& record, LevelTable& rows, Line line, int row) {
    Purchase result;
    result.done = true;
    result.row = row;
    // Has to be read before setPlayerLevel overwrites it. Going from row 4 to row 7 gives previous
    // 4, marks row 7 InUse and row 4 Owned, and then stores 7 as the level.
    result.previous = playerLevel(record, line);
    rows.get(row)->hold = HoldState::InUse;
    // Exactly one row of a table is in use. The row the record had in use is the one given up,
    // whatever state the owned-level save left it in.
    if (result.previous != row)
        if (LevelInfo* before = rows.get(result.previous)) before->hold = HoldState::Owned;
    setPlayerLevel(record, line, row);
    // Comes after the level is stored, so the record already agrees with the value reported to the
    // quest.
    record.checkQuest(questType(line), row);
    result.achievement = achievement(line, record.info.planet, row);
    return result;
}

// The first band ends at 7 and the next three are eight levels wide: level 7 gives 1 worker, 8
// gives 2, 31 gives 4, and 32 or more gives 5.
int UpgradeRules::workerCount(int factoryLevel) {
    if (factoryLevel <= 7) return 1;
    if (factoryLevel <= 15) return 2;
    if (factoryLevel <= 23) return 3;
    if (factoryLevel <= 31) return 4;
    return 5;
}

// Null when no milestone matches, which is the usual case, so callers must test the result. A
// cargo level of 5 matches on planet 0 but not on planet 1, whose entry is at 20.
const char* UpgradeRules::achievement(Line line, int planet, int level) {
    for (const Milestone& m : kMilestones)
        if (m.line == line && m.level == level && (m.planet < 0 || m.planet == planet)) return m.id;
    return nullptr;
}
