// The system calls a durable file write is made of, behind an interface so their order and their failures can be tested.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace eng {

// Each call behaves like the POSIX call it is named after: -1 (or a negative count) with errno set
// on failure, so one fake can stand in for a full disk, a failing flash chip or a read-only folder.
class FileLayer {
public:
    virtual ~FileLayer();
    // Creates a new file for writing only; fails with EEXIST when the name is taken.
    virtual int createExclusive(const std::string& path) = 0;
    // May write fewer bytes than asked, or fail with EINTR, as write(2) may.
    virtual ssize_t write(int fd, const void* data, size_t size) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    // A descriptor on the folder itself, good only for syncing its entries.
    virtual int openDirectory(const std::string& path) = 0;
};

// The real calls. Holds nothing but whether it flushes, so a default one can be made wherever it
// is needed.
class PosixFileLayer final : public FileLayer {
public:
    // Without sync, sync() succeeds at once and leaves the data to the system's own flushing.
    explicit PosixFileLayer(bool sync = true) : sync_(sync) {}
    int createExclusive(const std::string& path) override;
    ssize_t write(int fd, const void* data, size_t size) override;
    int sync(int fd) override;
    int close(int fd) override;
    int rename(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int openDirectory(const std::string& path) override;

private:
    bool sync_;
};

}  // namespace eng
