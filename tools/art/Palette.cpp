// Palette: reduces a picture to a given number of colours, so a large backdrop fits in a palette PNG.
#include "Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace art {

namespace {

// Counts how often each visible colour occurs, splits that list into buckets until there are as
// many as the target allows, and averages each bucket into one palette entry. Every visible pixel
// then takes the entry nearest to its own colour. Buckets are index ranges into one shared list,
// so a split sorts only its own range and leaves the others valid. Fully transparent pixels stay
// out of the counting and use up one place of the target.
struct Counted {
    std::array<int, 4> c;
    int64_t n;
};

// The range is half open, and the ranges of all buckets together cover the list without overlap.
// The other fields hold what measure() last found.
struct Bucket {
    size_t begin, end; // into the sorted colour list
    int channel = 0;
    int range = 0;
    int64_t count = 0;
};

void measure(const std::vector<Counted>& colours, Bucket& b) {
    std::array<int, 4> lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
    b.count = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
        for (int k = 0; k < 4; ++k) {
            lo[k] = std::min(lo[k], colours[i].c[k]);
            hi[k] = std::max(hi[k], colours[i].c[k]);
        }
        b.count += colours[i].n;
    }
    // Starting below zero lets a bucket of one colour still get a channel, with range 0. On a tie
    // the earlier channel wins.
    b.range = -1;
    for (int k = 0; k < 4; ++k)
        if (hi[k] - lo[k] > b.range) {
            b.range = hi[k] - lo[k];
            b.channel = k;
        }
}

// An alpha error of 10 costs 300, a red error of 10 only 100.
int64_t distance(const std::array<int, 4>& p, const Rgba& q) {
    const int64_t dr = p[0] - q.r, dg = p[1] - q.g, db = p[2] - q.b, da = p[3] - q.a;
    // Alpha errors show as halos at edges, so they weigh more.
    return dr * dr + dg * dg + db * db + 3 * da * da;
}

} // namespace

void Palette::reduce(Image& image, int target) {
    if (target < 2) return;
    std::map<std::tuple<int, int, int, int>, int64_t> counts;
    bool transparent = false;
    for (const Rgba& p : image.pixels) {
        if (p.a == 0) {
            transparent = true;
            continue;
        }
        ++counts[{p.r, p.g, p.b, p.a}];
    }
    const int room = target - (transparent ? 1 : 0);
    // Leaving here keeps even the hidden colour values under transparent pixels.
    if (static_cast<int>(counts.size()) <= room || room < 1) return;

    std::vector<Counted> colours;
    colours.reserve(counts.size());
    for (const auto& [c, n] : counts) colours.push_back({{std::get<0>(c), std::get<1>(c), std::get<2>(c), std::get<3>(c)}, n});

    std::vector<Bucket> buckets{{0, colours.size()}};
    measure(colours, buckets[0]);
    while (static_cast<int>(buckets.size()) < room) {
        // The bucket whose spread, weighed by how many pixels it holds, costs most.
        size_t pick = buckets.size();
        double worst = 0;
        for (size_t i = 0; i < buckets.size(); ++i) {
            // A single colour cannot be split, however many pixels it has.
            if (buckets[i].end - buckets[i].begin < 2) continue;
            // Range 40 over 100 pixels costs 400, while range 10 over 10000 pixels costs 1000 and
            // is split first.
            const double cost = static_cast<double>(buckets[i].range) * std::sqrt(static_cast<double>(buckets[i].count));
            if (pick == buckets.size() || cost > worst) {
                worst = cost;
                pick = i;
            }
        }
        if (pick == buckets.size()) break;
        Bucket b = buckets[pick];
        const int k = b.channel;
        // Comparing the whole colour after the channel leaves no ties, so the order is fully
        // determined.
        std::sort(colours.begin() + static_cast<long>(b.begin), colours.begin() + static_cast<long>(b.end),
                  [k](const Counted& p, const Counted& q) { return std::tie(p.c[k], p.c) < std::tie(q.c[k], q.c); });
        int64_t half = 0, seen = 0;
        for (size_t i = b.begin; i < b.end; ++i) half += colours[i].n;
        half /= 2;
        size_t cut = b.begin + 1;
        // Stopping one short of the end keeps both halves non-empty. Counts 1, 1, 1, 5 give half =
        // 4, which is not reached, so the cut falls before the last colour.
        for (size_t i = b.begin; i < b.end - 1; ++i) {
            seen += colours[i].n;
            cut = i + 1;
            if (seen >= half) break;
        }
        Bucket left{b.begin, cut}, right{cut, b.end};
        measure(colours, left);
        measure(colours, right);
        buckets[pick] = left;
        buckets.push_back(right);
    }

    std::vector<Rgba> palette;
    for (const Bucket& b : buckets) {
        std::array<int64_t, 4> sum{0, 0, 0, 0};
        for (size_t i = b.begin; i < b.end; ++i)
            for (int k = 0; k < 4; ++k) sum[k] += static_cast<int64_t>(colours[i].c[k]) * colours[i].n;
        // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3.
        const auto mean = [&](int k) { return static_cast<uint8_t>((sum[k] + b.count / 2) / b.count); };
        palette.push_back({mean(0), mean(1), mean(2), std::max<uint8_t>(1, mean(3))});
    }

    std::map<std::tuple<int, int, int, int>, Rgba> nearest;
    for (const Counted& c : colours) {
        Rgba best = palette[0];
        int64_t bestD = distance(c.c, best);
        for (const Rgba& p : palette) {
            const int64_t d = distance(c.c, p);
            if (d < bestD) {
                bestD = d;
                best = p;
            }
        }
        nearest[{c.c[0], c.c[1], c.c[2], c.c[3]}] = best;
    }
    // The lookup cannot miss, since every colour with alpha above 0 was counted.
    for (Rgba& p : image.pixels) p = p.a == 0 ? Rgba{} : nearest.at({p.r, p.g, p.b, p.a});
}

} // namespace art
