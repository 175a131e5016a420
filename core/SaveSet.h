// The player's records saved together: one store commit and one write of the outside copy for all of them, each text stamped with its save's sequence.
#pragma once

#include "core/SaveCopy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class SlotFile;
}
class SaveSlot;

// A save of the record and the owned levels costs two flushes, whatever changed: the commit (the
// changed texts, their backups and the stamps in one durable transaction) and the copy (one slot
// of one file holding every record). The copy is written after the commit returned, so a cut in
// between leaves the copy one save behind the store, never ahead of it: the next launch takes the
// store's text, the newer, and brings the copy up to it.
//
// One per process (Singleton<SaveSet>); each SaveSlot joins it at its first read or save.
class SaveSet {
public:
    // The outside copy in the writable folder, and the record it held alone before it held them all.
    static constexpr const char* kCopyFile = "myinfo.copy";
    static constexpr const char* kCopyAlone = "MYINFO";

    // Told of every write of the copy with the records it holds: before it (false) and once it
    // returned durable (true). Tests that cut the game short hold a launch from the copy to that.
    using CopyWatch = std::function<void(bool returned, const SaveCopy::Entries& entries)>;
    void watchCopyWrites(CopyWatch watch) { watch_ = std::move(watch); }

    SaveSet();
    ~SaveSet();
    SaveSet(const SaveSet&) = delete;
    SaveSet& operator=(const SaveSet&) = delete;

    // A slot of a record the set already holds takes the other's place.
    void join(SaveSlot& slot);
    void leave(SaveSlot& slot);

    // Every whole slot of the copy, the newest first, as the records each holds; none, with `why`,
    // when there is no usable copy. Read from the disk each time; what the newest holds is what
    // the next write starts from.
    std::vector<SaveCopy::Entries> readCopy(std::string* why = nullptr);
    // A sequence found on a text whose stamp fits: every later save numbers above it.
    void sawSequence(uint64_t sequence);

    // Stores `text` as the asking slot's record, with every other read member whose text in memory
    // differs from what the store holds, in one commit; then writes the copy. True, with nothing
    // written, when nothing differs. See SaveSlot::save for when it is false.
    bool save(SaveSlot& asking, const std::string& text);
    // Writes the copy unless it already holds what every read member holds. A failed write is
    // logged once, and tried again at the next save.
    void refreshCopy();

private:
    eng::SlotFile* copyFile();
    void writeCopy(const SaveCopy::Entries& entries);
    // The copies members had to themselves, once the set's copy holds their records.
    void removeOldCopies(const SaveCopy::Entries& entries);

    std::vector<SaveSlot*> members_;
    uint64_t highest_ = 0;
    std::unique_ptr<eng::SlotFile> copy_;
    // What the copy's newest slot holds, when that is known.
    SaveCopy::Entries copyHolds_;
    bool copyKnown_ = false;
    bool copyFailureLogged_ = false;
    CopyWatch watch_;
};
