// The event layer in a fake mining screen, with the shipped content and a small player record.
#include "LayerEventFixture.h"

#include "bridge/JniHelpers.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/UserMath.h"
#include "data/CubeData.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "player/HistoryData.h"

#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/SceneQuery.h"
#include "engine/ui/TouchGroup.h"

#include <cstdlib>

namespace {

// Sets up an event layer whose rolls, content and player are known, and reads back what it did.
// The constructor writes small tables, loads them with the shipped ones, then stores and reads a
// save. build() must come next, since the layer is null until then and rolling or finding its
// widgets goes through it. Tests then fix the random draw, step the drill or tap, and check quest
// progress, history and the log of sounds.
const std::string kAssets = BEDROCKLY_ASSETS_DIR;

// index;type;title;targetId;target;rewardType;reward;message
const char* const kQuests =
    "0;8;Repair;0;100;0;10;Done %lld\n"
    "1;9;Shoot;0;100;0;10;Done %lld\n"
    "2;10;Hero;0;100;0;10;Done %lld\n"
    "3;11;Rain;0;100;0;10;Done %lld\n"
    "4;0;Drill;0;90;0;10;Done %lld\n"
    "5;0;Drill;0;91;0;10;Done %lld\n";

std::string cubeRows() {
    std::string rows;
    const int intervals[] = {150, 200, 250, 300, 400};
    // The five blocks differ only in their first line, the interval.
    for (int interval : intervals) rows += std::to_string(interval) + "\n30;50;20\n1;2\n1;2\n3;4;12\n";
    return rows + "4989\n40;30;30\n7\n11\n500;4;5\n";
}

std::string storageRows() {
    std::string rows = "5\n";
    // One cargo level for each planet, holding 100.
    for (int p = 0; p < 5; ++p) rows += "1\n100\n";
    return rows;
}

// Five planets of 18 empty minerals, 20 locked labs, quests 0-4 on the board.
std::string saveText() {
    std::string text = "0;0\n0;0;0\n0\n0;0;0;0;0;\n0;0;0;0;0;\n5\n0\n0\n0\n0\n0\n18\n";
    for (int p = 0; p < 5; ++p) {
        text += std::to_string(p) + "\n";
        for (int id = 0; id < 18; ++id) text += "0;0\n";
    }
    text += "20;\n";
    for (int id = 0; id < 20; ++id) text += std::to_string(id) + ";0;0;0;0.000000;0.000000;0\n";
    // Quest 4 is the current one, and 6 is the number of rows that follow, one for each row of
    // kQuests; the last, quest 5, keeps status 0.
    text += "4\n6\n1;0;\n1;0;\n1;0;\n1;0;\n1;0;\n0;0;\n";
    return text;
}

}  // namespace

bool RecordingServiceHost::callStatic(const HostCall& call, bool* returned) {
    if (call.method == "isSignedIn") {
        if (returned) *returned = signedIn;
        return true;
    }
    // Other calls are answered with true but leave no entry, and `returned` stays as the caller
    // set it.
    if (call.method == "incrementAchievement")
        achievements.push_back(call.method + " " + call.text + " " + std::to_string(call.number));
    return true;
}

EventHarness::EventHarness() {
    resetTestState();
    Singleton<MyInfoData>::destroyInstance();
    Singleton<HistoryData>::destroyInstance();
    isGShake = 0;
    gSound = 1;
    gVib = 1;
    gSAKPOP = 1;
    gSAKQUB = 1;

    // These three names also belong to shipped tables; the scratch folder stands first in the
    // search path, so the small versions are the ones read. They must be written before the
    // readers below run.
    write("quest_en.dat", kQuests);
    write("cube_info.dat", cubeRows());
    write("storage_info.dat", storageRows());
    files.setSearchPaths({dir.path(), kAssets, kAssets + "/anim"});
    director.setFileUtils(&files);
    files.setWritablePath(dir.file("writable"));
    director.setSettings(&settings);
    clock.set(1700000000);
    director.setClock(&clock);
    director.setAudio(&audio);
    JniHelpers::setHost(&host);

    EXPECT_TRUE(Singleton<GlobalString>::instance()->readString());
    EXPECT_TRUE(Singleton<QuestData>::instance()->readQuestData());
    EXPECT_TRUE(Singleton<ResourceData>::instance()->readRsourceBase());
    EXPECT_TRUE(Singleton<StorageData>::instance()->readStorageData());
    EXPECT_TRUE(Singleton<CubeData>::instance()->readCubeData());
    EXPECT_TRUE(Singleton<FactoryData>::instance()->readFactoryData());
    EXPECT_TRUE(Singleton<LevelData>::instance()->readLevelData());
    std::string error;
    EXPECT_TRUE(Singleton<LevelData>::instance()->readHoldData(&error)) << error;

    // The save has to be in the store before readMyInfo() looks for it.
    settings.setStringForKey("MYINFO", saveText());
    settings.setIntegerForKey("FIRST", 1);
    UtilImage::loadFirst();
    myInfo = Singleton<MyInfoData>::instance();
    EXPECT_TRUE(myInfo->readMyInfo(&error)) << error;

    eng::ArmatureDataManager& armatures = director.getArmatureDataManager();
    for (const char* file : {"cannon.ExportJson", "hero.ExportJson", "cube.ExportJson"})
        EXPECT_TRUE(armatures.addArmatureFileInfo(file)) << file;
}

EventHarness::~EventHarness() {
    // The layer was given a plain pointer to the game, so the harness lets go of the layer first,
    // and of all three before the player record goes.
    layer.reset();
    game.reset();
    scene.reset();
    JniHelpers::setHost(nullptr);
    Singleton<MyInfoData>::destroyInstance();
    Singleton<HistoryData>::destroyInstance();
    resetTestState();
    isGShake = 0;
}

void EventHarness::build() {
    scene = eng::Scene::create();
    game = FakeCallerGame::create();
    scene->addChild(game);
    layer = LayerEvent::create();
    layer->setParentNode(game.get());
    game->addChild(layer, 1000, 1000);
    director.runWithScene(scene);
    director.stepFrame();
}

void EventHarness::frames(int n) {
    for (int i = 0; i < n; ++i) director.stepFrame();
}

void EventHarness::nextDraw(int low, int high, int want) {
    // Tries seeds until the first draw, put through the game's own rounding, gives `want`, then
    // seeds again so that the game's next draw repeats it. Only that one draw is chosen; the later
    // ones just follow from the seed. A value outside the range, such as 11 from 1..10, uses up
    // all 99999 seeds and fails the test.
    for (long seed = 1; seed < 100000; ++seed) {
        srand48(seed);
        if (UserMath::randomLimitFor(lrand48(), low, high) != want) continue;
        srand48(seed);
        return;
    }
    ADD_FAILURE() << "no seed draws " << want << " from " << low << ".." << high;
}

void EventHarness::rollAt(int64_t depth, int b) {
    myInfo->getPlanetInfo(0)->meter = depth;
    // Drawn last, right before the step, because any other lrand48() in between would use up the
    // chosen value.
    nextDraw(1, 10, b);
    layer->stepDrill();
}

void EventHarness::research(int id, int count, int ampState) {
    MyLab& record = lab(id);
    record.state = 2;
    record.count = count;
    record.ampState = ampState;
}

int64_t EventHarness::progress(int quest) const {
    const MyQuest* record = myInfo->quests().get(quest);
    // -1 tells a quest with no record from one whose progress is still 0.
    return record ? record->progress : -1;
}

bool EventHarness::isRunning(int eventId) const {
    return Singleton<EventData>::instance()->getEvent(eventId)->running;
}

std::vector<std::string> EventHarness::historyTexts() const {
    std::vector<std::string> texts;
    for (const auto& entry : Singleton<HistoryData>::instance()->entries()) texts.push_back(entry.second->text);
    return texts;
}

bool EventHarness::played(const std::string& effect) const {
    // The closing space ends the name, so asking for `a` does not match a line for `ab`.
    const std::string prefix = "playEffect " + effect + " ";
    for (const std::string& call : audio.calls())
        if (call.rfind(prefix, 0) == 0) return true;
    return false;
}

bool EventHarness::loopStopped(const std::string& effect) const {
    const std::string prefix = "playEffect " + effect + " loop=1 -> ";
    for (const std::string& call : audio.calls()) {
        if (call.rfind(prefix, 0) != 0) continue;
        // The number after the arrow is the id of the started sound: a line ending in `loop=1 ->
        // 7` asks whether effect 7 is still active. One active loop is enough for false. A loop
        // that never started gives true, so a test should check played() as well.
        if (audio.isEffectActive(static_cast<unsigned>(std::stoul(call.substr(prefix.size()))))) return false;
    }
    return true;
}

void EventHarness::tap(eng::Vec2 at) { tapAt(director, at); }

void EventHarness::tapWidget(const eng::Node* widget) { tapCentreOf(director, widget); }

eng::Node* EventHarness::groupChild(int tag) const { return layer->getTouchGroup()->getChildByTag(tag); }
