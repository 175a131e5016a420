// The 13 level tables: drill head, power and engine, and a factory and a cargo table per planet.
#include "data/LevelData.h"

#include "core/Util.h"
#include "data/UserData.h"

#include "engine/Director.h"

#include <vector>

namespace {

int tableIndex(int n) { return n < 1 ? 0 : (n > 5 ? 4 : n - 1); }

int planetTableIndex(int planet) { return planet >= 0 && planet <= 3 ? planet : 4; }

}  // namespace

bool LevelData::readLevelData(TableError* error) {
    for (int kind = Drill; kind <= Engine; ++kind) {
        if (!readLevelData(kind, error)) return false;
    }
    for (int n = 1; n <= 5; ++n) {
        if (!readLevelCargo(n, error)) return false;
    }
    for (int n = 1; n <= 5; ++n) {
        if (!readLevelFactory(n, error)) return false;
    }
    return true;
}

bool LevelData::readLevelData(int kind, TableError* error) {
    static const char* const names[] = {"lv_drill", "lv_power", "lv_engine"};
    LevelTable* tables[] = {&drill_, &power_, &engine_};
    if (kind < Drill || kind > Engine) {
        if (error) *error = TableError{"lv_?", 0, "no level table of kind " + std::to_string(kind)};
        return false;
    }
    return readLevelFile(eng::Director::get().getFileUtils(), localisedTableName(names[kind]), *tables[kind], error);
}

bool LevelData::readLevelCargo(int n, TableError* error) {
    if (n < 1 || n > 5) {
        if (error) *error = TableError{"lv_cargo" + std::to_string(n), 0, "there are cargo tables 1 to 5 only"};
        return false;
    }
    return readLevelFile(eng::Director::get().getFileUtils(), localisedTableName("lv_cargo" + std::to_string(n)),
                         cargo_[n - 1], error);
}

bool LevelData::readLevelFactory(int n, TableError* error) {
    if (n < 1 || n > 5) {
        if (error) *error = TableError{"lv_factory" + std::to_string(n), 0, "there are factory tables 1 to 5 only"};
        return false;
    }
    return readLevelFile(eng::Director::get().getFileUtils(), localisedTableName("lv_factory" + std::to_string(n)),
                         factory_[n - 1], error);
}

bool LevelData::readLevelFile(const eng::FileUtils& files, const std::string& name, LevelTable& out, TableError* error) {
    out.clear();
    TableFile file;
    int count = 0;
    bool ok = file.open(files, name) && file.needCount(0, "the number of levels", 1, count);
    std::vector<std::string> fields;
    for (int k = 0; ok && k < count; ++k) {
        const size_t base = 1 + 9 * static_cast<size_t>(k);
        const std::string level = "level " + std::to_string(k);
        if (!file.need(base, "the name of " + level) || !file.need(base + 1, "the power of " + level)) {
            ok = false;
            break;
        }
        eng::RefPtr<LevelInfo> info(new LevelInfo);
        info->name = file.line(base);
        info->power = UserData::toInt(file.line(base + 1));
        for (int j = 0; j < 6; ++j) {
            const std::string what = "requirement " + std::to_string(j) + " of " + level + ": resourceId;amount";
            if (!file.needFields(base + 2 + static_cast<size_t>(j), 2, what, fields)) {
                ok = false;
                break;
            }
            eng::RefPtr<NeedMineral> need(new NeedMineral);
            need->resourceId = UserData::toInt(fields[0]);
            need->amount = Util::atoll(fields[1].c_str());
            info->needMinerals.set(j, need);
        }
        if (!ok || !file.need(base + 8, "the price of " + level)) {
            ok = false;
            break;
        }
        info->price = Util::atoll(file.line(base + 8).c_str());
        out.set(k, info);
    }
    if (!ok && error) *error = file.error();
    return ok;
}

LevelTable& LevelData::getFactoryTable(int n) { return factory_[tableIndex(n)]; }

LevelTable& LevelData::getCargoTable(int n) { return cargo_[tableIndex(n)]; }

LevelTable& LevelData::getCurrentFactoryData(int planet) { return factory_[planetTableIndex(planet)]; }

LevelTable& LevelData::getCurrentCargoData(int planet) { return cargo_[planetTableIndex(planet)]; }

int LevelData::powerAt(const LevelTable& table, int level, const char* what) const {
    if (const LevelInfo* info = table.get(level)) return info->power;
    if (table.empty()) {
        missing_.miss(std::string("the ") + what + " table is empty");
        return 0;
    }
    missing_.miss(std::string(what) + " level " + std::to_string(level) + " is not in its level table");
    return table.get(level < 0 ? 0 : static_cast<int>(table.size()) - 1)->power;
}

int LevelData::getTotalPower(int drillLevel, int powerLevel, int engineLevel) const {
    return powerAt(drill_, drillLevel, "drill") + powerAt(power_, powerLevel, "power") +
           powerAt(engine_, engineLevel, "engine");
}
