// A launched game (shipped content, a new player's record) in which tests build and drive its screens.
#include "ScreenFixture.h"

#include "core/ArtSheets.h"
#include "core/DeviceLanguage.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Static.h"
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
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"

#include <cstdlib>
#include <filesystem>

bool RecordingSettings::setIntegerForKey(const std::string& key, int value) {
    record(key);
    return store_.setIntegerForKey(key, value);
}

bool RecordingSettings::setInt64ForKey(const std::string& key, int64_t value) {
    record(key);
    return store_.setInt64ForKey(key, value);
}

bool RecordingSettings::setStringForKey(const std::string& key, const std::string& value) {
    record(key);
    return store_.setStringForKey(key, value);
}

bool RecordingSettings::setStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& value : values) record(value.first);
    return store_.setStrings(values);
}

void RecordingSettings::record(const std::string& key) {
    writes.push_back({key, std::filesystem::exists(historyPath_)});
}

ScreenTest::ScreenTest() {
    resetTestState();
    Navigator::install(&navigator);
    const std::string assets = BEDROCKLY_ASSETS_DIR;
    files.setSearchPaths({dir.path(), assets, assets + "/anim"});
    files.setWritablePath(dir.path());
    director.setFileUtils(&files);
    director.setSettings(&settings);
    director.setAudio(&audio);

    launch();

    // What the title screen loads before any planet can be opened.
    for (const char* file : {"cargo2", "factory2", "drill_build2", "worker2", "coin", "drill_drill2", "drill_engine",
                             "drill_power", "cannon", "cube", "hero", "box_ani"})
        EXPECT_TRUE(director.getArmatureDataManager().addArmatureFileInfo(std::string(file) + ".ExportJson")) << file;
    // And its sprite sheets: the screen is laid out with the pictures' real sizes.
    EXPECT_TRUE(ArtSheets::loadAll());

    gSound = 1;
    gBGM = 1;
    gVib = 1;
    gSAKCOIN = 0;
    gSAKPOP = 0;
    gSAKQUB = 0;
    gTutoPalnet = 0;
    srand48(5);  // the event rolls and the minerals drawn repeat from run to run
    settings.writes.clear();
}

ScreenTest::~ScreenTest() { Navigator::install(nullptr); }

void ScreenTest::launch() {
    // The application's launch (app/AppDelegate) makes these reads in this order, and its own
    // tests hold it to them; the screens' tests need what they leave, not the application.
    director.setDesignResolution({960, 640});
    director.setAnimationInterval(1.0 / 60.0);
    Singleton<Static>::instance()->setLanguage(deviceContentLanguage("en"));
    UtilImage::loadFirst();
    UtilImage::loadFirstHold();
    UtilImage::loadConf();
    TableError table;
    std::string why;
    auto read = [&](bool ok) { EXPECT_TRUE(ok) << table.message() << why; };
    read(Singleton<GlobalString>::instance()->readString(&table));
    read(Singleton<QuestData>::instance()->readQuestData(&table));
    read(record().readMyInfo(&why));
    ResourceData* resources = Singleton<ResourceData>::instance();
    read(resources->readRsourceBase(&table) && resources->readResourceData(&table));
    read(Singleton<DrillData>::instance()->readDrillData(&table));
    read(Singleton<LevelData>::instance()->readLevelData(&table));
    read(Singleton<LevelData>::instance()->readHoldData(&why));
    read(Singleton<LabData>::instance()->readLabData(&table));
    read(record().recheckTables(&why));
    read(Singleton<CubeData>::instance()->readCubeData(&table));
    read(Singleton<StorageData>::instance()->readStorageData(&table));
    read(Singleton<FactoryData>::instance()->readFactoryData(&table));
    Singleton<HistoryData>::instance()->readData();
}

MyInfoData& ScreenTest::record() const { return *Singleton<MyInfoData>::instance(); }

void ScreenTest::changeBothRecords() const {
    record().info.coin += 1;
    LevelData& levels = *Singleton<LevelData>::instance();
    LevelTable& drill = levels.getDrillData();
    std::swap(drill.get(0)->hold, drill.get(1)->hold);
    // Two states only: after a save that failed, the swap goes back to what the store holds.
    if (levels.holdText() == eng::Director::get().getSettings().getStringForKey("MYHOLD", ""))
        std::swap(drill.get(0)->hold, drill.get(1)->hold);
}

void ScreenTest::research(int id, bool on) const {
    MyLab* lab = record().getLabData(id);
    ASSERT_NE(lab, nullptr) << "research " << id;
    lab->state = on ? 2 : 0;
}

std::string ScreenTest::runningKind() const {
    const eng::Scene* running = director.getRunningScene();
    return running && running->getChildrenCount() ? running->getChildren().front()->kind() : "";
}

void ScreenTest::frames(int n) {
    for (int i = 0; i < n; ++i) director.stepFrame();
}

void ScreenTest::tap(eng::Vec2 at) { tapAt(director, at); }

void ScreenTest::tap(const eng::Node* node) { tapCentreOf(director, node); }

int ScreenTest::soundCount(const std::string& file) const {
    int n = 0;
    for (const std::string& line : audio.calls())
        if (line.rfind("playEffect " + file + " ", 0) == 0) ++n;
    return n;
}
