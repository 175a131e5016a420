// A 64-bit FNV-1a checksum, the same on every run and machine: tells a whole text from a changed one (not a defence against anyone).
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

constexpr uint64_t kChecksumStart = 1469598103934665603ull;

// Continues `hash` over the bytes, so that several pieces can be summed as one.
inline uint64_t checksum(const void* data, size_t size, uint64_t hash = kChecksumStart) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// A number as its eight bytes, low byte first, whatever the machine's byte order.
inline uint64_t checksum(uint64_t number, uint64_t hash = kChecksumStart) {
    for (int shift = 0; shift < 64; shift += 8) {
        hash ^= static_cast<unsigned char>(number >> shift);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace eng
