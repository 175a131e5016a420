// Draws handed to the game's one generator: the next lrand48() made to give a chosen value.
#pragma once

#include <cstdint>
#include <cstdlib>

// Makes lrand48() give `r` after `skip` other draws, so a test can hand the game the draw it
// wants, including the rare top value whose float rounding lands on the upper bound.
inline void forceDraw(long r, int skip = 0) {
    constexpr uint64_t kA = 0x5DEECE66DULL, kC = 0xB, kMask = (1ULL << 48) - 1;
    uint64_t inverse = kA;  // Newton's step doubles the correct low bits of a^-1 mod 2^48
    for (int i = 0; i < 6; ++i) inverse = (inverse * (2 - kA * inverse)) & kMask;
    uint64_t state = (static_cast<uint64_t>(r) << 17) & kMask;
    for (int i = 0; i <= skip; ++i) state = ((state - kC) * inverse) & kMask;
    unsigned short seed[3] = {static_cast<unsigned short>(state & 0xffff), static_cast<unsigned short>((state >> 16) & 0xffff),
                              static_cast<unsigned short>((state >> 32) & 0xffff)};
    seed48(seed);
}

// The largest draw: randomLimit(0, n) rounds it up to n itself.
constexpr long kTopDraw = 2147483647L;

// A draw that randomLimit(low, high) turns into `want`.
inline long drawFor(int low, int high, int want) {
    return static_cast<long>((want - low + 0.5) / (high - low) * 2147483648.0);
}
