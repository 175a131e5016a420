// The player's side of one lab research: bought or not, its step, its stack and its timers.
#pragma once

#include "engine/Ref.h"

class MyLab : public eng::Ref {
public:
    ~MyLab() override;

    int state = 0;  // a LabState (core/GameIds.h)
    int level = 0;  // upgrade step reached (stepped researches)
    int count = 0;  // the stack of a stacking research
    // Seconds run so far while the timed effect is running, and seconds cooled or charged so far.
    float timer1 = 0;
    float timer2 = 0;
    int ampState = 0;  // timed researches: an AmpState
};
