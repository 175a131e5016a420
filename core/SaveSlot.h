// One stored record of the player's (its key, backup, stamps, first-run flag, starting file and copies) read one way, and saved with the others of its set.
#pragma once

#include "core/SaveStamp.h"

#include <functional>
#include <string>

class SaveSet;

// What tells one record's slot from another's. The player record and the owned-level save differ
// only in these; the sequence they go through is SaveSlot's and SaveSet's.
struct SaveSlotSpec {
    std::string key;           // the save text in the settings store, e.g. "MYINFO"; also the record's name in stamps and the copy
    std::string backupKey;     // the good text before the last save, e.g. "MYINFO_BAK"
    std::string flagKey;       // 1 once the slot has been started, e.g. "FIRST"
    int* flag = nullptr;       // the process-wide copy of that flag, loaded at launch
    std::string startingFile;  // a new player's text: the writable folder's copy first, then the shipped one
    // The copy this record had to itself before one copy held every record ("myhold.copy"): still
    // read at launch, and removed once the set's copy holds the record. Empty when none.
    std::string oldCopyFile;
    std::string readLog;       // the line logged when a started slot is read, e.g. "READ MYINFO"
    std::string saveLog;       // the line logged by every save, e.g. "SAVE MYINFO"
    // The record's text as it stands in memory, so that another record's save can store it too.
    std::function<std::string()> currentText;
};

// Every text of the record there is (the store's, the backup, each slot of the outside copy, a
// copy of its own from before) is a candidate with the sequence number of the save that wrote it.
// Reading takes the newest candidate whose stamp fits it and which passes the slot's check; at
// equal sequence the store's own text comes first, then the copy's, then the backup. The starting
// file comes last, when nothing else passes. So a text that reads back whole always wins over a
// missing flag, a store put back to an older file loses to the copy, and a changed byte is caught
// even where the reader would take the text. Every stored text that fails is kept in the store
// under "<key>_BAD_<unix time>" (a damaged backup under "<backupKey>_BAD_<unix time>"), and a
// launch that does not go on from the store's own text says in one log line what it used and why.
// A winner from elsewhere is written back to the store at once, with its stamp, and the flag set.
//
// Stamps live beside the texts: "<key>_STAMP" and "<backupKey>_STAMP" (SaveStamp's form). A text
// stored before stamps existed has none, and counts as the oldest save.
class SaveSlot {
public:
    // Posted (no object) by the first failed save of a record after one that landed; the screens
    // show the player the save-failure message.
    static constexpr const char* kSaveFailedNotification = "SAVE_FAILED";
    static constexpr const char* kStampSuffix = "_STAMP";

    enum class Source { None, Stored, Backup, Copy, StartingFile };
    // Whether a text is one the reader would take; `why` says what is wrong when it is not.
    using Check = std::function<bool(const std::string& text, std::string& why)>;

    SaveSlot(SaveSlotSpec spec, Check check);
    ~SaveSlot();
    SaveSlot(const SaveSlot&) = delete;
    SaveSlot& operator=(const SaveSlot&) = delete;

    // On true `text` is the winner, the caller applies it. False, with one log line and the reason
    // in `error`, only when no text anywhere passes the check; nothing is written then.
    bool read(std::string& text, std::string* error = nullptr);
    // Stores the text, and every other record of the set that changed since the store last held
    // it, in one commit (SaveSet::save). False, with one log line, when the slot was never read
    // (its empty state would replace the player's), when the text would not read back, or when the
    // store did not keep it; the record in memory stays as it is and the next save tries again.
    bool save(const std::string& text);

    bool isRead() const { return read_; }
    Source source() const { return source_; }
    const SaveSlotSpec& spec() const { return spec_; }
    // The text the store is known to hold, or is to hold: it becomes the backup at the next save.
    const std::string& lastGoodText() const { return lastGood_; }
    const SaveStamp& lastStamp() const { return lastStamp_; }

private:
    friend class SaveSet;

    // Keeps a text that failed under a key of its own; the key, or "" if it was not kept.
    std::string keepAside(const std::string& key, const std::string& text) const;
    // Once the store holds the record, the flag that vouches for it; a later save retries it.
    void storeFlag();

    SaveSlotSpec spec_;
    Check check_;
    bool read_ = false;
    Source source_ = Source::None;
    std::string lastGood_;
    SaveStamp lastStamp_;
    // The store holds lastGood_ with lastStamp_ beside it; until then any save of the set stores it.
    bool stored_ = false;
    bool flagStored_ = false;
    // The old copy of its own is gone (or never was), so it need not be looked for again.
    bool oldCopyGone_ = false;
};
