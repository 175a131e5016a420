// SharedLibrary: dlopen on first use, never dlclose, and the loader's own words when it fails.
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace eng {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {}

bool SharedLibrary::open() {
    if (tried_) return handle_ != nullptr;
    tried_ = true;
    // RTLD_NOW: a library that cannot be fully bound is better refused here, as a clear failure,
    // than found out by a crash on the first call into a missing dependency.
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : soname_ + ": cannot be opened";
    }
    return handle_ != nullptr;
}

bool SharedLibrary::isOpen() const { return handle_ != nullptr; }

void* SharedLibrary::symbol(const char* name) {
    if (!open()) return nullptr;
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) error_ = soname_ + " has no " + name;
    return address;
}

const std::string& SharedLibrary::soname() const { return soname_; }

const std::string& SharedLibrary::error() const { return error_; }

} // namespace eng
