// Any bytes where a two-slot copy should be: the reader never crashes, and a write after it always reads back.
#include "engine/Log.h"
#include "engine/SlotFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Folder {
    Folder() {
        eng::setLogSink([](const std::string&) {});
        // Memory-backed where there is one: every write syncs, which a disk makes slow.
        char folder[] = "/dev/shm/fuzz-slots-XXXXXX";
        char fallback[] = "/tmp/fuzz-slots-XXXXXX";
        const char* made = mkdtemp(folder);
        if (!made) made = mkdtemp(fallback);
        if (!made) std::abort();
        path = std::string(made) + "/record.copy";
        root = made;
    }
    ~Folder() { std::filesystem::remove_all(root); }
    std::string root;
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    std::ofstream(folder.path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                        static_cast<std::streamsize>(size));
    eng::SlotFile file(folder.path);
    std::string text;
    const bool found = file.read(text);
    if (!found && !text.empty()) std::abort();
    // Whatever was there, a write lands and is what the next reader finds.
    const std::string next = found ? text + "+" : std::string(reinterpret_cast<const char*>(data), size % 97);
    if (!file.write(next)) std::abort();
    std::string back;
    if (!eng::SlotFile(folder.path).read(back) || back != next) std::abort();
    return 0;
}
