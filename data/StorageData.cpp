// Storage capacity per planet and cargo level.
#include "data/StorageData.h"

#include "data/UserData.h"

#include "engine/Director.h"

// Loads the storage capacities and answers lookups, falling back to the nearest entry when the
// exact one is absent. Reading moves one cursor through the file: a planet count, then for each
// planet a level count and that many capacity lines. Planets and levels are numbered by position
// from 0, and getStorage relies on these gapless keys to work out the last entry from the size.
bool StorageData::readStorageData(TableError* error) {
    return readStorageFile(eng::Director::get().getFileUtils(), "storage_info.dat", error);
}

bool StorageData::readStorageFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    planets_.clear();
    TableFile file;
    int planets = 0;
    bool ok = file.open(files, name) && file.needCount(0, "the number of planets", 1, planets);
    size_t at = 1;
    for (int p = 0; ok && p < planets; ++p) {
        int levels = 0;
        if (!file.needCount(at, "the number of cargo levels of planet " + std::to_string(p), 1, levels)) {
            ok = false;
            break;
        }
        ++at;
        eng::RefPtr<PlanetStorage> planet(new PlanetStorage);
        planet->planetId = p;
        for (int level = 0; level < levels; ++level, ++at) {
            if (!file.need(at, "the capacity of level " + std::to_string(level) + " of planet " + std::to_string(p))) {
                ok = false;
                break;
            }
            eng::RefPtr<Storage> storage(new Storage);
            storage->capacity = static_cast<float>(UserData::toInt(file.line(at)));
            planet->levels.set(level, storage);
        }
        planets_.set(p, planet);
    }
    if (!ok && error) *error = file.error();
    return ok;
}

Storage* StorageData::getStorage(int planet, int level) const {
    if (planets_.empty()) {
        missing_.miss("the storage table is empty");
        return nullptr;
    }
    const PlanetStorage* p = planets_.get(planet);
    if (!p) {
        missing_.miss("planet " + std::to_string(planet) + " is not in the storage table");
        // With 5 planets loaded, planet 7 becomes 4 and planet -1 becomes 0. The table is not
        // empty here, so p is set.
        p = planets_.get(planet < 0 ? 0 : static_cast<int>(planets_.size()) - 1);
    }
    if (Storage* s = p->levels.get(level)) return s;
    missing_.miss("cargo level " + std::to_string(level) + " of planet " + std::to_string(p->planetId) +
                  " is not in the storage table");
    // A planet has no levels when reading stopped at its first capacity line, because the reader
    // still stores it.
    if (p->levels.empty()) return nullptr;
    return p->levels.get(level < 0 ? 0 : static_cast<int>(p->levels.size()) - 1);
}
