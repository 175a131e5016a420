// The history screen: the log newest first in a list whose content holds every row, each kind with its picture and digits, and an empty log.
#include "CenterFixture.h"

#include "center/LayerHistory.h"
#include "core/Singleton.h"
#include "player/HistoryData.h"

#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills the shared HistoryData log, enters the centre, opens the history screen and reads its rows
// back out of the list by tag. The log is kept oldest first while the screen shows newest first,
// so with n entries row r stands for entry n - 1 - r, and the tests rely on that mapping
// throughout. The log outlives a closed screen, so each test sets it before the screen is opened.
class CenterHistoryTest : public CenterTest {
protected:
    // Replaces the log with these lines, oldest first, as the file would hold them.
    static void logOf(const std::string& lines) { Singleton<HistoryData>::instance()->readText(lines, "test"); }
    LayerHistory* openHistory() { return dynamic_cast<LayerHistory*>(open(SceneCenter::kHistory)); }
    // Row pieces hang directly on the inner container under one flat tag range: part 2 of row 3 is
    // kRowTag + 32. A part number must stay below 10, or it would name a piece of the next row.
    // The list must exist, which it does not for an empty log.
    static const eng::Node* piece(const LayerHistory* screen, int row, int part) {
        return screen->getList()->getInnerContainer()->getChildByTag(LayerHistory::kRowTag + 10 * row + part);
    }
    // A missing label reads as "(none)", so a comparison fails with readable text instead of
    // dereferencing null.
    static std::string textOf(const LayerHistory* screen, int row, int part) {
        auto* label = dynamic_cast<const eng::Text*>(piece(screen, row, part));
        return label ? label->getString() : "(none)";
    }
};

TEST_F(CenterHistoryTest, EveryEntryLiesInsideTheListNewestFirstFromTheTopOfTheView) {
    HistoryData* log = Singleton<HistoryData>::instance();
    // One row; the most the view holds; one more than that; more than a file holds (the log in
    // memory grows through a whole run).
    for (const int n : {1, 11, 12, 60}) {
        SCOPED_TRACE(std::to_string(n) + " entries");
        // The singleton still holds the previous round's entries. Without emptying it, entry k
        // would no longer sit at index k.
        logOf("");
        for (int k = 0; k < n; ++k) log->addHistory(("entry " + std::to_string(k)).c_str(), 1, k);
        ASSERT_NE(enterCenter(), nullptr);
        LayerHistory* screen = openHistory();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->getList(), nullptr);
        const eng::ScrollView* list = screen->getList();
        const float height = list->getInnerContainerSize().height;
        // Each row takes 40 and the margins 18, so 12 rows need at least 498. It is a lower bound
        // because the content may be taller than its rows need.
        EXPECT_GE(height, 40.0f * static_cast<float>(n) + 18);
        for (int r = 0; r < n; ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            EXPECT_EQ(textOf(screen, r, LayerHistory::kRowText), "entry " + std::to_string(n - 1 - r));
            // addHistory is given no time, so the expected stamp is read from the log entry
            // itself.
            EXPECT_EQ(textOf(screen, r, LayerHistory::kRowTime), log->entries().get(n - 1 - r)->dateTime);
            const eng::Node* text = piece(screen, r, LayerHistory::kRowText);
            ASSERT_NE(text, nullptr);
            // With 12 rows in a content 498 high, row 0 is centred at 460 and row 11 at 20, whose
            // lower edge then falls exactly on 0.
            EXPECT_FLOAT_EQ(text->getPositionY(), height - 38 - 40.0f * static_cast<float>(r));
            // Half a row above and below its centre, so the row's stripe and text are whole.
            EXPECT_GE(text->getPositionY() - 20, 0);
            EXPECT_LE(text->getPositionY() + 20, height);
            EXPECT_EQ(piece(screen, r, LayerHistory::kRowStripe) != nullptr, r % 2 == 0) << "every other row is striped";
        }
        // This offset brings the top of the content to the top of the view: a content 100 taller
        // than the view sits at -100.
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, list->getContentSize().height - height) << "the newest is in view";
        closeScreen();
    }

    // The screen is built anew on every opening, so what was added since is at the top.
    log->addHistory("stars bought", 2, 300);
    LayerHistory* screen = openHistory();
    EXPECT_EQ(textOf(screen, 0, LayerHistory::kRowText), "stars bought");
    // The last round left 60 entries. The new one makes 61, which pushes the oldest from row 59 to
    // row 60.
    EXPECT_EQ(textOf(screen, 60, LayerHistory::kRowText), "entry 0");
}

TEST_F(CenterHistoryTest, EachKindShowsItsPictureAndItsDigits) {
    struct Case {
        int kind;
        const char* icon;    // nullptr: neither picture nor amount
        const char* digits;
        float iconX, amountX;
    };
    // The kinds are the ends of each range: 3 to 14 are minerals numbered kind - 2, and 15 to 20
    // are ooparts numbered kind - 14.
    const Case cases[] = {
        {1, "game_ui_coin.png", "fonts/coin_number.png", 480, 500},
        {2, "game_ui_star.png", "fonts/star_number.png", 501, 522},
        {3, "mineral_mineral01.png", "fonts/star_number.png", 501, 522},
        {14, "mineral_mineral12.png", "fonts/star_number.png", 501, 522},
        {15, "mineral_ooparts01.png", "fonts/star_number.png", 501, 522},
        {20, "mineral_ooparts06.png", "fonts/star_number.png", 501, 522},
        {0, nullptr, nullptr, 0, 0},
    };
    std::string lines;
    // A line holds text, time, kind and amount, parted by semicolons. The amount does not fit in
    // 32 bits, so any narrowing on the way to the screen would change its digits.
    for (const Case& c : cases) lines += "kind " + std::to_string(c.kind) + ";05/06 07:08;" + std::to_string(c.kind) + ";1234567890123\n";
    logOf(lines);
    ASSERT_NE(enterCenter(), nullptr);
    LayerHistory* screen = openHistory();
    ASSERT_NE(screen, nullptr);
    const int n = static_cast<int>(std::size(cases));
    for (int k = 0; k < n; ++k) {
        const Case& c = cases[k];
        // The first case is the oldest line, so of the seven cases kind 1 lands on row 6 and kind
        // 0 on row 0.
        const int r = n - 1 - k;
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        ASSERT_EQ(textOf(screen, r, LayerHistory::kRowText), "kind " + std::to_string(c.kind));
        auto* icon = dynamic_cast<const eng::ImageView*>(piece(screen, r, LayerHistory::kRowIcon));
        auto* amount = dynamic_cast<const eng::TextAtlas*>(piece(screen, r, LayerHistory::kRowAmount));
        if (!c.icon) {
            EXPECT_EQ(icon, nullptr);
            EXPECT_EQ(amount, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(icon->getPicture(), c.icon);
        EXPECT_FLOAT_EQ(icon->getPositionX(), c.iconX);
        EXPECT_EQ(amount->getCharMap(), c.digits);
        EXPECT_EQ(amount->getString(), "1234567890123") << "the whole 64-bit amount";
        EXPECT_FLOAT_EQ(amount->getPositionX(), c.amountX);
        EXPECT_FLOAT_EQ(amount->getPositionY(), icon->getPositionY()) << "on its row";
    }
}

TEST_F(CenterHistoryTest, AnEmptyLogShowsOnlyThePanel) {
    logOf("");
    ASSERT_NE(enterCenter(), nullptr);
    LayerHistory* screen = openHistory();
    ASSERT_NE(screen, nullptr);
    // An empty log gets no list at all rather than an empty one, so callers of getList() have to
    // expect null.
    EXPECT_EQ(screen->getList(), nullptr);
    EXPECT_EQ(screen->getPanel()->getChildByTag(LayerHistory::kListTag), nullptr);
    EXPECT_TRUE(shows(screen, 153)) << "the title is still there";
    ASSERT_NE(screen->getCloseButton(), nullptr);
    closeScreen();
    // The screen is still read after closing, so closing must disable the layer and not destroy
    // it.
    EXPECT_FALSE(screen->isEnable());
}

}  // namespace
