// PhaseClock: the seconds an amplifier phase has run, summed in double behind the player record's float timer.
#include "player/PhaseClock.h"

double PhaseClock::elapsed(float stored) {
    if (!wrote_ || stored != written_) {
        seconds_ = stored;
        written_ = stored;
        wrote_ = true;
    }
    return seconds_;
}

void PhaseClock::advance(float& stored, double dt) {
    seconds_ = elapsed(stored) + dt;
    written_ = static_cast<float>(seconds_);
    stored = written_;
}
