// RunnerLog: where the desktop runner's diagnostic lines go while it lives.
#include "RunnerLog.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace {

void toStderr(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

std::string stamp(const char* format) {
    timeval now {};
    gettimeofday(&now, nullptr);
    std::tm local {};
    localtime_r(&now.tv_sec, &local);
    char text[48];
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    std::snprintf(text + n, sizeof text - n, ".%03ld ", static_cast<long>(now.tv_usec / 1000));
    return text;
}

} // namespace

RunnerLog::RunnerLog(const std::string& dataFolder, bool verbose) : file_(dataFolder + kFileName, kMaxBytes) {
    std::string why;
    fileOpen_ = file_.open(&why);
    if (!fileOpen_) std::fprintf(stderr, "bedrockly: no log file (%s); the trace lines are not kept\n", why.c_str());
    else file_.write(stamp("%Y-%m-%d %H:%M:%S") + "bedrockly started");
    previousLog_ = eng::setLogSink([this](const std::string& line) {
        toStderr(line);
        toFile(line);
    });
    previousTrace_ = eng::setTraceSink([this, verbose](const std::string& line) {
        if (verbose) toStderr(line);
        toFile(line);
    });
}

RunnerLog::~RunnerLog() {
    eng::setTraceSink(std::move(previousTrace_));
    eng::setLogSink(std::move(previousLog_));
}

void RunnerLog::toFile(const std::string& line) {
    if (fileOpen_) file_.write(stamp("%H:%M:%S") + line);
}
