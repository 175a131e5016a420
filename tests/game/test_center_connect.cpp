// The mission chain in the research centre: the mining scene's chain, claimed from either screen, and the last mission's road to the ending.
#include "CenterFixture.h"
#include "SceneGameFixture.h"

#include "core/Singleton.h"
#include "data/QuestData.h"
#include "player/MyInfoData.h"
#include "player/QuestRules.h"
#include "scenes/SceneEnd.h"
#include "upgrade/LayerConnect.h"
#include "upgrade/LayerQuest.h"
#include "widgets/LayerExit.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"

#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CenterConnectTest : public WithMiningScreen<CenterTest> {
protected:
    std::vector<int> chain() const {
        std::vector<int> keys;
        for (const auto& [index, quest] : record().activeQuests()) keys.push_back(index);
        return keys;
    }
    // Claims, by the rule alone, every quest of the chain before `index`, so the board starts there.
    void claimBefore(int index) {
        while (!chain().empty() && chain().front() < index) QuestRules::claim(record(), *Singleton<QuestData>::instance(), chain().front());
        ASSERT_FALSE(chain().empty());
        ASSERT_EQ(chain().front(), index);
    }
    static std::string title(int quest) { return Singleton<QuestData>::instance()->getQuest(quest)->title; }

    // The quest titles a board shows, slot by slot, and which slots offer a claim.
    struct Shown {
        std::vector<std::string> titles;
        std::vector<int> claimable;
    };
    static Shown shown(const QuestBoard* board) {
        Shown s;
        for (int k = 0; k < QuestBoard::kSlots; ++k) {
            const eng::Node* strip = board->getBoard()->getChildByTag(QuestBoard::kStripTag + k);
            if (!strip) continue;
            const auto* t = dynamic_cast<const eng::Text*>(strip->getChildByTag(QuestBoard::kTitleTag));
            s.titles.push_back(t ? t->getString() : "?");
            if (board->getBoard()->getChildByTag(QuestBoard::kClaimTag + k)) s.claimable.push_back(k);
        }
        return s;
    }
    static std::vector<std::string> titles(std::initializer_list<int> quests) {
        std::vector<std::string> out;
        for (int q : quests) out.push_back(title(q));
        return out;
    }

    LayerConnect* openConnect() {
        auto* screen = dynamic_cast<LayerConnect*>(open(SceneCenter::kConnect));
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(screen->isEnable());
        }
        seconds(0.6);  // the claim buttons pop in
        return screen;
    }
    LayerQuest* openMiningBoard() {
        if (!enter() || !land()) return nullptr;
        tap(game->getLayerUI()->getButton(SceneGame::kQuestButton));
        auto* board = dynamic_cast<LayerQuest*>(game->getChildByTag(SceneGame::kLayerQuest));
        EXPECT_NE(board, nullptr);
        if (board) {
            EXPECT_TRUE(board->isEnable());
        }
        seconds(0.6);
        return board;
    }
    // Touches slot k's claim button and waits out the flight and the reward message.
    void claim(const QuestBoard* board, int k) {
        tap(board->getBoard()->getChildByTag(QuestBoard::kClaimTag + k));
        seconds(LayerQuest::kClaimSeconds + LayerMessage::kShowSeconds + 0.2);
    }
    std::string coinShown() const {
        auto* coin = findTagged<eng::TextAtlas>(center->getLayerUI(), 101);
        return coin ? coin->getString() : "?";
    }
};

}  // namespace

TEST_F(CenterConnectTest, AClaimOnEitherBoardIsGoneFromTheOtherAndPaysOnce) {
    host.signedIn = true;
    // A new player's chain: factory Lv.1, cargo Lv.1, drill head No.1, power unit No.1, 0.5 km.
    ASSERT_EQ(chain(), (std::vector<int>{0, 1, 2, 3, 4}));
    record().info.factoryLevels[0] = 1;
    record().info.drillLevel = 1;
    const int64_t coins = record().info.coin;

    ASSERT_NE(enterCenter(), nullptr);
    LayerConnect* connect = openConnect();
    ASSERT_NE(connect, nullptr);
    Shown s = shown(connect);
    EXPECT_EQ(s.titles, titles({0, 1, 2, 3, 4}));
    EXPECT_EQ(s.claimable, (std::vector<int>{0, 2}));

    tap(connect->getBoard()->getChildByTag(QuestBoard::kClaimTag));
    EXPECT_TRUE(connect->isBusy());
    EXPECT_EQ(host.count("incrementAchievement"), 1);
    seconds(LayerQuest::kClaimSeconds + 0.1);
    EXPECT_FALSE(connect->isBusy());
    EXPECT_EQ(record().info.coin, coins + 100);
    EXPECT_EQ(coinShown(), std::to_string(coins + 100)) << "the centre's bar shows the reward";
    // The message is the screen's own, over the board rather than on the centre.
    EXPECT_TRUE(showsText(connect->getLayerMessage(), "Quest complete! Your reward: 100 coins."));
    EXPECT_FALSE(showsText(center->getChildByTag(SceneCenter::kLayerMessage), "Quest complete! Your reward: 100 coins."));
    EXPECT_EQ(shown(connect).titles, titles({1, 2, 3, 4, 5}));
    EXPECT_NE(settings.getStringForKey("MYINFO", "").find(std::to_string(coins + 100)), std::string::npos) << "saved";
    seconds(LayerMessage::kShowSeconds);
    closeScreen();

    // The mining scene's board, built anew, starts where the centre left the chain.
    LayerQuest* quest = openMiningBoard();
    ASSERT_NE(quest, nullptr);
    s = shown(quest);
    EXPECT_EQ(s.titles, titles({1, 2, 3, 4, 5}));
    EXPECT_EQ(s.claimable, (std::vector<int>{1}));
    claim(quest, 1);
    EXPECT_EQ(record().info.coin, coins + 100 + 150);
    EXPECT_EQ(shown(quest).titles, titles({1, 3, 4, 5, 6}));

    // ... and the centre's, built anew, where the mining scene left it, with nothing to claim twice.
    game = nullptr;
    ASSERT_NE(enterCenter(), nullptr);
    connect = openConnect();
    ASSERT_NE(connect, nullptr);
    s = shown(connect);
    EXPECT_EQ(s.titles, titles({1, 3, 4, 5, 6}));
    EXPECT_TRUE(s.claimable.empty());
    EXPECT_EQ(coinShown(), std::to_string(coins + 250));
    EXPECT_EQ(host.count("incrementAchievement"), 2);
}

TEST_F(CenterConnectTest, ATouchDuringTheFlightClaimsNothingMore) {
    host.signedIn = true;
    record().info.factoryLevels[0] = 1;
    record().info.drillLevel = 1;
    const int64_t coins = record().info.coin;
    ASSERT_NE(enterCenter(), nullptr);
    LayerConnect* connect = openConnect();
    ASSERT_NE(connect, nullptr);
    tap(connect->getBoard()->getChildByTag(QuestBoard::kClaimTag));
    seconds(0.2);
    tap(connect->getBoard()->getChildByTag(QuestBoard::kClaimTag + 2));
    EXPECT_EQ(host.count("incrementAchievement"), 1) << "a refused touch counts no claim";
    EXPECT_EQ(soundCount("fx/fx_cube0.mp3"), 1);
    seconds(LayerQuest::kClaimSeconds);
    EXPECT_EQ(record().info.coin, coins + 100);
    EXPECT_EQ(chain(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(soundCount("fx/fx_cube1.mp3"), 1);
}

TEST_F(CenterConnectTest, TheLastMissionClaimedInTheCentreStartsTheEndingAndGrantsNothing) {
    // The last mission is the shipped chain's last quest, whatever its number.
    const int last = MAXQUESTCOUNT - 1;
    claimBefore(last);
    ASSERT_EQ(chain(), (std::vector<int>{last}));
    // Deep enough for the last mission, whatever depth the shipped chain asks for.
    record().getPlanetInfo(4)->meter = Singleton<QuestData>::instance()->getQuest(last)->target;
    record().info.coin = 777;
    const int current = record().getCurrentQuest();
    auto endings = [this] { return navigator.count(TestNavigator::kEnding); };
    ASSERT_NE(enterCenter(), nullptr);
    LayerConnect* connect = openConnect();
    ASSERT_NE(connect, nullptr);
    ASSERT_EQ(shown(connect).claimable, (std::vector<int>{0}));
    tap(connect->getBoard()->getChildByTag(QuestBoard::kClaimTag));
    seconds(1.3);
    EXPECT_EQ(endings(), 0) << "not before the flight ends";
    // The ending's request takes effect at the next frame: the centre is still whole until then.
    for (int i = 0; i < 12 && endings() == 0; ++i) frames(1);
    ASSERT_EQ(endings(), 1);
    EXPECT_EQ(std::count(audio.calls().begin(), audio.calls().end(), "stopBackgroundMusic"), 1);
    EXPECT_EQ(record().info.coin, 777);
    EXPECT_EQ(record().quests().get(last)->status, 2);
    EXPECT_EQ(record().getCurrentQuest(), current);
    EXPECT_EQ(chain(), (std::vector<int>{last}));
    EXPECT_TRUE(connect->isBusy()) << "nothing more is claimed while the centre goes";

    center = nullptr;
    for (int i = 0; i < 12 && runningKind() != "SceneEnd"; ++i) frames(1);
    EXPECT_EQ(runningKind(), "SceneEnd");
}

TEST_F(CenterConnectTest, TheCentreGoingWithItsExitPromptUpLeavesTheBackKeyWorkingOnTheEnding) {
    const int last = MAXQUESTCOUNT - 1;
    claimBefore(last);
    record().getPlanetInfo(4)->meter = Singleton<QuestData>::instance()->getQuest(last)->target;
    ASSERT_NE(enterCenter(), nullptr);
    LayerConnect* connect = openConnect();
    ASSERT_NE(connect, nullptr);
    tap(connect->getBoard()->getChildByTag(QuestBoard::kClaimTag));
    // The player reaches for the back key while the last mission's claim flies.
    seconds(0.5);
    director.keyReleased(eng::KeyCode::Back);
    ASSERT_NE(center->getChildByTag(LayerExit::kTag), nullptr);
    center = nullptr;
    for (int i = 0; i < 200 && runningKind() != "SceneEnd"; ++i) frames(1);
    ASSERT_EQ(runningKind(), "SceneEnd") << "the flight ends in the ending, prompt or not";

    director.keyReleased(eng::KeyCode::Back);
    const eng::Node* ending = director.getRunningScene()->getChildren().front().get();
    EXPECT_NE(ending->getChildByTag(LayerExit::kTag), nullptr) << "the back key opens the ending's own prompt";
}
