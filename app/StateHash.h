// StateHash: the short fingerprint of a `dump state` text that a recorded session carries frame by frame.
#pragma once

#include <cstdint>
#include <string>

// FNV-1a over the text: a recording only needs to tell one state from another cheaply, not to
// withstand anyone forging one.
inline uint64_t stateHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
