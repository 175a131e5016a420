// The player record as one JSON object, for the runner's state dump and for tools and tests.
#include "player/StateDump.h"

#include "core/Singleton.h"
#include "player/MyInfoData.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Serialises the player singleton by appending text straight to one string, so the comma rules are
// kept by hand. In an object, `field` writes a trailing comma unless told it is the last one; in a
// list, a `first` flag puts the comma before every element but the first. `key` opens a nested
// list whose brackets the caller then writes and closes. The record itself is only read.
void number(std::string& out, long long value) { out += std::to_string(value); }

// Nine significant digits bring every float back exactly; JSON has no infinities, hence null.
void number(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The longest results, such as -1.23456789e-38, take 15 characters plus the terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    out += buffer;
}

// The name is not escaped, so it must hold no quotes or backslashes.
void key(std::string& out, const char* name) {
    out += '"';
    out += name;
    out += "\":";
}

// The type of `value` picks the number() overload. Integers are cast to long long by the callers
// because a plain int would convert equally well to long long or float and not compile.
template <class T>
void field(std::string& out, const char* name, T value, bool last = false) {
    key(out, name);
    number(out, value);
    if (!last) out += ',';
}

void levels(std::string& out, const char* name, const std::vector<int>& values) {
    key(out, name);
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        number(out, static_cast<long long>(values[i]));
    }
    // The comma is unconditional, so a list written here cannot be the last member of its object.
    out += "],";
}

}  // namespace

std::string dumpStateJson() {
    const MyInfoData& data = *Singleton<MyInfoData>::instance();
    const MyInfo& info = data.info;
    std::string out = "{";
    field(out, "star", static_cast<long long>(info.star));
    field(out, "coin", static_cast<long long>(info.coin));
    field(out, "drillLevel", static_cast<long long>(info.drillLevel));
    field(out, "engineLevel", static_cast<long long>(info.engineLevel));
    field(out, "powerLevel", static_cast<long long>(info.powerLevel));
    field(out, "planet", static_cast<long long>(info.planet));
    levels(out, "factoryLevels", info.factoryLevels);
    levels(out, "cargoLevels", info.cargoLevels);

    key(out, "planets");
    out += '[';
    bool first = true;
    for (const auto& [index, planet] : data.planets()) {
        if (!first) out += ',';
        first = false;
        out += '{';
        field(out, "meter", static_cast<long long>(planet->meter));
        key(out, "resources");
        out += '[';
        // A planet without a stock record still gets its "resources" key, with an empty list.
        if (const MyPlanetResource* stock = info.planetResources.get(index)) {
            bool firstResource = true;
            // Ids are not written, so a reader gets the stocks by position in the map's order.
            for (const auto& [id, resource] : stock->resources) {
                if (!firstResource) out += ',';
                firstResource = false;
                out += '{';
                field(out, "qt", static_cast<long long>(resource->qt));
                field(out, "locked", static_cast<long long>(resource->locked), true);
                out += '}';
            }
        }
        out += "]}";
    }
    out += "],";

    key(out, "labs");
    out += '[';
    // Reset before each list; left false by the one before, it would put a comma straight after
    // the bracket.
    first = true;
    for (const auto& [id, lab] : data.labs()) {
        if (!first) out += ',';
        first = false;
        out += '{';
        field(out, "state", static_cast<long long>(lab->state));
        field(out, "level", static_cast<long long>(lab->level));
        field(out, "count", static_cast<long long>(lab->count));
        field(out, "timer1", lab->timer1);
        field(out, "timer2", lab->timer2);
        field(out, "ampState", static_cast<long long>(lab->ampState), true);
        out += '}';
    }
    out += "],";

    field(out, "currentQuest", static_cast<long long>(data.getCurrentQuest()));
    key(out, "quests");
    out += '[';
    first = true;
    for (const auto& [index, quest] : data.quests()) {
        if (!first) out += ',';
        first = false;
        out += '{';
        field(out, "status", static_cast<long long>(quest->status));
        field(out, "progress", static_cast<long long>(quest->progress), true);
        out += '}';
    }
    out += "],";

    key(out, "activeQuests");
    out += '[';
    first = true;
    for (const auto& [index, quest] : data.activeQuests()) {
        if (!first) out += ',';
        first = false;
        // Just the map's key is written; the quest's details are already in "quests".
        number(out, static_cast<long long>(index));
    }
    // Closes the list and the outer object together, with no comma after the last member.
    out += "]}";
    return out;
}
