// FlushCounter: counts every flush to the disk (fsync, fdatasync) a program makes, the store's included, to show what one save costs the disk.
#pragma once

#include <dlfcn.h>

#include <atomic>

// Include this in exactly one source of a program: its definitions stand in front of the C
// library's for every caller, SQLite's too, and hand each call on.
inline std::atomic<long long> g_flushes{0};

inline long long flushCount() { return g_flushes.load(std::memory_order_relaxed); }

namespace flush_counter {
inline int forward(const char* name, int fd) {
    g_flushes.fetch_add(1, std::memory_order_relaxed);
    using Sync = int (*)(int);
    static Sync next[2] = {};
    Sync& real = next[name[1] == 's' ? 0 : 1];
    if (!real) real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
    return real(fd);
}
}  // namespace flush_counter

extern "C" int fsync(int fd) { return flush_counter::forward("fsync", fd); }
extern "C" int fdatasync(int fd) { return flush_counter::forward("fdatasync", fd); }
