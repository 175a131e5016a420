// UpgradeRules: what buying or switching a level of a drill part, the factory or the cargo line asks and changes in the player record.
#pragma once

#include "data/LevelData.h"
#include "data/QuestType.h"

class LabData;
class MyInfoData;

// The screens keep the widgets and the order of the steps; everything they decide about coins,
// stocks, research and milestones is here, so it can be checked without a screen.
class UpgradeRules {
public:
    // A level line the player buys along. The first three are also the quest types of reaching a
    // level of them, and the drill screen's kinds.
    enum Line { DrillHead = 0, Power = 1, Engine = 2, Factory = 3, Cargo = 4 };

    // The line's table: the drill parts are shared, the factory and cargo tables are the planet's.
    static LevelTable& table(LevelData& levels, Line line, int planet);
    static int playerLevel(const MyInfoData& record, Line line);
    // The factory and cargo levels are those of the current planet.
    static void setPlayerLevel(MyInfoData& record, Line line, int level);
    static QuestType::Type questType(Line line);

    // A requirement the current planet's stock does not cover (one that asks for nothing never is).
    static bool isShort(const MyInfoData& record, const NeedMineral& need);
    static bool isCoinShort(const MyInfoData& record, const LevelInfo& row);
    // All six requirements from the current planet's stock (two naming one mineral together),
    // and the price in coins.
    static bool canAfford(const MyInfoData& record, const LevelInfo& row);
    // Takes what canAfford checked; the caller has asked it first.
    static void pay(MyInfoData& record, const LevelInfo& row);

    // The string that refuses `row` for want of the line's gate research (405 engine, 406 drill
    // head, 407 factory, 408 cargo), or 0 when the row may be bought. Power has no gate.
    static int gateRefusal(const MyInfoData& record, const LabData& lab, Line line, int row);
    // The string of a row the player cannot have now: 110 when short of coins or minerals (asked
    // first), else the gate's; 0 when the purchase may go ahead.
    static int refusal(const MyInfoData& record, const LabData& lab, Line line, int row, const LevelInfo& info);

    // Workers a factory level brings: 1 up to level 7, then one more every eight levels, at most 5.
    static int workerCount(int factoryLevel);

    // The achievement reaching `level` on `line` unlocks (the factory's and cargo's by the planet
    // mined), or nullptr.
    static const char* achievement(Line line, int planet, int level);
};
