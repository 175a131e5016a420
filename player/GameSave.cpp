// GameSave: the player's whole progress saved at once, as going away and quitting save it: the record, the owned levels, the history.
#include "player/GameSave.h"

#include "core/Singleton.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

SaveParts GameSave::saveAll(SaveParts asked) {
    SaveParts lost{false, false, false};
    if (asked.record) lost.record = !Singleton<MyInfoData>::instance()->saveMyInfo();
    if (asked.levels) lost.levels = !Singleton<LevelData>::instance()->saveHoldData();
    if (asked.history) lost.history = !Singleton<HistoryData>::instance()->saveData();
    return lost;
}
