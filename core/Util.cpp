// Number/text conversions, text replacement and the local date-time stamp shared by all screens.
#include "core/Util.h"

#include "engine/Clock.h"
#include "engine/Director.h"

#include <cinttypes>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

// The same digits as printf's %d, without parsing a format: the panels format numbers every
// production step.
std::string Util::itos(int value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string Util::lltos(int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

int64_t Util::atoll(const char* text) {
    if (!text) return 0;
    // Unsigned arithmetic: a long field wraps around instead of being undefined behaviour. For
    // every text that fits, the result is the same as the signed rule.
    uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        value = value * 10u + static_cast<uint64_t>(static_cast<int64_t>(static_cast<unsigned char>(*c)) - '0');
    }
    return static_cast<int64_t>(value);
}

std::string Util::replaceAll(const std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty()) return text;
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, pattern.size(), pattern) == 0) {
            out += replacement;
            at += pattern.size();
        } else {
            out += text[at];
            ++at;
        }
    }
    return out;
}

std::string Util::currentDateTime() {
    eng::Clock& clock = eng::Director::get().getClock();
    const std::tm local = clock.localTime(clock.wallSeconds());
    char buffer[32];
    if (std::strftime(buffer, sizeof buffer, "%m/%d %H:%M", &local) == 0) return "";
    return buffer;
}

namespace {

// One conversion of a format, as printf would read it.
struct Conversion {
    size_t end = 0;          // just past it
    std::string field;       // flags, width and precision, as written
    char letter = 0;         // 0 when the format ends inside the conversion
    bool fits = true;        // false for what no value may safely fill
};

Conversion readConversion(const char* fmt, size_t at) {
    Conversion c;
    size_t i = at + 1;
    auto number = [&] {
        int value = 0;
        while (fmt[i] >= '0' && fmt[i] <= '9') {
            // Stops growing once too wide, so a long run of digits cannot overflow.
            if (value <= Util::kMaxFieldWidth) value = value * 10 + (fmt[i] - '0');
            c.field += fmt[i++];
        }
        if (value > Util::kMaxFieldWidth) c.fits = false;
    };
    while (fmt[i] && std::strchr("-+ #0'", fmt[i])) c.field += fmt[i++];
    if (fmt[i] == '*') {
        c.fits = false;  // a width taken from the values: never written by the content
        ++i;
    }
    number();
    if (fmt[i] == '$') {
        c.fits = false;  // positional values
        ++i;
    }
    if (fmt[i] == '.') {
        c.field += fmt[i++];
        if (fmt[i] == '*') {
            c.fits = false;
            ++i;
        }
        number();
    }
    // Length modifiers say nothing here: each value is passed at its own full width.
    while (fmt[i] && std::strchr("hlLqjzt", fmt[i])) ++i;
    c.letter = fmt[i];
    c.end = fmt[i] ? i + 1 : i;
    return c;
}

enum class Wants { Integer, Real, Text, Nothing };

Wants wants(char letter) {
    if (letter && std::strchr("diouxXc", letter)) return Wants::Integer;
    if (letter && std::strchr("fFeEgGaA", letter)) return Wants::Real;
    if (letter == 's') return Wants::Text;
    return Wants::Nothing;  // %n, %p, unknown letters, a format cut short
}

bool fitsValue(Wants w, const Util::FormatArg& arg) {
    using Kind = Util::FormatArg::Kind;
    return (w == Wants::Integer && arg.kind == Kind::Integer) || (w == Wants::Real && arg.kind == Kind::Real) ||
           (w == Wants::Text && arg.kind == Kind::Text);
}

template <class T>
void appendPrintf(std::string& out, const std::string& pattern, T value) {
    const int n = std::snprintf(nullptr, 0, pattern.c_str(), value);
    if (n <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, pattern.c_str(), value);
    out.resize(at + static_cast<size_t>(n));
}

void appendPlain(std::string& out, const Util::FormatArg& arg) {
    switch (arg.kind) {
        case Util::FormatArg::Kind::Integer: out += Util::lltos(arg.integer); break;
        case Util::FormatArg::Kind::Text: out += arg.text; break;
        case Util::FormatArg::Kind::Real: appendPrintf(out, "%g", arg.real); break;
    }
}

void appendConversion(std::string& out, const Conversion& c, const Util::FormatArg& arg) {
    const std::string pattern = "%" + c.field;
    switch (wants(c.letter)) {
        case Wants::Integer:
            if (c.letter == 'c') appendPrintf(out, pattern + 'c', static_cast<int>(static_cast<unsigned char>(arg.integer)));
            else appendPrintf(out, pattern + "ll" + c.letter, static_cast<long long>(arg.integer));
            break;
        case Wants::Real: appendPrintf(out, pattern + c.letter, arg.real); break;
        case Wants::Text: appendPrintf(out, pattern + 's', arg.text); break;
        case Wants::Nothing: break;
    }
}

}  // namespace

std::string Util::formatArgs(const char* fmt, const FormatArg* args, size_t count) {
    if (!fmt) return {};
    // First the whole format is checked: one slip anywhere and every conversion is written plainly,
    // so the player sees all the values rather than a half-filled text.
    bool fits = true;
    size_t used = 0;
    for (size_t i = 0; fmt[i];) {
        if (fmt[i] != '%') {
            ++i;
            continue;
        }
        if (fmt[i + 1] == '%') {
            i += 2;
            continue;
        }
        const Conversion c = readConversion(fmt, i);
        if (!c.fits || used >= count || !fitsValue(wants(c.letter), args[used])) fits = false;
        ++used;
        i = c.end;
    }

    std::string out;
    used = 0;
    for (size_t i = 0; fmt[i];) {
        if (fmt[i] != '%') {
            out += fmt[i++];
            continue;
        }
        if (fmt[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const Conversion c = readConversion(fmt, i);
        if (!c.letter) {
            // Cut short at the end of the text: shown as written.
            out.append(fmt + i, c.end - i);
        } else if (used < count) {
            if (fits) appendConversion(out, c, args[used]);
            else appendPlain(out, args[used]);
        }
        ++used;
        i = c.end;
    }
    return out;
}
