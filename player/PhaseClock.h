// PhaseClock: the seconds an amplifier phase has run, summed in double behind the player record's float timer.
#pragma once

// A float total of 1/60 s frames runs almost three seconds long over an hour: every add rounds at
// the scale of the total, not of the frame. The record keeps its float timers (the save writes
// them with "%f"), so the sum is carried here and the float only ever receives its rounding; it is
// never the base of the next add.
class PhaseClock {
public:
    // Seconds so far. A stored value this clock did not write (a fresh record, a save just read, the
    // reset to 0 that starts a phase) is taken up as the new base.
    double elapsed(float stored);
    // Adds dt to the seconds so far and stores their rounding.
    void advance(float& stored, double dt);

private:
    double seconds_ = 0;
    float written_ = 0;
    bool wrote_ = false;
};
