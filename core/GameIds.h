// The game's named numbers: research ids, and the states of researches, amplifiers, quests and owned levels.
#pragma once

// The values are the integers the player save and the tables hold, so the format never changes
// with a name; screens, rules and tests all say the name.

// The lab's researches, by id, and what each switches on.
namespace Research {
constexpr int Cube = 0;             // the cube event
constexpr int Weather = 1;          // the weather button, and dispelling the weather by shake
constexpr int EngineGate = 2;       // engine levels above the lab table's threshold
constexpr int DrillGate = 3;        // drill-head levels above the threshold
constexpr int FactoryGate = 4;      // factory levels above the threshold
constexpr int CargoGate = 5;        // cargo levels above the threshold
constexpr int EngineAmplifier = 6;
constexpr int FactoryAmplifier = 7;
constexpr int CargoAmplifier = 8;
constexpr int Refinery = 9;         // the sale-price multiplier
constexpr int MineralPurchase = 10; // the mining screen's button to buy minerals with stars
constexpr int Collector = 11;       // the treasure collector
constexpr int EarlyWarning = 12;
constexpr int AutoRepair = 13;      // repair charges, counted in `count`
constexpr int Cannon = 14;          // shots at the spaceship, counted in `count`
constexpr int FirstWorker = 15;     // 15 to 19: worker kinds 1 to 5
constexpr int LastWorker = 19;
constexpr int Count = 20;
}  // namespace Research

// MyLab::state.
namespace LabState {
constexpr int Locked = 0;
constexpr int Available = 1;   // may be bought
constexpr int Researched = 2;
}  // namespace LabState

// MyLab::ampState of the timed researches.
namespace AmpState {
constexpr int Cooling = 0;
constexpr int Running = 1;
constexpr int Ready = 2;       // waiting for a touch
}  // namespace AmpState

// MyQuest::status.
namespace QuestStatus {
constexpr int NotOffered = 0;
constexpr int Active = 1;
constexpr int Achieved = 2;    // waiting for the claim
constexpr int Claimed = 3;
}  // namespace QuestStatus

// LevelInfo::hold.
namespace HoldState {
constexpr int NotOwned = 0;
constexpr int Owned = 1;
constexpr int InUse = 2;
}  // namespace HoldState
