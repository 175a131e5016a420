// ToolNumbers: whole numbers read from the generators' manifests, whole or refused.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tools {

// The whole text must be a decimal number from lo to hi; "12px", "" or an overflow are refused.
inline bool parseInt(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace tools
