// Any bytes where a two-slot copy should be: the reader never crashes, and a write after it always reads back.
#include "ScratchFolder.h"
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
    Folder() { eng::setLogSink([](const std::string&) {}); }
    ScratchFolder scratch{"slots"};
    std::string path = scratch.file("record.copy");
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
