// Storage capacity per planet and cargo level.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <string>

namespace eng {
class FileUtils;
}

class Storage : public eng::Ref {
public:
    float capacity = 0;  // mineral units; a whole number in the file
};

class PlanetStorage : public eng::Ref {
public:
    int planetId = 0;
    IntMap<Storage> levels;  // cargo level -> capacity
};

class StorageData {
public:
    // "storage_info.dat" through the director's file service.
    bool readStorageData(TableError* error = nullptr);
    // A planet count, then per planet a level count and one capacity per line.
    bool readStorageFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // A planet or level beyond the table gives the nearest one there is (logged); nullptr only
    // before the table is read.
    Storage* getStorage(int planet, int level) const;
    const IntMap<PlanetStorage>& planets() const { return planets_; }

private:
    IntMap<PlanetStorage> planets_;
    LookupLog missing_;
};
