// One-line diagnostics with a swappable sink, so tests and tools can see what the engine reports.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace eng {
namespace {

void writeToStderr(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// Deliberately never destroyed: a worker thread may still log while statics are torn down at exit.
std::mutex& sinkMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

LogSink& currentSink() {
    static LogSink* sink = new LogSink(writeToStderr);
    return *sink;
}

// Empty: trace lines take the log sink.
LogSink& traceSink() {
    static LogSink* sink = new LogSink;
    return *sink;
}

// Set while this thread runs a sink; a sink that logs would otherwise deadlock on sinkMutex().
thread_local bool insideSink = false;

std::string formatLine(const char* fmt, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0) return std::string("log: bad format string: ") + fmt;
    if (static_cast<size_t>(needed) < sizeof small) return std::string(small, static_cast<size_t>(needed));
    std::string line(static_cast<size_t>(needed), '\0');
    std::vsnprintf(line.data(), line.size() + 1, fmt, args);
    return line;
}

void deliver(bool trace, std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (insideSink) {
        writeToStderr(line);
        return;
    }
    // The sink runs under the lock so that setLogSink() cannot return while a line is still being
    // delivered to the sink it just removed (a LogCapture about to be destroyed, say).
    std::lock_guard<std::mutex> lock(sinkMutex());
    insideSink = true;
    if (trace && traceSink()) traceSink()(line);
    else currentSink()(line);
    insideSink = false;
}

LogSink swapSink(LogSink& slot, LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    std::swap(slot, sink);
    return sink;
}

}  // namespace

void logLine(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    deliver(false, formatLine(fmt, args));
    va_end(args);
}

void traceLine(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    deliver(true, formatLine(fmt, args));
    va_end(args);
}

LogSink setLogSink(LogSink sink) { return swapSink(currentSink(), sink ? std::move(sink) : LogSink(writeToStderr)); }

LogSink setTraceSink(LogSink sink) { return swapSink(traceSink(), std::move(sink)); }

LogCapture::LogCapture() {
    // lines_ is only touched with sinkMutex() held: the sink runs under it, and so do contains()/clear().
    previous_ = setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

const std::vector<std::string>& LogCapture::lines() const { return lines_; }

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(sinkMutex());
    for (const std::string& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(sinkMutex());
    lines_.clear();
}

}  // namespace eng
