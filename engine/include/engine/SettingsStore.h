// Small key/value storage for player settings and progress, durable the moment a set returns.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Reading a key stored with the other type converts it (42 <-> "42"; text with no leading number
// reads as 0). A missing key gives the default. A set returns false when the value could not be
// stored durably; the caller must then assume it is lost.
class SettingsStore {
public:
    virtual ~SettingsStore();
    virtual int getIntegerForKey(const std::string& key, int def) = 0;
    virtual int64_t getInt64ForKey(const std::string& key, int64_t def) = 0;
    virtual std::string getStringForKey(const std::string& key, const std::string& def) = 0;
    virtual bool setIntegerForKey(const std::string& key, int value) = 0;
    virtual bool setInt64ForKey(const std::string& key, int64_t value) = 0;
    virtual bool setStringForKey(const std::string& key, const std::string& value) = 0;
    // Stores every pair in one durable commit, so that a crash leaves either all of them or none:
    // a record and its backup can never disagree. A key given twice keeps its last value. False
    // when the commit could not be made, and then nothing has changed.
    virtual bool setStrings(const std::vector<std::pair<std::string, std::string>>& values) = 0;
};

// For tests of game code: converts like the database store, and can be told to refuse writes.
class MemorySettingsStore final : public SettingsStore {
public:
    // While on, every set returns false and changes nothing.
    void setFailWrites(bool fail);

    int getIntegerForKey(const std::string& key, int def) override;
    int64_t getInt64ForKey(const std::string& key, int64_t def) override;
    std::string getStringForKey(const std::string& key, const std::string& def) override;
    bool setIntegerForKey(const std::string& key, int value) override;
    bool setInt64ForKey(const std::string& key, int64_t value) override;
    bool setStringForKey(const std::string& key, const std::string& value) override;
    bool setStrings(const std::vector<std::pair<std::string, std::string>>& values) override;

private:
    std::map<std::string, std::variant<int64_t, std::string>> values_;
    bool failWrites_ = false;
};

// The real store: one SQLite file whose format tools read directly, table settings(key TEXT PRIMARY
// KEY, value) with integers as INTEGER and strings as TEXT. Safe to share between threads.
class SqliteSettingsStore final : public SettingsStore {
public:
    // How the open store protects a commit against a crash or a power cut, as SQLite reports it
    // for this store's own connection (the sync level is per connection, so no other can tell).
    enum class SyncLevel { Unknown, Off, Normal, Full, Extra };
    struct Durability {
        std::string journalMode;  // "wal", or "delete" where the filesystem cannot share memory
        SyncLevel synchronous = SyncLevel::Unknown;
    };

    // busyTimeoutMillis: how long an open or a write waits for another process holding the lock.
    explicit SqliteSettingsStore(int busyTimeoutMillis = 5000);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    // path is the full path of settings.db. A file that is not a sound database, or whose settings
    // table is laid out otherwise (a declared type, a trigger, another index), is renamed to
    // <path>.bad-<unix time> (kept, never deleted, its -wal and -shm moved with it unchanged) and
    // a fresh one is started. False, with sets failing, only when no usable database can be had;
    // a busy, locked, unreadable or read-only store is left as it is. A store that reads soundly
    // but whose -wal or -shm cannot be written (another user's, a folder in its place, a folder
    // that takes no new files) is the folder's problem, not the file's: it opens for reading, is
    // left as it is, and every set fails.
    bool open(const std::string& path);
    // Off before open(): commits are not flushed to the disk, for a run whose store is scratch (a
    // bot's, cleared by its next run); a crash or a power cut may then lose or tear it.
    void setSyncCommits(bool sync) { syncCommits_ = sync; }
    void close();
    bool isOpen() const;
    // Empty mode and Unknown level when the store is not open.
    Durability durability() const;

    int getIntegerForKey(const std::string& key, int def) override;
    int64_t getInt64ForKey(const std::string& key, int64_t def) override;
    std::string getStringForKey(const std::string& key, const std::string& def) override;
    bool setIntegerForKey(const std::string& key, int value) override;
    bool setInt64ForKey(const std::string& key, int64_t value) override;
    bool setStringForKey(const std::string& key, const std::string& value) override;
    bool setStrings(const std::vector<std::pair<std::string, std::string>>& values) override;

private:
    // OutOfMemory: SQLite ran short, which a real shortage and a file declaring impossible sizes both cause.
    enum class OpenResult { Ok, BadFile, Failed, OutOfMemory };

    OpenResult connect(const std::string& path, std::string& why);
    void closeLocked();
    // True when the key exists with a non-null value; fills number and/or text as asked.
    bool lookup(const std::string& key, int64_t* number, std::string* text);
    bool store(const std::string& key, const int64_t* number, const std::string* text);
    // The caller holds the lock and has an open store; returns SQLite's step result.
    int upsertLocked(const std::string& key, const int64_t* number, const std::string* text);
    // The caller holds the lock. Opens the store again when a failed write asked for it; true
    // when a store is open.
    bool reconnectLocked();
    void noteWriteFailure(int extendedCode);

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
    const int busyTimeoutMillis_;
    // The last connect failed on another process's lock, after the busy wait.
    bool waitedOnLock_ = false;
    // Set by a write that failed in a way that can leave the connection stuck; the next write
    // opens the store again first. reopenPath_ is the store open() made, kept across that.
    bool reconnect_ = false;
    std::string reopenPath_;
    bool syncCommits_ = true;
};

}  // namespace eng
