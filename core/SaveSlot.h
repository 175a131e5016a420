// One stored record of the player's (its key, backup, first-run flag, starting file and outside copy) read and saved one way.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {
class SlotFile;
}

// What tells one record's slot from another's. The player record and the owned-level save differ
// only in these; the sequence they go through is SaveSlot's.
struct SaveSlotSpec {
    std::string key;           // the save text in the settings store, e.g. "MYINFO"
    std::string backupKey;     // the good text before the last save, e.g. "MYINFO_BAK"
    std::string flagKey;       // 1 once the slot has been started, e.g. "FIRST"
    int* flag = nullptr;       // the process-wide copy of that flag, loaded at launch
    std::string startingFile;  // a new player's text: the writable folder's copy first, then the shipped one
    std::string copyFile;      // the outside copy in the writable folder, an eng::SlotFile
    std::string readLog;       // the line logged when a started slot is read, e.g. "READ MYINFO"
    std::string saveLog;       // the line logged by every save, e.g. "SAVE MYINFO"
};

// Reading takes the first text that passes the slot's check, in this order: the stored text, the
// outside copy (written by every save that landed, so the newest there is), the backup, the
// starting file. So a text that reads back whole always wins over a missing flag, and the
// starting file never replaces a good record or its backup. Every stored text that fails is kept
// in the store under "<key>_BAD_<unix time>" (a damaged backup under "<backupKey>_BAD_<unix
// time>"), one log line tells what was wrong and where the game went on from, and the winner is
// written back and the flag set at once.
//
// Saving stores the text and, as the backup, the good text it replaces, in one commit; then the
// outside copy. The copy lives outside the settings store so that a damaged store file, which
// takes the backup with it, does not take the game with it too.
class SaveSlot {
public:
    // Posted (no object) by the first failed save of a record after one that landed; the screens
    // show the player the save-failure message.
    static constexpr const char* kSaveFailedNotification = "SAVE_FAILED";

    enum class Source { None, Stored, Backup, Copy, StartingFile };
    // Whether a text is one the reader would take; `why` says what is wrong when it is not.
    using Check = std::function<bool(const std::string& text, std::string& why)>;

    SaveSlot(SaveSlotSpec spec, Check check);
    ~SaveSlot();

    // On true `text` is the winner, the caller applies it. False, with one log line and the reason
    // in `error`, only when no text anywhere passes the check; nothing is written then.
    bool read(std::string& text, std::string* error = nullptr);
    // False, with one log line, when the slot was never read (its empty state would replace the
    // player's), when the text would not read back, or when the store did not keep it; the record
    // in memory stays as it is and the next save tries again.
    bool save(const std::string& text);

    bool isRead() const { return read_; }
    Source source() const { return source_; }
    const SaveSlotSpec& spec() const { return spec_; }
    // The text the store is known to hold: it becomes the backup at the next save.
    const std::string& lastGoodText() const { return lastGood_; }

private:
    // Keeps a text that failed the check under a key of its own; the key, or "" if it was not kept.
    std::string keepAside(const std::string& key, const std::string& text) const;
    // The outside copy in the writable folder as it is now; null when none is set.
    eng::SlotFile* copy();
    // Brings the outside copy up to `text` unless it is known to hold it already.
    void refreshCopy(const std::string& text);

    SaveSlotSpec spec_;
    Check check_;
    bool read_ = false;
    Source source_ = Source::None;
    std::string lastGood_;
    std::unique_ptr<eng::SlotFile> copy_;
    std::string copyText_;
    bool copyKnown_ = false;
    // The flag must only be stored once the text it vouches for is; a save retries it.
    bool flagStored_ = false;
    // One log line for a failing copy, not one per save.
    bool copyFailureLogged_ = false;
};
