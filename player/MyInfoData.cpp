// The player record: currencies, parts, planets, stocks, research and quests, and its save.
#include "player/MyInfoData.h"

#include "core/Amount.h"
#include "core/GameIds.h"
#include "core/SaveSlot.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Util.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/UserData.h"
#include "player/HistoryData.h"
#include "player/UpgradeRules.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Quests the load tops the board up to.
const int kBoardSize = 5;

// The attribute lets GCC and Clang check the arguments against the format at compile time, which
// matters because saveText builds its numbers through this function.
void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats into a stack buffer first. When the text does not fit, that first try has still told its
// length, and a second pass writes it into a string of that size. A formatting error appends
// nothing.
void appendf(std::string& out, const char* fmt, ...) {
    char buffer[128];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length without the closing zero, so 127 characters just fit the 128
    // bytes and 128 characters take the longer path.
    if (static_cast<size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    // Only a float of enormous size gets here ("%f" prints every integer digit).
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again for the second
    // pass.
    va_start(args, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    va_end(args);
    // Drops the extra byte that held the closing zero; left in, it would end up inside the save
    // text.
    big.resize(static_cast<size_t>(n));
    out += big;
}

// A field as it may appear in a log line: short, and nothing that would break the line.
std::string shown(const std::string& field) {
    std::string out;
    // Control characters and bytes outside ASCII become one '?' per byte, so a tab between 1 and 2
    // is shown as 1?2.
    for (char c : field.substr(0, 24)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (field.size() > 24) out += "...";
    return "\"" + out + "\"";
}

// What Util::atoll reads correctly, digits only and no sign, and no more than the game's own
// arithmetic can carry (Amount::kMax): a larger amount would overflow at the next sale.
bool parseInt64(const std::string& field, int64_t& out) {
    if (field.empty()) return false;
    int64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        // Asks before multiplying whether value * 10 + digit would pass the limit. The division
        // rounds down, so the test is exact and the next line cannot overflow.
        if (value > (Amount::kMax - digit) / 10) return false;
        value = value * 10 + digit;
    }
    // value served the range check only; the number handed out is the one Util::atoll reads. A
    // refused field leaves out untouched.
    out = Util::atoll(field.c_str());
    return true;
}

// What "%d" writes: an optional minus and digits, within 32 bits.
bool parseInt32(const std::string& field, int& out) {
    size_t at = field.size() > 0 && field[0] == '-' ? 1 : 0;
    // Catches the empty field as well as a lone minus, so reading field[0] after the loop stays
    // within bounds.
    if (at == field.size()) return false;
    int64_t value = 0;
    for (; at < field.size(); ++at) {
        const char c = field[at];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Lets through one more than the largest int, since -2147483648 is valid; the check after
        // the loop refuses the same digits without a minus. Stopping here also keeps value from
        // overflowing on a very long field.
        if (value > 2147483648LL) return false;
    }
    if (field[0] != '-' && value > std::numeric_limits<int>::max()) return false;
    out = UserData::toInt(field);
    return true;
}

// What "%f" writes for a finite float: an optional minus, digits, and optionally a point and
// more digits. Anything else ("inf", "nan", exponents, blanks) is not a timer this game wrote.
bool parseFloat(const std::string& field, float& out) {
    size_t at = field.size() > 0 && field[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (at < field.size() && field[at] >= '0' && field[at] <= '9') ++at, ++digits;
    // At least one digit must come before the point: ".5" is refused, while "12." passes with
    // nothing after it.
    if (digits == 0) return false;
    if (at < field.size() && field[at] == '.') {
        ++at;
        while (at < field.size() && field[at] >= '0' && field[at] <= '9') ++at;
    }
    if (at != field.size()) return false;
    const float value = static_cast<float>(std::strtod(field.c_str(), nullptr));
    // A digit string beyond the range of a float becomes infinity in the conversion; it is refused
    // here so that no timer is loaded with it.
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

// Walks the save's lines in order and remembers the first thing wrong, with its line number
// (counted from 1, as an editor shows it).
class SaveCursor {
public:
    // The text is cut into lines once, up front; take and takeList then cut a line into fields
    // when they reach it.
    explicit SaveCursor(const std::string& text) { UserData::split(text, "\n", lines_); }

    // The next line, which must hold exactly `count` fields.
    bool take(size_t count, const char* what, std::vector<std::string>& fields) {
        if (at_ >= lines_.size()) return fail("the save ends before " + std::string(what) + " (line " + std::to_string(at_ + 1) + ")");
        // line_ is set before the fields are counted, so that failHere names the line just taken,
        // both here and in the number checks that follow a take.
        line_ = at_++;
        UserData::split(lines_[line_], ";", fields);
        if (fields.size() != count) {
            return failHere(std::string(what) + ": " + std::to_string(count) + " field" + (count == 1 ? "" : "s") +
                            " expected, " + std::to_string(fields.size()) + " found");
        }
        return true;
    }
    // The next line as a list of one or more fields.
    bool takeList(const char* what, std::vector<std::string>& fields) {
        if (at_ >= lines_.size()) return fail("the save ends before " + std::string(what) + " (line " + std::to_string(at_ + 1) + ")");
        line_ = at_++;
        UserData::split(lines_[line_], ";", fields);
        if (fields.empty()) return failHere(std::string(what) + ": the line is empty");
        return true;
    }

    bool int64At(const std::vector<std::string>& fields, size_t k, const char* what, int64_t& out) {
        // failHere runs only when the field is refused, and its false result ends the caller's
        // chain of checks. The caller must have confirmed through take or takeList that field k
        // exists.
        return parseInt64(fields[k], out) ||
               failHere(std::string(what) + " is not a number of at most 18 digits: " + shown(fields[k]));
    }
    bool int32At(const std::vector<std::string>& fields, size_t k, const char* what, int& out) {
        return parseInt32(fields[k], out) || failHere(std::string(what) + " is not a whole number: " + shown(fields[k]));
    }
    bool floatAt(const std::vector<std::string>& fields, size_t k, const char* what, float& out) {
        return parseFloat(fields[k], out) || failHere(std::string(what) + " is not a decimal number: " + shown(fields[k]));
    }
    // A count line: one non-negative number that the lines after it must match.
    bool count(const char* what, int& out) {
        // Because a negative count is refused here, parse can cast a count it accepted to an
        // unsigned type and size its lists with it.
        std::vector<std::string> fields;
        if (!take(1, what, fields) || !int32At(fields, 0, what, out)) return false;
        return out >= 0 || failHere(std::string(what) + " is negative: " + shown(fields[0]));
    }

    bool atEnd() const { return at_ >= lines_.size(); }
    size_t remaining() const { return lines_.size() - at_; }

    bool fail(const std::string& why) {
        if (why_.empty()) why_ = why;
        return false;
    }
    bool failHere(const std::string& what) { return fail("line " + std::to_string(line_ + 1) + ": " + what); }
    const std::string& why() const { return why_; }

private:
    std::vector<std::string> lines_;
    size_t at_ = 0;
    size_t line_ = 0;
    std::string why_;
};

}  // namespace

// Everything a save text holds, checked whole before any of it reaches the record.
struct MyInfoData::Image {
    struct Lab {
        int state = 0, level = 0, count = 0;
        float timer1 = 0, timer2 = 0;
        int ampState = 0;
    };
    struct Quest {
        int status = 0;
        int64_t progress = 0;
    };

    int64_t star = 0, coin = 0;
    int drillLevel = 0, engineLevel = 0, powerLevel = 0, planet = 0;
    std::vector<int> factoryLevels, cargoLevels;
    // One depth per planet, indexed by planet; apply makes the MyPlanet records from it.
    std::vector<int64_t> meters;
    std::vector<std::vector<std::pair<int64_t, int>>> stocks;  // planet -> id -> (qt, locked)
    std::vector<Lab> labs;
    int currentQuest = 0;
    std::vector<Quest> quests;

    // The whole text or nothing: the reader trusts what this accepts.
    bool parse(const std::string& text, std::string& why);
    // Every level is one its table has, once the level tables are read; before, none is negative.
    bool fitsLevelTables(std::string& why) const;
    // What the game can play on and save again: the levels above, as many planets, minerals and
    // researches as the tables have (once each is read), and every number within what the game's
    // own arithmetic carries from it.
    bool fitsGame(std::string& why) const;
};

bool MyInfoData::Image::fitsGame(std::string& why) const {
    if (!fitsLevelTables(why)) return false;
    // The lines the counts stand on, counted from 1 as the messages give them.
    const size_t planetsAt = 6;
    const size_t mineralsAt = planetsAt + meters.size() + 1;
    const size_t labsAt = mineralsAt + stocks.size() * ((stocks.empty() ? 0 : stocks[0].size()) + 1) + 1;
    const size_t currentQuestAt = labsAt + labs.size() + 1;
    auto counted = [&why](size_t line, size_t have, int table, const char* what, const char* where) {
        if (table <= 0 || have == static_cast<size_t>(table)) return true;
        why = "line " + std::to_string(line) + ": the number of " + what + " is " + std::to_string(have) + ", but " + where +
              " has " + std::to_string(table);
        return false;
    };
    // The map offers every planet the table has: a save short of one is refused at the first
    // save after the player flies there, and the run is lost from then on.
    const ResourceData* resources = Singleton<ResourceData>::hasInstance() ? Singleton<ResourceData>::instance() : nullptr;
    const LabData* lab = Singleton<LabData>::hasInstance() ? Singleton<LabData>::instance() : nullptr;
    if (resources && !counted(planetsAt, meters.size(), resources->planetCount, "planets", "the resource table"))
        return false;
    if (resources && !stocks.empty() &&
        !counted(mineralsAt, stocks[0].size(), resources->resourceCount, "minerals of a planet", "the resource table"))
        return false;
    if (lab && !counted(labsAt, labs.size(), static_cast<int>(lab->labs().size()), "researches", "the lab table")) return false;
    for (size_t id = 0; id < labs.size(); ++id) {
        // The lab looks up the next step by adding one to this one.
        if (labs[id].level == std::numeric_limits<int>::max()) {
            why = "line " + std::to_string(labsAt + 1 + id) + ": research " + std::to_string(id) + " stands at step " +
                  std::to_string(labs[id].level) + ", which has no next step to count to";
            return false;
        }
    }
    // Claiming moves the chain on by one, up to "every quest claimed", which is the number of quests.
    const int questTotal = std::max(static_cast<int>(quests.size()), MAXQUESTCOUNT);
    if (currentQuest < 0 || currentQuest > questTotal) {
        why = "line " + std::to_string(currentQuestAt) + ": the current quest " + std::to_string(currentQuest) +
              " is not one of the " + std::to_string(questTotal) + " quests (0 to " + std::to_string(questTotal) +
              ", the last when all are claimed)";
        return false;
    }
    return true;
}

bool MyInfoData::Image::fitsLevelTables(std::string& why) const {
    // instance() is asked for only when the tables exist already. A check made before that goes on
    // with null, and then a level only has to be 0 or more.
    LevelData* tables = Singleton<LevelData>::hasInstance() ? Singleton<LevelData>::instance() : nullptr;
    auto fits = [&why, tables](int level, const LevelTable* table, const std::string& what) {
        // With a table of 30 levels, 0 to 29 pass and 30 is refused with "(0 to 29)" in the
        // reason. An empty table is treated like one not read yet.
        if (level >= 0 && (!tables || !table || table->empty() || level < static_cast<int>(table->size()))) return true;
        why = what + " " + std::to_string(level) + " is not a level of its table" +
              (table && !table->empty() ? " (0 to " + std::to_string(table->size() - 1) + ")" : "");
        return false;
    };
    if (!fits(drillLevel, tables ? &tables->getDrillData() : nullptr, "line 2: the drill level") ||
        !fits(engineLevel, tables ? &tables->getEngineData() : nullptr, "line 2: the engine level") ||
        !fits(powerLevel, tables ? &tables->getPowerData() : nullptr, "line 2: the power level"))
        return false;
    // The position in the list is the planet number, and each planet is held to its own table.
    // Callers run parse first, which has matched both lists to the planet count.
    for (size_t p = 0; p < factoryLevels.size(); ++p) {
        const int planet = static_cast<int>(p);
        if (!fits(factoryLevels[p], tables ? &tables->getCurrentFactoryData(planet) : nullptr,
                  "line 4: the factory level of planet " + std::to_string(planet)))
            return false;
    }
    for (size_t p = 0; p < cargoLevels.size(); ++p) {
        const int planet = static_cast<int>(p);
        if (!fits(cargoLevels[p], tables ? &tables->getCurrentCargoData(planet) : nullptr,
                  "line 5: the cargo level of planet " + std::to_string(planet)))
            return false;
    }
    return true;
}

// Reads the lines in the order saveText writes them, so a change to the format has to be made in
// both. The fields are filled as the reading goes: after a failure the image may be half full and
// must be dropped. On success why is left as it was. Levels are only read as numbers here;
// fitsLevelTables judges them.
bool MyInfoData::Image::parse(const std::string& text, std::string& why) {
    if (text.empty()) {
        why = "the save is empty";
        return false;
    }
    // The writer ends every line, the last one too, so a text without it was cut inside a line.
    if (text.back() != '\n') {
        why = "the save does not end with a line break: it was cut short";
        return false;
    }
    SaveCursor in(text);
    std::vector<std::string> f;
    auto failed = [&] {
        why = in.why();
        return false;
    };

    // The chain stops at its first failure, so fields are indexed only after take has confirmed
    // how many there are.
    if (!in.take(2, "star;coin", f) || !in.int64At(f, 0, "star", star) || !in.int64At(f, 1, "coin", coin)) return failed();
    if (!in.take(3, "drill;engine;power levels", f) || !in.int32At(f, 0, "drill level", drillLevel) ||
        !in.int32At(f, 1, "engine level", engineLevel) || !in.int32At(f, 2, "power level", powerLevel))
        return failed();
    if (!in.take(1, "the planet", f) || !in.int32At(f, 0, "the planet", planet)) return failed();
    // Two lines of the same shape, the factories first. Their lengths cannot be judged yet,
    // because the number of planets comes on the line after them.
    for (auto* levels : {&factoryLevels, &cargoLevels}) {
        const char* what = levels == &factoryLevels ? "factory levels" : "cargo levels";
        if (!in.takeList(what, f)) return failed();
        levels->assign(f.size(), 0);
        for (size_t k = 0; k < f.size(); ++k) {
            if (!in.int32At(f, k, what, (*levels)[k])) return failed();
        }
    }

    int planetCount = 0;
    if (!in.count("the number of planets", planetCount)) return failed();
    if (planetCount < 1) {
        in.failHere("a save needs at least one planet");
        return failed();
    }
    // Checked before anything is sized by the count, so a wild count costs nothing.
    if (in.remaining() < static_cast<size_t>(planetCount)) {
        in.fail("the save ends inside the depths of its " + std::to_string(planetCount) + " planets");
        return failed();
    }
    // The line number is written out because the cursor has already moved on to the planet count,
    // and failHere would name that line. With 4 planets, 0 to 3 are accepted.
    if (planet < 0 || planet >= planetCount) {
        in.fail("line 3: the planet " + std::to_string(planet) + " is not one of the " + std::to_string(planetCount));
        return failed();
    }
    // Both lists are indexed by planet later, so a list of another length would leave a planet
    // without a level or hold a level without a planet.
    if (factoryLevels.size() != static_cast<size_t>(planetCount) || cargoLevels.size() != static_cast<size_t>(planetCount)) {
        in.fail("lines 4-5: " + std::to_string(factoryLevels.size()) + " factory and " + std::to_string(cargoLevels.size()) +
                " cargo levels for " + std::to_string(planetCount) + " planets");
        return failed();
    }
    meters.assign(static_cast<size_t>(planetCount), 0);
    for (int64_t& meter : meters) {
        if (!in.take(1, "a planet's depth", f) || !in.int64At(f, 0, "a planet's depth", meter)) return failed();
    }

    int mineralCount = 0;
    if (!in.count("the number of minerals", mineralCount)) return failed();
    // A planet takes one heading line and one line per mineral: 3 planets of 10 minerals need 33
    // lines. Both counts are below 2^31, so the product fits in 64 bits.
    if (in.remaining() < static_cast<uint64_t>(planetCount) * (static_cast<uint64_t>(mineralCount) + 1)) {
        in.fail("the save ends inside the stocks of " + std::to_string(planetCount) + " planets of " +
                std::to_string(mineralCount) + " minerals");
        return failed();
    }
    stocks.assign(static_cast<size_t>(planetCount), {});
    for (int j = 0; j < planetCount; ++j) {
        int index = 0;
        if (!in.take(1, "a planet's stock heading", f) || !in.int32At(f, 0, "a planet's stock heading", index)) return failed();
        // Headings must run 0, 1, 2 and so on. Blocks that were swapped or doubled are caught here
        // even when the line counts still add up.
        if (index != j) {
            in.failHere("the stock of planet " + std::to_string(j) + " is headed " + shown(f[0]));
            return failed();
        }
        auto& stock = stocks[static_cast<size_t>(j)];
        stock.assign(static_cast<size_t>(mineralCount), {0, 0});
        for (auto& [qt, locked] : stock) {
            if (!in.take(2, "qt;locked", f) || !in.int64At(f, 0, "a stock", qt) || !in.int32At(f, 1, "a lock", locked)) return failed();
        }
    }

    int labCount = 0;
    if (!in.count("the number of labs", labCount)) return failed();
    if (in.remaining() < static_cast<size_t>(labCount)) {
        in.fail("the save ends inside its " + std::to_string(labCount) + " labs");
        return failed();
    }
    labs.assign(static_cast<size_t>(labCount), {});
    for (int id = 0; id < labCount; ++id) {
        Lab& lab = labs[static_cast<size_t>(id)];
        int savedId = 0;
        if (!in.take(7, "id;state;level;count;timer1;timer2;ampState", f) || !in.int32At(f, 0, "a lab id", savedId)) return failed();
        // The writer walks ids 0, 1, ...; any other id means lines went missing or moved.
        if (savedId != id) {
            in.failHere("lab " + std::to_string(id) + " expected, " + shown(f[0]) + " found");
            return failed();
        }
        if (!in.int32At(f, 1, "a lab state", lab.state) || !in.int32At(f, 2, "a lab level", lab.level) ||
            !in.int32At(f, 3, "a lab count", lab.count) || !in.floatAt(f, 4, "timer1", lab.timer1) ||
            !in.floatAt(f, 5, "timer2", lab.timer2) || !in.int32At(f, 6, "an amplifier state", lab.ampState))
            return failed();
    }

    if (!in.take(1, "the current quest", f) || !in.int32At(f, 0, "the current quest", currentQuest)) return failed();
    int questCount = 0;
    if (!in.count("the number of quests", questCount)) return failed();
    if (in.remaining() < static_cast<size_t>(questCount)) {
        in.fail("the save ends inside its " + std::to_string(questCount) + " quests");
        return failed();
    }
    quests.assign(static_cast<size_t>(questCount), {});
    for (Quest& quest : quests) {
        if (!in.take(2, "status;progress", f) || !in.int32At(f, 0, "a quest status", quest.status) ||
            !in.int64At(f, 1, "a quest's progress", quest.progress))
            return failed();
    }
    // Too few lines were refused by the checks above; this refuses too many, so an accepted text
    // matches its own counts exactly.
    if (!in.atEnd()) {
        in.fail(std::to_string(in.remaining()) + " line(s) after the last quest: the counts do not match the lines");
        return failed();
    }
    return true;
}

// ---- currencies ---------------------------------------------------------------------------

void MyInfoData::addCoin(int64_t delta) { info.coin = Amount::add(info.coin, delta); }

// A negative delta spends. The balance is not compared here, so a caller has to do it first, as
// LabRules::buy does through refusal.
void MyInfoData::addStar(int64_t delta) { info.star = Amount::add(info.star, delta); }

// ---- planets and minerals -----------------------------------------------------------------

const MyPlanet* MyInfoData::getPlanetInfo(int planet) const {
    if (const MyPlanet* record = planets_.get(planet)) return record;
    missing_.miss("planet " + std::to_string(planet) + " is not in the player record");
    return nullptr;
}

// Shares the const lookup and its note of a miss. Casting const away is allowed because this
// object is itself not const.
MyPlanet* MyInfoData::getPlanetInfo(int planet) {
    return const_cast<MyPlanet*>(std::as_const(*this).getPlanetInfo(planet));
}

// Walks the keys 0 to size - 1, which apply fills without gaps, and so does
// getAllPlanetResourceQt.
int64_t MyInfoData::getAllPlanetMeter() const {
    int64_t total = 0;
    for (int i = 0; i < static_cast<int>(planets_.size()); ++i) {
        if (const MyPlanet* record = getPlanetInfo(i)) total = Amount::add(total, record->meter);
    }
    return total;
}

// The one lookup behind the methods that read or change a single stock. It returns null, with a
// miss noted, when either the planet or the mineral is absent. The record it hands out can be
// changed although the method is const, which lets readers and writers share it.
MyResource* MyInfoData::findResource(int planet, int id) const {
    const MyPlanetResource* stock = info.planetResources.get(planet);
    if (MyResource* resource = stock ? stock->resources.get(id) : nullptr) return resource;
    missing_.miss("mineral " + std::to_string(id) + " of planet " + std::to_string(planet) + " is not in the player record");
    return nullptr;
}

// An absent stock counts as 0, so the sums over planets can go on past it.
int64_t MyInfoData::getResourceQt(int planet, int id) const {
    const MyResource* resource = findResource(planet, id);
    return resource ? resource->qt : 0;
}

void MyInfoData::setResourceQt(int planet, int id, int64_t value) {
    if (MyResource* resource = findResource(planet, id)) resource->qt = value;
}

// Works on the planet being played; addResourceQty below does the same for a planet the caller
// names.
void MyInfoData::addResourceQt(int id, int64_t amount) {
    if (MyResource* resource = findResource(info.planet, id)) resource->qt = Amount::add(resource->qt, amount);
}

const MyResource* MyInfoData::addResourceQty(int planet, int id, int n) {
    MyResource* resource = findResource(planet, id);
    if (resource) resource->qt = Amount::add(resource->qt, n);
    return resource;
}

int64_t MyInfoData::getAllPlanetResourceQt(int id) const {
    int64_t total = 0;
    for (int i = 0; i < static_cast<int>(planets_.size()); ++i) total = Amount::add(total, getResourceQt(i, id));
    return total;
}

// An unknown planet has a total of 0 and, unlike in findResource, no miss is noted.
int64_t MyInfoData::currentResourceQt(int planet) const {
    const MyPlanetResource* stock = info.planetResources.get(planet);
    return stock ? stock->totalQt() : 0;
}

int MyInfoData::maxResourceID(int planet) const {
    const MyPlanetResource* stock = info.planetResources.get(planet);
    return stock ? stock->maxResourceID() : 0;
}

// Empties the planets in order until the amount is covered. With stocks of 30, 50 and 100 and an
// amount of 60, planet 0 drops to 0, planet 1 to 20 and planet 2 keeps its 100. If the planets
// hold less than the amount, they end at 0 and the shortfall is not reported, so the caller
// compares the total first, as checkQuest does.
void MyInfoData::minusResourceForPlanets(int id, int64_t amount) {
    int64_t remaining = amount;
    for (int i = 0; i < static_cast<int>(planets_.size()) && remaining > 0; ++i) {
        const int64_t held = getResourceQt(i, id);
        if (held >= remaining) {
            setResourceQt(i, id, held - remaining);
            return;
        }
        setResourceQt(i, id, 0);
        remaining -= held;
    }
}

void MyInfoData::minusAllPlanetResource(int id, int64_t amount) {
    // In whole units: a float share of a stock past 2^24 is off by whole units, which stayed on
    // the planet after they were paid for. The products pass 64 bits, the sums do not.
    const int planets = static_cast<int>(planets_.size());
    __int128 held = 0;
    for (int i = 0; i < planets; ++i) held += std::max<int64_t>(getResourceQt(i, id), 0);
    if (held <= 0 || amount <= 0) return;
    __int128 toTake = std::min<__int128>(amount, held);
    for (int i = 0; i < planets && toTake > 0; ++i) {
        const int64_t here = getResourceQt(i, id);
        if (here <= 0) continue;
        // Its share of what is still to take among what is still held: never more than the planet
        // holds, and the last planet that holds any takes exactly the rest.
        const auto share = static_cast<int64_t>(toTake * here / held);
        setResourceQt(i, id, here - share);
        toTake -= share;
        held -= here;
    }
}

// ---- levels and research ------------------------------------------------------------------

int MyInfoData::getFactoryLevel(int planet) const {
    // A planet outside the list gets level 0 and a noted miss instead of a read past the end.
    if (planet >= 0 && planet < static_cast<int>(info.factoryLevels.size())) return info.factoryLevels[static_cast<size_t>(planet)];
    missing_.miss("the factory of planet " + std::to_string(planet) + " is not in the player record");
    return 0;
}

int MyInfoData::getCargoLevel(int planet) const {
    if (planet >= 0 && planet < static_cast<int>(info.cargoLevels.size())) return info.cargoLevels[static_cast<size_t>(planet)];
    missing_.miss("the cargo line of planet " + std::to_string(planet) + " is not in the player record");
    return 0;
}

void MyInfoData::setCurrentFactoryLevel(int level) {
    // Changes the planet being played; if the list has no entry for it, nothing is written and the
    // miss is noted.
    if (info.planet >= 0 && info.planet < static_cast<int>(info.factoryLevels.size())) {
        info.factoryLevels[static_cast<size_t>(info.planet)] = level;
        return;
    }
    missing_.miss("the factory of planet " + std::to_string(info.planet) + " is not in the player record");
}

void MyInfoData::setCurrentCargoLevel(int level) {
    if (info.planet >= 0 && info.planet < static_cast<int>(info.cargoLevels.size())) {
        info.cargoLevels[static_cast<size_t>(info.planet)] = level;
        return;
    }
    missing_.miss("the cargo line of planet " + std::to_string(info.planet) + " is not in the player record");
}

// Null for an id the record does not hold, so callers have to check the result, as LabRules does.
const MyLab* MyInfoData::getLabData(int id) const {
    if (const MyLab* lab = labs_.get(id)) return lab;
    missing_.miss("lab " + std::to_string(id) + " is not in the player record");
    return nullptr;
}

MyLab* MyInfoData::getLabData(int id) { return const_cast<MyLab*>(std::as_const(*this).getLabData(id)); }

// ---- quests -------------------------------------------------------------------------------

QuestData* MyInfoData::questData() { return Singleton<QuestData>::instance(); }

bool MyInfoData::checkQuest(QuestType::Type type, int64_t value) {
    bool met = false;
    const QuestData* table = questData();
    // By position: setQuestStatus(..., 2) changes records, never the board itself.
    for (size_t k = 0; k < activeQuests_.size(); ++k) {
        const auto& [index, record] = activeQuests_.entries()[k];
        const Quest* quest = table->getQuest(index);
        if (!quest || quest->type != type || record->status != QuestStatus::Active) continue;
        // Levels compare with the low 32 bits of the target, as the table column was meant.
        const int level = static_cast<int>(quest->target);
        const int planet = static_cast<int>(quest->targetId);
        switch (type) {
        case QuestType::DrillLevel:
        case QuestType::PowerLevel:
        case QuestType::EngineLevel:
        case QuestType::FactoryLevel:
        case QuestType::CargoLevel: {
            if (UpgradeRules::level(*this, UpgradeRules::lineOf(type), planet) == level) {
                setQuestStatus(index, QuestStatus::Achieved);
                met = true;
            }
            break;
        }
        case QuestType::HaveCoin:
            if (info.coin >= quest->target) met = true;
            break;
        case QuestType::HaveResource:
            if (getAllPlanetResourceQt(static_cast<int>(quest->targetId)) >= quest->target) met = true;
            break;
        case QuestType::Depth:
            // The depth that first reaches the target is recorded now and achieves the quest at the
            // next report, whichever planet that comes from.
            if (record->progress >= quest->target) {
                setQuestStatus(index, QuestStatus::Achieved);
                met = true;
            } else if (quest->targetId == info.planet) {
                record->progress = value;
            }
            break;
        case QuestType::BreakdownEnd:
        case QuestType::SpaceshipDown:
        case QuestType::HeroTap:
        case QuestType::WeatherTap:
            record->progress = Amount::add(record->progress, value);
            if (record->progress >= quest->target) {
                setQuestStatus(index, QuestStatus::Achieved);
                met = true;
            }
            break;
        }
    }
    return met;
}

// The record itself goes on the board, so progress counted there is the progress saved.
void MyInfoData::activate(int index) {
    MyQuest* quest = quests_.get(index);
    if (!quest) return;
    quest->status = QuestStatus::Active;
    // A quest newly put on the board starts from 0. Quests that were on the board when saved do
    // not pass through here; apply puts them back with their progress.
    quest->progress = 0;
    activeQuests_.set(index, quest);
}

void MyInfoData::setQuestStatus(int index, int status) {
    if (MyQuest* quest = quests_.get(index)) quest->status = status;
    else missing_.miss("quest " + std::to_string(index) + " is not in the player record");
}

bool MyInfoData::retireQuest(int index) {
    MyQuest* quest = quests_.get(index);
    if (!quest) {
        missing_.miss("quest " + std::to_string(index) + " is not in the player record");
        return false;
    }
    if (!activeQuests_.contains(index)) {
        missing_.miss("quest " + std::to_string(index) + " is claimed but not on the board");
        return false;
    }
    quest->status = QuestStatus::Claimed;

    eng::traceLine("CURRENT QUEST BEF %d,,,MAXID::%d", static_cast<int>(activeQuests_.size()), currentQuest_);
    activeQuests_.remove(index);
    const int questCount = static_cast<int>(quests_.size());
    eng::traceLine("MYQUEST COUNT %d", questCount);
    // Never past "all claimed", whatever the chain stood at: adding one there could overflow.
    currentQuest_ = currentQuest_ < questCount ? currentQuest_ + 1 : questCount;
    if (currentQuest_ < questCount) {
        eng::traceLine("CURRENT QUEST AFT %d,,,MAXID::%d", static_cast<int>(activeQuests_.size()), currentQuest_);
        activate(currentQuest_);
        eng::traceLine("CURRENT QUEST LAST %d,,,MAXID::%d", static_cast<int>(activeQuests_.size()), currentQuest_);
    }
    return true;
}

void MyInfoData::topUpBoard(int maxId) {
    eng::traceLine("MAXID::%d", maxId);
    eng::traceLine("COUNT CURRENT::%d", static_cast<int>(activeQuests_.size()));
    const int active = static_cast<int>(activeQuests_.size());
    if (active >= kBoardSize) return;
    int added = 0;
    for (int k = maxId + 1; added < kBoardSize - active && k < MAXQUESTCOUNT; ++k) {
        // A claimed quest back on the board could be claimed, and paid, a second time.
        const MyQuest* quest = quests_.get(k);
        if (quest && quest->status == QuestStatus::Claimed) continue;
        activate(k);
        currentQuest_ = k;
        ++added;
    }
}

// ---- the save -----------------------------------------------------------------------------

std::string MyInfoData::saveText() const {
    // The order of the lines is the format: parse reads the same sequence back, and refuses a text
    // whose last line has no line break.
    std::string out;
    appendf(out, "%lld;%lld\n", static_cast<long long>(info.star), static_cast<long long>(info.coin));
    appendf(out, "%d;%d;%d\n", info.drillLevel, info.engineLevel, info.powerLevel);
    appendf(out, "%d\n", info.planet);
    // A ';' follows the last level too. parse expects one field per planet, so this works only as
    // long as UserData::split does not count the empty text after the last separator. The lab
    // count and the quest lines below rely on the same.
    for (int level : info.factoryLevels) appendf(out, "%d;", level);
    out += "\n";
    for (int level : info.cargoLevels) appendf(out, "%d;", level);
    out += "\n";

    const int planetCount = static_cast<int>(planets_.size());
    appendf(out, "%d\n", planetCount);
    for (int i = 0; i < planetCount; ++i) {
        const MyPlanet* planet = planets_.get(i);
        // A planet missing from the map still gets its line, since parse expects exactly as many
        // depths as the count above says.
        appendf(out, "%lld\n", static_cast<long long>(planet ? planet->meter : 0));
    }
    // Counted on planet 1, as the save has always done; every planet has the same minerals.
    const MyPlanetResource* counted = info.planetResources.get(planetCount > 1 ? 1 : 0);
    // This one count sets the number of stock lines written for every planet, which is what lets
    // parse check the whole block with a single multiplication.
    const int mineralCount = counted ? static_cast<int>(counted->resources.size()) : 0;
    appendf(out, "%d\n", mineralCount);
    for (int i = 0; i < planetCount; ++i) {
        appendf(out, "%d\n", i);
        const MyPlanetResource* stock = info.planetResources.get(i);
        for (int id = 0; id < mineralCount; ++id) {
            const MyResource* resource = stock ? stock->resources.get(id) : nullptr;
            // A mineral the planet lacks is written as 0;0, again to keep the number of lines
            // equal to the count.
            appendf(out, "%lld;%d\n", static_cast<long long>(resource ? resource->qt : 0), resource ? resource->locked : 0);
        }
    }

    const int labCount = static_cast<int>(labs_.size());
    appendf(out, "%d;\n", labCount);
    for (int id = 0; id < labCount; ++id) {
        const MyLab* lab = labs_.get(id);
        // Stands in for a lab missing from the map, so that its line is written with default
        // values and the ids stay in sequence for parse.
        const MyLab none;
        const MyLab& l = lab ? *lab : none;
        // %f writes six decimals and no exponent, the form parseFloat accepts; a timer of 2.5 is
        // saved as 2.500000.
        appendf(out, "%d;%d;%d;%d;%f;%f;%d\n", id, l.state, l.level, l.count, static_cast<double>(l.timer1),
                static_cast<double>(l.timer2), l.ampState);
    }

    appendf(out, "%d\n", currentQuest_);
    const int questCount = static_cast<int>(quests_.size());
    appendf(out, "%d\n", questCount);
    for (int q = 0; q < questCount; ++q) {
        const MyQuest* quest = quests_.get(q);
        appendf(out, "%d;%lld;\n", quest ? quest->status : 0, static_cast<long long>(quest ? quest->progress : 0));
    }
    return out;
}

bool MyInfoData::checkSaveText(const std::string& text, std::string* why) {
    Image image;
    std::string reason;
    const bool whole = image.parse(text, reason) && image.fitsGame(reason);
    if (why) *why = reason;
    return whole;
}

SaveSlot& MyInfoData::slot() {
    if (!slot_) {
        SaveSlotSpec plan;
        plan.key = "MYINFO";
        plan.backupKey = "MYINFO_BAK";
        plan.flagKey = "FIRST";
        plan.flag = &isFirst;
        plan.startingFile = "my.dat";
        plan.readLog = "READ MYINFO";
        plan.saveLog = "SAVE MYINFO";
        plan.currentText = [this] { return saveText(); };
        slot_ = std::make_unique<SaveSlot>(std::move(plan), [](const std::string& text, std::string& why) {
            return checkSaveText(text, &why);
        });
    }
    return *slot_;
}

bool MyInfoData::saveMyInfo() {
    if (slot().save(saveText())) {
        saveFailing_ = false;
        return true;
    }
    // Told once per run of failures, not at every sale: the player can do nothing about it but
    // should know that what they play now may not be kept.
    if (!saveFailing_ && slot().isRead()) {
        saveFailing_ = true;
        eng::Director::get().getNotificationCenter().postNotification(kSaveFailedNotification, nullptr);
    }
    return false;
}

// Leaves the record as it was and returns false when the slot has no text to give; otherwise the
// whole record is replaced by the text read.
bool MyInfoData::readMyInfo(std::string* error) {
    std::string text;
    if (!slot().read(text, error)) return false;
    Image image;
    std::string why;
    // The slot took it because it passed this very check.
    image.parse(text, why);
    apply(image);
    return true;
}

bool MyInfoData::replaceWith(const std::string& text, std::string* why) {
    std::string reason;
    Image image;
    if (!slot().isRead()) reason = "the player record was never read";
    else if (image.parse(text, reason) && image.fitsGame(reason)) {
        apply(image);
        if (saveMyInfo()) return true;
        reason = "the settings store did not keep it";
    }
    if (why) *why = reason;
    return false;
}

bool MyInfoData::recheckTables(std::string* error) {
    std::string why;
    if (!slot().isRead() || checkSaveText(slot().lastGoodText(), &why)) return true;
    // The levels and counts could only be judged once their tables were read: the text the launch
    // took is refused now, as the reader refuses any damaged save, and the slot goes on from the next.
    return readMyInfo(error);
}

// Does not create the slot, so asking before the first read or save gives None and has no side
// effect.
MyInfoData::Source MyInfoData::getReadSource() const { return slot_ ? slot_->source() : Source::None; }

// Rebuilds the record from a checked image. The maps are emptied and filled with new objects, so a
// pointer obtained earlier, from getLabData for example, no longer belongs to the record and has
// to be fetched again.
void MyInfoData::apply(const Image& image) {
    info = MyInfo();
    info.star = image.star;
    info.coin = image.coin;
    info.drillLevel = image.drillLevel;
    info.engineLevel = image.engineLevel;
    info.powerLevel = image.powerLevel;
    info.planet = image.planet;
    info.factoryLevels = image.factoryLevels;
    info.cargoLevels = image.cargoLevels;

    planets_.clear();
    // The keys come from the positions 0, 1, 2 and so on; the loops over planets and saveText
    // count on there being no gap.
    for (size_t i = 0; i < image.meters.size(); ++i) planets_.set(static_cast<int>(i), new MyPlanet(image.meters[i]));
    for (size_t j = 0; j < image.stocks.size(); ++j) {
        eng::RefPtr<MyPlanetResource> stock(new MyPlanetResource);
        for (size_t id = 0; id < image.stocks[j].size(); ++id) {
            stock->resources.set(static_cast<int>(id), new MyResource(image.stocks[j][id].first, image.stocks[j][id].second));
        }
        // Stored under the planet's index, the same key that findResource looks up.
        info.planetResources.set(static_cast<int>(j), stock);
    }

    labs_.clear();
    for (size_t id = 0; id < image.labs.size(); ++id) {
        const Image::Lab& saved = image.labs[id];
        eng::RefPtr<MyLab> lab(new MyLab);
        lab->state = saved.state;
        lab->level = saved.level;
        lab->count = saved.count;
        lab->timer1 = saved.timer1;
        lab->timer2 = saved.timer2;
        lab->ampState = saved.ampState;
        labs_.set(static_cast<int>(id), lab);
    }

    // topUpBoard at the end of this method moves it on when it adds quests.
    currentQuest_ = image.currentQuest;
    quests_.clear();
    activeQuests_.clear();
    int maxId = 0;
    for (size_t i = 0; i < image.quests.size(); ++i) {
        const int index = static_cast<int>(i);
        eng::RefPtr<MyQuest> quest(new MyQuest(index, image.quests[i].status, image.quests[i].progress));
        quests_.set(index, quest);
        // An achieved quest that is not yet claimed goes back on the board as well, or its reward
        // could not be collected. The board and quests_ share one object, so progress made on the
        // board is what gets saved.
        if (quest->status == QuestStatus::Active || quest->status == QuestStatus::Achieved) {
            activeQuests_.set(index, quest);
            // Indices rise through the loop, so the last one stored is the highest quest on the
            // board.
            maxId = index;
        }
    }
    // A table that grew since the save gets its new quests, not yet offered.
    for (int index = static_cast<int>(image.quests.size()); index < MAXQUESTCOUNT; ++index) {
        // With 40 quests in the save and a MAXQUESTCOUNT of 45, this adds 40 to 44 with status and
        // progress 0.
        quests_.set(index, new MyQuest(index, 0, 0));
    }
    // Has to come after both loops: activate finds quests through quests_, and the number of free
    // places depends on what was put back on the board.
    topUpBoard(maxId);
    info.loaded = false;
}
