// Per-planet and per-level drill constants, and the drill's step interval computed from them.
#include "data/DrillData.h"

#include "data/UserData.h"

#include "engine/Director.h"

#include <vector>

namespace {

// One count line, then that many value lines, from line `at` on; `at` ends after the list.
bool readList(TableFile& file, size_t& at, const char* what, IntMap<DrillConst>& out) {
    int count = 0;
    if (!file.needCount(at, std::string("the number of ") + what + " levels", 1, count)) return false;
    ++at;
    for (int level = 0; level < count; ++level, ++at) {
        if (!file.need(at, std::string("the constant of ") + what + " level " + std::to_string(level))) return false;
        eng::RefPtr<DrillConst> c(new DrillConst);
        c->id = level;
        c->value = UserData::toFloat(file.line(at));
        out.set(level, c);
    }
    return true;
}

}  // namespace

bool DrillData::readDrillData(TableError* error) {
    return readDrillFile(eng::Director::get().getFileUtils(), "drill_info.dat", error);
}

bool DrillData::readDrillFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    // Emptied before the file is opened, so a failed read never mixes old constants with new ones;
    // getVelocity answers 1 s while a list is empty.
    planets_.clear();
    drills_.clear();
    engines_.clear();
    powers_.clear();
    TableFile file;
    bool ok = file.open(files, name);
    if (ok) {
        std::vector<float> values;
        UserData::split(file.line(0), ";", values);
        if (values.empty()) ok = file.fail(0, "expected the planet constants separated by ';'");
        for (size_t k = 0; ok && k < values.size(); ++k) {
            eng::RefPtr<PlanetConst> c(new PlanetConst);
            c->id = static_cast<int>(k);
            c->value = values[k];
            planets_.set(static_cast<int>(k), c);
        }
    }
    size_t at = 1;
    // at carries over from list to list, so the calls must keep the file's order; the first
    // failure skips the rest.
    ok = ok && readList(file, at, "drill", drills_) && readList(file, at, "engine", engines_) &&
         readList(file, at, "power", powers_);
    if (!ok && error) *error = file.error();
    return ok;
}

// The list must not be empty, since the nearest entry is used without a null check; getVelocity
// rules that out first. In a list of 4, index 9 gives entry 3 and index -2 gives entry 0.
template <class T>
float DrillData::valueAt(const IntMap<T>& list, int index, const char* what) const {
    if (const T* c = list.get(index)) return c->value;
    missing_.miss(std::string(what) + " " + std::to_string(index) + " is not in the drill constants");
    const int nearest = index < 0 ? 0 : static_cast<int>(list.size()) - 1;
    return list.get(nearest)->value;
}

float DrillData::getVelocity(int drillLevel, int engineLevel, int powerLevel, int planet, int64_t depth) const {
    if (planets_.empty() || drills_.empty() || engines_.empty() || powers_.empty()) {
        missing_.miss("the drill constants are not loaded");
        return 1.0f;
    }
    const float x = valueAt(planets_, planet, "planet");
    const float d = valueAt(drills_, drillLevel, "drill level");
    const float e = valueAt(engines_, engineLevel, "engine level");
    const float p = valueAt(powers_, powerLevel, "power level");
    // Planet 2 with constants 1, 0.5 and 0.25 gives 2 + 1 + 0.5 = 3.5, so 3.5 s at depth 1000.
    // Factoring x out could round differently in float.
    float s = x * d + x * e;
    s = s + x * p;
    // Without this a depth of 0 would give an interval of 0.
    const float m = depth == 0 ? 1.0f : static_cast<float>(depth);
    return s * (m / 1000.0f);
}
