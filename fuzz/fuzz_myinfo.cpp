// Any text stored as the player save is read without a crash, and what is accepted saves whole again.
#include "ScratchFolder.h"
#include "core/SaveSet.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/QuestData.h"
#include "player/MyInfoData.h"
#include "player/StateDump.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>

#ifndef BEDROCKLY_ASSETS_DIR
#define BEDROCKLY_ASSETS_DIR "assets"
#endif

namespace {

// Built once: the quest table and the starting file come from the shipped assets.
struct World {
    World() {
        eng::setLogSink([](const std::string&) {});
        files.setSearchPaths({BEDROCKLY_ASSETS_DIR});
        // A read brings the outside copy up to date.
        files.setWritablePath(folder.path());
        director.setFileUtils(&files);
        if (!Singleton<QuestData>::instance()->readQuestData()) std::abort();
    }
    ScratchFolder folder{"myinfo"};
    eng::Director director;
    eng::FileUtils files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    // A store of its own per input, so the texts kept for support do not pile up across runs.
    auto store = std::make_unique<eng::MemorySettingsStore>();
    world->director.setSettings(store.get());
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Only the stored text competes: the copy an earlier input left would hold a newer save.
    std::filesystem::remove(world->folder.file(SaveSet::kCopyFile));
    store->setStringForKey("MYINFO", text);
    store->setIntegerForKey("FIRST", 1);
    UtilImage::loadFirst();

    Singleton<MyInfoData>::destroyInstance();
    MyInfoData& record = *Singleton<MyInfoData>::instance();
    // The shipped starting file is always there to fall back on.
    if (!record.readMyInfo()) std::abort();
    // The reader and the check agree, and whatever was read saves as a text the reader takes.
    if ((record.getReadSource() == MyInfoData::Source::Stored) != MyInfoData::checkSaveText(text)) std::abort();
    if (!MyInfoData::checkSaveText(record.saveText())) std::abort();
    if (!record.saveMyInfo()) std::abort();
    (void)dumpStateJson();
    Singleton<MyInfoData>::destroyInstance();
    world->director.setSettings(nullptr);
    return 0;
}
