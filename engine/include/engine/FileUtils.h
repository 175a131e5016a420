// Finds read-only game files along search paths and writes player files so a crash never leaves half of one.
#pragma once

#include <string>
#include <vector>

namespace eng {

// A plain object owned by whoever needs it: tests make their own with their own folders.
class FileUtils {
public:
    // Earlier paths win. A path may or may not end with '/'.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(std::string path);
    const std::vector<std::string>& searchPaths() const;

    // An absolute name that names an existing regular file comes back as is. A relative name is
    // looked up in each search path in turn. "" when nothing is found, or when a relative name has a
    // ".." component (logged), so a lookup can never climb out of the search paths.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // Empty (and one log line) when the file is missing or unreadable.
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Stored with a trailing '/'; the folder and its parents are created now if missing.
    void setWritablePath(std::string path);
    // Until set, the desktop default, which is not created by merely asking for it.
    std::string getWritablePath() const;

    // $XDG_DATA_HOME/bedrockly/ when that is an absolute path, otherwise $HOME/.local/share/bedrockly/.
    static std::string defaultDesktopWritablePath();

    // Replaces the file at path with exactly these bytes, or leaves the old file as it was: writes a
    // temporary beside it, syncs it, renames it over the target and syncs the folder. False and one
    // log line on failure. If only the final folder sync fails, the new content is already in place.
    static bool writeFileDurably(const std::string& path, const std::string& bytes);

private:
    bool readWholeFile(const std::string& name, std::string& out) const;

    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace eng
