// One place that puts every game singleton and process-wide global back to its first-use state.
#include "app/GameReset.h"

#include "core/Navigator.h"
#include "core/SaveSet.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "core/UtilImage.h"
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
#include "game/LayerEvent.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "widgets/LayerExit.h"

void resetGameState() {
    Singleton<Static>::destroyInstance();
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
    Singleton<MyInfoData>::destroyInstance();
    Singleton<HistoryData>::destroyInstance();
    // After the records' slots, which leave it as they go.
    Singleton<SaveSet>::destroyInstance();

    MAXQUESTCOUNT = 0;
    isFirst = 0;
    isFirstHold = 0;
    UtilImage::resetConf();
    CTIME = 0;
    TIME_24 = 3600;
    ISGONJI = false;
    GONJITXT.clear();
    ISADVIEW = true;
    ADSTAR = 10;
    ISEXIT = false;
    isGShake = 0;
    Navigator::install(nullptr);
}
