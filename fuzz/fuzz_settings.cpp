// Any bytes as settings.db: the store always opens, and what it then saves reads back the same, also after a reopen.
#include "ScratchFolder.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct World {
    World() {
        eng::setLogSink([](const std::string&) {});
        path = folder.file("settings.db");
    }

    // The store's companions and whatever it moved aside from the previous input.
    void clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove_all(entry.path());
    }

    // Files the store set aside as unusable (settings.db.bad-TIME, with their companions).
    size_t setAside() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            n += entry.path().filename().string().find(".bad-") != std::string::npos;
        return n;
    }

    ScratchFolder folder{"settings"};
    std::string path;
};

// Keys the game keeps, and values whose type and bytes must come back exactly.
const char* const kKeys[] = {"MYINFO", "MYINFO_BAK", "MYHOLD", "MYHOLD_BAK", "HOLD", "SOUND", "EFFECT", "NAME"};
const std::string kText = std::string("007 ") + '\0' + " after a zero byte, and \xED\x95\x9C";
const int64_t kNumber = INT64_MIN;

void readEverything(eng::SqliteSettingsStore& store) {
    for (const char* key : kKeys) {
        store.getStringForKey(key, "default");
        store.getInt64ForKey(key, -1);
        store.getIntegerForKey(key, -1);
    }
}

bool holdsWhatWasSaved(eng::SqliteSettingsStore& store) {
    return store.getStringForKey("MYINFO", "") == kText && store.getInt64ForKey("HOLD", 0) == kNumber &&
           store.getIntegerForKey("HOLD", 0) == INT32_MIN && store.getStringForKey("SOUND", "") == "1" && store.getStringForKey("NAME", "") == "007";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    world.clear();
    writeInput(world.path, data, size);

    {
        eng::SqliteSettingsStore store;
        // A store that cannot open would stop the game at every launch: whatever the file holds,
        // it is either used or kept aside for a fresh one.
        if (!store.open(world.path)) std::abort();
        readEverything(store);
        if (!store.setStringForKey("MYINFO", kText) || !store.setInt64ForKey("HOLD", kNumber) ||
            !store.setIntegerForKey("SOUND", 1) || !store.setStringForKey("NAME", "007"))
            std::abort();
        if (!holdsWhatWasSaved(store)) std::abort();
    }

    // What the store itself wrote opens as a sound store: nothing more is moved aside.
    const size_t aside = world.setAside();
    eng::SqliteSettingsStore again;
    if (!again.open(world.path)) std::abort();
    if (world.setAside() != aside) std::abort();
    if (!holdsWhatWasSaved(again)) std::abort();
    readEverything(again);
    return 0;
}
