// The research centre's hub: its areas open one screen at a time, the dimming and the close button that waits for it, the star number and the way back to the map.
#include "CenterFixture.h"

#include "core/GameIds.h"
#include "core/PopupLayer.h"
#include "core/Singleton.h"
#include "player/MyInfoData.h"
#include "widgets/LayerUI.h"

#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Drives the research centre's hub by touch and reads the outcome from its screens, the dim node,
// the recorded audio calls and the star label. The constructor launches the game and replaces the
// way to the map with a counter, so leaving shows up as a number and no map is built. A test has
// to call enterCenter() before it uses center, and the screens are then opened and closed one
// after another on that same hub.
class SceneCenterTest : public CenterTest {
protected:
    SceneCenterTest() {
        launch();
        navigator.standIn(TestNavigator::kMap, [this] { ++leftToMap; });
    }
    // Null while the hub is not dimmed, since the node is there just as long as a screen is open.
    const eng::Node* dim() const {
        return center->getChildByTag(SceneCenter::kTouchGroupTag)->getChildByTag(SceneCenter::kDimTag);
    }
    std::string starShown() const {
        // A missing label gives an empty string, which fails the comparison with a number and does
        // not crash the test.
        auto* star = findTagged<eng::TextAtlas>(center->getLayerUI(), 102);
        return star ? star->getString() : "";
    }
    int leftToMap = 0;
};

TEST_F(SceneCenterTest, EachAreaOpensItsScreenAloneAndTheBarsCloseWaitsForIt) {
    ASSERT_NE(enterCenter(), nullptr);
    for (int index = 0; index < SceneCenter::kScreens; ++index) {
        SCOPED_TRACE("screen " + std::to_string(index));
        // Checked again on each turn, so it also proves that the screen of the turn before was
        // closed properly.
        for (int other = 0; other < SceneCenter::kScreens; ++other)
            EXPECT_FALSE(center->getScreen(other)->isEnable()) << "screen " << other << " is open before any touch";
        PopupLayer* screen = open(index);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isEnable());
        EXPECT_EQ(center->getOpenIndex(), index);
        ASSERT_NE(dim(), nullptr) << "the hub is dimmed under an open screen";

        // The bar's close button is deaf while a screen is open: the centre cannot be left.
        tap(center->getLayerUI()->getCloseButton());
        EXPECT_EQ(leftToMap, 0);

        closeScreen();
        EXPECT_FALSE(screen->isEnable());
        EXPECT_EQ(center->getOpenIndex(), -1);
        EXPECT_EQ(dim(), nullptr);
    }
    tap(center->getLayerUI()->getCloseButton());
    EXPECT_EQ(leftToMap, 1) << "with every screen closed the bar's close button leads to the map";
}

TEST_F(SceneCenterTest, TheShopSoundsTwiceEachWayAndLeavingKeepsTheMusic) {
    ASSERT_NE(enterCenter(), nullptr);
    EXPECT_NE(std::find(audio.calls().begin(), audio.calls().end(), "playBackgroundMusic bgm/bgm_spaceship.mp3 loop=1"),
              audio.calls().end());
    // Sounds are counted from here, so that whatever was played on the way in does not matter.
    const int before = soundCount("fx/fx_touch.mp3");
    open(SceneCenter::kShop);
    EXPECT_EQ(soundCount("fx/fx_touch.mp3"), before + 2) << "once from the star bar, once from opening the shop";
    closeScreen();
    EXPECT_EQ(soundCount("fx/fx_touch.mp3"), before + 4);

    // Remembers how many audio calls there were, so that the search below covers just those made
    // by leaving.
    const size_t calls = audio.calls().size();
    tap(center->getLayerUI()->getCloseButton());
    EXPECT_EQ(leftToMap, 1);
    EXPECT_EQ(std::count(audio.calls().begin() + static_cast<std::ptrdiff_t>(calls), audio.calls().end(),
                         "stopBackgroundMusic"),
              0)
        << "the map starts its own music";
}

TEST_F(SceneCenterTest, ChangeStarRefreshesTheStarNumberWhileAScreenIsOpen) {
    ASSERT_NE(enterCenter(), nullptr);
    open(SceneCenter::kShop);
    // Changing the record alone leaves the label as it was; the number is redrawn when CHANGE_STAR
    // is posted.
    record().info.star += 25000;
    const std::string expected = std::to_string(record().info.star);
    EXPECT_NE(starShown(), expected);
    director.getNotificationCenter().postNotification("CHANGE_STAR", nullptr);
    EXPECT_EQ(starShown(), expected);
}

}  // namespace
