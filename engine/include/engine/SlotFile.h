// A small text kept durably in one file of two alternating slots: a write overwrites the older slot in place with one sync; a read takes the newest whole slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Whole or not at all, like a temporary file renamed over the old one, at a third of its cost: an
// in-place write of a slot and one data sync, with no new file, rename or folder sync. A write
// never touches the slot holding the newest text, so a write cut off anywhere leaves that slot
// whole; the slot being written shows as torn (its checksum fails) and is passed over.
//
// The file is plain text but for its layout: each slot is a header line of fixed width
// "slot <sequence> <length> <checksum>" padded to kHeaderSize, then the text, then unused room up
// to the slot's capacity. The first write, and a text too large for the slots, lay the file out
// anew (a temporary renamed over it, with the folder synced), both slots holding the text.
//
// Only a regular file of its own is read or written in place: a symbolic link, a FIFO or a device
// at the path reads as no slots (without blocking), and the next write replaces it with a file
// rather than writing through it.
class SlotFile {
public:
    static constexpr size_t kHeaderSize = 64;

    struct Slot {
        uint64_t sequence = 0;
        std::string text;
    };

    explicit SlotFile(std::string path) : path_(std::move(path)) {}

    // The newest whole text. False when there is none: no file (`why` "it does not exist"), a file
    // not laid out as slots, or both slots torn.
    bool read(std::string& text, std::string* why = nullptr);
    // Every whole slot, the newest first: the older one is what the file held before its last
    // write, for a reader that cannot use the newest. False, with `why`, as read().
    bool readSlots(std::vector<Slot>& slots, std::string* why = nullptr);
    // True once the text is on disk. False, with one log line, when it is not; the file then
    // still holds what it held, and a read returns the text before this one.
    bool write(const std::string& text);

    const std::string& path() const { return path_; }

private:
    // What the last read or write found on disk; unknown until one of them ran.
    struct Layout {
        bool known = false;
        size_t capacity = 0;    // bytes of text each slot has room for
        int newest = -1;        // the slot holding the newest whole text, -1 when none
        uint64_t sequence = 0;  // that slot's sequence
    };

    bool rewrite(const std::string& text);

    std::string path_;
    Layout layout_;
};

}  // namespace eng
