// Finds read-only game files along search paths and writes player files so a crash never leaves half of one.
#include "engine/FileUtils.h"

#include "engine/Director.h"
#include "engine/FileLayer.h"
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace eng {
namespace {

// Follows symbolic links, so a link to a regular file counts. A folder, a device or a path that
// cannot be examined gives false.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Compares whole components between slashes, so "a/../b" and ".." match while "a..b" does not. The
// loop runs while start <= size, which lets a name ending in '/' finish with one empty component.
bool hasParentComponent(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// An empty folder gives the bare name, which the system then resolves against the working folder.
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Textual only: "save.dat" gives ".", "/save.dat" gives "/", and "/a/save.dat" gives "/a".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A write may accept fewer bytes than it was offered, so each round continues from what is done:
// if 4 of 10 bytes go through, the next call offers 6 from offset 4. On false, errno still holds
// the failed write's error for the caller to report. Empty input succeeds without a write.
bool writeAll(FileLayer& layer, int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = layer.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Shared by createTemporary and removeStaleTemporaries. What follows it must keep the "<pid>.<n>"
// form that temporaryOwner parses, or leftovers are no longer recognised.
std::string temporaryPrefix(const std::string& target) { return target + ".tmp."; }

// Opens a temporary that no other writer of the same target can be using. The pid in the name is
// what lets a later run tell a crashed writer's leftovers from a live writer's file.
int createTemporary(FileLayer& layer, const std::string& target, std::string& tempPath) {
    // One counter for the whole process, atomic so that threads saving at the same moment get
    // different numbers.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = temporaryPrefix(target) + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = layer.createExclusive(tempPath);
        // Only a name already taken is worth another number, for instance one left by an earlier
        // process that had the same pid. Other errors would repeat, so they go straight back with
        // errno set.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Against the working folder as it is now; the result names the same place from any other.
std::string absolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) {
        logLine("files: cannot make \"%s\" absolute: %s", path.c_str(), error.message().c_str());
        return path;
    }
    // Folds "." and ".." by text alone, without asking the disk: from "/a", "b/../c" becomes
    // "/a/c".
    return full.lexically_normal().string();
}

std::string describeErrno(int error) { return error == ENOENT ? "it does not exist" : std::strerror(error); }

// The pid of a name "<pid>.<n>" (both plain decimal), or 0 when the name is anything else.
pid_t temporaryOwner(const std::string& rest) {
    const size_t dot = rest.find('.');
    // Both sides of the dot must be non-empty. At most nine digits may precede it, so the largest
    // value is 999999999, which fits a 32-bit pid.
    if (dot == 0 || dot == std::string::npos || dot + 1 == rest.size() || dot > 9) return 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Rejects a second dot as well, since only the first one is exempt: "123.4" yields 123,
        // but "1.2.3" yields 0.
        if (i != dot && (rest[i] < '0' || rest[i] > '9')) return 0;
    }
    return static_cast<pid_t>(std::stol(rest.substr(0, dot)));
}

// EPERM means the process exists but belongs to someone else: still alive.
bool isOtherLiveProcess(pid_t pid) {
    // A temporary with this process's own pid therefore counts as a leftover, so
    // removeStaleTemporaries must not run while this process is saving the same target.
    if (pid == ::getpid()) return false;
    // Signal 0 delivers nothing; kill only checks that the process exists and may be signalled.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

// Paths are made absolute here, once, so a later change of working folder does not move the
// search.
void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    for (std::string& path : paths) path = absolutePath(path);
    searchPaths_ = std::move(paths);
}

void FileUtils::addSearchPath(std::string path) { searchPaths_.push_back(absolutePath(path)); }

const std::vector<std::string>& FileUtils::searchPaths() const { return searchPaths_; }

// Returns the path of the first match, or an empty string when nothing fits. An absolute name is
// used as it stands, without consulting the search paths.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    if (hasParentComponent(name)) {
        logLine("files: refusing \"%s\": '..' may not leave the search paths", name.c_str());
        return "";
    }
    // Order decides: a file in an earlier folder hides one of the same name in a later folder.
    for (const std::string& dir : searchPaths_) {
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::readWholeFile(const std::string& name, std::string& out) const {
    out.clear();
    const std::string path = fullPathForFilename(name);
    if (path.empty()) {
        logLine("files: \"%s\" not found in any search path", name.c_str());
        return false;
    }
    std::string why;
    if (readFile(path, out, &why)) return true;
    logLine("files: cannot read %s: %s", path.c_str(), why.c_str());
    return false;
}

bool FileUtils::readFile(const std::string& path, std::string& out, std::string* why) {
    // With npos as the limit the room never runs out in practice, so reading ends at the end of
    // the file and the truncation flag is not needed.
    return readFilePrefix(path, std::string::npos, out, nullptr, why);
}

// Reads at most maxBytes from the start of the file. On failure out is empty and why, if given,
// holds the reason; both pointers may be null. A file longer than maxBytes is still a success,
// reported through truncated.
bool FileUtils::readFilePrefix(const std::string& path, size_t maxBytes, std::string& out, bool* truncated,
                               std::string* why) {
    out.clear();
    if (truncated) *truncated = false;
    auto notAFile = [why](const struct stat& info) {
        if (why) *why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        return false;
    };
    // Looked at before it is opened: opening a FIFO waits for a writer that may never come.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (why) *why = describeErrno(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) return notAFile(info);
    // Without blocking all the same, for whatever takes the name's place in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (why) *why = describeErrno(errno);
        return false;
    }
    // Asks the open descriptor rather than the name, so the answer concerns the very file about to
    // be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return notAFile(info);
    }
    char buffer[16384];
    for (;;) {
        // With maxBytes 20000 and full reads, the rounds ask for 16384 and then 3616 bytes, after
        // which room is 0. out never grows past maxBytes, so the subtraction cannot wrap.
        const size_t room = std::min(sizeof buffer, maxBytes - out.size());
        if (room == 0) {
            // One byte more tells a file of exactly maxBytes from a longer one.
            char probe = 0;
            if (truncated) *truncated = ::read(fd, &probe, 1) == 1;
            break;
        }
        const ssize_t n = ::read(fd, buffer, room);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (why) *why = std::strerror(errno);
            ::close(fd);
            // Drops what was read before the error, so a caller never sees part of a file after a
            // failure.
            out.clear();
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// All or nothing, unlike readFilePrefix: with a limit of 100, a file of 100 bytes is returned
// whole, while one of 101 fails and leaves out empty.
bool FileUtils::readFileUpTo(const std::string& path, size_t limit, std::string& out, std::string* why) {
    bool larger = false;
    if (!readFilePrefix(path, limit, out, &larger, why)) return false;
    if (!larger) return true;
    out.clear();
    if (why) *why = "it is larger than " + std::to_string(limit) + " bytes";
    return false;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string bytes;
    if (!readWholeFile(name, bytes)) return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// A missing or unreadable file and an empty one both give an empty string; readWholeFile logs the
// failures.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string text;
    readWholeFile(name, text);
    return text;
}

void FileUtils::setWritablePath(std::string path) {
    if (path.empty()) {
        logLine("files: ignoring an empty writable path");
        return;
    }
    // The trailing slash is what lets writableFile and fullPathPreferringWritable append a name
    // directly. The path is kept even if creating the folder fails below.
    writablePath_ = withTrailingSlash(absolutePath(path));
    std::error_code error;
    std::filesystem::create_directories(writablePath_, error);
    if (error) logLine("files: cannot create writable folder %s: %s", writablePath_.c_str(), error.message().c_str());
}

std::string FileUtils::getWritablePath() const { return writablePath_; }

std::string FileUtils::writableFile(const std::string& name) const {
    if (!writablePath_.empty()) return writablePath_ + name;
    logLine("files: no writable folder is set; \"%s\" has nowhere to live", name.c_str());
    return "";
}

// A file in the writable folder takes precedence over one of the same name in the search paths.
std::string FileUtils::fullPathPreferringWritable(const std::string& name) const {
    if (!writablePath_.empty() && isRegularFile(writablePath_ + name)) return writablePath_ + name;
    return fullPathForFilename(name);
}

// Tries XDG_DATA_HOME, then HOME, then the user database, then the working folder. With HOME "/h"
// and appFolder "game" the result is "/h/.local/share/game/". Nothing is created here.
std::string FileUtils::defaultDesktopWritablePath(const std::string& appFolder) {
    const std::string folder = withTrailingSlash(appFolder);
    // Relative values are to be ignored, as the desktop conventions say: they depend on the cwd.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return withTrailingSlash(xdg) + folder;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return withTrailingSlash(home) + ".local/share/" + folder;
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] != '\0') {
        return withTrailingSlash(user->pw_dir) + ".local/share/" + folder;
    }
    logLine("files: no home folder known; saving under the current folder");
    return absolutePath(folder);
}

// With no current Director the answer is true, so such writes take the slower, durable way.
bool FileUtils::writesAreSynced() {
    Director* director = Director::current();
    return director == nullptr || director->getFileUtils().syncsWrites();
}

bool FileUtils::writeFileDurably(const std::string& path, const std::string& bytes) {
    PosixFileLayer posix(writesAreSynced());
    return writeFileDurably(posix, path, bytes);
}

// Writes a temporary beside the target, then renames it over the target, so a reader opening the
// path finds either the old content or the new. The temporary shares the target's folder because
// rename cannot cross file systems. False does not always mean the old file remains: if only the
// folder sync fails, the new content is already in place.
bool FileUtils::writeFileDurably(FileLayer& layer, const std::string& path, const std::string& bytes) {
    std::string tempPath;
    const int fd = createTemporary(layer, path, tempPath);
    if (fd < 0) {
        logLine("files: cannot create a temporary beside %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const char* failedStep = nullptr;
    // The sync before the rename is what makes the rename safe: without it a power cut can leave
    // the new name pointing at a file whose bytes never reached the disk.
    if (!writeAll(layer, fd, bytes)) failedStep = "write";
    else if (layer.sync(fd) != 0) failedStep = "sync";
    // Taken before close, which may overwrite errno.
    int savedErrno = errno;
    // Close runs even after a failed write or sync, to release the descriptor, but the first
    // failure stays the one reported.
    if (layer.close(fd) != 0 && failedStep == nullptr) {
        failedStep = "close";
        savedErrno = errno;
    }
    if (failedStep == nullptr && layer.rename(tempPath, path) != 0) {
        failedStep = "rename";
        savedErrno = errno;
    }
    if (failedStep != nullptr) {
        layer.unlink(tempPath);
        logLine("files: cannot save %s (%s failed: %s); the old file is unchanged", path.c_str(), failedStep,
                std::strerror(savedErrno));
        return false;
    }

    // Without this the rename itself may be lost on power failure, bringing the old file back.
    const std::string folder = folderOf(path);
    const int dirFd = layer.openDirectory(folder);
    // The rename is recorded in the folder, not in the file, so the folder needs a sync of its
    // own.
    if (dirFd < 0 || layer.sync(dirFd) != 0) {
        logLine("files: saved %s but cannot sync its folder: %s", path.c_str(), std::strerror(errno));
        if (dirFd >= 0) layer.close(dirFd);
        return false;
    }
    layer.close(dirFd);
    return true;
}

// Deletes temporaries of this target whose writer is gone and returns how many went. For
// "/s/save.dat" it lists "/s", and "save.dat.tmp.123.4" is removed if process 123 no longer runs.
int FileUtils::removeStaleTemporaries(const std::string& target) {
    const std::string folder = folderOf(target);
    const size_t slash = target.rfind('/');
    const std::string prefix = temporaryPrefix(slash == std::string::npos ? target : target.substr(slash + 1));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        // A folder that does not exist holds no leftovers, so that case is not logged.
        if (errno != ENOENT) logLine("files: cannot list %s for leftover temporaries: %s", folder.c_str(), std::strerror(errno));
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const pid_t owner = temporaryOwner(name.substr(prefix.size()));
        // Owner 0 marks a name of another form. It must be skipped before the liveness check, as
        // kill would take 0 to mean the whole process group.
        if (owner <= 0 || isOtherLiveProcess(owner)) continue;
        const std::string path = joinPath(folder, name);
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
        else logLine("files: cannot remove leftover %s: %s", path.c_str(), std::strerror(errno));
    }
    ::closedir(dir);
    return removed;
}

}  // namespace eng
