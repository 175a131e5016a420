// BotMemory: what the balance bot has read off the screens and keeps in mind between looks: the lab's prices, each planet's ore as its stock grew, the drill info's figures.
#include "BotMemory.h"

#include <algorithm>
#include <cmath>

namespace {

// Half an hour on a planet outweighs what came before it: the ore changes with depth.
constexpr double kMemorySeconds = 1800.0;
// Fewer units than this say little about a planet's mix.
constexpr double kEnoughUnits = 30.0;

}  // namespace

void BotMemory::watchStock(int planet, const std::array<int64_t, kResources>& stock, double now, bool counted) {
    if (planet < 0 || planet >= kPlanets) return;
    Planet& seen = planets_[static_cast<size_t>(planet)];
    seen.played = true;
    if (counted && watching_ == planet) {
        const double dt = now - watchedAt_;
        const double keep = std::exp(-dt / kMemorySeconds);
        bool fell = false;
        for (int r = 0; r < kResources; ++r) fell = fell || stock[static_cast<size_t>(r)] < last_[static_cast<size_t>(r)];
        // A sale in between takes everything unlocked: what came up before it is not known.
        if (!fell && dt > 0) {
            for (int r = 0; r < kResources; ++r) {
                const auto k = static_cast<size_t>(r);
                seen.gained[k] = seen.gained[k] * keep + static_cast<double>(stock[k] - last_[k]);
            }
            seen.seconds = seen.seconds * keep + dt;
        }
    }
    watching_ = planet;
    watchedAt_ = now;
    last_ = stock;
}

void BotMemory::watchDepth(int planet, int64_t metres, int power, double now) {
    if (planet < 0 || planet >= kPlanets) return;
    // Over a few minutes at least: one step can take longer than a look lasts.
    if (drilling_ == planet && now - drilledAt_ < 180) return;
    if (drilling_ == planet && metres >= lastMetres_) {
        Planet& seen = planets_[static_cast<std::size_t>(planet)];
        seen.metresPerSecond = static_cast<double>(metres - lastMetres_) / (now - drilledAt_);
        seen.metresAt = (metres + lastMetres_) / 2;
        seen.powerAt = power;
    }
    drilling_ = planet;
    lastMetres_ = metres;
    drilledAt_ = now;
}

double BotMemory::metresPerSecondNow(int planet, int64_t metres, int power) const {
    if (planet < 0 || planet >= kPlanets) return 0;
    const Planet& seen = planets_[static_cast<std::size_t>(planet)];
    if (seen.metresPerSecond <= 0 || seen.powerAt <= 0) return 0;
    const double deeper = static_cast<double>(std::max<int64_t>(seen.metresAt, 1)) / static_cast<double>(std::max<int64_t>(metres, 1));
    return seen.metresPerSecond * deeper * static_cast<double>(power) / static_cast<double>(seen.powerAt);
}

double BotMemory::shareOf(int planet, int resource) const {
    if (planet < 0 || planet >= kPlanets || resource < 0 || resource >= kResources) return -1;
    const Planet& seen = planets_[static_cast<size_t>(planet)];
    double total = 0;
    for (double g : seen.gained) total += g;
    if (total < kEnoughUnits) return -1;
    return seen.gained[static_cast<size_t>(resource)] / total;
}

double BotMemory::unitsPerSecond(int planet) const {
    if (planet < 0 || planet >= kPlanets) return -1;
    const Planet& seen = planets_[static_cast<size_t>(planet)];
    double total = 0;
    for (double g : seen.gained) total += g;
    if (total < kEnoughUnits || seen.seconds <= 0) return -1;
    return total / seen.seconds;
}
