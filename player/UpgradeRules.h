// UpgradeRules: what buying or switching a level of a drill part, the factory or the cargo line asks and changes in the player record, the owned levels and the history.
#pragma once

#include "data/LevelData.h"
#include "data/QuestType.h"

class GlobalString;
class HistoryData;
class LabData;
class MyInfoData;

// A purchase and a switch are each computed and applied here, in one step, and handed back as a
// value; the screens keep the widgets, the effect and the order in which they tell the scene,
// unlock the achievement and save. Everything about coins, stocks, research, row states, quests
// and milestones is here, so it can be checked without a screen.
class UpgradeRules {
public:
    // A level line the player buys along. Each is also the quest type of reaching a level of it,
    // and the first three are the drill screen's kinds.
    enum Line { DrillHead = 0, Power = 1, Engine = 2, Factory = 3, Cargo = 4 };

    // The string of a purchase refused for want of coins or minerals.
    static constexpr int kShort = 110;

    // What a purchase or a switch did. Nothing changed unless `done`; a refused purchase names
    // its string (kShort, or the gate's 405 to 408), a switch to a row never bought names none.
    // Otherwise `row` is in use now, `previous` (the row in use before) is owned, and
    // `achievement` is what reaching the row unlocks, or nullptr.
    struct Purchase {
        bool done = false;
        int refusal = 0;
        int row = -1;
        int previous = -1;
        const char* achievement = nullptr;
    };

    // The line's table: the drill parts are shared, the factory and cargo tables are the planet's.
    static LevelTable& table(LevelData& levels, Line line, int planet);
    // The level of a line on a planet: the drill parts are the same on every planet, the factory
    // and the cargo line are each planet's own. The one reading of it, for purchases and quests.
    static int level(const MyInfoData& record, Line line, int planet);
    // On the current planet.
    static int playerLevel(const MyInfoData& record, Line line);
    static QuestType::Type questType(Line line);
    // The line a level quest (types 0 to 4) asks about.
    static Line lineOf(QuestType::Type levelQuest);
    // Shown when the upgrade effect ends and written to the history: 314 for a drill part, 315
    // for the factory, 316 for the cargo line.
    static int doneString(Line line);

    // A requirement the current planet's stock does not cover (one that asks for nothing never is).
    static bool isShort(const MyInfoData& record, const NeedMineral& need);
    static bool isCoinShort(const MyInfoData& record, const LevelInfo& row);
    // All six requirements from the current planet's stock (two naming one mineral together),
    // and the price in coins.
    static bool canAfford(const MyInfoData& record, const LevelInfo& row);

    // The string that refuses `row` for want of the line's gate research (405 engine, 406 drill
    // head, 407 factory, 408 cargo), or 0 when the row may be bought. Power has no gate.
    static int gateRefusal(const MyInfoData& record, const LabData& lab, Line line, int row);
    // The string of a row the player cannot have now: kShort when short of coins or minerals
    // (asked first), else the gate's; 0 when the purchase may go ahead.
    static int refusal(const MyInfoData& record, const LabData& lab, Line line, int row, const LevelInfo& info);

    // Buys `row` of the line on the current planet: pays its minerals from the current planet
    // and its price in coins, puts it in use, reports the level to the quests and writes the
    // line's entry in the history. A refusal (a row beyond the table is short) changes nothing,
    // nor does a row the player has already (with no refusal). The caller saves.
    static Purchase buy(MyInfoData& record, LevelData& levels, HistoryData& history, const LabData& lab,
                        const GlobalString& strings, Line line, int row);
    // Puts an owned row back in use, for nothing: the same quests and milestones as buying it, but
    // no history. The caller saves.
    static Purchase switchTo(MyInfoData& record, LevelData& levels, Line line, int row);

    // Workers a factory level brings: 1 up to level 7, then one more every eight levels, at most 5.
    static int workerCount(int factoryLevel);

    // The achievement reaching `level` on `line` unlocks (the factory's and cargo's by the planet
    // mined), or nullptr.
    static const char* achievement(Line line, int planet, int level);

private:
    static void pay(MyInfoData& record, const LevelInfo& row);
    // The factory and cargo levels are those of the current planet.
    static void setPlayerLevel(MyInfoData& record, Line line, int level);
    // What a purchase and a switch both do once the row is the player's.
    static Purchase putInUse(MyInfoData& record, LevelTable& rows, Line line, int row);
};
