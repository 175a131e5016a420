// Any runner script, run against the demo scene: nothing crashes, and an error is one short, printable line.
#include "DemoScene.h"
#include "ScriptRunner.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct World {
    World() {
        eng::setLogSink([](const std::string&) {});
        files.setSearchPaths({BEDROCKLY_ASSETS_DIR, std::string(BEDROCKLY_ASSETS_DIR) + "/anim"});
    }
    eng::FileUtils files;
};

// One line, and nothing a terminal would act on: well-formed UTF-8 without C0 or C1 controls.
bool isOneCleanLine(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + length > text.size()) return false;
        uint32_t cp = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp <= 0x9F) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    eng::Director director;
    director.setFileUtils(&world.files);
    eng::MemorySettingsStore settings;
    director.setSettings(&settings);
    director.runWithScene(createDemoScene());

    ScriptRunner script;
    script.setOutput([](const std::string&) {});
    script.setStateDump([] { return std::string("{}"); });
    // Files are not written from here; an empty name is what a real screenshot would refuse.
    script.setScreenshot([](const std::string& path) { return !path.empty(); });
    script.loadText(std::string(reinterpret_cast<const char*>(data), size));

    for (;;) {
        int64_t frames = 0;
        const ScriptRunner::Status status = script.run(director, &frames);
        if (status == ScriptRunner::Status::Advance) {
            if (frames <= 0) std::abort();
            // Enough frames for taps, shakes and timers to take effect; the count itself is the runner's.
            for (int64_t i = 0; i < std::min<int64_t>(frames, 3); ++i) {
                director.stepFrame();
                script.afterFrame(director);
            }
            continue;
        }
        if (status == ScriptRunner::Status::Error) {
            const std::string& error = script.error();
            // The line number, the message and at most 60 escaped characters of the input.
            if (error.rfind("script line ", 0) != 0 || error.size() > 400 || !isOneCleanLine(error)) std::abort();
        }
        break;
    }
    return 0;
}
