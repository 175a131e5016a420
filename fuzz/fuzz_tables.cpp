// Any content table: the first byte picks the reader, the rest is the file; no reader may crash on it.
#include "ScratchFolder.h"
#include "core/Singleton.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The first input byte selects one table reader, and the remaining bytes become table.dat in a
// scratch folder, which that reader opens through FileUtils. What the reader returns is ignored,
// since only surviving the content is tested. World is built once, and the file is replaced for
// each input that reaches a reader.
const char* const kName = "table.dat";

struct World {
    World() {
        eng::setLogSink([](const std::string&) {});
        files.setSearchPaths({folder.path()});
        path = folder.file(kName);
        director.setFileUtils(&files);
    }

    ScratchFolder folder{"tables"};
    eng::Director director;
    eng::FileUtils files;
    std::string path;
};

// In the order of the seed files' first bytes (fuzz/corpus/tables).
void readTable(unsigned which, const eng::FileUtils& files) {
    // Modulo 10 gives every byte value a reader: 13 picks case 3, while 9 and 249 both reach the
    // default.
    switch (which % 10) {
    case 0: GlobalString().readStringFile(files, kName); break;
    case 1: QuestData().readQuestFile(files, kName); break;
    case 2: ResourceData().readResourceBaseFile(files, kName); break;
    case 3: ResourceData().readResourceInfoFile(files, kName); break;
    case 4: DrillData().readDrillFile(files, kName); break;
    case 5: {
        // This reader fills a table given by the caller, so it needs a local one.
        LevelTable table;
        LevelData::readLevelFile(files, kName, table);
        break;
    }
    case 6: LabData().readLabFile(files, kName); break;
    case 7: CubeData().readCubeFile(files, kName); break;
    case 8: StorageData().readStorageFile(files, kName); break;
    default: FactoryData().readFactoryFile(files, kName); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    // Without a first byte there is no selector, and size - 1 would wrap around to a huge length.
    if (size == 0) return 0;
    writeInput(world.path, data + 1, size - 1);
    readTable(data[0], world.files);
    return 0;
}
