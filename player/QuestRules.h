// The quest board's reading of the chain: whether each quest's condition holds, what its progress line says, and what a claim pays and moves on.
#pragma once

#include <string>

class MyInfoData;
class MyQuest;
class Quest;
class QuestData;

// Plain functions over the player record and the quest row, shared by every screen that shows
// the board (the mining scene's pop-up and the research centre's), so the two can never disagree.
class QuestRules {
public:
    // As the board reads it: levels (types 0-4) must equal the target, coins, stocks and the
    // planet's depth (5-7) must reach it; the counted types (8-11) are settled where they are
    // counted, so only their status says.
    static bool isMet(const MyInfoData& player, const Quest& quest, const MyQuest& mine);
    // Brings the status up to date before the board draws the quest, and gives it: met makes it
    // achieved; a level, coin, stock or depth quest that no longer holds goes back to active
    // (a part or line switched away, coins spent); a counted quest never goes back.
    static int evaluate(const MyInfoData& player, const Quest& quest, MyQuest& mine);
    // "No.3 / No.5", "Lv.2 / Lv.6", "1200 / 5000", "1.5Km / 2.0Km".
    static std::string progressText(const MyInfoData& player, const Quest& quest, const MyQuest& mine);
    // The message shown on claiming: a coin reward fills the content's format with the reward.
    static std::string rewardMessage(const Quest& quest);

    // What a claim did: nothing unless `claimed`; else the message to show for it.
    struct Claim {
        bool claimed = false;
        std::string message;
    };
    // Claims quest `index` of the board: takes a coin quest's target in coins and a mineral
    // quest's target from the planets in order, grants the reward (coins, or a research made
    // available: never taken back from one already researched; the last mission grants nothing,
    // its reward column being a marker), and puts the next quest of the chain on the board. A
    // quest not on the board changes nothing. The caller saves.
    static Claim claim(MyInfoData& player, const QuestData& table, int index);
};
