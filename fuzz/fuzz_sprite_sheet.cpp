// Any sprite-sheet description: the reader never crashes, and every frame it keeps is a usable rectangle.
#include "ScratchFolder.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char* const kSheet = "sheet.plist";

struct World {
    World() {
        eng::setLogSink([](const std::string&) {});
        files.setSearchPaths({folder.path()});
        path = folder.file(kSheet);
        director.setFileUtils(&files);
    }

    ScratchFolder folder{"sheet"};
    eng::Director director;
    eng::FileUtils files;
    std::string path;
};

// Whatever the renderer is handed must be a rectangle it can turn into pixels.
bool usable(const eng::Rect& r) {
    const float values[] = {r.origin.x, r.origin.y, r.size.width, r.size.height};
    for (float v : values) {
        if (!std::isfinite(v) || v < 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    writeInput(world.path, data, size);

    eng::SpriteFrameCache& cache = world.director.getSpriteFrameCache();
    cache.removeAll();
    const bool loaded = cache.addSpriteFramesWithFile(kSheet);
    // Asked again, the answer is the same and the file is not read twice into different frames.
    const size_t frames = cache.size();
    if (cache.addSpriteFramesWithFile(kSheet) != loaded || cache.size() != frames) std::abort();
    if (cache.isSheetLoaded(kSheet) != loaded) std::abort();
    if (!loaded && frames != 0) std::abort();

    // Every frame named in the file is either kept whole or not at all; kept ones draw.
    rapidjson::Document doc;
    doc.Parse(reinterpret_cast<const char*>(data), size);
    if (loaded && !doc.HasParseError() && doc.IsObject() && doc.HasMember("frames") && doc["frames"].IsObject()) {
        for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
            const std::string name(it->name.GetString(), it->name.GetStringLength());
            const eng::SpriteFrame* frame = cache.getSpriteFrame(name);
            if (!frame) continue;
            if (!frame->exists || !usable(frame->rect)) std::abort();
            eng::RefPtr<eng::Sprite> sprite = eng::Sprite::createWithSpriteFrameName(name);
            if (!sprite) std::abort();
        }
    }
    return 0;
}
