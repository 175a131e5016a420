// The 13 level tables (drill head, power, engine, a factory and a cargo table per planet) and the owned-level save.
#include "data/LevelData.h"

#include "core/Settings.h"
#include "core/Util.h"
#include "data/UserData.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <cstdio>
#include <vector>

namespace {

// Table numbers count from 1 and the arrays from 0, so 3 gives slot 2. Numbers outside 1 to 5 go
// to the nearer end (0 gives slot 0, 9 gives slot 4), which keeps the accessors inside the
// five-element arrays.
int tableIndex(int n) { return n < 1 ? 0 : (n > 5 ? 4 : n - 1); }

// Planets already count from 0, so 0 to 3 are used as the slot directly. Both -1 and 7 land on
// slot 4, whereas tableIndex sends low numbers to the first table.
int planetTableIndex(int planet) { return planet >= 0 && planet <= 3 ? planet : 4; }

// Three single tables plus a factory and a cargo table for five planets: 3 + 5 * 2. The names
// below and the switch in holdTable must follow the same line order.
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

// A stored value for the log: short, and with control bytes spelled out, since a zero byte would
// end the line early and a line break would split it.
std::string forLog(const std::string& field) {
    std::string out;
    // Only the first 16 bytes are copied, so even if each is escaped to four characters the result
    // stays within 64 characters plus the dots.
    for (size_t i = 0; i < field.size() && i < 16; ++i) {
        // Where plain char is signed, bytes from 0x80 up would be negative and fail the test for
        // printable bytes; as unsigned they pass through unchanged.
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
    // Counts through the kinds, so the enumerators from Drill to Engine must stay consecutive.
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
    // Both arrays are indexed by kind, so they must keep the order of the Kind enumerators;
    // otherwise a file would fill the wrong table.
    static const char* const names[] = {"lv_drill", "lv_power", "lv_engine"};
    LevelTable* tables[] = {&drill_, &power_, &engine_};
    if (kind < Drill || kind > Engine) {
        if (error) *error = TableError{"lv_?", 0, "no level table of kind " + std::to_string(kind)};
        return false;
    }
    return readLevelFile(eng::Director::get().getFileUtils(), localisedTableName(names[kind]), *tables[kind], error);
}

bool LevelData::readLevelCargo(int n, TableError* error) {
    // Refused here rather than brought into range as getCargoTable does: a wrong number would
    // otherwise overwrite another planet's table.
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

// Fills the table as it goes: after a failure at level 4, levels 0 to 3 are already in it. The
// caller must go by the return value, not by whether the table has entries.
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
        // The record enters the table only after its ninth line has been found, so the table never
        // holds a half-read level.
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
        // The break in the requirement loop leaves only that loop, so ok is tested again before
        // the price is looked for.
        if (!ok || !file.need(base + 8, "the price of " + level)) {
            ok = false;
            break;
        }
        info->price = Util::atoll(file.line(base + 8).c_str());
        // Keys run from 0 without gaps, which powerAt relies on to find the last level. The new
        // record has hold 0, so reading a table again clears its owned marks in memory until a
        // save text is applied.
        out.set(k, info);
    }
    if (!ok && error) *error = file.error();
    return ok;
}

LevelTable& LevelData::getFactoryTable(int n) { return factory_[tableIndex(n)]; }

LevelTable& LevelData::getCargoTable(int n) { return cargo_[tableIndex(n)]; }

LevelTable& LevelData::getCurrentFactoryData(int planet) { return factory_[planetTableIndex(planet)]; }

LevelTable& LevelData::getCurrentCargoData(int planet) { return cargo_[planetTableIndex(planet)]; }

// Looks the level up first and falls back only when it is missing. An empty table has no nearest
// level to offer, so it adds 0 to the total.
int LevelData::powerAt(const LevelTable& table, int level, const char* what) const {
    if (const LevelInfo* info = table.get(level)) return info->power;
    if (table.empty()) {
        missing_.miss(std::string("the ") + what + " table is empty");
        return 0;
    }
    missing_.miss(std::string(what) + " level " + std::to_string(level) + " is not in its level table");
    // Below 0 the first level is used, otherwise the last: with 50 levels, -3 reads level 0 and 60
    // reads level 49. The result is dereferenced unchecked, which holds because the table is not
    // empty and its keys have no gaps.
    return table.get(level < 0 ? 0 : static_cast<int>(table.size()) - 1)->power;
}

int LevelData::getTotalPower(int drillLevel, int powerLevel, int engineLevel) const {
    return powerAt(drill_, drillLevel, "drill") + powerAt(power_, powerLevel, "power") +
           powerAt(engine_, engineLevel, "engine");
}

LevelTable& LevelData::holdTable(int line) {
    // Reuses the const overload so that the line order is written down once. Casting const away is
    // sound because this overload runs only on a non-const LevelData.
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

// Three levels of which the second is in use give "1;2;0;" and a line break. checkHoldText tests
// for exactly this form, so the two must change together.
std::string LevelData::holdText() const {
    std::string text;
    for (int line = 0; line < kHoldLines; ++line) {
        for (const auto& level : holdTable(line)) text += Util::itos(level.second->hold) + ";";
        text += "\n";
    }
    return text;
}

// Works from the whole text down to single values and stops at the first problem; why is written
// only then. The level tables must be filled, since the last test compares against their sizes.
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
        // The empty test must come first, because back() on an empty string is undefined.
        if (raw.empty() || raw.back() != ';') {
            why = holdLineName(line) + " does not end with ';'";
            return false;
        }
        UserData::split(raw, ";", fields);
        for (size_t k = 0; k < fields.size(); ++k) {
            const std::string& field = fields[k];
            // Exactly one character is accepted, so "", "01" and "+1" are refused and
            // applyHoldText can convert the values without checking them.
            if (field.size() != 1 || field[0] < '0' || field[0] > '2') {
                why = holdLineName(line) + ": value " + std::to_string(k) + " is \"" + forLog(field) + "\", not 0, 1 or 2";
                return false;
            }
        }
        const size_t levels = holdTable(line).size();
        // For a table of 20 levels, a line of 18 values passes and one of 21 is refused, as the
        // extra value would belong to no level.
        if (fields.size() > levels) {
            why = holdLineName(line) + " has " + std::to_string(fields.size()) + " values, its table has " +
                  std::to_string(levels) + " levels";
            return false;
        }
    }
    return true;
}

// Makes no checks of its own and indexes 13 lines directly, so the text must first have passed
// checkHoldText.
void LevelData::applyHoldText(const std::string& text) {
    std::vector<std::string> lines;
    std::vector<int> values;
    UserData::split(text, "\n", lines);
    for (int line = 0; line < kHoldLines; ++line) {
        LevelTable& table = holdTable(line);
        UserData::split(lines[static_cast<size_t>(line)], ";", values);
        int k = 0;
        for (const auto& level : table) {
            // Levels past the end of the line are set to 0 rather than left alone, so nothing of
            // the previous ownership survives. "1;2;0;" on a table of five levels gives 1, 2, 0,
            // 0, 0.
            level.second->hold = k < static_cast<int>(values.size()) ? values[static_cast<size_t>(k)] : 0;
            ++k;
        }
    }
}

SaveSlot& LevelData::holdSlot() {
    // Built on first use and then kept, so reading, saving and replacing all share one slot and
    // its record of whether the save was read.
    if (!holdSlot_) {
        SaveSlotSpec plan;
        plan.key = kHoldKey;
        plan.backupKey = kHoldBackupKey;
        plan.flagKey = "HOLD";
        plan.flag = &isFirstHold;
        plan.startingFile = kHoldStart;
        plan.oldCopyFile = "myhold.copy";
        plan.readLog = "READHOLD";
        plan.saveLog = "SAVE HOLE";
        // Both callbacks capture this, so the LevelData must stay at the same address for as long
        // as the slot is used.
        plan.currentText = [this] { return holdText(); };
        holdSlot_ = std::make_unique<SaveSlot>(
            std::move(plan), [this](const std::string& text, std::string& why) { return checkHoldText(text, why); });
    }
    return *holdSlot_;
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

    std::string text;
    if (!holdSlot().read(text, error)) return false;
    applyHoldText(text);
    return true;
}

bool LevelData::saveHoldData() {
    // A success clears the flag, so a later run of failures is announced again: fail, fail,
    // success, fail posts two notifications.
    if (holdSlot().save(holdText())) {
        holdSaveFailing_ = false;
        return true;
    }
    // A level bought and not kept costs the player as much as coins not kept: they hear of it.
    if (!holdSaveFailing_ && holdSlot().isRead()) {
        holdSaveFailing_ = true;
        eng::Director::get().getNotificationCenter().postNotification(SaveSlot::kSaveFailedNotification, nullptr);
    }
    return false;
}

bool LevelData::replaceHold(const std::string& text, std::string* why) {
    std::string reason;
    // An unread save is refused before the text is looked at. Otherwise checkHoldText fills in the
    // reason itself.
    if (!holdSlot().isRead()) reason = "the owned levels were never read";
    else if (checkHoldText(text, reason)) {
        // The levels change before the save is tried and are not rolled back, so the reason set
        // below goes with levels already replaced.
        applyHoldText(text);
        if (saveHoldData()) return true;
        reason = "the settings store did not keep it";
    }
    if (why) *why = reason;
    return false;
}
