// The 13 level tables (drill head, power, engine, a factory and a cargo table per planet) and the owned-level save.
#include "data/LevelData.h"

#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/UserData.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <cstdio>
#include <vector>

namespace {

int tableIndex(int n) { return n < 1 ? 0 : (n > 5 ? 4 : n - 1); }

int planetTableIndex(int planet) { return planet >= 0 && planet <= 3 ? planet : 4; }

constexpr int kHoldLines = 13;
const char* const kHoldStart = "lv_hold.dat";
const char* const kHoldKey = "MYHOLD";
const char* const kHoldBackupKey = "MYHOLD_BAK";

// Names for the log, in the order of the save's lines.
const char* const kHoldLineNames[kHoldLines] = {
    "drill",          "engine",         "power",          "factory, planet 0", "cargo, planet 0",
    "factory, planet 1", "cargo, planet 1", "factory, planet 2", "cargo, planet 2", "factory, planet 3",
    "cargo, planet 3", "factory, planet 4", "cargo, planet 4"};

std::string holdLineName(int line) {
    return "line " + std::to_string(line + 1) + " (" + kHoldLineNames[line] + ")";
}

eng::SettingsStore& store() { return eng::Director::get().getSettings(); }

// A stored value for the log: short, and with control bytes spelled out, since a zero byte would
// end the line early and a line break would split it.
std::string forLog(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size() && i < 16; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return field.size() > 16 ? out + "..." : out;
}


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

LevelTable& LevelData::holdTable(int line) {
    return const_cast<LevelTable&>(static_cast<const LevelData*>(this)->holdTable(line));
}

const LevelTable& LevelData::holdTable(int line) const {
    // Engine before power here, unlike the order the tables are read in.
    switch (line) {
    case 0: return drill_;
    case 1: return engine_;
    case 2: return power_;
    default: return (line - 3) % 2 == 0 ? factory_[(line - 3) / 2] : cargo_[(line - 3) / 2];
    }
}

std::string LevelData::holdText() const {
    std::string text;
    for (int line = 0; line < kHoldLines; ++line) {
        for (const auto& level : holdTable(line)) text += Util::itos(level.second->hold) + ";";
        text += "\n";
    }
    return text;
}

bool LevelData::checkHoldText(const std::string& text, std::string& why) const {
    if (text.empty()) {
        why = "it is empty";
        return false;
    }
    std::vector<std::string> lines;
    UserData::split(text, "\n", lines);
    if (lines.size() != kHoldLines) {
        why = "it has " + std::to_string(lines.size()) + " lines, not 13";
        return false;
    }
    // Every line the writer makes ends with ";" and a line break, so a text cut anywhere, even
    // right after a value, is told apart from a whole one.
    if (text.back() != '\n') {
        why = "it is cut short in its last line";
        return false;
    }
    std::vector<std::string> fields;
    for (int line = 0; line < kHoldLines; ++line) {
        const std::string& raw = lines[static_cast<size_t>(line)];
        if (raw.empty() || raw.back() != ';') {
            why = holdLineName(line) + " does not end with ';'";
            return false;
        }
        UserData::split(raw, ";", fields);
        for (size_t k = 0; k < fields.size(); ++k) {
            const std::string& field = fields[k];
            if (field.size() != 1 || field[0] < '0' || field[0] > '2') {
                why = holdLineName(line) + ": value " + std::to_string(k) + " is \"" + forLog(field) + "\", not 0, 1 or 2";
                return false;
            }
        }
        const size_t levels = holdTable(line).size();
        if (fields.size() > levels) {
            why = holdLineName(line) + " has " + std::to_string(fields.size()) + " values, its table has " +
                  std::to_string(levels) + " levels";
            return false;
        }
    }
    return true;
}

void LevelData::applyHoldText(const std::string& text) {
    std::vector<std::string> lines;
    std::vector<int> values;
    UserData::split(text, "\n", lines);
    for (int line = 0; line < kHoldLines; ++line) {
        LevelTable& table = holdTable(line);
        UserData::split(lines[static_cast<size_t>(line)], ";", values);
        int k = 0;
        for (const auto& level : table) {
            level.second->hold = k < static_cast<int>(values.size()) ? values[static_cast<size_t>(k)] : 0;
            ++k;
        }
    }
}

bool LevelData::readStartingHold(std::string& text, std::string& why) const {
    text.clear();
    eng::FileUtils& files = eng::Director::get().getFileUtils();
    // A starting file in the writable folder replaces the shipped one.
    const std::string own = files.getWritablePath() + kHoldStart;
    const std::string path = files.isFileExist(own) ? own : files.fullPathForFilename(kHoldStart);
    if (path.empty()) {
        why = std::string("the starting file ") + kHoldStart + " is not found";
        return false;
    }
    text = files.getStringFromFile(path);
    if (!checkHoldText(text, why)) {
        why = std::string("the starting file ") + kHoldStart + " cannot be used: " + why;
        return false;
    }
    return true;
}

std::string LevelData::keepBadText(const char* key, const std::string& text) {
    const std::string kept = std::string(key) + "_BAD_" + std::to_string(eng::Director::get().getClock().wallSeconds());
    return store().setStringForKey(kept, text) ? kept : std::string();
}

bool LevelData::readHoldData(std::string* error) {
    for (int line = 0; line < kHoldLines; ++line) {
        if (!holdTable(line).empty()) continue;
        // Every value of a sound save would look out of range: nothing may be judged or kept yet.
        const std::string why = std::string("READHOLD: the level tables are not read (") + kHoldLineNames[line] +
                                " is empty); the owned-level save is left as it is";
        eng::logLine("%s", why.c_str());
        if (error) *error = why;
        return false;
    }

    std::string why;
    std::string report;
    if (isFirstHold == 1) {
        eng::logLine("READHOLD");
        const std::string stored = UtilImage::loadMyHoldBackup();
        if (checkHoldText(stored, why)) {
            applyHoldText(stored);
            lastGoodHold_ = stored;
            holdRead_ = true;
            return true;
        }
        report = std::string("READHOLD: the owned-level save ") + kHoldKey + " cannot be used: " + why;
        bool storedKept = stored.empty();
        if (!stored.empty()) {
            const std::string kept = keepBadText(kHoldKey, stored);
            storedKept = !kept.empty();
            report += storedKept ? "; kept it as " + kept : "; could not keep a copy of it";
        }

        std::string recovered;
        const std::string backup = store().getStringForKey(kHoldBackupKey, "");
        std::string backupWhy;
        if (checkHoldText(backup, backupWhy)) {
            recovered = backup;
            report += std::string("; going on from the backup ") + kHoldBackupKey;
        } else {
            report += std::string("; the backup ") + kHoldBackupKey + " cannot be used either: " + backupWhy;
            if (!backup.empty()) {
                const std::string kept = keepBadText(kHoldBackupKey, backup);
                report += kept.empty() ? " (no copy kept)" : " (kept as " + kept + ")";
            }
            std::string startWhy;
            if (!readStartingHold(recovered, startWhy)) {
                report += "; " + startWhy + ": the owned levels are not restored";
                eng::logLine("%s", report.c_str());
                if (error) *error = report;
                return false;
            }
            report += std::string("; going on from the starting file ") + kHoldStart;
        }
        eng::logLine("%s", report.c_str());
        applyHoldText(recovered);
        lastGoodHold_ = recovered;
        holdRead_ = true;
        // So the next launch does not meet the same bad text again; only once it is safely kept.
        if (storedKept) UtilImage::saveMyHoldBackup(recovered);
        return true;
    }

    std::string text;
    if (!readStartingHold(text, why)) {
        report = "READHOLD: " + why + "; the owned levels cannot be set up";
        eng::logLine("%s", report.c_str());
        if (error) *error = report;
        return false;
    }
    applyHoldText(text);
    lastGoodHold_ = text;
    holdRead_ = true;
    isFirstHold = 1;
    // "HOLD" = 1 with no "MYHOLD" behind it would send the next launch to an empty save, so the
    // flag is only stored after the text; whatever is not kept now the next save stores.
    holdFlagPending_ = true;
    if (!UtilImage::saveMyHoldBackup(text)) {
        eng::logLine("READHOLD: the settings store did not keep the starting owned levels; the next save stores them");
        return true;
    }
    if (UtilImage::saveFirstHold()) {
        holdFlagPending_ = false;
    } else {
        eng::logLine("READHOLD: the settings store did not keep HOLD; the next save stores it");
    }
    return true;
}

bool LevelData::saveHoldData() {
    if (!holdRead_) {
        eng::logLine("SAVE HOLE refused: the owned-level save was never read, so the stored one is kept");
        return false;
    }
    const std::string text = holdText();
    std::string why;
    if (!checkHoldText(text, why)) {
        eng::logLine("SAVE HOLE refused: the owned levels in memory would not read back (the text %s); the stored "
                     "save is kept",
                     why.c_str());
        return false;
    }
    std::string failed;
    // Backup first: should the second write be lost, both keys still hold a good text.
    if (!lastGoodHold_.empty() && !store().setStringForKey(kHoldBackupKey, lastGoodHold_)) failed = kHoldBackupKey;
    const bool saved = UtilImage::saveMyHoldBackup(text);
    if (saved) {
        lastGoodHold_ = text;
        if (holdFlagPending_) {
            isFirstHold = 1;
            if (UtilImage::saveFirstHold()) holdFlagPending_ = false;
            else failed += failed.empty() ? "HOLD" : ", HOLD";
        }
    } else {
        failed = failed.empty() ? std::string(kHoldKey) : std::string(kHoldBackupKey) + ", " + kHoldKey;
    }
    if (failed.empty()) {
        eng::logLine("SAVE HOLE");
        return true;
    }
    eng::logLine("SAVE HOLE failed: the settings store did not keep %s; the owned levels stay in memory and the next "
                 "save tries again",
                 failed.c_str());
    return false;
}
