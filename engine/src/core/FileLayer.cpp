// The system calls a durable file write is made of, behind an interface so their order and their failures can be tested.
#include "engine/FileLayer.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace eng {

FileLayer::~FileLayer() = default;

// 0666 before the umask, like the file it will replace was given (mkstemp would force 0600).
int PosixFileLayer::createExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

ssize_t PosixFileLayer::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int PosixFileLayer::sync(int fd) { return sync_ ? ::fsync(fd) : 0; }

int PosixFileLayer::close(int fd) { return ::close(fd); }

int PosixFileLayer::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}

int PosixFileLayer::unlink(const std::string& path) { return ::unlink(path.c_str()); }

int PosixFileLayer::openDirectory(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace eng
