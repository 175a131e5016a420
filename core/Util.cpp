// Number/text conversions, text replacement and the local date-time stamp shared by all screens.
#include "core/Util.h"

#include <cstdarg>
#include <cstdio>

#include "engine/Clock.h"
#include "engine/Director.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

std::string Util::itos(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

std::string Util::lltos(int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return buffer;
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

std::string Util::format(const char* fmt, ...) {
    if (!fmt) return {};
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}
