// How a line of diagnostics shows text that came from elsewhere: a label, a script, a path.
#include "engine/TextEscape.h"

#include <cstdint>

namespace eng {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at text[at] (overlong forms and surrogates rejected),
// with its code point in `cp`; 0 when the byte there does not start one.
size_t sequenceAt(std::string_view text, size_t at, uint32_t* cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(1) < low || byte(1) > high) return 0;
    uint32_t value = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        if (!isContinuation(byte(k))) return 0;
        value = (value << 6) | (byte(k) & 0x3F);
    }
    *cp = value;
    return length;
}

// Characters a terminal would not show as themselves: they could hide or reorder the rest of the
// line (bidirectional overrides, zero-width marks) or break it (line separators).
bool isPrintable(uint32_t cp) {
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return false;
    if (cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E)) return false;
    if ((cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)) return false;
    if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return false;
    return true;
}

void appendEscaped(std::string& out, std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
}

} // namespace

std::string escapedText(std::string_view text, std::size_t width, bool* cut) {
    std::string out;
    size_t at = 0;
    size_t used = 0;
    while (at < text.size()) {
        uint32_t cp = 0;
        size_t length = sequenceAt(text, at, &cp);
        // A stray byte stands alone; an invisible character is spelled out byte by byte, which is
        // why the budget counts what is written rather than what was read.
        const bool escaped = length == 0 || !isPrintable(cp) || cp == '\\' || cp == '"';
        if (length == 0) length = 1;
        const size_t cost = escaped ? 4 * length : 1;
        if (width != std::string_view::npos && used + cost > width) break;
        const std::string_view sequence = text.substr(at, length);
        if (escaped) appendEscaped(out, sequence);
        else out += sequence;
        used += cost;
        at += length;
    }
    if (cut) *cut = at < text.size();
    return out;
}

} // namespace eng
