// A log file that never grows past its bound, for lines a program keeps off the terminal.
#include "engine/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

LogFile::LogFile(std::string path, std::size_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

LogFile::~LogFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool LogFile::open(std::string* why) { return reopen(why); }

bool LogFile::reopen(std::string* why) {
    if (fd_ >= 0) ::close(fd_);
    // Not a FIFO or a device someone left in its place: a log must never block the game.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
        errno = EINVAL;
        if (why) *why = path_ + " is not a regular file";
        return false;
    }
    if (fd_ < 0) {
        if (why) *why = path_ + ": " + std::strerror(errno);
        return false;
    }
    size_ = static_cast<std::size_t>(st.st_size);
    return true;
}

void LogFile::write(const std::string& line) {
    if (fd_ < 0) return;
    const std::string whole = line + '\n';
    if (size_ > 0 && size_ + whole.size() > maxBytes_) {
        // Another process may have moved it already; either way the next lines begin a new file.
        std::rename(path_.c_str(), (path_ + ".1").c_str());
        if (!reopen(nullptr)) return;
    }
    const ssize_t written = ::write(fd_, whole.data(), whole.size());
    if (written > 0) size_ += static_cast<std::size_t>(written);
}

} // namespace eng
