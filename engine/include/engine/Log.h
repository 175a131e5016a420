// One-line diagnostics with a swappable sink, so tests and tools can see what the engine reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

// Receives one finished line, without a trailing newline.
using LogSink = std::function<void(const std::string&)>;

// Formats like printf and hands the result to the current sink as one line. A single trailing
// newline in the format is dropped so callers that habitually end with "\n" do not get blank lines.
// Safe to call from any thread. A sink that logs again is routed to stderr instead of deadlocking.
void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink and returns the one it replaced. An empty sink means the default (stderr).
// Once it returns, no thread is still inside the old sink, so the old one may be destroyed.
// Must not be called from inside a sink.
LogSink setLogSink(LogSink sink);

// The same, for lines that tell what the program is doing rather than what went wrong (a table's
// size, a save written, a tap): a desktop player's terminal can then keep to the warnings while
// the trace goes to a file.
void traceLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Installs the sink trace lines go to and returns the one it replaced, with setLogSink's promises.
// An empty sink (the default) hands them to the log sink like every other line.
LogSink setTraceSink(LogSink sink);

// Collects every line logged while it is alive and puts the previous sink back when it dies.
// Captures nest, but must be destroyed in reverse order of creation (which scopes guarantee).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Not locked: read it only once the threads that log have been joined.
    const std::vector<std::string>& lines() const;
    // Locked: usable while other threads are still logging.
    bool contains(const std::string& fragment) const;
    void clear();

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace eng
