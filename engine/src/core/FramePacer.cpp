// FramePacer: how many fixed-length game frames each refresh of a display owes, whatever the display's own rate.
#include "engine/FramePacer.h"

#include <algorithm>

namespace eng {

FramePacer::FramePacer(double frameSeconds) : frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 60.0) {}

int FramePacer::framesDue(double now) {
    if (held_) {
        const int64_t frames = std::min<int64_t>(granted_, kMaxGrantedPerRefresh);
        granted_ -= frames;
        // Let go, the game goes on from this refresh, not from when it was held.
        started_ = false;
        return static_cast<int>(frames);
    }
    if (!started_) {
        started_ = true;
        next_ = now;
    }
    // A quarter of a frame of slack: a refresh a little early still plays the frame it stands for,
    // rather than leaving it to the next one, which would then play two.
    const double slack = frameSeconds_ / 4;
    int frames = 0;
    while (next_ < now + slack && frames < kMaxFramesPerRefresh) {
        next_ += frameSeconds_;
        ++frames;
    }
    // Too far behind: the rest are dropped, and the next frame is the next refresh's.
    if (next_ < now - frameSeconds_) next_ = now + frameSeconds_;
    return frames;
}

void FramePacer::setHeld(bool held) { held_ = held; }

void FramePacer::grant(int64_t frames) {
    if (frames > 0) granted_ += frames;
}

} // namespace eng
