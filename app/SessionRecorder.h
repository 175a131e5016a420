// SessionRecorder: writes the session being played as a script of the runner's own commands, to replay headless frame for frame.
#pragma once

#include "engine/Event.h"
#include "engine/Geometry.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class SessionClock;

// The recording holds everything the session was made of, in the order it came: the options, the
// clock, and between the frames each touch (as design points), key, accelerometer reading, trip to
// the background, resize and stall. After every frame whose state differs from the frame before it
// comes that state's hash, so that a replay tells the first frame where it parts from the session.
class SessionRecorder final : public eng::InputObserver {
public:
    SessionRecorder() = default;
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // False with a reason when the file cannot be made.
    bool open(const std::string& path, std::string* error);
    // The session line, the clock (whose stalls the recorder adds as it finds them) and the state
    // the launch left.
    void begin(const std::vector<std::string>& options, SessionClock& clock, int64_t clockStart, int64_t utcOffset,
               const std::string& state);

    void touch(eng::TouchEventType type, int id, eng::Vec2 design) override;
    void key(eng::KeyCode key, bool pressed) override;
    void acceleration(const eng::Acceleration& a) override;
    void background();
    void foreground();
    // The session's clock moves on by this much (and the recording says so).
    void stall(double seconds);
    // Before each frame in a window: a new window size, and a wall clock that ran ahead of the
    // frames (a long stall, time away) by more than a fraction of a second, which becomes a stall.
    void beforeFrame(eng::Size frameSize);
    void afterFrame(const std::string& state);
    // The last frames, the state they left, and the lines that show it and end the replay.
    void end(const std::string& state);

    // Why writing failed, once it has; empty while every line landed.
    const std::string& failure() const { return failure_; }

private:
    FILE* file_ = nullptr;
    std::string path_;
    std::string failure_;
    SessionClock* clock_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    int64_t frames_ = 0;        // frames run since the last line
    uint64_t state_ = 0;
    eng::Size frameSize_{0, 0};
    eng::Acceleration last_{0, 0, -1, 0};
    bool shaken_ = false;       // the last reading was a shake, whose return a replay's shake makes itself

    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flushFrames();
};
