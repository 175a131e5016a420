// DataFolder: the writable folder as one game holds it (its lock for the life of the process), and a copy of it taken while another game plays there.
#include "DataFolder.h"

#include "InputExcerpt.h"
#include "RunnerOptions.h"

#include "engine/FileUtils.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

const char* const kStore = "settings.db";
const char* const kBackups = "before-import-";

std::string errorText() { return std::strerror(errno); }

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The pid the holder wrote into the lock file, or 0 when it wrote none (yet).
long holderOf(int fd) {
    char text[24] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

// A regular file copied byte for byte; a FIFO or a device in its place is not waited on.
bool copyRegularFile(const std::string& from, const std::string& to, std::string& why) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) return why = from + ": " + errorText(), false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return true;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        why = to + ": " + errorText();
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = from + ": " + errorText();
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                why = to + ": " + errorText();
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        why = to + ": " + errorText();
        ok = false;
    }
    return ok;
}

// The store as of its last commit, through a read-only connection: the running game's writes go
// on meanwhile (its log lets a reader keep its own view), and what is copied is one commit whole.
bool snapshotStore(const std::string& from, const std::string& to, std::string& why) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 && errno == ENOENT) return true;  // nothing stored yet: a new game
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(from.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        // The same wait a save gives another process's lock.
        sqlite3_busy_timeout(db, 5000);
        char* sql = sqlite3_mprintf("VACUUM INTO %Q", to.c_str());
        rc = sql ? sqlite3_exec(db, sql, nullptr, nullptr, nullptr) : SQLITE_NOMEM;
        sqlite3_free(sql);
    }
    if (rc != SQLITE_OK) why = from + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

}  // namespace

DataFolder::~DataFolder() {
    if (fd_ >= 0) ::close(fd_);
    if (!snapshot_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(snapshot_, ignored);
    }
}

DataFolder::Hold DataFolder::take(const std::string& folder, std::string* why) {
    const std::string path = folder + kLockFile;
    // Not following a link: the lock must be on this folder's own file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // A folder the game may not write still has a lock to take, from a file an earlier run made.
    if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (why) *why = path + ": " + errorText();
        return Hold::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = path + ": not a regular file";
        ::close(fd);
        return Hold::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool inUse = errno == EWOULDBLOCK;
        if (why) {
            const long pid = inUse ? holderOf(fd) : 0;
            *why = inUse ? (pid > 0 ? "process " + std::to_string(pid) : std::string()) : path + ": " + errorText();
        }
        ::close(fd);
        return inUse ? Hold::InUse : Hold::Failed;
    }
    // Only said for the next launch's refusal: a lock file that cannot be written still locks.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    held_ = folder;
    return Hold::Held;
}

bool DataFolder::clear(std::string* why) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(held_, error)) {
        if (entry.path().filename() == kLockFile) continue;
        std::filesystem::remove_all(entry.path(), error);
        if (error) break;
    }
    if (!error) return true;
    if (why) *why = "cannot empty " + held_ + ": " + error.message();
    return false;
}

std::string DataFolder::snapshot(const std::string& folder, std::string* why) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/bedrockly-snapshot-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        if (why) *why = "no folder for a copy in " + pattern.substr(0, pattern.rfind('/')) + ": " + errorText();
        return "";
    }
    snapshot_ = pattern + "/";
    std::string reason;
    bool ok = snapshotStore(folder + kStore, snapshot_ + kStore, reason);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!ok) break;
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        if (entry.symlink_status(kind).type() != std::filesystem::file_type::regular) continue;
        // The store came whole above (its log and index are the running game's); the store files
        // kept aside as damaged and the player's own pre-import saves are never read at launch.
        if (name == kLockFile || startsWith(name, kStore) || startsWith(name, kBackups)) continue;
        ok = copyRegularFile(entry.path().string(), snapshot_ + name, reason);
    }
    if (ok && error) {
        reason = folder + ": " + error.message();
        ok = false;
    }
    if (ok) return snapshot_;
    if (why) *why = reason;
    return "";
}

bool DataFolder::holdForRun(eng::FileUtils& files, const RunnerOptions& opt, bool emptyIt, std::string* line) {
    const std::string path = files.getWritablePath();
    std::string why;
    switch (take(path, &why)) {
    case Hold::Held:
        if (emptyIt && !clear(&why)) break;
        return true;
    case Hold::Failed:
        why = "cannot lock the data folder " + inputExcerpt(path) + " (" + why + ")";
        break;
    case Hold::InUse: {
        const std::string holder = "another game" + (why.empty() ? "" : " (" + why + ")") + " is playing on " + inputExcerpt(path);
        if (opt.exportFile.empty()) {
            why = opt.importFile.empty()
                      ? holder + ": one game at a time per data folder; quit it first, or give another --data"
                      : "cannot import " + inputExcerpt(opt.importFile) + ": " + holder + "; quit it first; nothing was changed";
            break;
        }
        const std::string copy = snapshot(path, &why);
        if (copy.empty()) {
            why = holder + ", and no consistent copy of its save could be read (" + why + "); nothing was exported";
            break;
        }
        std::fprintf(stderr, "bedrockly: %s: exporting the save it had stored when this export began\n", holder.c_str());
        files.setWritablePath(copy);
        return true;
    }
    }
    if (line) *line = why;
    return false;
}
