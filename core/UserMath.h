// The game's random draws; every random outcome (mineral, cube payout, event) goes through here.
#pragma once

#include <vector>

class UserMath {
public:
    // low .. high - 1 from one lrand48 draw in float arithmetic. About once in 33 million draws the
    // float rounding gives `high` itself; randomLimit(5, 5) is 5. Callers that index a list use
    // randomIndex instead.
    static int randomLimit(int low, int high);

    // The arithmetic of randomLimit for a given 31-bit draw r, so the rounding can be tested.
    static int randomLimitFor(long r, int low, int high);

    // An index into a list of `count` entries: randomLimit(0, count) kept below count, so the rare
    // rounding case picks the last entry instead of running off the list. 0 when count <= 0.
    static int randomIndex(int count);
    static int randomIndexFor(long r, int count);

    // The index of the weight range that holds the roll. The last weight is never looked at: any
    // roll outside the first n - 1 ranges, a negative one included, gives the last index. With
    // weights 20, 30, 50: 0-19 -> 0, 20-49 -> 1, anything else -> 2. An empty list gives 0.
    static int selectRandom(const std::vector<int>& weights, int roll);
};
