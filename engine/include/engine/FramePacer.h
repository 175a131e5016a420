// FramePacer: how many fixed-length game frames each refresh of a display owes, whatever the display's own rate.
#pragma once

#include <cstdint>

namespace eng {

// A display that refreshes at 60 Hz gets one game frame a refresh, one at 120 Hz one every other,
// one at 30 Hz two: the game keeps its own pace, as the desktop loop does by sleeping. A refresh a
// little early or late (a quarter of a frame) still counts as the one it stands for. After a stall
// (a tab in the background, a long save) the frames missed beyond a few are dropped rather than
// played in a burst, and the game goes on from the refresh that ended it.
//
// Held, the game moves only by the frames granted with grant(), as many a refresh as a quick step
// through play allows, so that whoever holds it sees the frames it asked for and no others.
class FramePacer {
public:
    // Frames owed are played up to this many in one refresh.
    static constexpr int kMaxFramesPerRefresh = 4;
    // Granted frames are played up to this many in one refresh: two seconds of play, which the
    // game's frames (a few microseconds each, but for drawing once a refresh) easily afford.
    static constexpr int kMaxGrantedPerRefresh = 120;

    explicit FramePacer(double frameSeconds);

    // `now`: the refresh's time in seconds on a clock that never goes back. The frames to play now.
    int framesDue(double now);

    // The next refresh starts the count afresh: nothing owed from before (a page shown again).
    void restart() { started_ = false; }

    void setHeld(bool held);
    bool isHeld() const { return held_; }
    // Frames a held pacer will play, on top of those not yet played.
    void grant(int64_t frames);
    int64_t framesGranted() const { return granted_; }
    void dropGranted() { granted_ = 0; }

private:
    double frameSeconds_;
    double next_ = 0;
    bool started_ = false;
    bool held_ = false;
    int64_t granted_ = 0;
};

} // namespace eng
