// The application object: what the engine calls at launch, on going to the background and on return.
#include "app/AppDelegate.h"

#include "core/DeviceLanguage.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "core/UtilImage.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "data/TableFile.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"

AppDelegate::~AppDelegate() {
    if (!exited_) saveAll();
}

void AppDelegate::step(int number) {
    if (hooks_.onStep) hooks_.onStep(number);
}

bool AppDelegate::stop(const std::string& why, std::string* error) {
    const std::string message = "cannot start: " + why;
    eng::logLine("%s", message.c_str());
    if (error) *error = message;
    return false;
}

bool AppDelegate::launch(std::string* error) {
    // Tables are read once per run.
    if (launched_) return true;
    eng::Director& director = eng::Director::get();
    TableError table;
    std::string why;

    // The whole game is laid out in a 960 x 640 space that the engine stretches to the screen.
    step(1);
    director.setDesignResolution({960, 640});
    step(2);
    director.setAnimationInterval(1.0 / 60.0);

    step(3);
    Singleton<Static>::instance()->setLanguage(deviceContentLanguage(languageOption_));

    // The player's switches are read here rather than by the first screen that happens to need
    // them: any screen may come first (tools open the mining scene directly), and a switch saved
    // before it was read would put the defaults over the player's choices.
    step(4);
    UtilImage::loadFirst();
    UtilImage::loadFirstHold();
    UtilImage::loadConf();

    step(5);
    if (!Singleton<GlobalString>::instance()->readString(&table)) return stop(table.message(), error);

    // The player save is padded to the number of quests, so the quest table comes first.
    step(6);
    if (!Singleton<QuestData>::instance()->readQuestData(&table)) return stop(table.message(), error);

    step(7);
    if (hooks_.readPlayerRecord) {
        if (!hooks_.readPlayerRecord(&why)) return stop(why, error);
        playerRecordRead_ = true;
    }

    step(8);
    ResourceData* resources = Singleton<ResourceData>::instance();
    if (!resources->readRsourceBase(&table) || !resources->readResourceData(&table)) return stop(table.message(), error);

    step(9);
    if (!Singleton<DrillData>::instance()->readDrillData(&table)) return stop(table.message(), error);

    // The owned-level save fills records that the level tables create.
    step(10);
    if (!Singleton<LevelData>::instance()->readLevelData(&table)) return stop(table.message(), error);
    if (hooks_.readOwnedLevels) {
        if (!hooks_.readOwnedLevels(&why)) return stop(why, error);
        ownedLevelsRead_ = true;
    }

    step(11);
    if (!Singleton<LabData>::instance()->readLabData(&table)) return stop(table.message(), error);
    // The record's levels, planets, minerals and researches can be judged only now that their
    // tables are read.
    if (playerRecordRead_ && hooks_.recheckPlayerRecord && !hooks_.recheckPlayerRecord(&why)) return stop(why, error);

    step(12);
    if (!Singleton<CubeData>::instance()->readCubeData(&table) ||
        !Singleton<StorageData>::instance()->readStorageData(&table) ||
        !Singleton<FactoryData>::instance()->readFactoryData(&table))
        return stop(table.message(), error);

    step(13);
    if (hooks_.readHistory) {
        if (!hooks_.readHistory(&why)) return stop(why, error);
        historyRead_ = true;
    }

    launched_ = true;
    step(14);
    if (hooks_.runFirstScene) hooks_.runFirstScene();
    return true;
}

bool AppDelegate::saveAll(std::string* failed, bool* historyFailed) {
    const SaveParts read{playerRecordRead_, ownedLevelsRead_, historyRead_};
    SaveParts lost{false, false, false};
    if (read.any() && hooks_.saveGame) lost = hooks_.saveGame(read);
    std::string what;
    if (lost.record) what = "the player record";
    if (lost.levels) what += what.empty() ? "the owned levels" : ", the owned levels";
    if (historyFailed) *historyFailed = lost.history;
    if (failed) *failed = what;
    return what.empty();
}

bool AppDelegate::exit(std::string* failed, bool* historyFailed) {
    exited_ = true;
    return saveAll(failed, historyFailed);
}

void AppDelegate::enterBackground() {
    frameLoopStopped_ = true;
    if (hooks_.stopFrameLoop) hooks_.stopFrameLoop();
    saveAll();
    // Straight to the engine: its data stays loaded, unlike the game's own stop.
    if (eng::Director* director = eng::Director::current()) director->getAudio().stopBackgroundMusic();
}

void AppDelegate::enterForeground() {
    frameLoopStopped_ = false;
    if (hooks_.startFrameLoop) hooks_.startFrameLoop();
}
