// ScriptRunner: the runner's script language, one command a line, run between frames.
#pragma once

#include "engine/Director.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ScriptRunner {
public:
    // Renders the current frame to a PNG; false (after logging why) on failure.
    using ScreenshotFn = std::function<bool(const std::string& path)>;
    // Where dumps go (stdout in the runner, a string in tests).
    using OutputFn = std::function<void(const std::string& text)>;

    enum class Status { Advance, Finished, Quit, Error };

    // Scripts are a few kilobytes; a file or stream past this is refused (the runner's --script).
    static constexpr size_t kLargestScript = 8u << 20;

    bool loadFile(const std::string& path, std::string* error);
    void loadText(const std::string& text);

    // Runs commands until one asks for frames (Advance, with `framesToRun` set), the
    // script ends, `quit` is read, or a line fails (Error, with `error` naming the line).
    Status run(eng::Director& director, int64_t* framesToRun);
    // Called by the runner after each frame: delivers the second half of a shake and the next step
    // of a drag.
    void afterFrame(eng::Director& director);

    void setScreenshot(ScreenshotFn fn) { screenshot_ = std::move(fn); }
    // What `dump state` prints: the game's player record as one JSON object.
    void setStateDump(std::function<std::string()> fn) { stateDump_ = std::move(fn); }
    // What `dump audio` prints: the music playing, and the effects and vibrations since the last one.
    void setAudioDump(std::function<std::string()> fn) { audioDump_ = std::move(fn); }
    // What `dump layout` prints: one line per layout fault found on the running scene.
    using LayoutCheckFn = std::function<std::vector<std::string>(eng::Node* scene)>;
    void setLayoutCheck(LayoutCheckFn fn) { layoutCheck_ = std::move(fn); }
    void setOutput(OutputFn fn) { output_ = std::move(fn); }
    const std::string& error() const { return error_; }
    size_t lineCount() const { return lines_.size(); }

    // --- recorded sessions (--record writes them; ScriptSession.cpp runs their commands) ---------
    // The lines a recording starts with, which must be in place before the launch: `session
    // OPTIONS...` (the runner's options it was played with) and `clock START UTC-OFFSET`.
    struct Session {
        std::vector<std::string> options;
        bool hasClock = false;
        int64_t clockStart = 0;
        int64_t utcOffset = 0;
    };
    // False with `error` naming the line when a `session` or `clock` line at the top is malformed.
    bool readSession(Session* out, std::string* error) const;
    // A trip to the background and back, as the window's minimising and restoring make them.
    void setLifecycle(std::function<void()> background, std::function<void()> foreground) {
        background_ = std::move(background);
        foreground_ = std::move(foreground);
    }
    // A frame that stood for a longer pause: the session's wall clock moves on by that much. The
    // function answers false when the run has no session clock (no `clock` line, no --record).
    void setStall(std::function<bool(double seconds)> fn) { stall_ = std::move(fn); }
    // Called by the runner after every frame: checks the state against the recording's (`state`
    // lines) once there is one; false, with error() naming the frame where they part.
    bool checkFrame();
    // Called by the runner when the frame loop is over, however it ended. In a recording, the
    // checks and dumps that close it still run when the game has ended by itself (an exit
    // confirmed), and a change at the last frame is still caught: Error when the states part.
    Status finishAfterEnd(eng::Director& director);

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string error_;
    ScreenshotFn screenshot_;
    OutputFn output_;
    std::function<std::string()> stateDump_;
    std::function<std::string()> audioDump_;
    LayoutCheckFn layoutCheck_;
    eng::Acceleration accel_{0, 0, -1, 0};
    bool shakePending_ = false;
    int touchId_ = 100;
    // A touch moving from `from` to `to`, one step after each of `frames` frames.
    struct Drag {
        int id = -1;
        eng::Vec2 from, to;
        int64_t frames = 0;
        int64_t done = 0;
    };
    Drag drag_;

    Status fail(size_t line, const std::string& what);
    // Where the drag's finger is after its frames so far.
    eng::Vec2 dragPoint() const;

    // --- recorded sessions ---------------------------------------------------------------------
    enum class Recorded { NotOne, Done, Failed };
    Recorded sessionCommand(size_t index, const std::vector<std::string>& w, eng::Director& director);
    bool parts(size_t line, int64_t frame);
    std::function<void()> background_, foreground_;
    std::function<bool(double)> stall_;
    bool started_ = false;       // a command other than the session's own lines has run
    bool checking_ = false;      // a `state` line has been read
    uint64_t expected_ = 0;      // the recording's state as of the last `state` line
    int64_t frame_ = 0;          // frames run so far
    int64_t changedAt_ = -1;     // a frame whose state changed with no `state` line read yet
    uint64_t changedTo_ = 0;
    size_t lastLine_ = 0;
};
