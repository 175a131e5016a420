// A launched game (shipped content, a new player's record) in which tests build and drive the mining screen.
#include "SceneGameFixture.h"

#include "app/AppDelegate.h"
#include "core/ArtSheets.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/LevelData.h"
#include "game/LayerEvent.h"
#include "widgets/LayerUI.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "app/PlayerHooks.h"
#include "widgets/LayerExit.h"

#include "engine/Armature.h"
#include "engine/SceneQuery.h"

#include <cstdlib>
#include <filesystem>

// Puts a launched game under a test and steps it by hand. The constructor resets the game's state,
// gives the director the test's files, settings and audio, launches, and loads the animations and
// sheets the screen is drawn from. After that enter() builds the mining screen, land() waits out
// the arrival, and taps and frames drive it. Settings writes are logged before they reach the
// store, so a refused write is logged too, and the constructor clears the log last to leave only
// what the test causes.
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

// Checks the disk at the moment of the write, so false means the key went out before the history
// file existed. A file left by an earlier save also gives true.
void RecordingSettings::record(const std::string& key) {
    writes.push_back({key, std::filesystem::exists(historyPath_)});
}

SceneGameTest::SceneGameTest() {
    resetGameState();
    Navigator::install(&navigator);
    Singleton<MyInfoData>::destroyInstance();
    Singleton<HistoryData>::destroyInstance();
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
    ISEXIT = false;
    isGShake = 0;
    srand48(5);  // the event rolls and the minerals drawn repeat from run to run
    settings.writes.clear();
}

// The global pointer refers to this fixture's own navigator, so it is withdrawn before that member
// is destroyed.
SceneGameTest::~SceneGameTest() {
    Navigator::install(nullptr);
    ISEXIT = false;
}

// The application object lasts only for this call, so whatever it does as it ends is over before
// the constructor clears the write log.
void SceneGameTest::launch() {
    AppDelegate app;
    app.setLanguageOption("en");
    AppHooks hooks;
    addPlayerHooks(hooks);
    app.setHooks(hooks);
    std::string error;
    EXPECT_TRUE(app.launch(&error)) << error;
}

MyInfoData& SceneGameTest::record() const { return *Singleton<MyInfoData>::instance(); }

// Say the store holds the order A, B. The first call leaves B, A in memory. If that save fails,
// the next call swaps back to A, B, finds it equal to the store and swaps again, so there is still
// a change to save. After a save that worked, the store holds B, A and a single swap is enough.
// The first two levels must differ in hold.
void SceneGameTest::changeBothRecords() const {
    record().info.coin += 1;
    LevelData& levels = *Singleton<LevelData>::instance();
    LevelTable& drill = levels.getDrillData();
    std::swap(drill.get(0)->hold, drill.get(1)->hold);
    // Two states only: after a save that failed, the swap goes back to what the store holds.
    if (levels.holdText() == eng::Director::get().getSettings().getStringForKey("MYHOLD", ""))
        std::swap(drill.get(0)->hold, drill.get(1)->hold);
}

void SceneGameTest::research(int id, bool on) const {
    MyLab* lab = record().getLabData(id);
    ASSERT_NE(lab, nullptr) << "research " << id;
    lab->state = on ? 2 : 0;
}

SceneGame* SceneGameTest::enter() {
    game = nullptr;
    // As a change of scene does it: the screen before goes first.
    if (director.getRunningScene()) {
        director.replaceScene(eng::Scene::create());
        director.stepFrame();
    }
    auto scene = SceneGame::scene();
    // Null if the scene is empty or its first child is another kind of node, and enter() then
    // returns null.
    game = scene->getChildrenCount() ? dynamic_cast<SceneGame*>(scene->getChildren().front().get()) : nullptr;
    if (director.getRunningScene()) director.replaceScene(scene);
    else director.runWithScene(scene);
    director.stepFrame();
    return game;
}

void SceneGameTest::frames(int n) {
    for (int i = 0; i < n; ++i) director.stepFrame();
}

// Takes the map button becoming visible as the sign of landing, and gives up after 200 frames,
// about 3.3 s at 60 a second.
bool SceneGameTest::land() {
    for (int i = 0; i < 200; ++i) {
        director.stepFrame();
        if (game && game->getLayerUI() && game->getLayerUI()->getButton(SceneGame::kMapButton) &&
            game->getLayerUI()->getButton(SceneGame::kMapButton)->isVisible())
            return true;
    }
    return false;
}

void SceneGameTest::tap(eng::Vec2 at) {
    director.touchBegan(1, at);
    director.touchEnded(1, at);
}

void SceneGameTest::tap(const eng::Node* node) {
    ASSERT_NE(node, nullptr);
    tap(eng::nodeCentreInWorld(node));
}

// The space after the name keeps a file from being counted for another whose name merely starts
// the same way.
int SceneGameTest::soundCount(const std::string& file) const {
    int n = 0;
    for (const std::string& line : audio.calls())
        if (line.rfind("playEffect " + file + " ", 0) == 0) ++n;
    return n;
}
