// Any history file: the reader never crashes, and what it reads saves and reads back the same.
#include "ScratchFolder.h"
#include "player/HistoryData.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Each input is written to history.dat, read into one HistoryData, saved, and read into a second
// one that must match the first entry by entry. World is built once and shared by all inputs, so
// each run begins by replacing the file.
struct World {
    World() {
        eng::setLogSink([](const std::string&) {});
        files.setSearchPaths({folder.path()});
        files.setWritablePath(folder.path());
        path = files.getWritablePath() + "history.dat";
        director.setFileUtils(&files);
    }

    // Declared first, so it is built before the members that work with its path and destroyed
    // after them.
    ScratchFolder folder{"history"};
    eng::Director director;
    eng::FileUtils files;
    std::string path;
};

bool sameEntries(const HistoryData& a, const HistoryData& b) {
    if (a.size() != b.size()) return false;
    // Both sides are fetched by number, 0 to size - 1, so a gap in the numbering fails the
    // comparison just as a changed field does.
    for (int i = 0; i < a.size(); ++i) {
        const History* x = a.entries().get(i);
        const History* y = b.entries().get(i);
        if (!x || !y || x->text != y->text || x->dateTime != y->dateTime || x->kind != y->kind) return false;
        // The file's numbers are digits only: a negative value cannot come back as itself.
        if (x->value >= 0 && x->value != y->value) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    writeInput(world.path, data, size);

    HistoryData first;
    first.readData();
    if (first.size() > HistoryData::kSavedEntries) std::abort();
    for (const auto& entry : first.entries()) {
        if (entry.second->text.find_first_of(";\n") != std::string::npos) std::abort();
    }
    if (!first.saveData()) std::abort();
    HistoryData second;
    second.readData();
    if (!sameEntries(first, second)) std::abort();
    return 0;
}
