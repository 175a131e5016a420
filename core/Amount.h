// The game's 64-bit amounts (coins, stars, stocks, depths, quest progress): their ceiling and arithmetic that stays below it.
#pragma once

#include <cstdint>

namespace Amount {

// The largest amount any record may hold: eighteen nines. Far beyond what play can reach, and low
// enough that a sum of a few amounts, or a trip through a double, cannot leave 64 bits. A save
// holding more is refused like any other damaged save.
constexpr int64_t kMax = 999'999'999'999'999'999;

constexpr int64_t clamp(int64_t value) { return value > kMax ? kMax : value < -kMax ? -kMax : value; }

// a + b, held within -kMax .. kMax, whatever the inputs (a table's column may hold more).
constexpr int64_t add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return a < 0 ? -kMax : kMax;
    return clamp(sum);
}

// a * b, held within -kMax .. kMax.
constexpr int64_t multiply(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    const bool negative = (a < 0) != (b < 0);
    const uint64_t ua = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    const uint64_t ub = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    if (ua > static_cast<uint64_t>(kMax) / ub) return negative ? -kMax : kMax;
    const int64_t product = static_cast<int64_t>(ua * ub);
    return clamp(negative ? -product : product);
}

// An amount from a double (a share, a percentage), held within -kMax .. kMax; NaN gives 0.
constexpr int64_t fromDouble(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(kMax)) return kMax;
    if (value <= -static_cast<double>(kMax)) return -kMax;
    return static_cast<int64_t>(value);
}

}  // namespace Amount
