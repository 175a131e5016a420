// SessionClock: the wall clock of a recorded session, made of its start, the game's frames and its stalls.
#include "SessionClock.h"

#include "engine/Director.h"

#include <cmath>

SessionClock::SessionClock(const eng::Director& director, int64_t startSeconds, int64_t utcOffsetSeconds)
    : director_(director), start_(startSeconds), zone_(utcOffsetSeconds) {}

double SessionClock::elapsed() const { return director_.getTotalTime() + stalls_; }

int64_t SessionClock::wallSeconds() const { return start_ + static_cast<int64_t>(std::floor(elapsed())); }

std::tm SessionClock::localTime(int64_t seconds) const { return zone_.localTime(seconds); }
