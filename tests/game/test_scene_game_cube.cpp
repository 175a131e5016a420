// The mining screen's two treasure cubes, the drill panel's and the hero's: each pays by its own row of the one rule and tells of it in its own way.
#include "SceneGameFixture.h"

#include "core/Singleton.h"
#include "core/Util.h"
#include "data/CubeData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LevelData.h"
#include "data/ResourceData.h"
#include "game/LayerEvent.h"
#include "game/LayerFactory.h"
#include "widgets/LayerUI.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "player/MyPlanet.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether a label showing exactly this text is on screen under `root`.
bool shows(const eng::Node* root, const std::string& wanted) {
    for (const auto& child : root->getChildren()) {
        const auto* label = dynamic_cast<const eng::Text*>(child.get());
        if (label && label->getString() == wanted && label->isVisibleInTree()) return true;
        if (shows(child.get(), wanted)) return true;
    }
    return false;
}

std::string text(int n) { return Singleton<GlobalString>::instance()->getString(n); }

class SceneGameCubeTest : public SceneGameTest {
protected:
    static constexpr int kPlanet = 3;
    static constexpr int64_t kDepth = 12345;

    // One amount in each list and one divisor, so the kind the weights force pays a known amount
    // whatever the draws.
    static void makeRow(int row, const std::vector<int>& weights) {
        CubeBase* cube = Singleton<CubeData>::instance()->getData(row);
        ASSERT_NE(cube, nullptr);
        cube->weights = weights;
        cube->findAmounts = {9};
        cube->starAmounts = {4};
        cube->coinFactor = 10;
        cube->divisorLow = 100;
        cube->divisorHigh = 101;
    }

    // What a label of the screen reads for a count.
    static void expectCount(const eng::Node* label, int64_t value) {
        const auto* atlas = dynamic_cast<const eng::TextAtlas*>(label);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getString(), countInUnitOf(value, atlas->getString()));
    }
};

TEST_F(SceneGameCubeTest, BothCubesPayByTheirRowAndEachTellsOfItInItsOwnWay) {
    enum Cube { Drill, Hero };
    struct Case {
        const char* name;
        Cube cube;
        std::vector<int> weights;
        int find;  // the resource a find goes to
        int64_t found, coins, stars;
        int history;
        int kind;
        bool saved;
    };
    // 10 x (12345 / 100) coins.
    const Case cases[] = {
        {"the drill's cube: the planet's own rare find, kept for the next save", Drill, {100, 0, 0}, 15, 9, 0, 0, 311, 18, false},
        {"the drill's cube: coins, saved", Drill, {0, 100, 0}, 15, 0, 1230, 0, 312, 1, true},
        {"the drill's cube: stars, saved", Drill, {0, 0, 100}, 15, 0, 0, 4, 313, 2, true},
        {"the hero's cube: the hero's own rare find, saved", Hero, {100, 0, 0}, 17, 9, 0, 0, 308, 20, true},
        {"the hero's cube: coins", Hero, {0, 100, 0}, 17, 0, 1230, 0, 309, 1, true},
        {"the hero's cube: stars", Hero, {0, 0, 100}, 17, 0, 0, 4, 310, 2, true},
    };
    record().info.planet = kPlanet;
    record().getPlanetInfo(kPlanet)->meter = kDepth;
    // Nothing is produced meanwhile, so the stock's numbers change only by what the cube redraws.
    Singleton<FactoryData>::instance()->getFactory(kPlanet, record().getCurrentFactoryLevel())->productTime = 1e6f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeRow(c.cube == Drill ? kPlanet : 5, c.weights);
        ASSERT_NE(enter(), nullptr);
        if (c.cube == Drill) {
            game->startCube();
            game->clickCube();
        } else {
            game->getLayerEvent()->startHero();
            seconds(1);
            game->getLayerEvent()->clickHero(nullptr, eng::TouchEventType::Ended);
        }
        const int64_t found = record().getResourceQt(kPlanet, c.find), coins = record().info.coin, stars = record().info.star;
        settings.setStringForKey("MYINFO", "");
        // A level changed hands since the last save: the hero's save must store it too.
        LevelTable& drill = Singleton<LevelData>::instance()->getDrillData();
        std::swap(drill.get(0)->hold, drill.get(1)->hold);
        const int entries = Singleton<HistoryData>::instance()->size();
        const int sounds = soundCount("fx/fx_cube1.mp3");
        for (int frame = 0; frame < 600 && Singleton<HistoryData>::instance()->size() == entries; ++frame) director.stepFrame();

        ASSERT_EQ(Singleton<HistoryData>::instance()->size(), entries + 1) << "paid once";
        EXPECT_EQ(record().getResourceQt(kPlanet, c.find) - found, c.found);
        EXPECT_EQ(record().info.coin - coins, c.coins);
        EXPECT_EQ(record().info.star - stars, c.stars);

        const int64_t amount = c.found + c.coins + c.stars;
        const std::string name = Singleton<ResourceData>::instance()->getResourceName(c.find);
        const std::string message = c.found ? Util::format(text(200).c_str(), name.c_str(), amount)
                                    : c.coins ? Util::format(text(201).c_str(), amount)
                                              : Util::format(text(202).c_str(), amount);
        EXPECT_TRUE(shows(game, message)) << message;
        const History* entry = Singleton<HistoryData>::instance()->entries().get(entries);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text, Util::format(text(c.history).c_str(), amount));
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->value, amount);
        // The number the prize changed is redrawn.
        if (c.found) expectCount(findTagged<eng::TextAtlas>(game->getLayerFactory(), c.find + 80), record().getResourceQt(kPlanet, c.find));
        if (c.coins) expectCount(game->getLayerUI()->getBarLayout()->getChildByTag(101), record().info.coin);
        if (c.stars) expectCount(game->getLayerUI()->getBarLayout()->getChildByTag(102), record().info.star);
        EXPECT_EQ(soundCount("fx/fx_cube1.mp3") - sounds, 1);

        const std::string stored = settings.getStringForKey("MYINFO", "");
        EXPECT_EQ(stored, c.saved ? record().saveText() : "") << "a find from the drill's cube waits for the next save";
        if (c.cube == Hero) {
            EXPECT_EQ(settings.getStringForKey("MYHOLD", ""), Singleton<LevelData>::instance()->holdText())
                << "the hero's cube saves the owned levels too";
        }
    }
}

}  // namespace
