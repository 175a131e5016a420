// MiningRules: what the mining screen's simulation asks and changes in the player record: the cube's prize, the boosts' cycle, digging, production, the storage's fill and what a spaceship takes.
#include "player/MiningRules.h"

#include "core/Amount.h"
#include "core/GameIds.h"
#include "core/UserMath.h"
#include "data/CubeData.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/LabData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "player/MyInfoData.h"
#include "player/MyLab.h"
#include "player/MyPlanet.h"
#include "player/MyPlanetResource.h"
#include "player/MyResource.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The empty list has to be turned away before the clamp, whose upper bound would otherwise be -1,
// below its lower one. Past that, an index outside the list takes the nearest end: of three
// entries, pick 7 reads index 2 and pick -1 reads index 0.
int entryAt(const std::vector<int>& list, int pick) {
    if (list.empty()) return 0;
    return list[static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(list.size()) - 1))];
}

// The draw an amount list makes: none from an empty one, so a bad row does not shift later draws.
int drawIndex(const std::vector<int>& list) {
    return list.empty() ? 0 : UserMath::randomIndex(static_cast<int>(list.size()));
}

// A planet or cargo level without a row gives 0 rather than failing. productionRoom then leaves no
// room, so produce stops, and fillPercent reads full.
float tableCapacity(const MyInfoData& record, const StorageData& storage) {
    const Storage* room = storage.getStorage(record.info.planet, record.getCurrentCargoLevel());
    return room ? room->capacity : 0;
}

}  // namespace

// A null lab counts as not running, so callers can pass null for "no amplifier" and get the plain
// figure. Both fields are needed, since ampState is not looked at alone to decide that an effect
// is on.
bool MiningRules::isRunning(const MyLab* lab) {
    return lab && lab->state == LabState::Researched && lab->ampState == AmpState::Running;
}

// ---- the treasure cube -------------------------------------------------------------------

MiningRules::CubeKind MiningRules::cubeKind(const CubeBase& row, int roll) {
    // A row with more weights than kinds pays stars past the second, as the last kind.
    return static_cast<CubeKind>(std::min(UserMath::selectRandom(row.weights, roll), static_cast<int>(CubeKind::Stars)));
}

// Draws nothing itself: the same arguments give the same prize, and the record is not touched
// until credit.
MiningRules::CubePrize MiningRules::cubePrize(const CubeBase& row, int64_t depth, int find, int roll, int pick) {
    CubePrize prize;
    prize.kind = cubeKind(row, roll);
    switch (prize.kind) {
    case CubeKind::Find:
        prize.amount = entryAt(row.findAmounts, pick);
        prize.resource = find;
        break;
    // The depth is divided in whole numbers before the factor is applied: depth 1000 with pick 3
    // gives 333 to multiply, and a depth below the divisor gives 0.
    case CubeKind::Coins:
        // The divisors are checked positive when the table is read; 1 keeps a bad row harmless.
        prize.amount = Amount::multiply(row.coinFactor, depth / std::max(1, pick));
        break;
    case CubeKind::Stars:
        prize.amount = entryAt(row.starAmounts, pick);
        break;
    }
    return prize;
}

MiningRules::CubePrize MiningRules::openCube(MyInfoData& record, const CubeBase& row, int64_t depth, int find) {
    const int roll = UserMath::randomLimit(0, 100);
    int pick = 0;
    // The kind is worked out here only to choose which draw to make. cubePrize works it out again
    // from the same roll, so both must get the same row and roll, or pick would be read as the
    // wrong thing, a divisor as a list index.
    switch (cubeKind(row, roll)) {
    case CubeKind::Find: pick = drawIndex(row.findAmounts); break;
    case CubeKind::Coins: pick = UserMath::randomLimit(row.divisorLow, row.divisorHigh); break;
    case CubeKind::Stars: pick = drawIndex(row.starAmounts); break;
    }
    const CubePrize prize = cubePrize(row, depth, find, roll, pick);
    credit(record, prize);
    return prize;
}

// The resource is read for a find only; for coins and stars it still holds -1 and must not be used
// as an id.
void MiningRules::credit(MyInfoData& record, const CubePrize& prize) {
    switch (prize.kind) {
    case CubeKind::Find: record.addResourceQt(prize.resource, prize.amount); break;
    case CubeKind::Coins: record.addCoin(prize.amount); break;
    case CubeKind::Stars: record.addStar(prize.amount); break;
    }
}

// ---- the amplifiers ----------------------------------------------------------------------

MiningRules::AmplifierTimes MiningRules::amplifierTimes(const LabData& labs, int research, const MyLab& lab) {
    AmplifierTimes times;
    // The running time depends on the lab's level, while the cooling time below comes from the
    // research's base row and is the same at each level.
    if (const LabUpgradeBase* row = labs.getUpgradeData(research, lab.level)) times.run = static_cast<float>(row->value);
    if (const LabBase* base = labs.getData(research)) times.cool = static_cast<float>(base->param);
    return times;
}

MiningRules::AmplifierStep MiningRules::stepAmplifier(MyLab& lab, const AmplifierTimes& times, PhaseClock& run, PhaseClock& cool,
                                                      double dt) {
    AmplifierStep step;
    if (lab.state != LabState::Researched) return step;
    if (lab.ampState == AmpState::Running) {
        const double ratio = times.run > 0 ? run.elapsed(lab.timer1) / times.run : 1;
        // The frame that ends a phase adds no time to the next one, which starts from 0 on the
        // following frame.
        if (ratio >= 1) {
            lab.ampState = AmpState::Cooling;
            lab.timer2 = 0;
            step.what = AmplifierStep::CoolingBegins;
        } else {
            step.what = AmplifierStep::Gauge;
            // The bar shows the time before this frame's dt: 4 seconds into a run of 10 gives 0.6,
            // and only then does the timer move on.
            step.bar = static_cast<float>(1 - ratio);
            run.advance(lab.timer1, dt);
        }
    } else if (lab.ampState == AmpState::Cooling) {
        const double ratio = times.cool > 0 ? cool.elapsed(lab.timer2) / times.cool : 1;
        if (ratio >= 1) {
            // timer2 keeps its final value here; it goes back to 0 when the next boost ends. In
            // the same way timer1 is reset by fireAmplifier, not when the run is over.
            lab.ampState = AmpState::Ready;
            step.what = AmplifierStep::ReadyNow;
        } else {
            step.what = AmplifierStep::Gauge;
            step.bar = static_cast<float>(ratio);
            cool.advance(lab.timer2, dt);
        }
    }
    return step;
}

bool MiningRules::fireAmplifier(MyLab& lab) {
    if (lab.ampState != AmpState::Ready) return false;
    lab.ampState = AmpState::Running;
    lab.timer1 = 0;
    return true;
}

// ---- the treasure collector --------------------------------------------------------------

MiningRules::CollectorStep MiningRules::stepCollector(MyLab& collector, float chargeTime, float dt) {
    CollectorStep step;
    // The collector uses the amplifier's states in its own sense: Cooling means charging and
    // Running means charged. A charged one stays so, untouched by this step, until spendCollector
    // sends it back.
    if (collector.state != LabState::Researched || collector.ampState != AmpState::Cooling) return step;
    const float ratio = chargeTime > 0 ? collector.timer2 / chargeTime : 1;
    if (ratio >= 1) {
        chargeCollector(collector);
        step.charged = true;
        return step;
    }
    step.bar = ratio;
    collector.timer2 += dt;
    return step;
}

void MiningRules::chargeCollector(MyLab& collector) {
    collector.timer1 = 0;
    collector.ampState = AmpState::Running;
}

void MiningRules::spendCollector(MyLab& collector) {
    collector.ampState = AmpState::Cooling;
    collector.timer2 = 0;
}

// ---- digging and charges -----------------------------------------------------------------

int64_t MiningRules::dig(MyPlanet& planet, const MyLab* engineAmplifier) {
    planet.meter = Amount::add(planet.meter, isRunning(engineAmplifier) ? 3 : 1);
    return planet.meter;
}

bool MiningRules::useCharge(MyLab* lab) {
    // Asking for a count above 0 first keeps the charges from ever going negative here.
    if (!lab || lab->state != LabState::Researched || lab->count <= 0) return false;
    lab->count -= 1;
    return true;
}

// ---- production and the storage ----------------------------------------------------------

float MiningRules::productionInterval(const MyInfoData& record, const FactoryData& factory, const MyLab* factoryAmplifier) {
    float interval = factory.getProductTime(record.info.planet, record.getCurrentFactoryLevel());
    if (isRunning(factoryAmplifier)) interval *= 0.5f;
    return interval;
}

int64_t MiningRules::productionRoom(const MyInfoData& record, const StorageData& storage, const MyLab* cargoAmplifier) {
    // The fraction is dropped before the doubling: a capacity of 150.5 gives 150, and 300 with the
    // amplifier, not 301.
    int64_t room = static_cast<int64_t>(tableCapacity(record, storage));
    if (isRunning(cargoAmplifier)) room *= 2;
    return room;
}

int MiningRules::produce(MyInfoData& record, const ResourceData& resources, const StorageData& storage,
                         const EventData& events, const MyLab* cargoAmplifier, int64_t depth, int amount) {
    // A broken drill brings nothing up.
    if (const Event* breakdown = events.getEvent(EventData::Breakdown); breakdown && breakdown->running) return -1;
    const int planet = record.info.planet;
    // The stock is compared before the amount is added, and the amount is not trimmed to the space
    // left: with room for 100, a stock of 99 still lets a step of 5 through. A refused step
    // returns before any resource is asked for.
    if (record.currentResourceQt(planet) >= productionRoom(record, storage, cargoAmplifier)) return -1;
    // A depth row longer than the stock list must not name a resource the planet lacks.
    const int id = std::clamp(resources.getResourceID(planet, depth), 0, kResourceCount - 1);
    record.addResourceQty(planet, id, amount);
    return id;
}

bool MiningRules::switchLock(MyInfoData& record, int id) {
    const MyPlanetResource* stock = record.info.planetResources.get(record.info.planet);
    // Although stock is const, the entry it hands out is not, so the change below lands in the
    // player record itself.
    MyResource* held = stock ? stock->resources.get(id) : nullptr;
    if (!held) return false;
    // Any value other than 1 counts as unlocked, so a switch leaves exactly 0 or 1.
    held->locked = held->locked != 1 ? 1 : 0;
    return held->locked == 1;
}

int MiningRules::fillPercent(const MyInfoData& record, const StorageData& storage, const MyLab* cargoAmplifier) {
    const float capacity = tableCapacity(record, storage);
    // No capacity at all holds nothing: read as full rather than divided by.
    if (capacity <= 0) return 100;
    const int64_t used = record.currentResourceQt(record.info.planet);
    // Whole units times 100 first, so 29 of 100 reads 29 and not 28.999.
    const double exact = std::floor(static_cast<double>(used) * 100.0 / static_cast<double>(capacity));
    // The clamp comes before the cast because a double too large for an int has no defined result.
    // It does not stop at 100: a stock above the table's capacity reads more.
    int percent = static_cast<int>(std::clamp(exact, 0.0, 1.0e9));
    // Halving matches the doubled room of productionRoom: 150 units against a capacity of 100 read
    // 150, then 75. An odd percent rounds down, 75 to 37.
    if (isRunning(cargoAmplifier)) percent /= 2;
    return percent;
}

// ---- the spaceship's theft ---------------------------------------------------------------

int64_t MiningRules::stealCoins(MyInfoData& record) {
    // The cast drops the fraction, so 9 coins lose 1 and fewer than 5 lose none.
    const int64_t taken = static_cast<int64_t>(static_cast<double>(record.info.coin) * 0.2);
    record.addCoin(-taken);
    return taken;
}

int MiningRules::stealStock(MyInfoData& record) {
    const int planet = record.info.planet;
    const int id = record.maxResourceID(planet);
    const int64_t qt = record.getResourceQt(planet, id);
    // The part taken is rounded down, not the part left: of 11 units 3 go and 8 stay, and a stock
    // of 3 or fewer loses nothing. The id is returned even then.
    record.setResourceQt(planet, id, qt - static_cast<int64_t>(static_cast<double>(qt) * 0.3));
    return id;
}
