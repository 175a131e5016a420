// What a slot of the outside copy holds: the newest text of each of the player's records with its stamp, in one text.
#include "core/SaveCopy.h"

namespace SaveCopy {
namespace {

// Turns a map of records into one text and back. Each record's line gives the byte length of the
// text that follows, so format() escapes nothing and parse() steps over a text by its length,
// whatever newlines it holds. Once the heading matches, parse() returns every record counted there
// or an empty map, never a part.
const std::string kHeading = "records ";

bool isName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!(c >= 'A' && c <= 'Z') && c != '_') return false;
    return true;
}

// A whole number of at most `digits` decimal digits, nothing else.
bool number(const std::string& text, size_t digits, size_t& out) {
    // The digit limit also rules out overflow: nine digits reach 999999999, which fits even a
    // 32-bit size_t.
    if (text.empty() || text.size() > digits) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<size_t>(c - '0');
    }
    return true;
}

}  // namespace

std::string format(const Entries& entries) {
    std::string out = kHeading + std::to_string(entries.size()) + "\n";
    for (const auto& [name, entry] : entries)
        out += name + " " + entry.stamp.toString() + " " + std::to_string(entry.text.size()) + "\n" + entry.text;
    return out;
}

Entries parse(const std::string& text, const std::string& alone) {
    Entries entries;
    if (text.compare(0, kHeading.size(), kHeading) != 0) {
        entries[alone] = Entry{text, {}, false};
        return entries;
    }
    size_t at = 0;
    auto line = [&text, &at](std::string& out) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        out = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string heading;
    size_t count = 0;
    if (!line(heading) || !number(heading.substr(kHeading.size()), 2, count)) return {};
    for (size_t n = 0; n < count; ++n) {
        std::string head;
        if (!line(head)) return {};
        // "<record> <sequence> <checksum> <length>"
        const size_t first = head.find(' ');
        // The stamp contains a space itself, so the line is cut at its first and last spaces and
        // the stamp is all that lies between.
        const size_t last = head.rfind(' ');
        if (first == std::string::npos || last == first) return {};
        const std::string name = head.substr(0, first);
        Entry entry;
        size_t length = 0;
        // line() leaves `at` no further than the text's end, so the subtraction cannot wrap.
        // Without this test substr() would quietly return a shorter text.
        if (!isName(name) || entries.count(name) != 0 || !SaveStamp::parse(head.substr(first + 1, last - first - 1), entry.stamp) ||
            !number(head.substr(last + 1), 9, length) || length > text.size() - at)
            return {};
        entry.text = text.substr(at, length);
        entry.stamped = true;
        at += length;
        entries[name] = std::move(entry);
    }
    // Bytes left over contradict the count or a length, so the entries already read are dropped
    // too.
    return at == text.size() ? entries : Entries{};
}

}  // namespace SaveCopy
