// The mining screen launched headless with its three upgrade pop-ups, driven through touches on their tags.
#include "UpgradeScreenFixture.h"

#include "bridge/JniHelpers.h"
#include "core/ArtSheets.h"
#include "core/Singleton.h"
#include "data/GlobalString.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "upgrade/LayerUpgrade.h"
#include "widgets/LayerMessage.h"

#include "engine/SceneQuery.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

#include <algorithm>
#include <map>

// Plays the upgrade pop-ups as a player would: a line is mapped to a touch area, a layer tag and a
// tab, and taps go to widgets found by tag. open() has to come first, because rowButton(), buy()
// and tapRow() look for a pop-up already on screen. payableExactly() and plenty() set up the
// record that a purchase is paid from. The host recorder stays installed as long as the fixture
// lives, so unlock requests made along the way can be counted afterwards.
bool UnlockRecorder::callStatic(const HostCall& call, bool* returned) {
    if (call.method == "isSignedIn") {
        if (returned) *returned = true;
    } else if (call.method == "unlockAchievement") {
        // Repeats are kept, so unlocks() can tell an achievement asked for once from one asked for
        // twice.
        unlocked.push_back(call.text);
    }
    // Methods it does not know are answered with true as well, and *returned is left as it was.
    return true;
}

int UnlockRecorder::unlocks(const std::string& id) const {
    return static_cast<int>(std::count(unlocked.begin(), unlocked.end(), id));
}

UpgradeScreenTest::UpgradeScreenTest() { JniHelpers::setHost(&host); }

// The body runs before the host member is destroyed, so the bridge is never left pointing at a
// dead recorder.
UpgradeScreenTest::~UpgradeScreenTest() { JniHelpers::setHost(nullptr); }

UpgradeScreenTest::Screen UpgradeScreenTest::screenOf(UpgradeRules::Line line) {
    switch (line) {
        case UpgradeRules::Factory: return {SceneGame::kFactoryArea, SceneGame::kLayerFactoryUpgrade, 0};
        case UpgradeRules::Cargo: return {SceneGame::kCargoArea, SceneGame::kLayerCargoUpgrade, 0};
        // The three drill parts share one pop-up, and the line's own enum value serves as its tab
        // number.
        default: return {SceneGame::kDrillArea, SceneGame::kLayerDrillUpgrade, static_cast<int>(line)};
    }
}

LayerUpgrade* UpgradeScreenTest::screen(UpgradeRules::Line line) const {
    return game ? dynamic_cast<LayerUpgrade*>(game->getChildByTag(screenOf(line).layerTag)) : nullptr;
}

LayerUpgrade* UpgradeScreenTest::open(UpgradeRules::Line line) {
    // A scene already running is reused, so one test can open several pop-ups in turn.
    if (!game && !enter()) return nullptr;
    EXPECT_TRUE(land());
    const Screen where = screenOf(line);
    tap(eng::nodeCentreInWorld(game->getTouchGroup()->getWidgetByTag(where.area)));
    seconds(0.6);
    LayerUpgrade* shown = screen(line);
    if (shown && where.kind != 0) {
        tap(shown->getTabBar()->getChildByTag(LayerUpgrade::kFirstTab + where.kind));
        frames(1);
    }
    return shown;
}

LevelInfo& UpgradeScreenTest::row(UpgradeRules::Line line, int r) const {
    LevelInfo* info = UpgradeRules::table(*Singleton<LevelData>::instance(), line, record().info.planet).get(r);
    EXPECT_NE(info, nullptr) << "row " << r;
    // Gives a missing row something to refer to, so the test goes on with its failure recorded. It
    // is one object for all calls, so whatever a test writes to it stays.
    static LevelInfo none;
    return info ? *info : none;
}

void UpgradeScreenTest::payableExactly(const LevelInfo& info) const {
    MyInfoData& data = record();
    const int planet = data.info.planet;
    // Clears all 18 minerals first, or stock left from earlier could pay for the row.
    for (int id = 0; id < 18; ++id) data.setResourceQt(planet, id, 0);
    std::map<int, int64_t> needs;
    // Entries for one mineral are added up: 30 and 10 of mineral 2 must stock 40, where setting
    // them one by one would leave 10.
    for (const auto& [k, need] : info.needMinerals) needs[need->resourceId] += need->amount;
    for (const auto& [id, amount] : needs) data.setResourceQt(planet, id, amount);
    data.info.coin = info.price;
}

eng::Button* UpgradeScreenTest::rowButton(UpgradeRules::Line line, int r) const {
    LayerUpgrade* shown = screen(line);
    const int kind = screenOf(line).kind;
    eng::Widget* rowWidget = shown ? shown->getRow(kind, r) : nullptr;
    EXPECT_NE(rowWidget, nullptr) << "row " << r;
    if (!rowWidget) return nullptr;
    eng::ScrollView* list = shown->getList(kind);
    const float view = list->getContentSize().height;
    const float inner = list->getInnerContainerSize().height;
    // Centres the row, but stops at the ends of the list. With a view of 400 and an inner height
    // of 1000, a row at 500 gives -300, while one at 900 gives -700 and is held at -600.
    list->setInnerContainerPosition({0, std::clamp(view / 2 - rowWidget->getPositionY(), view - inner, 0.0f)});
    return dynamic_cast<eng::Button*>(rowWidget->getChildByTag(LayerUpgrade::kRowButton));
}

void UpgradeScreenTest::buy(UpgradeRules::Line line, int r) { tap(rowButton(line, r)); }

void UpgradeScreenTest::tapRow(UpgradeRules::Line line, int r) {
    rowButton(line, r);  // scrolls it into view
    LayerUpgrade* shown = screen(line);
    tap(shown->getRow(screenOf(line).kind, r));
}

std::string UpgradeScreenTest::message() const {
    eng::Node* layer = game ? game->getChildByTag(SceneGame::kLayerMessage) : nullptr;
    if (!layer || layer->getChildrenCount() == 0) return "";
    const auto* label = findTagged<eng::Text>(layer->getChildren().back().get(), LayerMessage::kText);
    return label ? label->getString() : "";
}

std::string UpgradeScreenTest::text(int stringNo) const { return Singleton<GlobalString>::instance()->getString2(stringNo); }

void UpgradeScreenTest::relaunch() {
    // Cleared first, so no helper can reach the scene being replaced. An empty scene then gets a
    // frame before the state is reset and the game launched again.
    game = nullptr;
    director.replaceScene(eng::Scene::create());
    director.stepFrame();
    resetTestState();
    launch();
}

void UpgradeScreenTest::buyAndWait(UpgradeRules::Line line, int r) {
    buy(line, r);
    seconds(1.1);
    // The message it ends with takes every touch until it goes.
    tap(game->getChildByTag(SceneGame::kLayerMessage));
}

void UpgradeScreenTest::plenty(int planet) const {
    record().info.coin = 1'000'000'000;
    for (int id = 0; id < 18; ++id) record().setResourceQt(planet, id, 1'000'000);
}
