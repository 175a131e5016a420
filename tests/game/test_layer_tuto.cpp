// The explanation cards: their text and picture, the flag each clears, and the chain 2 to 7.
#include "FakeCallerGame.h"
#include "GameTestSupport.h"

#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Util.h"
#include "data/GlobalString.h"
#include "game/LayerTuto.h"

#include "engine/SceneQuery.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cards are checked against the shipped assets, so a change to those texts reaches these
// tests.
const std::string kAssets = BEDROCKLY_ASSETS_DIR;
// Indexed by step minus 1: card 5 stores its flag under kKeys[4], "T_SHAKE".
const char* const kKeys[] = {"T_MAP", "T_PLANET", "T_DRILL", "T_RES", "T_SHAKE", "T_HELP", "T_END"};
constexpr int kCardTag = 20000;

class TutoTest : public GameTest {
protected:
    TutoTest() {
        files.setSearchPaths({kAssets});
        director.setSettings(&settings);
        EXPECT_TRUE(Singleton<GlobalString>::instance()->readString());
        UtilImage::loadConf();
        // The flags are reached without a card object and can carry over from the test before.
        // Setting them to 1 after loadConf and saving gives each test the same start, in memory
        // and in the store.
        for (int step = 1; step <= 7; ++step) *LayerTuto::flagOf(step) = 1;
        UtilImage::saveConf();

        scene = eng::Scene::create();
        game = FakeCallerGame::create();
        scene->addChild(game);
        // As the mining screen opens the next card.
        game->onTutoNext = [this](int step) {
            // Card 7 reports 999 instead of a next step. The range check drops it, which ends the
            // chain.
            if (step < 3 || step > 7) return;
            addCard(step);
        };
        director.runWithScene(scene);
        director.stepFrame();
    }

    LayerTuto* addCard(int step) {
        eng::RefPtr<LayerTuto> card = LayerTuto::create(step);
        card->setParentNode(game.get());
        game->addChild(card, kCardTag, kCardTag);
        // The local reference ends here, so the returned pointer is good only while the card
        // remains the game's child.
        return card.get();
    }
    // The card on top: the newest one at the card tag.
    LayerTuto* card() const {
        LayerTuto* top = nullptr;
        for (const auto& c : game->getChildren())
            if (auto* tuto = dynamic_cast<LayerTuto*>(c.get())) top = tuto;
        return top;
    }
    int cards() const {
        int n = 0;
        for (const auto& c : game->getChildren()) n += dynamic_cast<LayerTuto*>(c.get()) != nullptr;
        return n;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.stepFrame();
    }
    void tap() {
        director.touchBegan(1, {300, 500});
        director.touchEnded(1, {300, 500});
    }
    // The default of -1 tells a key that was not saved from a flag stored as 0.
    int stored(const char* key) { return settings.getIntegerForKey(key, -1); }

    eng::MemorySettingsStore settings;
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<FakeCallerGame> game;
};

TEST_F(TutoTest, ChainRunsFromCardTwoToSevenClearingEachFlag) {
    addCard(2);
    frames(1);
    for (int step = 2; step <= 7; ++step) {
        SCOPED_TRACE("card " + std::to_string(step));
        // Fetched again on each round, because the previous card has left the game by then.
        LayerTuto* shown = card();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->getStep(), step);
        EXPECT_EQ(cards(), 1);
        EXPECT_EQ(shown->getTag(), kCardTag);

        const std::string text = Singleton<GlobalString>::instance()->getString2(700 + step);
        ASSERT_NE(text.find("|n"), std::string::npos) << "the shipped texts break their lines";
        EXPECT_EQ(shown->getText()->getString(), Util::replaceAll(text, "|n", "\n"));
        eng::Node* panel = shown->getTouchGroup()->getChildByTag(LayerTuto::kPanel);
        EXPECT_EQ(panel->getChildByTag(LayerTuto::kShakePicture) != nullptr, step == 5);

        // The text slides in over half a second on every card.
        EXPECT_LT(shown->getText()->getPositionX(), 480);
        frames(30);
        EXPECT_EQ(shown->getText()->getPosition(), eng::Vec2(480, 110));

        tap();
        tap();  // during the fade: must not open the next card twice
        EXPECT_EQ(*LayerTuto::flagOf(step), 0);
        // Fifteen frames end inside the fade; the 16 after them make 31, just past its end, when
        // the card reports.
        frames(15);
        EXPECT_GT(shown->getOpacity(), 0);
        EXPECT_LT(shown->getOpacity(), 255);
        // Cleared so that the comparison sees only what the end of the fade reports. A second
        // entry would mean that the second tap had counted.
        game->calls.clear();
        frames(16);
        EXPECT_EQ(game->calls, std::vector<std::string>{"setTutoNext " + std::to_string(step == 7 ? 999 : step + 1)});

        // Cards 2 to 6 leave their flags to the save after card 7.
        for (int s = 2; s <= 7; ++s) EXPECT_EQ(stored(kKeys[s - 1]), step == 7 ? 0 : 1) << kKeys[s - 1];
    }
    EXPECT_EQ(cards(), 0);
    // The map card is outside the chain, so the save after card 7 must leave its flag set.
    EXPECT_EQ(stored("T_MAP"), 1);
}

TEST_F(TutoTest, MapCardSavesItsOwnFlagAndOpensNothing) {
    // This reference keeps the card alive after it leaves the game, so its parent can still be
    // asked for at the end.
    eng::RefPtr<LayerTuto> map = LayerTuto::create(1);
    game->addChild(map, kCardTag, kCardTag);
    frames(1);
    EXPECT_EQ(map->getText()->getString(),
              Util::replaceAll(Singleton<GlobalString>::instance()->getString2(701), "|n", "\n"));
    tap();
    frames(31);
    EXPECT_EQ(stored("T_MAP"), 0);
    EXPECT_EQ(gTutoMap, 0);
    for (int s = 2; s <= 7; ++s) EXPECT_EQ(*LayerTuto::flagOf(s), 1);
    EXPECT_TRUE(game->calls.empty());
    EXPECT_EQ(cards(), 0);
    EXPECT_EQ(map->getParent(), nullptr);
}

TEST_F(TutoTest, CardTakesTheTouchAnywhereOnTheScreen) {
    LayerTuto* shown = addCard(4);
    frames(1);
    const eng::Node* shade = shown->getTouchGroup()->getChildByTag(LayerTuto::kShade);
    // Two points near opposite corners, and the place where the text comes to rest: the text must
    // not take the touch from the shade.
    for (eng::Vec2 at : {eng::Vec2(5, 5), eng::Vec2(955, 635), eng::Vec2(480, 110)}) {
        EXPECT_EQ(shown->getTouchGroup()->widgetAt(at), shade) << at.x << "," << at.y;
    }
}

}  // namespace
