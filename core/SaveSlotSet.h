// What a record's slot asks of the set it is saved with: to count among its members, the copy that holds them all, and the save of them together.
#pragma once

#include "core/SaveCopy.h"

#include <cstdint>
#include <string>
#include <vector>

class SaveSlot;

// A slot reads and saves through this and knows nothing else of its set; SaveSet, which has to
// know each member whole to store them in one commit, is the one implementation. Apart from it so
// that the slot and the set do not include each other.
class SaveSlotSet {
public:
    // The outside copy in the writable folder that holds every record of the set.
    static constexpr const char* kCopyFile = "myinfo.copy";

    // The process's set, made on first use.
    static SaveSlotSet& shared();
    // The same, or null while none has been made: a slot going away at the end of the process
    // must not make one only to leave it.
    static SaveSlotSet* sharedIfMade();

    // A slot of a record the set already holds takes the other's place.
    virtual void join(SaveSlot& slot) = 0;
    virtual void leave(SaveSlot& slot) = 0;
    // Every whole slot of the copy, the newest first; none, with `why`, when there is no usable copy.
    virtual std::vector<SaveCopy::Entries> readCopy(std::string* why = nullptr) = 0;
    // A sequence found on a text whose stamp fits: every later save numbers above it.
    virtual void sawSequence(uint64_t sequence) = 0;
    // Stores `text` as the asking slot's record, with every other member that changed, in one commit.
    virtual bool save(SaveSlot& asking, const std::string& text) = 0;
    // Writes the copy unless it already holds what every member holds.
    virtual void refreshCopy() = 0;

protected:
    ~SaveSlotSet() = default;
};
