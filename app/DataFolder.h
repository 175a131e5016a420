// DataFolder: the writable folder as one game holds it (its lock for the life of the process), and a copy of it taken while another game plays there.
#pragma once

#include <string>

namespace eng {
class FileUtils;
}
struct RunnerOptions;

// Two games on one folder would each write their own record over the other's, so a game holds an
// advisory lock on a file in the folder from before its store is opened until the process ends.
// The lock belongs to an open file, not to the file on disk: the kernel lets go of it however the
// process ends (a crash, SIGKILL, a power cut), so a game that died never blocks the next launch.
class DataFolder {
public:
    enum class Hold { Held, InUse, Failed };

    // The lock file's name in the folder.
    static constexpr const char* kLockFile = "bedrockly.lock";

    DataFolder() = default;
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // The runner's folder (the writable one of `files`) held for the whole run, emptied first when
    // `emptyIt` (the bot's own). An export of a folder another game holds reads a snapshot of it
    // instead, which becomes the writable folder. False with the one line to tell otherwise:
    // every other run on a folder in use is refused at once, before anything is read or written.
    bool holdForRun(eng::FileUtils& files, const RunnerOptions& opt, bool emptyIt, std::string* line);

    // Takes the folder (a path ending with "/"). InUse when another process holds it, with
    // `why` "process N" where that process said which (else empty); Failed, with the reason, when the lock file
    // cannot be opened or locked at all. Either way nothing in the folder is changed.
    Hold take(const std::string& folder, std::string* why);

    // Empties the folder this object holds, all but its lock file, so that nothing can take it
    // between the clearing and the first save. False with the reason of the first entry that stays.
    bool clear(std::string* why);

    // A private copy of a folder another game holds, as that game's last saves left it: the store
    // through SQLite's own snapshot (a reader never sees half a commit, and does not stop the
    // writer), the other regular files as they are (each written whole by a rename or in slots
    // that a reader can tell apart). The copy is removed with this object. Its path ends with "/";
    // empty, with the reason, when no consistent copy could be made.
    std::string snapshot(const std::string& folder, std::string* why);

private:
    int fd_ = -1;
    std::string held_;
    std::string snapshot_;
};
