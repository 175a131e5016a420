// Finds read-only game files along search paths and writes player files so a crash never leaves half of one.
#pragma once

#include <string>
#include <vector>

namespace eng {

class FileLayer;

// A plain object owned by whoever needs it: tests make their own with their own folders.
class FileUtils {
public:
    // Earlier paths win. A path may or may not end with '/'. A relative path is made absolute
    // against the working folder now, so every name found later is a full path that means the
    // same file whatever the working folder becomes.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(std::string path);
    const std::vector<std::string>& searchPaths() const;

    // An absolute name that names an existing regular file comes back as is. A relative name is
    // looked up in each search path in turn. "" when nothing is found, or when a relative name has a
    // ".." component (logged), so a lookup can never climb out of the search paths.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // A name looked up as above. Empty (and one log line) when the file is missing or unreadable.
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // A path that is already resolved (by fullPathForFilename or writableFile), read as it is,
    // without a second lookup. False when it cannot be read, with `why` saying whether the file
    // is missing or what else went wrong; an empty file reads as true with nothing in `out`. Only
    // a regular file is read: a folder, a FIFO or a device is refused, without waiting on it.
    static bool readFile(const std::string& path, std::string& out, std::string* why = nullptr);
    // At most the first `maxBytes` of the file, so a file grown out of all proportion costs no
    // more memory than the part of it that is wanted. `truncated` tells whether more followed.
    static bool readFilePrefix(const std::string& path, size_t maxBytes, std::string& out, bool* truncated = nullptr,
                               std::string* why = nullptr);
    // The whole file when it holds at most `limit` bytes; a longer one is refused ("it is larger
    // than <limit> bytes") after reading no more than that. Only a regular file is read, and
    // nothing at the path (a FIFO, a device) is waited on.
    static bool readFileUpTo(const std::string& path, size_t limit, std::string& out, std::string* why = nullptr);

    // Stored absolute, with a trailing '/'; the folder and its parents are created now if missing.
    void setWritablePath(std::string path);
    // "" until set: there is no folder the engine could choose for a game it does not know.
    std::string getWritablePath() const;
    // The full path of a file of the writable folder, or "" (one log line) when none is set.
    std::string writableFile(const std::string& name) const;
    // For files a player may put in their own folder to replace the shipped one: the writable
    // folder's copy when it holds one, otherwise the lookup along the search paths.
    std::string fullPathPreferringWritable(const std::string& name) const;

    // The desktop's folder for an application's data: $XDG_DATA_HOME/<appFolder>/ when that is an
    // absolute path, otherwise $HOME/.local/share/<appFolder>/.
    static std::string defaultDesktopWritablePath(const std::string& appFolder);

    // Replaces the file at path with exactly these bytes, or leaves the old file as it was: writes a
    // temporary beside it (path.tmp.<pid>.<n>), syncs it, renames it over the target and syncs the
    // folder. False and one log line on failure. If only opening or syncing the folder fails, the
    // new content is already in place but may not survive a power cut. The first form makes its
    // calls through the real system; the second through the given layer.
    static bool writeFileDurably(const std::string& path, const std::string& bytes);
    // Off: the first form above, and the slot files, write without flushing to the disk, for a run
    // whose writable folder is scratch. Asked of the director's file service at each write.
    void setSyncWrites(bool sync) { syncWrites_ = sync; }
    bool syncsWrites() const { return syncWrites_; }
    // Whether the director's file service (if any) syncs its writes.
    static bool writesAreSynced();
    static bool writeFileDurably(FileLayer& layer, const std::string& path, const std::string& bytes);

    // Deletes the temporaries that durable writes of target left beside it when they were cut off
    // (regular files named exactly target.tmp.<pid>.<n>), except those of another live process,
    // which may be writing one right now. Ours go too, because a restarted game is often given its
    // crashed predecessor's pid: call this before this process starts writing target. Returns how
    // many were deleted.
    static int removeStaleTemporaries(const std::string& target);

private:
    bool readWholeFile(const std::string& name, std::string& out) const;

    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    bool syncWrites_ = true;
};

}  // namespace eng
