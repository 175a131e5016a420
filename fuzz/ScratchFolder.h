// ScratchFolder: a fuzz target's own folder, in memory where the machine has one, removed when the target ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// In memory because the readers under test save durably, and every sync to a disk costs the
// fuzzer thousands of inputs a second.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/fuzz-" + name + "-XXXXXX";
            if (mkdtemp(pattern.data())) {
                path_ = pattern;
                return;
            }
        }
        std::abort();
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
