// AllocationCounter: counts every heap allocation of a benchmark program, to show a frame allocates nothing, and the heap it holds.
#pragma once

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Include this in exactly one source of a benchmark program: it replaces the global allocator.
inline std::atomic<long long> g_allocations{0};

// Heap held right now, as the allocator lays it out (a block's usable size and its header), so
// that a working set can be given in bytes per object.
inline std::atomic<long long> g_liveHeapBytes{0};
inline constexpr long long kBlockHeader = sizeof(std::size_t);

inline long long allocationCount() { return g_allocations.load(std::memory_order_relaxed); }
inline long long liveHeapBytes() { return g_liveHeapBytes.load(std::memory_order_relaxed); }

// The replacements pair malloc with free on purpose, which GCC cannot see across the two.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) {
        g_liveHeapBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)) + kBlockHeader, std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
inline void releaseCounted(void* p) noexcept {
    if (!p) return;
    g_liveHeapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)) + kBlockHeader, std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p) noexcept { releaseCounted(p); }
void operator delete(void* p, std::size_t) noexcept { releaseCounted(p); }
