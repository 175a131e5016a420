// ScriptRunner: the runner's script language, one command a line, run between frames.
#pragma once

#include "engine/Director.h"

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

    bool loadFile(const std::string& path, std::string* error);
    void loadText(const std::string& text);

    // Runs commands until one asks for frames (Advance, with `framesToRun` set), the
    // script ends, `quit` is read, or a line fails (Error, with `error` naming the line).
    Status run(eng::Director& director, int64_t* framesToRun);
    // Called by the runner after each frame: delivers the second half of a shake.
    void afterFrame(eng::Director& director);

    void setScreenshot(ScreenshotFn fn) { screenshot_ = std::move(fn); }
    // What `dump state` prints: the game's player record as one JSON object.
    void setStateDump(std::function<std::string()> fn) { stateDump_ = std::move(fn); }
    // What `dump layout` prints: one line per layout fault found on the running scene.
    using LayoutCheckFn = std::function<std::vector<std::string>(eng::Node* scene)>;
    void setLayoutCheck(LayoutCheckFn fn) { layoutCheck_ = std::move(fn); }
    void setOutput(OutputFn fn) { output_ = std::move(fn); }
    const std::string& error() const { return error_; }
    size_t lineCount() const { return lines_.size(); }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string error_;
    ScreenshotFn screenshot_;
    OutputFn output_;
    std::function<std::string()> stateDump_;
    LayoutCheckFn layoutCheck_;
    eng::Acceleration accel_{0, 0, -1, 0};
    bool shakePending_ = false;
    int touchId_ = 100;

    Status fail(size_t line, const std::string& what);
};
