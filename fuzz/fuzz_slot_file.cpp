// Any bytes where a two-slot copy should be: the reader never crashes, a write after it always reads back, and the records a slot holds write and read back the same.
#include "ScratchFolder.h"
#include "core/SaveCopy.h"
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
    // Whatever a slot holds, the records read from it are laid out again as the same records.
    const std::string slot = found ? text : std::string(reinterpret_cast<const char*>(data), size);
    const SaveCopy::Entries entries = SaveCopy::parse(slot, "MYINFO");
    const SaveCopy::Entries again = SaveCopy::parse(SaveCopy::format(entries), "MYINFO");
    if (again.size() != entries.size()) std::abort();
    for (const auto& [name, entry] : entries) {
        const auto back = again.find(name);
        if (back == again.end() || back->second.text != entry.text || back->second.stamp.sequence != entry.stamp.sequence ||
            back->second.stamp.sum != entry.stamp.sum)
            std::abort();
    }
    // Whatever was there, a write lands and is what the next reader finds.
    const std::string next = found ? text + "+" : std::string(reinterpret_cast<const char*>(data), size % 97);
    if (!file.write(next)) std::abort();
    std::string back;
    if (!eng::SlotFile(folder.path).read(back) || back != next) std::abort();
    return 0;
}
