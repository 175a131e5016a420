// Small key/value storage for player settings and progress, durable the moment a set returns.
#include "engine/SettingsStore.h"

#include "engine/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace eng {
namespace {

int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The same reading of text as SQLite's own column conversion, so game tests on the memory store see
// what players see: a leading integer is taken, anything else reads as 0.
int64_t textToInteger(const std::string& text) {
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

constexpr const char* kCompanions[] = {"-wal", "-shm"};

// Renames rather than deletes: whatever is in a file we cannot read may still be a player's progress.
// The -wal and -shm companions move too, or SQLite would replay the old log into the fresh file.
// They move first: cut off half-way, a store left without its log is only found bad again (the log
// is kept aside), whereas a fresh store beside the old log would take the log for its own.
bool moveAside(const std::string& path, std::string& aside, std::string& why) {
    const std::string base = path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    aside = base;
    auto taken = [](const std::string& name) {
        return pathExists(name) || pathExists(name + kCompanions[0]) || pathExists(name + kCompanions[1]);
    };
    for (int n = 1; taken(aside); ++n) aside = base + "-" + std::to_string(n);
    std::vector<const char*> moved;
    auto putBack = [&] {
        for (const char* companion : moved) ::rename((aside + companion).c_str(), (path + companion).c_str());
    };
    for (const char* companion : kCompanions) {
        const std::string from = path + companion;
        if (::rename(from.c_str(), (aside + companion).c_str()) == 0) {
            moved.push_back(companion);
        } else if (errno != ENOENT) {
            why = "cannot rename " + from + ": " + std::strerror(errno);
            putBack();
            return false;
        }
    }
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        why = "cannot rename it: " + std::string(std::strerror(errno));
        putBack();
        return false;
    }
    return true;
}

std::string columnText(sqlite3_stmt* statement) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Frees a statement's bindings and resets it on every way out of a lookup or a store.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

// Closing the last connection to a store in WAL mode copies the log into the main file and deletes
// the log. Into a damaged file, that would change what we are about to keep aside and lose the
// log's own copy of the player's latest commits.
void closeDamaged(sqlite3* db, bool damaged) {
    if (damaged && db != nullptr) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What keeps SQLite from writing beside the file, where the log and its index must go: one of
// them not a file the player may write (a -wal left by another user, a -shm that is a folder), or
// a folder where they cannot be made. "" when nothing does.
std::string besideTheFile(const std::string& path) {
    for (const char* companion : kCompanions) {
        const std::string name = path + companion;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) return std::string("its ") + companion + " is a folder";
        if (!S_ISREG(info.st_mode)) return std::string("its ") + companion + " is not a regular file";
        if (::access(name.c_str(), W_OK) != 0) return std::string("its ") + companion + " cannot be written (" + std::strerror(errno) + ")";
    }
    if (::access(folderOf(path).c_str(), W_OK) != 0) return "its folder cannot be written (" + std::string(std::strerror(errno)) + ")";
    return "";
}

// Failures of the device, the permissions or another process: the file may be perfectly sound.
bool saysNothingAboutTheFile(int primaryCode, const std::string& path) {
    switch (primaryCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_INTERRUPT:
        return true;
    // The main file, its log or its shared memory could not be opened: the folder's or the
    // device's doing (a failing open, no room for the log), never a fault of what the file holds.
    case SQLITE_CANTOPEN:
        return true;
    // Read-only by the file's own header is the file's doing; by its permissions, or those of
    // what must be written beside it, not.
    case SQLITE_READONLY:
        return ::access(path.c_str(), W_OK) != 0 || !besideTheFile(path).empty();
    default:
        return false;
    }
}

// The header's write version (byte 18) past the two this SQLite knows: it would never write the file.
bool headerRefusesWrites(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char header[20] = {};
    const bool whole = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return whole && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] > 2;
}

}  // namespace

SettingsStore::~SettingsStore() = default;

// ---- MemorySettingsStore ----

void MemorySettingsStore::setFailWrites(bool fail) { failWrites_ = fail; }

int MemorySettingsStore::getIntegerForKey(const std::string& key, int def) {
    return clampToInt(getInt64ForKey(key, def));
}

int64_t MemorySettingsStore::getInt64ForKey(const std::string& key, int64_t def) {
    const auto found = values_.find(key);
    if (found == values_.end()) return def;
    if (const int64_t* number = std::get_if<int64_t>(&found->second)) return *number;
    return textToInteger(std::get<std::string>(found->second));
}

std::string MemorySettingsStore::getStringForKey(const std::string& key, const std::string& def) {
    const auto found = values_.find(key);
    if (found == values_.end()) return def;
    if (const int64_t* number = std::get_if<int64_t>(&found->second)) return std::to_string(*number);
    return std::get<std::string>(found->second);
}

bool MemorySettingsStore::setIntegerForKey(const std::string& key, int value) {
    return setInt64ForKey(key, value);
}

bool MemorySettingsStore::setInt64ForKey(const std::string& key, int64_t value) {
    if (failWrites_) return false;
    values_[key] = value;
    return true;
}

bool MemorySettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    if (failWrites_) return false;
    values_[key] = value;
    return true;
}

bool MemorySettingsStore::setStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    if (failWrites_) return false;
    for (const auto& [key, value] : values) values_[key] = value;
    return true;
}

// ---- SqliteSettingsStore ----

SqliteSettingsStore::SqliteSettingsStore(int busyTimeoutMillis) : busyTimeoutMillis_(busyTimeoutMillis) {}

SqliteSettingsStore::~SqliteSettingsStore() { close(); }

bool SqliteSettingsStore::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
    reopenPath_.clear();
    reconnect_ = false;
    std::string why;
    OpenResult first = connect(path, why);
    // Some damaged schemas make SQLite report running out of memory, on every try, for a file of a
    // few pages; left in place the game could never open its store. A shortage that passes gets
    // its second try; one that happens again with the same file is taken as the file's doing.
    if (first == OpenResult::OutOfMemory) first = connect(path, why);
    if (first == OpenResult::OutOfMemory) first = OpenResult::BadFile;
    // A device that fails one call (a flash chip's hiccup) must not keep the game from starting:
    // one more try, except after a busy wait, which has already waited long enough.
    if (first == OpenResult::Failed && !waitedOnLock_) {
        logLine("settings: cannot open %s (%s); trying once more", path.c_str(), why.c_str());
        first = connect(path, why);
        if (first == OpenResult::OutOfMemory) first = OpenResult::BadFile;
    }
    if (first == OpenResult::Ok) return true;
    if (first == OpenResult::Failed) {
        logLine("settings: cannot open %s: %s", path.c_str(), why.c_str());
        return false;
    }
    std::string aside;
    std::string moveWhy;
    if (!moveAside(path, aside, moveWhy)) {
        logLine("settings: %s is unusable (%s) and %s; not touching it", path.c_str(), why.c_str(), moveWhy.c_str());
        return false;
    }
    std::string freshWhy;
    if (connect(path, freshWhy) != OpenResult::Ok) {
        logLine("settings: %s was unusable (%s), kept as %s, but a fresh store cannot be made: %s", path.c_str(),
                why.c_str(), aside.c_str(), freshWhy.c_str());
        return false;
    }
    logLine("settings: %s was unusable (%s); kept it as %s and started a fresh store", path.c_str(), why.c_str(),
            aside.c_str());
    return true;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::connect(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    // Busy, locked, out of space, an I/O error or no permission say nothing against the data, and
    // moving a healthy store aside would look to the player exactly like losing their progress.
    // Every other failure of these fixed steps comes from what the file holds (damage, a schema
    // SQLite cannot read, sizes it cannot hold), and left in place would fail every launch the
    // same way. Out of memory is left for open() to judge.
    waitedOnLock_ = false;
    auto fail = [&](const char* step, int code) {
        const int primary = code & 0xff;
        waitedOnLock_ = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        why = std::string(step) + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        const OpenResult result = primary == SQLITE_NOMEM                     ? OpenResult::OutOfMemory
                                  : saysNothingAboutTheFile(primary, path) ? OpenResult::Failed
                                                                            : OpenResult::BadFile;
        closeDamaged(db, result == OpenResult::BadFile);
        return result;
    };

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail("open", rc);
    // SQLite quietly falls back to reading a file it may not write. Every save would then fail, so
    // say so now, while the game can still tell the player. By its permissions the file is sound
    // and stays where it is; by its own header (it asks for a newer SQLite) it never opens for
    // writing anywhere, and is set aside.
    // SQLite also falls back to reading when the open for writing failed for any other reason (an
    // I/O error of the moment), so only the header's own word counts against the file.
    if (sqlite3_db_readonly(db, "main") == 1) {
        const bool refused = headerRefusesWrites(path);
        why = refused ? "the file's header refuses writes"
                      : ::access(path.c_str(), W_OK) != 0 ? "the file is read-only" : "it opened for reading only";
        closeDamaged(db, refused);
        return refused ? OpenResult::BadFile : OpenResult::Failed;
    }
    // Another instance of the game (or a tool) may briefly hold the lock.
    sqlite3_busy_timeout(db, busyTimeoutMillis_);

    sqlite3_stmt* pragma = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &pragma, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(pragma);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(pragma);
        // The pragma itself cannot be wrong, so a plain error comes from reading the file's schema
        // ("unsupported file format", a collation nobody defines): that file will never open.
        return fail("integrity check", rc);
    }
    const std::string integrity = columnText(pragma);
    sqlite3_finalize(pragma);
    // A page the check could not read for the device's reasons says nothing of what the page holds.
    for (size_t at = integrity.find("error code="); at != std::string::npos; at = integrity.find("error code=", at + 1)) {
        const int code = std::atoi(integrity.c_str() + at + 11);
        if (saysNothingAboutTheFile(code & 0xff, path)) {
            why = "integrity check: " + integrity.substr(0, integrity.find('\n', at));
            closeDamaged(db, false);
            return OpenResult::Failed;
        }
    }
    if (integrity != "ok") {
        why = "integrity check: " + integrity;
        closeDamaged(db, true);
        return OpenResult::BadFile;
    }

    rc = sqlite3_exec(db, syncCommits_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("synchronous", rc);
    // No declared type on value: a declared one would give it affinity and turn "007" into 7.
    const std::string table = "settings(key TEXT PRIMARY KEY, value)";
    rc = sqlite3_exec(db, ("CREATE TABLE IF NOT EXISTS " + table).c_str(), nullptr, nullptr, nullptr);
    // Fails with a plain error only when the file already has something else by that name.
    if (rc != SQLITE_OK) return fail("create table", rc);

    // A table of that name laid out by anything else could convert values (a declared type), refuse
    // writes (a trigger, a check, another unique index) or fold keys together (a collation); the
    // game would then lose progress quietly, or never save again. Only the exact layout is the store.
    sqlite3_stmt* schema = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "SELECT (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'settings' COLLATE NOCASE), "
                            "(SELECT count(*) FROM sqlite_master WHERE tbl_name = 'settings' COLLATE NOCASE "
                            "AND type <> 'table' AND name <> 'sqlite_autoindex_settings_1')",
                            -1, &schema, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(schema);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(schema);
        return fail("layout check", rc);
    }
    const unsigned char* sql = sqlite3_column_text(schema, 0);
    const bool ours = sql != nullptr && reinterpret_cast<const char*>(sql) == "CREATE TABLE " + table &&
                      sqlite3_column_int64(schema, 1) == 0;
    sqlite3_finalize(schema);
    if (!ours) {
        why = "the settings table is not laid out as " + table + " alone";
        closeDamaged(db, true);
        return OpenResult::BadFile;
    }

    // A file can read soundly and still refuse every write; the game would play on and never save.
    // A write that is rolled back finds out now: taking the write lock alone does not, the refusal
    // comes with the first changed page. A NULL key is never equal to another, so the row always
    // goes in, whatever the table holds. Closing on a failure rolls the probe back.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO settings(key, value) VALUES(NULL, NULL); ROLLBACK", nullptr,
                      nullptr, nullptr);
    // A store that reads but whose log or index the folder will not let be written is sound: it
    // is kept as it is and opened for what it can do, reading, so the game plays on with the
    // player's settings and records, and every save fails, and says so, until that is put right.
    std::string unwritable;
    if (rc != SQLITE_OK && (rc & 0xff) == SQLITE_READONLY) unwritable = besideTheFile(path);
    if (!unwritable.empty()) {
        if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        logLine("settings: %s can be read but not written: %s; it is kept as it is, and no save can be made until "
                "that is put right",
                path.c_str(), unwritable.c_str());
    } else if (rc != SQLITE_OK) {
        return fail("write check", rc);
    }

    rc = sqlite3_prepare_v3(db, "SELECT value FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                            &select, nullptr);
    if (rc != SQLITE_OK) return fail("prepare read", rc);
    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) return fail("prepare write", rc);

    // Only once the layout is known to be ours: switching the mode rewrites the file's header, and a
    // file that turns out not to be ours must be kept aside exactly as it was found. A store that
    // cannot be written stays in the mode it has.
    rc = sqlite3_prepare_v2(db, unwritable.empty() ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode", -1, &pragma, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(pragma);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(pragma);
        return fail("journal mode", rc);
    }
    const std::string journalMode = columnText(pragma);
    sqlite3_finalize(pragma);
    // Some filesystems cannot share memory for WAL. The rollback journal with FULL sync is still
    // durable, only slower, so keep the player's game running.
    if (journalMode != "wal") logLine("settings: %s stays in %s journal mode", path.c_str(), journalMode.c_str());

    db_ = db;
    select_ = select;
    upsert_ = upsert;
    path_ = path;
    reopenPath_ = path;
    return OpenResult::Ok;
}

void SqliteSettingsStore::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
    reopenPath_.clear();
    reconnect_ = false;
}

void SqliteSettingsStore::closeLocked() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
    select_ = nullptr;
    upsert_ = nullptr;
    db_ = nullptr;
    path_.clear();
}

bool SqliteSettingsStore::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_ != nullptr;
}

SqliteSettingsStore::Durability SqliteSettingsStore::durability() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Durability result;
    if (db_ == nullptr) return result;
    sqlite3_stmt* pragma = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &pragma, nullptr) == SQLITE_OK &&
        sqlite3_step(pragma) == SQLITE_ROW) {
        result.journalMode = columnText(pragma);
    }
    sqlite3_finalize(pragma);
    pragma = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA synchronous", -1, &pragma, nullptr) == SQLITE_OK &&
        sqlite3_step(pragma) == SQLITE_ROW) {
        constexpr SyncLevel kLevels[] = {SyncLevel::Off, SyncLevel::Normal, SyncLevel::Full, SyncLevel::Extra};
        const int level = sqlite3_column_int(pragma, 0);
        if (level >= 0 && level < 4) result.synchronous = kLevels[level];
    }
    sqlite3_finalize(pragma);
    return result;
}

bool SqliteSettingsStore::lookup(const std::string& key, int64_t* number, std::string* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ == nullptr) {
        logLine("settings: store not open; \"%s\" reads as its default", key.c_str());
        return false;
    }
    StatementUse use(select_);
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
        logLine("settings: cannot read \"%s\" from %s: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
        return false;
    }
    if (sqlite3_column_type(select_, 0) == SQLITE_NULL) return false;
    if (number != nullptr) *number = sqlite3_column_int64(select_, 0);
    if (text != nullptr) {
        const unsigned char* chars = sqlite3_column_text(select_, 0);
        const int size = sqlite3_column_bytes(select_, 0);
        text->assign(chars != nullptr ? reinterpret_cast<const char*>(chars) : "", static_cast<size_t>(size));
    }
    return true;
}

bool SqliteSettingsStore::reconnectLocked() {
    if (!reconnect_ || reopenPath_.empty()) return db_ != nullptr;
    // Checkpoints into the file and lets go of every lock and map the failed connection held.
    closeLocked();
    std::string why;
    if (connect(reopenPath_, why) != OpenResult::Ok) {
        logLine("settings: cannot open %s again: %s; the next save tries again", reopenPath_.c_str(), why.c_str());
        return false;
    }
    reconnect_ = false;
    return true;
}

void SqliteSettingsStore::noteWriteFailure(int code) {
    const int primary = code & 0xff;
    // After a failed lock or I/O call SQLite may hold on to a view of the log it can no longer
    // trust, and refuse every later commit ("locking protocol"): one bad call would cost the rest
    // of the run. The next write starts from a fresh connection. A lock held by another process
    // only needs waiting, a full disk stays full whichever connection asks, and a refusal by the
    // data (a constraint) is no fault of the connection.
    if (primary == SQLITE_IOERR || primary == SQLITE_PROTOCOL || primary == SQLITE_CANTOPEN || primary == SQLITE_NOMEM)
        reconnect_ = true;
}

bool SqliteSettingsStore::store(const std::string& key, const int64_t* number, const std::string* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    reconnectLocked();
    if (db_ == nullptr) {
        logLine("settings: store not open; \"%s\" was not saved", key.c_str());
        return false;
    }
    if (const int rc = upsertLocked(key, number, text); rc != SQLITE_DONE) {
        logLine("settings: cannot save \"%s\" to %s: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
        noteWriteFailure(sqlite3_extended_errcode(db_));
        return false;
    }
    return true;
}

int SqliteSettingsStore::upsertLocked(const std::string& key, const int64_t* number, const std::string* text) {
    StatementUse use(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (number != nullptr) sqlite3_bind_int64(upsert_, 2, *number);
    else sqlite3_bind_text(upsert_, 2, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    return sqlite3_step(upsert_);
}

bool SqliteSettingsStore::setStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    std::lock_guard<std::mutex> lock(mutex_);
    reconnectLocked();
    if (db_ == nullptr) {
        logLine("settings: store not open; %zu values were not saved", values.size());
        return false;
    }
    if (values.empty()) return true;
    // IMMEDIATE takes the write lock before anything is written, so a store held by another
    // process fails here, after the busy wait, rather than half-way through.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const bool begun = rc == SQLITE_OK;
    const char* failedKey = nullptr;
    if (rc == SQLITE_OK) {
        for (const auto& [key, value] : values) {
            rc = upsertLocked(key, nullptr, &value);
            if (rc != SQLITE_DONE) {
                failedKey = key.c_str();
                break;
            }
        }
        if (failedKey == nullptr) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (failedKey == nullptr && rc == SQLITE_OK) return true;
    const std::string message = sqlite3_errmsg(db_);  // before the rollback replaces it
    const int code = sqlite3_extended_errcode(db_);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Where it stopped tells a lock held elsewhere (the write lock) from a disk that gave up.
    const std::string where = failedKey != nullptr ? "\"" + std::string(failedKey) + "\""
                              : begun                ? "the commit"
                                                     : "the write lock";
    logLine("settings: cannot save %zu values to %s (at %s): %s; none of them was saved", values.size(),
            path_.c_str(), where.c_str(), message.c_str());
    noteWriteFailure(code);
    return false;
}

int SqliteSettingsStore::getIntegerForKey(const std::string& key, int def) {
    int64_t value = 0;
    return lookup(key, &value, nullptr) ? clampToInt(value) : def;
}

int64_t SqliteSettingsStore::getInt64ForKey(const std::string& key, int64_t def) {
    int64_t value = 0;
    return lookup(key, &value, nullptr) ? value : def;
}

std::string SqliteSettingsStore::getStringForKey(const std::string& key, const std::string& def) {
    std::string value;
    return lookup(key, nullptr, &value) ? value : def;
}

bool SqliteSettingsStore::setIntegerForKey(const std::string& key, int value) {
    const int64_t wide = value;
    return store(key, &wide, nullptr);
}

bool SqliteSettingsStore::setInt64ForKey(const std::string& key, int64_t value) {
    return store(key, &value, nullptr);
}

bool SqliteSettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    return store(key, nullptr, &value);
}

}  // namespace eng
