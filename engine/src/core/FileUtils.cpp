// Finds read-only game files along search paths and writes player files so a crash never leaves half of one.
#include "engine/FileUtils.h"

#include "engine/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace eng {
namespace {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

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

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Opens a temporary that no other writer of the same target can be using. O_EXCL with our own names
// (rather than mkstemp) keeps the usual 0666-minus-umask permissions of the file it will replace.
int createTemporary(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void FileUtils::setSearchPaths(std::vector<std::string> paths) { searchPaths_ = std::move(paths); }

void FileUtils::addSearchPath(std::string path) { searchPaths_.push_back(std::move(path)); }

const std::vector<std::string>& FileUtils::searchPaths() const { return searchPaths_; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    if (hasParentComponent(name)) {
        logLine("files: refusing \"%s\": '..' may not leave the search paths", name.c_str());
        return "";
    }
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        logLine("files: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            logLine("files: cannot read %s: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            out.clear();
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string bytes;
    if (!readWholeFile(name, bytes)) return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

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
    writablePath_ = withTrailingSlash(std::move(path));
    std::error_code error;
    std::filesystem::create_directories(writablePath_, error);
    if (error) logLine("files: cannot create writable folder %s: %s", writablePath_.c_str(), error.message().c_str());
}

std::string FileUtils::getWritablePath() const {
    return writablePath_.empty() ? defaultDesktopWritablePath() : writablePath_;
}

std::string FileUtils::defaultDesktopWritablePath() {
    // Relative values are to be ignored, as the desktop conventions say: they depend on the cwd.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return withTrailingSlash(xdg) + "bedrockly/";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return withTrailingSlash(home) + ".local/share/bedrockly/";
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] != '\0') {
        return withTrailingSlash(user->pw_dir) + ".local/share/bedrockly/";
    }
    logLine("files: no home folder known; saving under the current folder");
    return "bedrockly/";
}

bool FileUtils::writeFileDurably(const std::string& path, const std::string& bytes) {
    std::string tempPath;
    const int fd = createTemporary(path, tempPath);
    if (fd < 0) {
        logLine("files: cannot create a temporary beside %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const char* failedStep = nullptr;
    if (!writeAll(fd, bytes)) failedStep = "write";
    else if (::fsync(fd) != 0) failedStep = "sync";
    int savedErrno = errno;
    if (::close(fd) != 0 && failedStep == nullptr) {
        failedStep = "close";
        savedErrno = errno;
    }
    if (failedStep == nullptr && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        failedStep = "rename";
        savedErrno = errno;
    }
    if (failedStep != nullptr) {
        ::unlink(tempPath.c_str());
        logLine("files: cannot save %s (%s failed: %s); the old file is unchanged", path.c_str(), failedStep,
                std::strerror(savedErrno));
        return false;
    }

    // Without this the rename itself may be lost on power failure, bringing the old file back.
    const std::string folder = folderOf(path);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        logLine("files: saved %s but cannot sync its folder: %s", path.c_str(), std::strerror(errno));
        if (dirFd >= 0) ::close(dirFd);
        return false;
    }
    ::close(dirFd);
    return true;
}

}  // namespace eng
