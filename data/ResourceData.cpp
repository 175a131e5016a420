// The minerals and rare finds (names, prices, packs) and, per planet, what the drill brings up by depth.
#include "data/ResourceData.h"

#include "core/UserMath.h"
#include "data/UserData.h"

#include "engine/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Truncation toward zero; out-of-range depths saturate instead of being undefined.
int depthKeyOf(float value) {
    // NaN fails every comparison, so without this test it would reach the cast below, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    // As a float this limit rounds up to 2147483648, so the test catches each value too large for
    // an int, and the next smaller float, 2147483520, converts without overflow.
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace

bool ResourceData::readRsourceBase(TableError* error) {
    return readResourceBaseFile(eng::Director::get().getFileUtils(), localisedTableName("resource_base"), error);
}

bool ResourceData::readResourceData(TableError* error) {
    // The name is passed as it stands, without localisedTableName, so one depth table serves all
    // languages.
    return readResourceInfoFile(eng::Director::get().getFileUtils(), "resource_info.dat", error);
}

bool ResourceData::readResourceBaseFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    resources_.clear();
    resourceCount = 0;
    TableFile file;
    bool ok = file.open(files, name);
    if (ok) {
        int count = 0;
        ok = file.needCount(0, "the number of resources", 1, count);
        std::vector<std::string> fields;
        for (int id = 0; ok && id < count; ++id) {
            ok = file.needFields(static_cast<size_t>(id) + 1, 4, "resource " + std::to_string(id) + ": name;salePrice;starCount;resCount", fields);
            if (!ok) break;
            eng::RefPtr<Resource> resource(new Resource);
            resource->name = fields[0];
            resource->salePrice = UserData::toInt(fields[1]);
            resource->starCount = UserData::toInt(fields[2]);
            resource->resCount = UserData::toInt(fields[3]);
            resources_.set(id, resource);
        }
        // Also reached when a row failed, and then counts the resources read before it; it stays 0
        // when the file did not open.
        resourceCount = static_cast<int>(resources_.size());
    }
    if (!ok && error) *error = file.error();
    return ok;
}

bool ResourceData::readResourceInfoFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    planets_.clear();
    planetCount = 0;
    TableFile file;
    bool ok = file.open(files, name);
    int planets = 0;
    int perRow = 0;
    ok = ok && file.needCount(0, "the number of planets", 1, planets) &&
         file.needCount(1, "the number of resources per depth row", 1, perRow);
    // Without a loaded base table this check is skipped. With 18 resources loaded, a row width of
    // 20 is refused, since ids 18 and 19 would name nothing.
    if (ok && !resources_.empty() && perRow > static_cast<int>(resources_.size()))
        ok = file.fail(1, std::to_string(perRow) + " resources per depth row, but the base table has only " +
                              std::to_string(resources_.size()));
    size_t at = 2;
    for (int block = 0; ok && block < planets; ++block) {
        if (!file.need(at, "the id of planet block " + std::to_string(block))) {
            ok = false;
            break;
        }
        eng::RefPtr<PlanetResource> planet(new PlanetResource);
        planet->planetId = UserData::toInt(file.line(at));
        int rows = 0;
        if (!file.needCount(at + 1, "the number of depth rows", 1, rows)) {
            ok = false;
            break;
        }
        at += 2;
        std::vector<float> values;
        for (int r = 0; r < rows; ++r, ++at) {
            if (!file.need(at, "depth row " + std::to_string(r) + " of planet " + std::to_string(planet->planetId))) {
                ok = false;
                // Leaves only the row loop, so the planet is still stored below with the rows read
                // so far. The outer loop then ends because ok is false, and planetCount stays 0.
                break;
            }
            UserData::split(file.line(at), ";", values);
            // A row may have more fields than needed; the extra ones are ignored. The sum is made
            // in size_t so that a huge perRow cannot overflow.
            if (values.size() < static_cast<size_t>(perRow) + 1) {
                // perRow may be INT_MAX when no base table bounds it; the field count must not overflow.
                ok = file.fail(at, "expected depth;p0;...;p" + std::to_string(perRow - 1) + " (" +
                                       std::to_string(static_cast<int64_t>(perRow) + 1) +
                                       " fields), found " + std::to_string(values.size()));
                break;
            }
            eng::RefPtr<DepthRow> row(new DepthRow);
            // Field 0 is the depth and the next perRow fields are the chances: with perRow 2,
            // "100;60;40" becomes key 100 with the row 60, 40.
            row->probabilities.assign(values.begin() + 1, values.begin() + 1 + perRow);
            planet->depthTable.set(depthKeyOf(values[0]), row);
        }
        planets_.set(planet->planetId, planet);
    }
    if (ok) {
        planetCount = planets;
        // Replaces the count set by the base table with the row width, which may be smaller than
        // the number of resources held.
        resourceCount = perRow;
    }
    if (!ok && error) *error = file.error();
    return ok;
}

const std::string& ResourceData::getResourceName(int id) const {
    // The result is a reference, so the empty name must outlive the call.
    static const std::string none;
    if (const Resource* r = resources_.get(id)) return r->name;
    missing_.miss("resource " + std::to_string(id) + " is not in the resource table");
    return none;
}

int ResourceData::getSalePrice(int id) const {
    if (const Resource* r = resources_.get(id)) return r->salePrice;
    missing_.miss("resource " + std::to_string(id) + " is not in the resource table");
    return 0;
}

int ResourceData::getStarCount(int id) const {
    if (const Resource* r = resources_.get(id)) return r->starCount;
    missing_.miss("resource " + std::to_string(id) + " is not in the resource table");
    return 0;
}

int ResourceData::getResCount(int id) const {
    if (const Resource* r = resources_.get(id)) return r->resCount;
    missing_.miss("resource " + std::to_string(id) + " is not in the resource table");
    return 0;
}

int ResourceData::getDepth(int planet, int64_t depth) const {
    const PlanetResource* p = planets_.get(planet);
    if (!p) {
        missing_.miss("planet " + std::to_string(planet) + " is not in the resource-by-depth table");
        return 0;
    }
    for (const auto& [key, row] : p->depthTable) {
        // Compared in 64 bits, so a depth beyond the int range is not cut down first. With rows
        // 100, 200 and 500, depth 150 gives 200 and depth 600 gives 0.
        if (static_cast<int64_t>(key) >= depth) return key;
    }
    return 0;
}

const std::vector<float>* ResourceData::getProbablity(int planet, int64_t depth) const {
    const PlanetResource* p = planets_.get(planet);
    if (!p) {
        missing_.miss("planet " + std::to_string(planet) + " is not in the resource-by-depth table");
        return nullptr;
    }
    // An exact look-up: with rows 100 and 200, depth 150 finds nothing. Pass the key that getDepth
    // returned, not the raw depth.
    const DepthRow* row = p->depthTable.get(static_cast<int32_t>(depth));
    return row ? &row->probabilities : nullptr;
}

int ResourceData::getResourceID(int planet, int64_t depth) const {
    // Every production step asks this; one walk finds the row that getDepth and getProbablity
    // would have found in three look-ups.
    const std::vector<float>* row = nullptr;
    if (const PlanetResource* p = planets_.get(planet)) {
        const auto& rows = p->depthTable.entries();
        // Must use the same test and the same order as getDepth, or the drawn resource would come
        // from another row than the one getDepth reports.
        const auto deep = std::find_if(rows.begin(), rows.end(), [depth](const auto& e) { return static_cast<int64_t>(e.first) >= depth; });
        // Past the last row getDepth answers 0, and the row under key 0 (if any) is the one drawn.
        const DepthRow* deepEnough = deep != rows.end() ? deep->second.get() : p->depthTable.get(0);
        row = deepEnough ? &deepEnough->probabilities : nullptr;
    } else {
        missing_.miss("planet " + std::to_string(planet) + " is not in the resource-by-depth table");
    }
    // The roll is drawn even without a row, so a missing row does not shift later draws.
    const int roll = UserMath::randomLimit(0, 100);
    if (!row) return 0;
    return resourceForRoll(*row, roll);
}

// Adds up the chances until the sum reaches the roll. For the row 50, 30, 20 the sums are 50, 80
// and 100, so roll 50 gives id 0, roll 51 gives id 1 and roll 81 gives id 2.
int ResourceData::resourceForRoll(const std::vector<float>& probabilities, int roll) {
    float sum = 0;
    int lastPossible = 0;
    for (size_t i = 0; i < probabilities.size(); ++i) {
        sum += probabilities[i];
        if (static_cast<float>(roll) <= sum) return static_cast<int>(i);
        // Remembers the last id with a chance above zero: for the row 50, 30, 0 a roll of 90 is
        // never reached and gives id 1, not the impossible id 2. An empty row gives 0.
        if (probabilities[i] > 0) lastPossible = static_cast<int>(i);
    }
    return lastPossible;
}
