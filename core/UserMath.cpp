// The game's random draws; every random outcome (mineral, cube payout, event) goes through here.
#include "core/UserMath.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

int UserMath::randomLimit(int low, int high) { return randomLimitFor(lrand48(), low, high); }

int UserMath::randomLimitFor(long r, int low, int high) {
    const float lo = static_cast<float>(low);
    const float hi = static_cast<float>(high);
    const float twoToMinus31 = 1.0f / 2147483648.0f;
    const float value = lo + ((hi - lo) * static_cast<float>(r)) * twoToMinus31;
    // Only extreme bounds can round outside int; converting such a float would be undefined.
    if (value >= 2147483647.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

int UserMath::randomIndex(int count) { return randomIndexFor(lrand48(), count); }

int UserMath::randomIndexFor(long r, int count) {
    if (count <= 0) return 0;
    const int drawn = randomLimitFor(r, 0, count);
    return drawn >= count ? count - 1 : drawn;
}

int UserMath::selectRandom(const std::vector<int>& weights, int roll) {
    if (weights.empty()) return 0;
    const int n = static_cast<int>(weights.size());
    // 64-bit sums so that large weights cannot overflow.
    int64_t lower = 0;
    for (int i = 0; i < n - 1; ++i) {
        const int64_t upper = lower + weights[static_cast<size_t>(i)];
        if (lower <= roll && roll < upper) return i;
        lower = upper;
    }
    return n - 1;
}
