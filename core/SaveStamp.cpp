// Which save wrote a record's text, and a checksum that tells that text from any other; kept beside the text in the store and in the copy.
#include "core/SaveStamp.h"

#include "engine/Checksum.h"

#include <cinttypes>
#include <cstdio>

SaveStamp SaveStamp::of(const std::string& record, uint64_t sequence, const std::string& text) {
    // The name's end is marked, so that "MYINFO" + text can never sum like "MYINF" + "O" + text.
    uint64_t hash = eng::checksum(record.data(), record.size());
    hash = eng::checksum("", 1, hash);
    hash = eng::checksum(sequence, hash);
    return {sequence, eng::checksum(text.data(), text.size(), hash)};
}

bool SaveStamp::fits(const std::string& record, const std::string& text) const {
    return of(record, sequence, text).sum == sum;
}

std::string SaveStamp::toString() const {
    char out[48];
    std::snprintf(out, sizeof out, "%" PRIu64 " %016" PRIx64, sequence, sum);
    return out;
}

bool SaveStamp::parse(const std::string& text, SaveStamp& out) {
    const size_t space = text.find(' ');
    if (space == 0 || space == std::string::npos || space > 19 || text.size() != space + 17) return false;
    uint64_t sequence = 0;
    for (size_t i = 0; i < space; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        sequence = sequence * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    uint64_t sum = 0;
    for (size_t i = space + 1; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        sum = sum << 4 | static_cast<uint64_t>(digit);
    }
    if (sequence > kLargestSequence) return false;
    out = {sequence, sum};
    return true;
}
