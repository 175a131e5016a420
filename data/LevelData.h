// The 13 level tables (drill head, power, engine, a factory and a cargo table per planet) and the owned-level save.
#pragma once

#include "core/IntMap.h"
#include "core/SaveSlot.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <cstdint>
#include <memory>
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

    // The owned-level save: the `hold` of every level, 13 lines of "%d;" per level in the order
    // drill, engine, power, then factory and cargo of planets 0..4, kept under "MYHOLD".
    //
    // Read and saved through its SaveSlot ("MYHOLD", "MYHOLD_BAK", "HOLD", "lv_hold.dat", the
    // copy "myinfo.copy" it shares with the player record, and "myhold.copy", where it was kept
    // alone before), once the tables are read. A text is applied only when it is whole:
    // exactly 13 lines, each ending with ";" and a line break, every value 0, 1 or 2, no more
    // values than its table has levels (fewer are the levels a table gained later: not owned).
    // False, with the reason, only when no sound text was found anywhere, or the tables are not
    // read yet; the level records are then left as they were.
    bool readHoldData(std::string* error = nullptr);
    // False, with one log line, when the store did not keep the save (the next save tries again
    // with what is in memory), when the save was never read, or when the text would not read back.
    bool saveHoldData();
    // The owned-level save text as the levels stand.
    std::string holdText() const;
    // Takes a whole owned-level text and saves it (the one it replaces becomes the backup). False,
    // with the reason, and nothing changed when the text is not whole or the save was never read;
    // false with the levels replaced in memory when only the save failed.
    bool replaceHold(const std::string& text, std::string* why = nullptr);
    // Whether a text is an owned-level save that readHoldData would take against the tables read
    // now, and if not the first thing wrong; the content checker holds the shipped file to it.
    bool checkHoldText(const std::string& text, std::string& why) const;

private:
    int powerAt(const LevelTable& table, int level, const char* what) const;

    // The table of line 0..12 of the save.
    const LevelTable& holdTable(int line) const;
    LevelTable& holdTable(int line);
    void applyHoldText(const std::string& text);
    SaveSlot& holdSlot();

    LevelTable drill_;
    LevelTable power_;
    LevelTable engine_;
    LevelTable factory_[5];
    LevelTable cargo_[5];
    LookupLog missing_;

    std::unique_ptr<SaveSlot> holdSlot_;
    // Told once per run of failures, as the player record's are.
    bool holdSaveFailing_ = false;
};
