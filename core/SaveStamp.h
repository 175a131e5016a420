// Which save wrote a record's text, and a checksum that tells that text from any other; kept beside the text in the store and in the copy.
#pragma once

#include <cstdint>
#include <string>

// Sequence numbers grow by one with every commit of the player's records, so of two texts of one
// record that both fit their stamps, the higher sequence is the newer save. A text that reads back
// whole but does not fit its stamp (one digit changed in the store, a page of another save) is
// damaged, however sound it looks to the record's reader.
struct SaveStamp {
    // Far above any count of saves, and far enough below 2^64 that adding one never wraps.
    static constexpr uint64_t kLargestSequence = 1'000'000'000'000'000'000ull;

    uint64_t sequence = 0;
    uint64_t sum = 0;

    // Over the record's name as well as the sequence and the text: a stamp copied beside the other
    // record's text, or beside a text of another save, does not fit.
    static SaveStamp of(const std::string& record, uint64_t sequence, const std::string& text);
    bool fits(const std::string& record, const std::string& text) const;

    // "<sequence> <checksum as 16 hex digits>".
    std::string toString() const;
    // Exactly the form toString writes, with a sequence no larger than kLargestSequence.
    static bool parse(const std::string& text, SaveStamp& out);
};
