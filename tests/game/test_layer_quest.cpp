// The quest board inside the mining screen, driven by touches: what each quest shows, when it can be claimed, what a claim pays, and the last mission.
#include "LayerEventFixture.h"
#include "SceneGameFixture.h"

#include "bridge/JniHelpers.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "data/GlobalString.h"
#include "data/QuestData.h"
#include "data/QuestType.h"
#include "player/MyInfoData.h"
#include "upgrade/LayerQuest.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Plays the quest board from a prepared record to a paid claim. chain() rewrites the quest part of
// the save, the test then sets levels, coins or depth directly in the record, and enter(), land()
// and openBoard() lead to the board, which judges the quests when it opens. A Saved status of 0 is
// not offered, 1 active, 2 met and waiting for its claim, 3 claimed. slot() and board() read back
// what is shown and what the record holds, and seconds() moves the clock through the claim's
// flight, at whose end the payment is made.
struct Saved {
    int status;
    long long progress = 0;
};

class LayerQuestTest : public SceneGameTest {
protected:
    // The record with this chain: the listed quests as given, the others claimed below `current`
    // and never offered above it. Quests joining the board at load follow the load's rule.
    void chain(const std::map<int, Saved>& quests, int current) {
        std::vector<std::string> lines;
        std::istringstream in(record().saveText());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const size_t count = static_cast<size_t>(MAXQUESTCOUNT);
        ASSERT_GE(lines.size(), count + 2);
        // The quest section is the tail of the save: the current quest, the count, then one line
        // per quest, so count + 2 lines are cut off and written anew. With `current` 52 and quest
        // 48 given as {1}, its line is "1;0;" and the line of quest 47 is "3;0;".
        lines.resize(lines.size() - count - 2);
        lines.push_back(std::to_string(current));
        lines.push_back(std::to_string(count));
        for (int q = 0; q < MAXQUESTCOUNT; ++q) {
            const auto found = quests.find(q);
            // An unlisted quest equal to `current` also gets 0, since the comparison is strictly
            // below.
            const Saved s = found != quests.end() ? found->second : Saved{q < current ? 3 : 0};
            lines.push_back(std::to_string(s.status) + ";" + std::to_string(s.progress) + ";");
        }
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        std::string why;
        // A failed assert here leaves just this helper; the failure is recorded but the calling
        // test runs on.
        ASSERT_TRUE(record().replaceWith(text, &why)) << why;
    }

    std::vector<int> board() const {
        std::vector<int> keys;
        for (const auto& [index, quest] : record().activeQuests()) keys.push_back(index);
        return keys;
    }

    LayerQuest* layer() const { return dynamic_cast<LayerQuest*>(game->getChildByTag(SceneGame::kLayerQuest)); }
    eng::Layout* boardLayout() const { return layer() ? layer()->getBoard() : nullptr; }
    eng::Node* slotNode(int tag) const { return boardLayout() ? boardLayout()->getChildByTag(tag) : nullptr; }

    // Opens the board with the quest button, and lets the claim buttons pop in.
    void openBoard() {
        ASSERT_NE(game, nullptr);
        tap(game->getLayerUI()->getButton(SceneGame::kQuestButton));
        ASSERT_TRUE(layer()->isEnable());
        seconds(0.6);
    }
    void closeBoard() { tap(layer()->getCloseButton()); }

    struct Shown {
        bool achieved;  // the claim strip and button
        std::string title;
        std::string progress;
    };
    Shown slot(int k) const {
        Shown s{false, "?", "?"};
        const auto* left = dynamic_cast<const eng::ImageView*>(slotNode(LayerQuest::kLeftStripTag + k));
        const eng::Node* strip = slotNode(LayerQuest::kStripTag + k);
        if (!left || !strip) return s;
        s.achieved = left->getPicture() == "labb_quest01.png";
        EXPECT_EQ(s.achieved, slotNode(LayerQuest::kClaimTag + k) != nullptr) << "slot " << k;
        if (const auto* t = dynamic_cast<const eng::Text*>(strip->getChildByTag(LayerQuest::kTitleTag))) s.title = t->getString();
        if (const auto* t = dynamic_cast<const eng::Text*>(strip->getChildByTag(LayerQuest::kProgressTag))) s.progress = t->getString();
        return s;
    }
    std::string title(int quest) const { return Singleton<QuestData>::instance()->getQuest(quest)->title; }
    // The shipped chain's first (or, with `last`, last) quest of a type: the tests hold to the
    // kind of quest, not to its place in the chain.
    static int shipped(int type, bool last = false) {
        int found = -1;
        for (int q = 0; q < MAXQUESTCOUNT; ++q) {
            if (Singleton<QuestData>::instance()->getQuest(q)->type != type) continue;
            found = q;
            if (!last) break;
        }
        EXPECT_GE(found, 0) << "no quest of type " << type;
        return found;
    }

    int messagesSaying(const std::string& text) const {
        int n = 0;
        const eng::Node* messages = game->getChildByTag(SceneGame::kLayerMessage);
        for (const auto& group : messages->getChildren()) {
            const eng::Node* box = group->getChildByTag(LayerMessage::kBox);
            const auto* t = box ? dynamic_cast<const eng::Text*>(box->getChildByTag(LayerMessage::kText)) : nullptr;
            n += t && t->getString() == text;
        }
        return n;
    }
};

}  // namespace

TEST_F(LayerQuestTest, EachTypeShowsWhetherItIsMetAndItsProgress) {
    using Set = std::function<void(MyInfoData&)>;
    struct Expect {
        int quest;
        bool achieved;
        const char* progress;
    };
    struct Case {
        const char* name;
        std::map<int, Saved> quests;
        int current;
        Set before;
        std::vector<Expect> slots;
    };
    const int waiting = shipped(QuestType::BreakdownEnd);
    const int counted = shipped(QuestType::WeatherTap);
    const Case cases[] = {
        {"levels: parts must equal their target, lines of the named planet",
         {{0, {1}}, {1, {1}}, {2, {1}}, {3, {1}}, {7, {1}}},
         7,
         [](MyInfoData& d) {
             d.info.factoryLevels[0] = 1;
             d.info.cargoLevels[1] = 1;  // another planet's cargo line
             d.info.drillLevel = 1;
             d.info.powerLevel = 2;       // past the target
             d.info.engineLevel = 1;
         },
         {{0, true, "Lv.1 / Lv.1"}, {1, false, "Lv.0 / Lv.1"}, {2, true, "No.1 / No.1"}, {3, false, "No.2 / No.1"},
          {7, true, "No.1 / No.1"}}},
        // A counted quest not yet counted, and one counted to its target, in chain order.
        {"depth, coins, stocks over all planets and counted quests",
         {{4, {1}}, {6, {1}}, {9, {1}}, {waiting, {1}}, {counted, {2, 1}}},
         std::max(waiting, counted),
         [](MyInfoData& d) {
             d.getPlanetInfo(0)->meter = 1500;
             d.info.coin = 999;
             d.setResourceQt(0, 2, 100);
             d.setResourceQt(3, 2, 60);
         },
         {{4, true, "1.5Km / 0.5Km"}, {6, false, "999 / 1000"}, {9, true, "160 / 150"},
          waiting < counted ? Expect{waiting, false, "0 / 1"} : Expect{counted, true, "1 / 1"},
          waiting < counted ? Expect{counted, true, "1 / 1"} : Expect{waiting, false, "0 / 1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chain(c.quests, c.current);
        c.before(record());
        ASSERT_NE(enter(), nullptr);
        ASSERT_TRUE(land());
        openBoard();
        std::vector<int> expectedBoard;
        for (const Expect& e : c.slots) expectedBoard.push_back(e.quest);
        ASSERT_EQ(board(), expectedBoard);
        int achieved = 0;
        for (size_t k = 0; k < c.slots.size(); ++k) {
            const Shown s = slot(static_cast<int>(k));
            EXPECT_EQ(s.achieved, c.slots[k].achieved) << "slot " << k;
            EXPECT_EQ(s.title, title(c.slots[k].quest)) << "slot " << k;
            EXPECT_EQ(s.progress, c.slots[k].progress) << "slot " << k;
            EXPECT_EQ(record().quests().get(c.slots[k].quest)->status, c.slots[k].achieved ? 2 : 1) << "slot " << k;
            achieved += c.slots[k].achieved;
        }
        EXPECT_EQ(layer()->getAchievedCount(), achieved);
        // Something can be claimed: the scene lights its quest button.
        EXPECT_TRUE(game->isQuestReady());
        EXPECT_EQ(game->getLayerUI()->getButton(SceneGame::kQuestButton)->getOpacity(), 255);
    }
}

TEST_F(LayerQuestTest, LevelAndCoinQuestsFallBackWhenNoLongerMetCountedQuestsNever) {
    // Two counted quests counted to their targets, and a third, the last of them in the chain,
    // with its count short of it.
    std::vector<int> counted = {shipped(QuestType::BreakdownEnd), shipped(QuestType::WeatherTap), shipped(QuestType::HeroTap)};
    std::sort(counted.begin(), counted.end());
    const int first = counted[0], second = counted[1], third = counted[2];
    const int64_t thirdTarget = Singleton<QuestData>::instance()->getQuest(third)->target;
    chain({{2, {1}}, {6, {1}}, {first, {2, 1}}, {second, {2, 1}}, {third, {1, thirdTarget - 1}}}, third);
    record().info.drillLevel = 1;
    record().info.coin = 1000;
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    openBoard();
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(slot(k).achieved) << "slot " << k;
    EXPECT_FALSE(slot(4).achieved);
    closeBoard();

    // Another drill head put in, the coins spent, and the counters read nothing any more.
    record().info.drillLevel = 2;
    record().info.coin = 5;
    record().quests().get(first)->progress = 0;
    record().quests().get(second)->progress = 0;
    openBoard();
    EXPECT_FALSE(slot(0).achieved);
    EXPECT_EQ(slot(0).progress, "No.2 / No.1");
    EXPECT_FALSE(slot(1).achieved);
    EXPECT_EQ(slot(1).progress, "5 / 1000");
    EXPECT_TRUE(slot(2).achieved);
    EXPECT_TRUE(slot(3).achieved);
    EXPECT_EQ(record().quests().get(2)->status, 1);
    EXPECT_EQ(record().quests().get(first)->status, 2);
}

TEST_F(LayerQuestTest, ClaimingACoinQuestTakesItsTargetPaysItsRewardAndAdvancesTheChain) {
    // Signed in to the games service for this test only.
    struct SignedIn {
        SignedIn() {
            host.signedIn = true;
            JniHelpers::setHost(&host);
        }
        ~SignedIn() { JniHelpers::setHost(nullptr); }
        RecordingServiceHost host;
    } service;
    const RecordingServiceHost& host = service.host;
    // The chain's last coin quest in the middle of the board, between quests a new record does
    // not meet.
    const int c = shipped(QuestType::HaveCoin, true);
    const Quest& coinQuest = *Singleton<QuestData>::instance()->getQuest(c);
    const int64_t held = coinQuest.target + 50000000;
    chain({{c - 2, {1}}, {c - 1, {1}}, {c, {1}}, {c + 1, {1}}, {c + 2, {1}}}, c + 2);
    record().info.coin = held;
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    openBoard();
    ASSERT_TRUE(slot(2).achieved);
    auto* claim = dynamic_cast<eng::Button*>(slotNode(LayerQuest::kClaimTag + 2));
    ASSERT_NE(claim, nullptr);
    const float claimY = claim->getPositionY();
    EXPECT_FLOAT_EQ(claimY, 264);
    // Popped in, it pulses between its size and a tenth more until touched.
    float smallest = 2, largest = 0;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        smallest = std::min(smallest, claim->getScale());
        largest = std::max(largest, claim->getScale());
    }
    EXPECT_GE(smallest, 1.0f);
    EXPECT_LE(largest, 1.1f + 1e-4f);
    EXPECT_GT(largest - smallest, 0.05f);

    tap(claim);
    EXPECT_TRUE(layer()->isBusy());
    EXPECT_EQ(soundCount("fx/fx_cube0.mp3"), 1);
    EXPECT_EQ(host.achievements, (std::vector<std::string>{"incrementAchievement GS_ID_17 1"}));

    // The emblem's copy flares up over the touched button before it flies to the title's emblem.
    const eng::Node* copy = slotNode(LayerQuest::kClaimTag + 2 + LayerQuest::kEmblemCopyOffset);
    ASSERT_NE(copy, nullptr);
    seconds(0.3);
    EXPECT_FLOAT_EQ(copy->getPositionY(), claimY);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_GT(copy->getScale(), 1.0f);

    // Nothing is paid while the claim flies, and a second touch does nothing.
    tap(claim);
    EXPECT_EQ(soundCount("fx/fx_cube0.mp3"), 1);
    EXPECT_EQ(record().info.coin, held);
    EXPECT_EQ(record().quests().get(c)->status, 2);
    seconds(1.0);
    EXPECT_EQ(record().info.coin, held);

    seconds(0.2);  // past 1.384 s
    const int64_t after = held - coinQuest.target + coinQuest.reward;
    EXPECT_EQ(record().info.coin, after);
    EXPECT_EQ(record().quests().get(c)->status, 3);
    EXPECT_EQ(board(), (std::vector<int>{c - 2, c - 1, c + 1, c + 2, c + 3}));
    EXPECT_EQ(record().getCurrentQuest(), c + 3);
    EXPECT_FALSE(layer()->isBusy());
    EXPECT_EQ(soundCount("fx/fx_cube1.mp3"), 1);
    EXPECT_EQ(messagesSaying("Quest complete! Your reward: " + std::to_string(coinQuest.reward) + " coins."), 1);
    // The board is redrawn with the chain's next quest at the end, and the coins shown anew.
    EXPECT_EQ(slot(4).title, title(c + 3));
    EXPECT_EQ(slot(2).title, title(c + 1));
    const auto* coin = dynamic_cast<const eng::TextAtlas*>(game->getLayerUI()->getBarLayout()->getChildByTag(101));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getString(), std::to_string(after));
    const std::string saved = settings.getStringForKey("MYINFO", "");
    EXPECT_NE(saved.find(std::to_string(after)), std::string::npos);
}

TEST_F(LayerQuestTest, AClaimCutShortByClosingTheBoardPaysNothingAndCanBeMadeAgain) {
    const int c = shipped(QuestType::HaveCoin, true);
    const Quest& coinQuest = *Singleton<QuestData>::instance()->getQuest(c);
    const int64_t held = coinQuest.target + 50000000;
    chain({{c - 2, {1}}, {c - 1, {1}}, {c, {1}}, {c + 1, {1}}, {c + 2, {1}}}, c + 2);
    record().info.coin = held;
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    openBoard();
    tap(slotNode(LayerQuest::kClaimTag + 2));
    seconds(0.5);
    closeBoard();
    openBoard();
    seconds(1.5);
    EXPECT_EQ(record().info.coin, held);
    EXPECT_EQ(record().quests().get(c)->status, 2);
    ASSERT_TRUE(slot(2).achieved);
    tap(slotNode(LayerQuest::kClaimTag + 2));
    seconds(1.5);
    EXPECT_EQ(record().info.coin, held - coinQuest.target + coinQuest.reward);
    EXPECT_EQ(record().quests().get(c)->status, 3);
}

TEST_F(LayerQuestTest, ClaimingTheLastMissionGoesToTheEndingWithoutGrantingAnything) {
    // The last mission is the shipped chain's last quest, whatever its number.
    const int last = MAXQUESTCOUNT - 1;
    chain({{last, {1}}}, last);
    // Deep enough for the last mission, whatever depth the shipped chain asks for.
    record().getPlanetInfo(4)->meter = Singleton<QuestData>::instance()->getQuest(last)->target;
    record().info.coin = 777;
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    openBoard();
    ASSERT_EQ(board(), (std::vector<int>{last}));
    ASSERT_TRUE(slot(0).achieved);
    EXPECT_NE(slot(0).title.find("Last mission"), std::string::npos);
    tap(slotNode(LayerQuest::kClaimTag));
    seconds(1.3);
    EXPECT_FALSE(director.hasPendingScene());
    // The request takes effect at the next frame: the screen is still whole when it is made.
    for (int i = 0; i < 12 && !director.hasPendingScene(); ++i) frames(1);
    ASSERT_TRUE(director.hasPendingScene()) << "the flight's end asks for the ending";
    EXPECT_EQ(std::count(audio.calls().begin(), audio.calls().end(), "stopBackgroundMusic"), 1);
    EXPECT_EQ(record().info.coin, 777);
    EXPECT_EQ(record().quests().get(last)->status, 2);
    EXPECT_EQ(record().getCurrentQuest(), last);
    EXPECT_EQ(board(), (std::vector<int>{last}));
    // The board stays busy until the scene is gone.
    EXPECT_TRUE(layer()->isBusy());

    game = nullptr;
    frames(2);
    EXPECT_EQ(std::string(director.getRunningScene()->getChildren().front()->kind()), "SceneEnd");
    EXPECT_EQ(navigator.count(TestNavigator::kMap), 0) << "the ending is not the map's road";
    EXPECT_EQ(navigator.count(TestNavigator::kEnding), 1);
}

TEST_F(LayerQuestTest, WithNoActiveQuestTheBoardShowsOnlyItsFrameAndNothingToClaim) {
    // With `current` past the last index, each quest counts as an unlisted one below it and is
    // saved as 3.
    chain({}, MAXQUESTCOUNT);
    ASSERT_TRUE(board().empty());
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    openBoard();
    std::vector<int> tags;
    for (const auto& child : boardLayout()->getChildren()) tags.push_back(child->getTag());
    // Sorted, so the order of the children does not matter; comparing the whole list also catches
    // a leftover slot node.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<int>{LayerQuest::kFrameTag, LayerQuest::kSubjectTag, LayerQuest::kSubjectTextTag,
                                      LayerQuest::kEmblemTag, LayerQuest::kQuestNumberTag}));
    EXPECT_EQ(layer()->getAchievedCount(), 0);
    EXPECT_FALSE(game->isQuestReady());
    EXPECT_EQ(game->getLayerUI()->getButton(SceneGame::kQuestButton)->getOpacity(), 100);
    const auto* number = dynamic_cast<const eng::Text*>(slotNode(LayerQuest::kQuestNumberTag));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), std::to_string(MAXQUESTCOUNT - 4));
}
