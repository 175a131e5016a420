// Drops the player's records in memory, so that the next use reads them from the store again.
#include "player/RecordReset.h"

#include "core/Singleton.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

void resetRecords() {
    Singleton<MyInfoData>::destroyInstance();
    Singleton<HistoryData>::destroyInstance();
}
