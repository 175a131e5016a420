// SessionRecorder: writes the session being played as a script of the runner's own commands, to replay headless frame for frame.
#include "SessionRecorder.h"

#include "SessionClock.h"
#include "StateHash.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

// Frames are paced to the wall clock by sleeping; a lag of a frame or two is the machine being
// busy, not a pause a replay needs to know of. Past this, the recording says how long it was.
constexpr double kStallSeconds = 0.25;
// The shake the window and the script make: one reading this far off rest on x, then rest again.
constexpr double kShake = 0.5;

const char* touchVerb(eng::TouchEventType type) {
    switch (type) {
    case eng::TouchEventType::Began: return "press";
    case eng::TouchEventType::Moved: return "move";
    case eng::TouchEventType::Ended: return "release";
    case eng::TouchEventType::Canceled: return "cancel";
    }
    return "cancel";
}

} // namespace

SessionRecorder::~SessionRecorder() {
    if (file_) std::fclose(file_);
}

bool SessionRecorder::open(const std::string& path, std::string* error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        *error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    // Whole lines reach the file as they are written, so a session cut short still replays to its last line.
    std::setvbuf(file_, nullptr, _IOLBF, 0);
    return true;
}

void SessionRecorder::line(const char* format, ...) {
    if (!file_ || !failure_.empty()) return;
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(file_, format, args);
    va_end(args);
    if (written < 0 || std::fputc('\n', file_) == EOF) failure_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
}

void SessionRecorder::flushFrames() {
    if (frames_ == 0) return;
    const int64_t n = frames_;
    frames_ = 0;
    line("frames %" PRId64, n);
}

void SessionRecorder::begin(const std::vector<std::string>& options, SessionClock& clock, int64_t clockStart,
                            int64_t utcOffset, const std::string& state) {
    clock_ = &clock;
    started_ = std::chrono::steady_clock::now();
    line("# A played session, recorded by the runner; replay it with --headless --script on a copy of the");
    line("# save it started from. Every \"state\" line is the game's state after the frames before it.");
    std::string session = "session";
    for (const std::string& word : options) session += " " + word;
    line("%s", session.c_str());
    line("clock %" PRId64 " %" PRId64, clockStart, utcOffset);
    state_ = stateHash(state);
    line("state %016" PRIx64, state_);
}

void SessionRecorder::touch(eng::TouchEventType type, int id, eng::Vec2 p) {
    flushFrames();
    // Nine significant digits bring a float back exactly.
    line("%s %d %.9g %.9g", touchVerb(type), id, static_cast<double>(p.x), static_cast<double>(p.y));
}

void SessionRecorder::key(eng::KeyCode key, bool pressed) {
    const char* name = key == eng::KeyCode::Back ? "back" : key == eng::KeyCode::Menu ? "menu" : nullptr;
    if (!name) return; // no other key reaches a screen
    flushFrames();
    line("%s %s", pressed ? "keydown" : "keyup", name);
}

void SessionRecorder::acceleration(const eng::Acceleration& a) {
    flushFrames();
    const bool atRest = a.x == 0 && a.y == 0 && a.z == -1;
    if (shaken_ && atRest) {
        shaken_ = false; // the shake's return: the replayed shake makes it after the frame, as here
    } else if (a.x == kShake && a.y == 0 && a.z == -1 && last_.x == 0 && last_.y == 0 && last_.z == -1) {
        line("shake");
        shaken_ = true;
    } else {
        shaken_ = false;
        line("accel %.17g %.17g %.17g", a.x, a.y, a.z);
    }
    last_ = a;
}

void SessionRecorder::background() {
    flushFrames();
    line("background");
}

void SessionRecorder::foreground() {
    flushFrames();
    line("foreground");
}

void SessionRecorder::beforeFrame(eng::Size size) {
    if (size.width != frameSize_.width || size.height != frameSize_.height) {
        frameSize_ = size;
        flushFrames();
        line("resize %ld %ld", std::lround(size.width), std::lround(size.height));
    }
    if (!clock_) return;
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const double behind = real - clock_->elapsed();
    if (behind > kStallSeconds) stall(behind);
}

void SessionRecorder::stall(double seconds) {
    // Whole milliseconds, so the replay adds exactly the number it reads.
    const double ms = static_cast<double>(std::llround(seconds * 1000)) / 1000;
    flushFrames();
    line("stall %.3f", ms);
    if (clock_) clock_->addStall(ms);
}

void SessionRecorder::afterFrame(const std::string& state) {
    ++frames_;
    const uint64_t now = stateHash(state);
    if (now == state_) return;
    state_ = now;
    flushFrames();
    line("state %016" PRIx64, state_);
}

void SessionRecorder::end(const std::string& state) {
    flushFrames();
    line("state %016" PRIx64, stateHash(state));
    line("dump state");
    line("quit");
    if (file_ && std::fflush(file_) != 0 && failure_.empty())
        failure_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
}
