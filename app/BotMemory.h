// BotMemory: what the balance bot has read off the screens and keeps in mind between looks: the lab's prices, each planet's ore as its stock grew, the drill info's figures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class BotMemory {
public:
    static constexpr int kResearches = 20;
    static constexpr int kPlanets = 5;
    static constexpr int kResources = 18;

    // One research as the lab's detail panel last showed it.
    struct LabItem {
        bool seen = false;
        bool buyable = false;   // the buy button was shown
        bool stars = false;     // its price is in stars
        int64_t price = 0;
        double refusedUntil = 0;  // a purchase that did not take is not tried again before then
    };

    // One planet as the bot has watched it: the units its stock gained of each resource, weighted
    // towards the latest, and the drill info's row for it.
    struct Planet {
        bool played = false;
        std::array<double, kResources> gained{};
        double seconds = 0;        // time watched on the planet, weighted as the gains are
        double metresPerSecond = -1;  // how fast the drill went down here, last time watched,
        int64_t metresAt = 0;         // at this depth
        int powerAt = 0;              // with the drill of this power (the drill info's figure)
        int64_t depthKm = -1;      // the drill info's figures, -1 until it was opened
        int64_t output = -1;       // production steps a minute
        int64_t capacity = -1;
    };

    LabItem& lab(int id) { return lab_[static_cast<std::size_t>(id)]; }
    const LabItem& lab(int id) const { return lab_[static_cast<std::size_t>(id)]; }
    Planet& planet(int p) { return planets_[static_cast<std::size_t>(p)]; }
    const Planet& planet(int p) const { return planets_[static_cast<std::size_t>(p)]; }

    // The stock of the planet being played, as its panel shows it now. With `counted`, what grew
    // since the last glance counts as mined (unless something fell: a sale in between hides what
    // came up before it); without, this is only where the next count starts, as after the bot's
    // own sales and purchases.
    void watchStock(int planet, const std::array<int64_t, kResources>& stock, double now, bool counted);

    // The depth the drill panel shows on the planet being played, with the drill's power: how
    // fast it goes down.
    void watchDepth(int planet, int64_t metres, int power, double now);
    // The time since the last look at the depth does not count: the drill did not dig at its own pace.
    void stopWatchingDepth() { drilling_ = -1; }
    // How fast the drill would go down on the planet now, from what was seen there: a step takes
    // longer the deeper the drill is and the weaker it is. 0 when never seen.
    double metresPerSecondNow(int planet, int64_t metres, int power) const;

    // The share of what the planet brought up that was this resource, 0 to 1; -1 when the bot has
    // seen too little of the planet to tell.
    double shareOf(int planet, int resource) const;
    // Units a second the planet has been seen to bring up, -1 when unknown.
    double unitsPerSecond(int planet) const;

private:
    std::array<LabItem, kResearches> lab_{};
    std::array<Planet, kPlanets> planets_{};
    int watching_ = -1;
    int drilling_ = -1;
    int64_t lastMetres_ = 0;
    double drilledAt_ = 0;
    double watchedAt_ = 0;
    std::array<int64_t, kResources> last_{};
};
