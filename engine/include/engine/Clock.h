// Wall-clock time behind an interface, so day boundaries and offline time can be tested without waiting.
#pragma once

#include <cstdint>
#include <ctime>

namespace eng {

class Clock {
public:
    virtual ~Clock();
    // Seconds since the Unix epoch.
    virtual int64_t wallSeconds() const = 0;
    // The calendar fields of a moment as the player sees them.
    virtual std::tm localTime(int64_t seconds) const = 0;
};

// The machine's clock and time zone.
class SystemClock final : public Clock {
public:
    int64_t wallSeconds() const override;
    std::tm localTime(int64_t seconds) const override;
};

// A clock that only moves when told to. Its "local" time is UTC shifted by a fixed offset, so a test
// gives the same calendar answer on every machine whatever its time zone.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t utcOffsetSeconds = 0);

    void set(int64_t seconds);
    void advance(int64_t seconds);

    int64_t wallSeconds() const override;
    std::tm localTime(int64_t seconds) const override;

private:
    int64_t now_ = 0;
    int64_t utcOffsetSeconds_;
};

}  // namespace eng
