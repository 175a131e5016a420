// A log file that never grows past its bound, for lines a program keeps off the terminal.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

// Appends lines to `path`. When the next line would take the file past `maxBytes`, the file is
// moved to `path` + ".1" (replacing the one there) and begun again, so at most about twice the
// bound is ever kept, the newest lines always in `path`. Each line is written whole with one
// write(), so two processes appending to one file do not interleave inside a line, and none is
// lost to a buffer when the process dies. Not locked: the log's own lock serialises its sinks.
class LogFile {
public:
    LogFile(std::string path, std::size_t maxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False, with the reason, when the file cannot be opened for appending.
    bool open(std::string* why);
    // A newline is added. A write that fails is dropped: the game never stops for its trace.
    void write(const std::string& line);

    const std::string& path() const { return path_; }
    std::size_t size() const { return size_; }

private:
    bool reopen(std::string* why);

    std::string path_;
    std::size_t maxBytes_;
    std::size_t size_ = 0;
    int fd_ = -1;
};

} // namespace eng
