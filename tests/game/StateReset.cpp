// StateReset: every singleton and global of the layers a test program links, back to its first-use state.
#include "StateReset.h"

// The build says which layers the program links (tests/CMakeLists.txt), one flag each.
#if BEDROCKLY_TESTS_REACH_APP
#include "app/GameReset.h"
#else
#include "core/Navigator.h"
#include "core/SaveSet.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "core/Settings.h"
#if BEDROCKLY_TESTS_REACH_DATA
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#endif
#if BEDROCKLY_TESTS_REACH_PLAYER
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#endif
#if BEDROCKLY_TESTS_REACH_WIDGETS
#include "widgets/LayerExit.h"
#endif
#if BEDROCKLY_TESTS_REACH_GAME
#include "game/ShakeFlag.h"
#endif
#endif

void resetTestState() {
#if BEDROCKLY_TESTS_REACH_APP
    resetGameState();
#else
    Singleton<Static>::destroyInstance();
#if BEDROCKLY_TESTS_REACH_DATA
    Singleton<GlobalString>::destroyInstance();
    Singleton<QuestData>::destroyInstance();
    Singleton<ResourceData>::destroyInstance();
    Singleton<DrillData>::destroyInstance();
    Singleton<LevelData>::destroyInstance();
    Singleton<LabData>::destroyInstance();
    Singleton<CubeData>::destroyInstance();
    Singleton<StorageData>::destroyInstance();
    Singleton<FactoryData>::destroyInstance();
    Singleton<EventData>::destroyInstance();
    MAXQUESTCOUNT = 0;
#endif
#if BEDROCKLY_TESTS_REACH_PLAYER
    Singleton<MyInfoData>::destroyInstance();
    Singleton<HistoryData>::destroyInstance();
#endif
    // After the records' slots, which leave it as they go.
    Singleton<SaveSet>::destroyInstance();

    isFirst = 0;
    isFirstHold = 0;
    UtilImage::resetConf();
    CTIME = 0;
    TIME_24 = 3600;
    ISGONJI = false;
    GONJITXT.clear();
    ISADVIEW = true;
    ADSTAR = 10;
#if BEDROCKLY_TESTS_REACH_WIDGETS
    ISEXIT = false;
#endif
#if BEDROCKLY_TESTS_REACH_GAME
    isGShake = 0;
#endif
    Navigator::install(nullptr);
#endif
}
