// Wall-clock time behind an interface, so day boundaries and offline time can be tested without waiting.
#include "engine/Clock.h"

#include "engine/Log.h"

namespace eng {

Clock::~Clock() = default;

int64_t SystemClock::wallSeconds() const { return static_cast<int64_t>(std::time(nullptr)); }

std::tm SystemClock::localTime(int64_t seconds) const {
    std::tm result{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (localtime_r(&t, &result) == nullptr) {
        logLine("clock: cannot convert %lld seconds to local time", static_cast<long long>(seconds));
        return std::tm{};
    }
    return result;
}

ManualClock::ManualClock(int64_t utcOffsetSeconds) : utcOffsetSeconds_(utcOffsetSeconds) {}

void ManualClock::set(int64_t seconds) { now_ = seconds; }

void ManualClock::advance(int64_t seconds) { now_ += seconds; }

int64_t ManualClock::wallSeconds() const { return now_; }

std::tm ManualClock::localTime(int64_t seconds) const {
    std::tm result{};
    const std::time_t shifted = static_cast<std::time_t>(seconds + utcOffsetSeconds_);
    if (gmtime_r(&shifted, &result) == nullptr) {
        logLine("clock: cannot convert %lld seconds to calendar time", static_cast<long long>(seconds));
        return std::tm{};
    }
    // Describe the fake zone honestly, for code that reads the offset back.
    result.tm_gmtoff = static_cast<long>(utcOffsetSeconds_);
    result.tm_isdst = 0;
    return result;
}

}  // namespace eng
