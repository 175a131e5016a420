// Any stored owned-level text and backup: the reader never crashes and only ever applies a whole save.
#include "ScratchFolder.h"
#include "core/SaveSet.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/LevelData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <string>

namespace {

// The shipped tables and starting file, read once; only the settings store changes per input.
struct World {
    World() {
        eng::setLogSink([](const std::string&) {});
        files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
        // A read brings the outside copy up to date.
        files.setWritablePath(folder.path());
        director.setFileUtils(&files);
        if (!levels.readLevelData()) std::abort();
    }

    ScratchFolder folder{"hold"};
    eng::Director director;
    eng::FileUtils files;
    LevelData levels;
};

std::string holdsOf(LevelData& levels) {
    std::string out;
    LevelTable* tables[] = {&levels.getDrillData(), &levels.getEngineData(), &levels.getPowerData()};
    for (LevelTable* table : tables) {
        for (const auto& level : *table) out += static_cast<char>('0' + level.second->hold);
    }
    for (int n = 1; n <= 5; ++n) {
        for (const auto& level : levels.getFactoryTable(n)) out += static_cast<char>('0' + level.second->hold);
        for (const auto& level : levels.getCargoTable(n)) out += static_cast<char>('0' + level.second->hold);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    // Up to the first '|' is the save, the rest its backup; without one there is no backup.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t bar = input.find('|');
    // Only the stored texts compete: the copy an earlier input left would hold a newer save.
    std::filesystem::remove(world.folder.file(SaveSet::kCopyFile));
    eng::MemorySettingsStore store;
    world.director.setSettings(&store);
    store.setIntegerForKey("HOLD", 1);
    store.setStringForKey("MYHOLD", input.substr(0, bar));
    if (bar != std::string::npos) store.setStringForKey("MYHOLD_BAK", input.substr(bar + 1));
    UtilImage::loadFirstHold();

    // The shipped starting file is sound, so something sound is always found.
    if (!world.levels.readHoldData()) std::abort();
    const std::string holds = holdsOf(world.levels);
    for (char c : holds) {
        if (c < '0' || c > '2') std::abort();
    }
    // What was applied saves, and the saved text reads back to the same levels.
    if (!world.levels.saveHoldData()) std::abort();
    if (!world.levels.readHoldData()) std::abort();
    if (holdsOf(world.levels) != holds) std::abort();
    world.director.setSettings(nullptr);
    return 0;
}
