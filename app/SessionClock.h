// SessionClock: the wall clock of a recorded session, made of its start, the game's frames and its stalls.
#pragma once

#include "engine/Clock.h"

#include <cstdint>

namespace eng {
class Director;
}

// A session played back frame for frame must read the same times as when it was recorded: the
// history's dates, the reward clock. So while a session is recorded, and while it is replayed, the
// clock is not the machine's: it starts where the recording says, moves with the game's own time
// (whole 1/60 s frames), and jumps by each stall the recording names (a frame that stood for a long
// pause, a trip to the background). Local time is the recording's offset from UTC, so a tester in
// another time zone replays the same dates.
class SessionClock final : public eng::Clock {
public:
    SessionClock(const eng::Director& director, int64_t startSeconds, int64_t utcOffsetSeconds);

    void addStall(double seconds) { stalls_ += seconds; }
    // The session's seconds since its start: the game's time and the stalls.
    double elapsed() const;

    int64_t wallSeconds() const override;
    std::tm localTime(int64_t seconds) const override;

private:
    const eng::Director& director_;
    int64_t start_;
    double stalls_ = 0;
    eng::ManualClock zone_;
};
