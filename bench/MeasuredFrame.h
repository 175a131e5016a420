// MeasuredFrame: the one door every measured frame of a benchmark goes through, so that an instruction count takes exactly those frames.
#pragma once

#include "engine/Director.h"

#include <functional>

// Kept out of line on purpose: bench/frame_instructions.py has callgrind count only what runs
// inside this function, which leaves out the warm-up, the scene's building and the timing itself.
[[gnu::noinline]] inline void measuredFrame(eng::Director& director, double dt) { director.mainLoop(dt); }
[[gnu::noinline]] inline void measuredFrame(eng::Director& director) { director.stepFrame(); }
// A measured frame that is not the director's (the drawing of one).
[[gnu::noinline]] inline void measuredFrame(const std::function<void()>& frame) { frame(); }
