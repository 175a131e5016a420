// The coin/star bar in its forms, and the message pop-up's timing and dismissal.
#include "FactoryTestSupport.h"

#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "player/MyInfoData.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"

#include "engine/LayoutCheck.h"
#include "engine/Renderer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <string>

using namespace eng;

namespace {

// Builds the bar on the fixture's scene from the player's record. Tests change the record first
// and then build, or call a setter, and read the result from the bar's widgets.
class CoinBar : public MiningTest {
protected:
    LayerUI* build(bool gameForm, bool bar, bool close) {
        // A test may build several bars in turn. The old one leaves the scene first, so it cannot
        // take touches or be drawn beside the new one.
        if (ui) ui->removeFromParent();
        ui = LayerUI::create();
        // The form is chosen before showLayer runs, since the buttons it makes differ between the
        // mining screen and the others.
        ui->isGameForm = gameForm;
        scene->addChild(ui);
        ui->showLayer(bar, close);
        return ui.get();
    }
    // Null when the tag is missing or belongs to another kind of widget, so callers check it
    // before use.
    TextAtlas* number(int tag) const { return dynamic_cast<TextAtlas*>(ui->getBarLayout()->getChildByTag(tag)); }

    RefPtr<LayerUI> ui;
};

TEST_F(CoinBar, ShowsCoinsAndStarsInFullRightAligned) {
    // More than 32 bits can hold (4294967295 at most), so a narrowing anywhere between the record
    // and the label would show.
    info->info.coin = 12345678901LL;
    info->info.star = 42;
    build(true, true, false);
    TextAtlas* coins = number(101);
    TextAtlas* stars = number(102);
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(coins->getString(), "12345678901");
    EXPECT_EQ(stars->getString(), "42");
    // With the anchor at the right edge, the x position is where the number ends, and longer
    // numbers grow to the left.
    for (TextAtlas* label : {coins, stars}) {
        EXPECT_FLOAT_EQ(label->getAnchorPoint().x, 1);
        EXPECT_FLOAT_EQ(label->getAnchorPoint().y, 0.5f);
    }
    EXPECT_FLOAT_EQ(coins->getPositionX(), 304);
    EXPECT_FLOAT_EQ(stars->getPositionX(), 608);
    EXPECT_EQ(coins->getCharMap(), "fonts/coin_number.png");
    EXPECT_EQ(stars->getCharMap(), "fonts/star_number.png");

    // Only what is asked for is rewritten.
    info->info.coin = 7;
    // Both values change before setCoin, so the stars still reading 42 proves that the call leaves
    // the other label alone.
    info->info.star = 9000000000LL;
    ui->setCoin();
    EXPECT_EQ(coins->getString(), "7");
    EXPECT_EQ(stars->getString(), "42");
    ui->setStar();
    EXPECT_EQ(stars->getString(), "9000000000");
}

TEST_F(CoinBar, FormsDecideTheButtons) {
    struct Case {
        const char* what;
        bool gameForm, bar, close;
        int weatherResearch;
        bool map, weather, quest, closeButton;
    };
    // Only research state 2 brings the weather button, and only in the game form: the last row has
    // state 2 as well and still expects none.
    const Case cases[] = {
        {"mining screen", true, true, false, 0, true, false, true, false},
        {"mining screen, weather researched", true, true, false, 2, true, true, true, false},
        {"mining screen, weather only for sale", true, true, false, 1, true, false, true, false},
        {"research centre", false, true, true, 2, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Set before build, as the bar is made from the record as it stands at that moment.
        info->getLabData(1)->state = c.weatherResearch;
        build(c.gameForm, c.bar, c.close);
        // A null pointer means that the button was not made at all. Being made but hidden is a
        // separate matter, checked further down.
        EXPECT_EQ(ui->getButton(LayerUI::kMapButton) != nullptr, c.map) << c.what;
        EXPECT_EQ(ui->getButton(LayerUI::kWeatherButton) != nullptr, c.weather) << c.what;
        EXPECT_EQ(ui->getButton(LayerUI::kQuestButton) != nullptr, c.quest) << c.what;
        EXPECT_EQ(ui->getCloseButton() != nullptr, c.closeButton) << c.what;
        ASSERT_NE(ui->getStarArea(), nullptr) << c.what;
        EXPECT_TRUE(ui->getStarArea()->isTouchEnabled()) << c.what;
        // The map and weather buttons wait for the landing; the quest button is there at once.
        if (c.map) {
            EXPECT_FALSE(ui->getButton(LayerUI::kMapButton)->isVisible()) << c.what;
        }
        if (c.weather) {
            EXPECT_FALSE(ui->getButton(LayerUI::kWeatherButton)->isVisible()) << c.what;
        }
        if (c.quest) {
            EXPECT_TRUE(ui->getButton(LayerUI::kQuestButton)->isVisible()) << c.what;
        }
    }
}

TEST_F(CoinBar, ShownButtonsTakeTouchesAndHiddenOnesDoNot) {
    build(true, true, false);
    int taps = 0;
    Widget* map = ui->getButton(LayerUI::kMapButton);
    // Counts the end of a touch only, so one tap, which is a start and an end, adds exactly 1.
    map->addTouchEventListener([&taps](Ref*, TouchEventType type) {
        if (type == TouchEventType::Ended) ++taps;
    });
    const auto tap = [this] {
        director.touchBegan(1, {888.5f, 610.5f});
        director.touchEnded(1, {888.5f, 610.5f});
    };
    // The same point is tapped hidden, shown and hidden again. The middle tap proves that the
    // point lies on the button, so the other two fail to count because of the hiding.
    tap();
    EXPECT_EQ(taps, 0);
    ui->showButton(LayerUI::kMapButton, true);
    EXPECT_TRUE(map->isVisible());
    tap();
    EXPECT_EQ(taps, 1);
    ui->showButton(LayerUI::kMapButton, false);
    EXPECT_FALSE(map->isVisible());
    EXPECT_FALSE(map->isTouchEnabled());
    tap();
    EXPECT_EQ(taps, 1);
    ui->showButton(999, true);  // a tag the bar does not have is ignored
}

// Each message is a child group of the layer, so the number of children is the number of messages
// up. The groups stand in the order shown, with the oldest at index 0.
class MessagePopup : public MiningTest {
protected:
    MessagePopup() {
        layer = LayerMessage::create();
        scene->addChild(layer, 19000, 19000);
    }
    size_t shown() const { return layer->getChildrenCount(); }
    std::string text(size_t index) const {
        Node* group = layer->getChildren()[index].get();
        return dynamic_cast<Text*>(group->getChildByTag(LayerMessage::kBox)->getChildByTag(LayerMessage::kText))->getString();
    }

    RefPtr<LayerMessage> layer;
};

// The second message comes 60 frames after the first. At frame 119 both are up, at 121 the first
// has gone, and at 180 the second has had its own 120 frames and is gone too. One shared timer
// would remove them together.
TEST_F(MessagePopup, EachMessageGoesAfterTwoSecondsOfItsOwn) {
    layer->showMessage("first|nline");
    EXPECT_EQ(shown(), 1u);
    EXPECT_EQ(text(0), "first\nline");
    frames(60);
    layer->showMessageByID(150);
    ASSERT_EQ(shown(), 2u);
    EXPECT_EQ(text(1), "Text 150\nText ");
    frames(59);
    EXPECT_EQ(shown(), 2u);
    frames(2);
    ASSERT_EQ(shown(), 1u);
    EXPECT_EQ(text(0), "Text 150\nText ");
    frames(59);
    EXPECT_EQ(shown(), 0u);
}

TEST_F(MessagePopup, ALongNoticeWrapsInsideTheScreenWithItsBoxRoundIt) {
    // Measured and drawn with the real fonts and the box's own picture, as the screen is.
    Renderer::installTextMeasurer(director);
    files.setSearchPaths({dir.path(), BEDROCKLY_ASSETS_DIR});
    ASSERT_TRUE(UtilImage::loadImageByPlist("game_ui"));
    const std::string notice =
        "The research centre closes for maintenance on Sunday night; exchanges made before then are kept and paid out in full.";
    // Guards the test itself: a notice cut down to a short one could pass without wrapping.
    ASSERT_GT(notice.size(), 110u);
    layer->showMessage(notice);
    Node* box = layer->getChildren()[0]->getChildByTag(LayerMessage::kBox);
    auto* label = dynamic_cast<Text*>(box->getChildByTag(LayerMessage::kText));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), notice);
    EXPECT_GT(label->getTextAreaSize().width, 0) << "a notice this long is wrapped";
    EXPECT_LE(label->getTextAreaSize().width, 600);
    LayoutCheck check;
    std::string found;
    // Gathers the findings into one string, so that a failure lists them together.
    for (const std::string& f : check.check(scene.get())) found += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found;
}

TEST_F(MessagePopup, TouchingAShadeRemovesOnlyItsMessageAndSwallowsTheTouch) {
    // Something on the screen underneath that must not hear the touch.
    RefPtr<TouchGroup> below = TouchGroup::create();
    scene->addChild(below, 0);
    int heardBelow = 0;
    Layout* area = UtilImage::createLayout(below, 1, 1, 0, 0, 960, 640, true, true);
    // Counts events of whatever type, so even the start of a touch that leaks through is noticed.
    area->addTouchEventListener([&heardBelow](Ref*, TouchEventType) { ++heardBelow; });

    layer->showMessage("older");
    // The older message is only about 60 frames into its 120 when the touch comes, so a message
    // that goes here was removed by the touch and not by its timer.
    frames(60);
    layer->showMessage("newer");
    ASSERT_EQ(shown(), 2u);

    // The shade acts on the first touch event already, not only when the finger lifts.
    director.touchBegan(1, {100, 100});
    ASSERT_EQ(shown(), 1u);
    EXPECT_EQ(text(0), "older");
    // The shade that took this touch has already gone. The end of the touch must still reach
    // neither the older message nor the area below.
    director.touchEnded(1, {100, 100});
    EXPECT_EQ(heardBelow, 0);
    frames(2);
    EXPECT_EQ(shown(), 1u);

    director.touchBegan(2, {900, 600});
    director.touchEnded(2, {900, 600});
    EXPECT_EQ(shown(), 0u);
    EXPECT_EQ(heardBelow, 0);
    // With nothing up, the screen hears touches again.
    director.touchBegan(3, {100, 100});
    director.touchEnded(3, {100, 100});
    // Proves that the listener works, so the zeros above come from the shades swallowing the
    // touches.
    EXPECT_GT(heardBelow, 0);
}

}  // namespace
