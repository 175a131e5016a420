// PlayerHooks: plugs the player record, the owned-level save and the history into the launch and saves.
#include "app/PlayerHooks.h"

#include "core/Singleton.h"
#include "data/LevelData.h"
#include "player/GameSave.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

void addPlayerHooks(AppHooks& hooks) {
    hooks.readPlayerRecord = [](std::string* e) { return Singleton<MyInfoData>::instance()->readMyInfo(e); };
    hooks.recheckPlayerRecord = [](std::string* e) { return Singleton<MyInfoData>::instance()->recheckTables(e); };
    hooks.readOwnedLevels = [](std::string* e) { return Singleton<LevelData>::instance()->readHoldData(e); };
    hooks.readHistory = [](std::string*) {
        Singleton<HistoryData>::instance()->readData();
        return true;
    };
}

void addPlayerSaveHooks(AppHooks& hooks) {
    // The savers log their own failures and keep the state in memory for the next try.
    hooks.saveGame = [](SaveParts read) { return GameSave::saveAll(read); };
}
