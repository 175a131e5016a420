// RunnerLog: where the desktop runner's diagnostic lines go while it lives.
#pragma once

#include "engine/Log.h"
#include "engine/LogFile.h"

#include <cstddef>
#include <string>

// Warnings and errors go to standard error, as they always have; the game's trace lines ("SIZE::54",
// "SAVE HOLE", a tap's line) only to the log file in the data folder, unless `verbose` sends them
// to standard error as well. The file gets every line, in order, each after the time it was said,
// so that a report of a problem can bring the steps that led to it.
class RunnerLog {
public:
    static constexpr const char* kFileName = "bedrockly.log";
    // About a megabyte of lines each in the file and the one before it: hours of play.
    static constexpr std::size_t kMaxBytes = 1 << 20;

    RunnerLog(const std::string& dataFolder, bool verbose);
    // Puts the sinks back, so that nothing logs into a file that is gone.
    ~RunnerLog();
    RunnerLog(const RunnerLog&) = delete;
    RunnerLog& operator=(const RunnerLog&) = delete;

private:
    void toFile(const std::string& line);

    eng::LogFile file_;
    bool fileOpen_ = false;
    eng::LogSink previousLog_;
    eng::LogSink previousTrace_;
};
