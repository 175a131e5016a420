// Drops every content table, so that the next use reads them again.
#include "data/TableReset.h"

#include "core/Singleton.h"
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

void resetTables() {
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
}
