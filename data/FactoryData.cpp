// Production interval and the shown output figure per planet and factory level.
#include "data/FactoryData.h"

#include "core/Singleton.h"
#include "data/EventData.h"
#include "data/UserData.h"

#include "engine/Director.h"

#include <vector>

// Loads a production interval and an amount for the levels of each planet, then answers lookups by
// planet and level. readFactoryFile fills one PlanetFactory per planet from consecutive lines, and
// getFactory picks a record from it. getProductTime adds the effect of the weather event, which it
// reads from the shared EventData at each call. The constructor asks for that shared object so
// that it exists before the first lookup.
FactoryData::FactoryData() { Singleton<EventData>::instance(); }

bool FactoryData::readFactoryData(TableError* error) {
    return readFactoryFile(eng::Director::get().getFileUtils(), "factory_info.dat", error);
}

bool FactoryData::readFactoryFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    planets_.clear();
    TableFile file;
    int planets = 0;
    bool ok = file.open(files, name) && file.needCount(0, "the number of planets", 1, planets);
    size_t at = 1;
    std::vector<std::string> fields;
    for (int p = 0; ok && p < planets; ++p) {
        int levels = 0;
        if (!file.needCount(at, "the number of factory levels of planet " + std::to_string(p), 1, levels)) {
            ok = false;
            break;
        }
        ++at;
        eng::RefPtr<PlanetFactory> planet(new PlanetFactory);
        planet->planetId = p;
        for (int level = 0; level < levels; ++level, ++at) {
            const std::string what = "level " + std::to_string(level) + " of planet " + std::to_string(p) + ": productTime;amount";
            if (!file.needFields(at, 2, what, fields)) {
                // This break leaves only the level loop: the planet is still stored with the
                // levels read so far, perhaps none, and ok ends the outer loop.
                ok = false;
                break;
            }
            eng::RefPtr<Factory> factory(new Factory);
            factory->productTime = UserData::toFloat(fields[0]);
            factory->amount = UserData::toInt(fields[1]);
            planet->levels.set(level, factory);
        }
        planets_.set(p, planet);
    }
    if (!ok && error) *error = file.error();
    return ok;
}

Factory* FactoryData::getFactory(int planet, int level) const {
    if (planets_.empty()) {
        missing_.miss("the factory table is empty");
        return nullptr;
    }
    const PlanetFactory* p = planets_.get(planet);
    if (!p) {
        missing_.miss("planet " + std::to_string(planet) + " is not in the factory table");
        // Planets are numbered from 0 without gaps, so this entry exists; the level is then looked
        // up in the substitute planet.
        p = planets_.get(planet < 0 ? 0 : static_cast<int>(planets_.size()) - 1);
    }
    if (Factory* f = p->levels.get(level)) return f;
    missing_.miss("factory level " + std::to_string(level) + " of planet " + std::to_string(p->planetId) +
                  " is not in the factory table");
    if (p->levels.empty()) return nullptr;
    return p->levels.get(level < 0 ? 0 : static_cast<int>(p->levels.size()) - 1);
}

float FactoryData::getProductTime(int planet, int level) const {
    const Factory* factory = getFactory(planet, level);
    // The 1 s used without a record is doubled by the weather too, giving 2 s.
    const float t = factory ? factory->productTime : 1.0f;
    const Event* weather = Singleton<EventData>::instance()->getEvent(EventData::Weather);
    return weather && weather->running ? t + t : t;
}
