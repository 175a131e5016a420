// MiningRules: what the mining screen's simulation asks and changes in the player record: the cube's prize, the boosts' cycle, digging, production, the storage's fill and what a spaceship takes.
#pragma once

#include "player/PhaseClock.h"

#include <cstdint>

class CubeBase;
class EventData;
class FactoryData;
class LabData;
class MyInfoData;
class MyLab;
class MyPlanet;
class ResourceData;
class StorageData;

// The mining screen's layers keep the widgets, the animations and the order of the effects; the
// amounts and the changes of state are decided here, so they can be checked without a screen, and
// the places that follow one rule (the drill's cube and the hero's, the drill's boost and the
// buildings') cannot drift apart. Random outcomes draw through UserMath in a fixed order, so a
// seeded run plays the same.
class MiningRules {
public:
    // A planet's stock list: ids 0-11 the minerals, 12-17 the rare finds.
    static constexpr int kResourceCount = 18;

    // Researched, and its timed effect on: an amplifier's boost running, the collector charged.
    static bool isRunning(const MyLab* lab);

    // ---- the treasure cube ---------------------------------------------------------------

    enum class CubeKind { Find = 0, Coins = 1, Stars = 2 };

    struct CubePrize {
        CubeKind kind = CubeKind::Find;
        int64_t amount = 0;
        // The rare find credited (a find only).
        int resource = -1;
    };

    // The kind a roll of 0-99 picks by the row's weights (rare find, coins, stars).
    static CubeKind cubeKind(const CubeBase& row, int roll);
    // The prize from what was drawn: the roll, and the one draw made for the kind it picked. For a
    // find or stars `pick` is the index into the row's list (an empty list pays 0); for coins it is
    // the divisor k (below 1 counts as 1), and the coins are the coin factor times depth / k.
    static CubePrize cubePrize(const CubeBase& row, int64_t depth, int find, int roll, int pick);
    // Draws the roll, then the kind's own draw (none from an empty list), and credits the prize:
    // a find to resource `find` of the current planet. The caller tells the player, logs and saves.
    static CubePrize openCube(MyInfoData& record, const CubeBase& row, int64_t depth, int find);
    static void credit(MyInfoData& record, const CubePrize& prize);

    // ---- the amplifiers ------------------------------------------------------------------

    // The running time of an amplifier's level and its cooling time, in seconds; 0 for what the
    // lab table lacks. Looked up once, when the screen that shows the amplifier is built.
    struct AmplifierTimes {
        float run = 0;
        float cool = 0;
    };
    static AmplifierTimes amplifierTimes(const LabData& labs, int research, const MyLab& lab);

    struct AmplifierStep {
        enum What {
            Nothing,        // ready, waiting for the touch (or not researched)
            Gauge,          // the phase goes on: the gauge's bar at `bar`
            CoolingBegins,  // the boost has run its time
            ReadyNow,       // cooled down: ready for the next touch
        };
        What what = Nothing;
        float bar = 0;
    };
    // One frame of the cycle: running, the bar shrinks from 1 and timer1 grows by dt until the
    // running time is reached, then cooling from timer2 = 0; cooling, the bar fills and timer2
    // grows until the cooling time is reached, then ready. The time reached is compared before dt
    // is added, so a phase ends on the first frame that finds it complete; a time of 0 ends it at
    // once rather than dividing by it.
    // `run` and `cool` sum timer1 and timer2 in double behind the record's floats.
    static AmplifierStep stepAmplifier(MyLab& lab, const AmplifierTimes& times, PhaseClock& run, PhaseClock& cool, double dt);
    // The touch on a ready amplifier: running from timer1 = 0. False, and nothing changes, unless
    // it was ready.
    static bool fireAmplifier(MyLab& lab);

    // ---- the treasure collector ----------------------------------------------------------

    struct CollectorStep {
        bool charged = false;
        // While still charging: the gauge's bar.
        float bar = 0;
    };
    // One frame of the collector's charge (only while charging, ampState 0): charged once timer2
    // has reached the charge time (a time of 0 charges at once), else timer2 grows by dt, in the
    // record's own float.
    static CollectorStep stepCollector(MyLab& collector, float chargeTime, float dt);
    // Charged: running, with timer1 back at 0.
    static void chargeCollector(MyLab& collector);
    // A cube collected: charging again from timer2 = 0.
    static void spendCollector(MyLab& collector);

    // ---- digging and charges -------------------------------------------------------------

    // One drill step: a metre, three while the engine amplifier runs. The new depth.
    static int64_t dig(MyPlanet& planet, const MyLab* engineAmplifier);
    // A research's charge (automatic repair, the cannon's shots) used up: true, one fewer, when
    // the research is researched and has one left.
    static bool useCharge(MyLab* lab);

    // ---- production and the storage ------------------------------------------------------

    // The seconds between production steps on the current planet at its factory level (doubled
    // by the table while the weather runs), halved while the factory amplifier runs.
    static float productionInterval(const MyInfoData& record, const FactoryData& factory, const MyLab* factoryAmplifier);
    // What production fills the stock up to: the table's capacity for the current planet's cargo
    // level in whole units, twice that while the cargo amplifier runs.
    static int64_t productionRoom(const MyInfoData& record, const StorageData& storage, const MyLab* cargoAmplifier);
    // One production step: nothing while the drill is broken or the stock has reached the room;
    // otherwise the resource drawn by `depth` gains `amount` on the current planet. The id
    // produced, or -1 for none.
    static int produce(MyInfoData& record, const ResourceData& resources, const StorageData& storage,
                       const EventData& events, const MyLab* cargoAmplifier, int64_t depth, int amount);
    // The factory panel's lock of resource `id` of the current planet switched: a locked stock is
    // kept through a sale. Whether it is locked now; false, changing nothing, for no such stock.
    static bool switchLock(MyInfoData& record, int id);
    // How full the current planet's stock is, in whole percent of the table's capacity, as the
    // gauge shows it (halved while the cargo amplifier runs; pass none for the plain figure the
    // event roll reads). No room at all reads 100.
    static int fillPercent(const MyInfoData& record, const StorageData& storage, const MyLab* cargoAmplifier);

    // ---- the spaceship's theft -----------------------------------------------------------

    // A fifth of the coins, rounded down. The coins taken.
    static int64_t stealCoins(MyInfoData& record);
    // Three tenths of the current planet's largest stock (rounded down). The id it took from.
    static int stealStock(MyInfoData& record);
};
