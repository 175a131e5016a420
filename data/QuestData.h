// The quest chain: one quest per line of the quest table, in chain order.
#pragma once

#include "core/IntMap.h"
#include "data/TableFile.h"

#include "engine/Ref.h"

#include <cstdint>
#include <string>

namespace eng {
class FileUtils;
}

// The number of quests, set when the quest table is read at launch; the player save is padded
// up to it, so it must be known before the save is read.
extern int MAXQUESTCOUNT;

class Quest : public eng::Ref {
public:
    int id = 0;          // as written in the file; the record is keyed by its line
    int type = 0;        // a QuestType value
    std::string title;
    int64_t targetId = 0;  // planet (types 3, 4, 7) or resource id (type 6)
    int64_t target = 0;    // level, amount or count; for types 5 and 6 also the price of claiming
    int rewardType = 0;    // 0 coins, 1 a lab research made available
    int64_t reward = 0;    // coins or lab id; -999 for the final quest
    bool isEnd = false;    // column 6 is exactly "end": claiming it starts the ending
    std::string rewardMsg; // for a coin reward a printf format taking the 64-bit reward
};

class QuestData {
public:
    // The localised quest table through the director's file service; logs "SIZE::%d" and sets
    // MAXQUESTCOUNT to the number of quests read.
    bool readQuestData(TableError* error = nullptr);
    // Every line is a quest of eight fields: id;type;title;targetId;target;rewardType;reward;rewardMsg.
    // Leaves MAXQUESTCOUNT alone, so a tool can read a table without touching the game's.
    bool readQuestFile(const eng::FileUtils& files, const std::string& name, TableError* error = nullptr);

    // nullptr (logged) for an index that is not in the chain.
    Quest* getQuest(int index) const;
    int getQuestCount() const { return static_cast<int>(quests_.size()); }
    const IntMap<Quest>& quests() const { return quests_; }

private:
    IntMap<Quest> quests_;
    LookupLog missing_;
};
