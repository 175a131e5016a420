// AllocationCounter: counts every heap allocation of a benchmark program, to show a frame allocates nothing.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// Include this in exactly one source of a benchmark program: it replaces the global allocator.
inline std::atomic<long long> g_allocations{0};

inline long long allocationCount() { return g_allocations.load(std::memory_order_relaxed); }

// The replacements pair malloc with free on purpose, which GCC cannot see across the two.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
