// The quest chain: one quest per line of the quest table, in chain order.
#include "data/QuestData.h"

#include "core/Util.h"
#include "data/UserData.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <vector>

// Stays 0 until readQuestData has run; readQuestFile alone does not change it.
int MAXQUESTCOUNT = 0;

bool QuestData::readQuestData(TableError* error) {
    const bool ok = readQuestFile(eng::Director::get().getFileUtils(), localisedTableName("quest"), error);
    eng::traceLine("SIZE::%d", getQuestCount());
    // Set even when the read failed, and then it counts only the quests before the bad line.
    MAXQUESTCOUNT = getQuestCount();
    return ok;
}

bool QuestData::readQuestFile(const eng::FileUtils& files, const std::string& name, TableError* error) {
    quests_.clear();
    TableFile file;
    bool ok = file.open(files, name);
    std::vector<std::string> fields;
    // There is no count line, so the length of the file decides the number of quests and a
    // malformed line ends the read.
    for (size_t i = 0; ok && i < file.lineCount(); ++i) {
        if (!file.needFields(i, 8, "a quest: id;type;title;targetId;target;rewardType;reward;rewardMsg", fields)) {
            ok = false;
            break;
        }
        eng::RefPtr<Quest> quest(new Quest);
        quest->id = UserData::toInt(fields[0]);
        quest->type = UserData::toInt(fields[1]);
        quest->title = fields[2];
        quest->targetId = Util::atoll(fields[3].c_str());
        quest->target = Util::atoll(fields[4].c_str());
        quest->rewardType = UserData::toInt(fields[5]);
        quest->isEnd = fields[6] == "end";
        // Depends on isEnd being set just above. Only an exact "end" gives -999; any other text
        // goes through atoll.
        quest->reward = quest->isEnd ? -999 : Util::atoll(fields[6].c_str());
        quest->rewardMsg = fields[7];
        // Keyed by line from 0, not by the id column, so getQuest takes a position in the chain.
        quests_.set(static_cast<int>(i), quest);
    }
    if (!ok && error) *error = file.error();
    return ok;
}

Quest* QuestData::getQuest(int index) const {
    if (Quest* quest = quests_.get(index)) return quest;
    missing_.miss("quest " + std::to_string(index) + " is not in the quest table");
    return nullptr;
}
