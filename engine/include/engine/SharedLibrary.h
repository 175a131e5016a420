// A system library opened by name the first time it is needed, so that launching does not pay for it.
#pragma once

#include <string>

namespace eng {

// Sound and HTTP each drag in dozens of libraries that the dynamic loader would otherwise bind
// before the first frame; opening them on first use moves that cost to the first sound or request.
// The handle is never closed: these libraries keep process-wide state (global init, thread-local
// destructors, atexit handlers) that does not survive being unloaded. Not thread-safe: the owner
// opens it from one thread before handing its functions to others.
class SharedLibrary {
public:
    // A soname such as "libcurl.so.4", looked up the way the dynamic loader looks it up.
    explicit SharedLibrary(std::string soname);

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens on the first call only; later calls give the same answer without retrying, so a
    // missing library costs one failed lookup per owner, not one per sound.
    bool open();
    bool isOpen() const;

    // Binds `out` to the named function; false (with error() saying which) when open() failed or the
    // library lacks it. F is the function's own type, so call sites stay type-checked.
    template <typename F>
    bool bind(const char* name, F*& out) {
        void* address = symbol(name);
        out = reinterpret_cast<F*>(address);
        return address != nullptr;
    }

    const std::string& soname() const;
    // Why the last open() or bind() failed, as the loader put it; empty while nothing failed.
    const std::string& error() const;

private:
    void* symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

} // namespace eng
