// The exchange in the research centre: every planet's stock of a resource priced plainly, paid with the refinery, taken from all planets, and refused once nothing is left.
#include "CenterFixture.h"

#include "core/Amount.h"
#include "core/Singleton.h"
#include "core/UtilImage.h"
#include "data/LabData.h"
#include "data/ResourceData.h"
#include "player/MyInfoData.h"
#include "upgrade/LayerResource.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the exchange screen by touch and checks both the labels the player sees and the record
// behind them. A test writes planet stocks into the record, opens the screen, taps a resource and
// then taps the exchange button in its detail. The helpers look widgets up by tag at each call, so
// they read what is on screen at that moment. The passes of a loop share one record and one sound
// log, so each pass sets or remembers the values it compares and closes the screen before the next
// one opens it again.
class CenterResourceTest : public CenterTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
    // failure comes back as null, and the callers stop on that with their own ASSERT.
    LayerResource* openExchange() {
        if (!enterCenter()) return nullptr;
        auto* screen = dynamic_cast<LayerResource*>(open(SceneCenter::kResource));
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    eng::Widget* item(const LayerResource* screen, int r) const {
        return dynamic_cast<eng::Widget*>(screen->getBoard()->getChildByTag(LayerResource::kItemTag + r));
    }
    std::string stockShown(const LayerResource* screen, int r) const {
        const eng::Widget* button = item(screen, r);
        // A missing button or number gives "?", which no expected count equals, so a lost widget
        // fails the comparison instead of crashing the test.
        const auto* number = button ? dynamic_cast<const eng::TextAtlas*>(button->getChildByTag(LayerResource::kItemNumberTag)) : nullptr;
        return number ? UtilImage::countShown(number) : "?";
    }
    std::string valueShown(const LayerResource* screen) const {
        // dynamic_cast of a null child gives null, so "none" stands for a detail that has no value
        // label. That is the expected state right after an exchange, and it differs from a shown
        // "0".
        const auto* value = dynamic_cast<const eng::TextAtlas*>(screen->getDetail()->getChildByTag(LayerResource::kDescValueTag));
        return value ? value->getString() : "none";
    }
    std::string coinShown() const {
        auto* coin = findTagged<eng::TextAtlas>(center->getLayerUI(), 101);
        return coin ? coin->getString() : "?";
    }
    // Needs an open detail, since the button is one of its children. An exchange takes the
    // detail's content away, so a second one has to tap the resource again first.
    void exchange(const LayerResource* screen) { tap(screen->getDetail()->getChildByTag(LayerResource::kDescChangeTag)); }
    static int64_t salePrice(int r) { return Singleton<ResourceData>::instance()->getSalePrice(r); }
};

}  // namespace

TEST_F(CenterResourceTest, TheDetailPricesTheStockPlainlyAndTheExchangePaysItWithTheRefinery) {
    // The same pair, entry 9 at level 1, is written into the record by the loop below, so this
    // step's value is the factor the payment should carry.
    const LabUpgradeBase* step = Singleton<LabData>::instance()->getUpgradeData(9, 1);
    ASSERT_NE(step, nullptr);
    ASSERT_GT(step->value, 1) << "the refinery must change the price for this test to tell";
    struct Case {
        const char* name;
        int state, ampState;
        int64_t multiplier;
    };
    // The last two cases differ in ampState alone, so they show that research by itself leaves the
    // payment at one times the price and that the switch makes the difference.
    const Case cases[] = {
        {"no refinery", 0, 0, 1},
        {"refinery researched, switched off", 2, 0, 1},
        {"refinery switched on", 2, 1, step->value},
    };
    constexpr int kIron = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyLab* refinery = record().getLabData(9);
        refinery->state = c.state;
        refinery->ampState = c.ampState;
        refinery->level = 1;
        // Spread over planets that are not the one being mined.
        record().setResourceQt(0, kIron, 30);
        // 30 on planet 0 and 20 on planet 3 make the 50 that the label, the price and the payment
        // are all worked out from.
        record().setResourceQt(3, kIron, 20);
        // The neighbouring resource is the control: its 7 must survive the exchange of the 50.
        record().setResourceQt(4, kIron + 1, 7);
        record().info.coin = 1000;

        LayerResource* screen = openExchange();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(stockShown(screen, kIron), "50");
        EXPECT_EQ(stockShown(screen, kIron + 1), "7");
        tap(item(screen, kIron));
        EXPECT_EQ(screen->getSelected(), kIron);
        EXPECT_FALSE(item(screen, kIron)->isBright());
        EXPECT_TRUE(item(screen, 0)->isBright()) << "the first selection is let go";
        EXPECT_EQ(valueShown(screen), std::to_string(50 * salePrice(kIron))) << "shown without the refinery";

        exchange(screen);
        // The label above leaves the multiplier out and the payment has it, so with the refinery
        // on the player gets step->value times the price that was shown.
        const int64_t paid = 50 * salePrice(kIron) * c.multiplier;
        EXPECT_EQ(record().info.coin, 1000 + paid);
        EXPECT_EQ(coinShown(), std::to_string(1000 + paid));
        for (int planet = 0; planet < 5; ++planet) EXPECT_EQ(record().getResourceQt(planet, kIron), 0) << "planet " << planet;
        EXPECT_EQ(record().getResourceQt(4, kIron + 1), 7) << "only the chosen resource goes";
        EXPECT_EQ(stockShown(screen, kIron), "0");
        EXPECT_EQ(valueShown(screen), "none") << "the detail is taken away";
        EXPECT_EQ(screen->getSelected(), kIron);
        EXPECT_FALSE(item(screen, kIron)->isBright()) << "the button stays chosen";
        EXPECT_TRUE(shows(screen->getLayerMessage(), 321));
        EXPECT_EQ(soundCount("fx/fx_coin.mp3"), 1);
        EXPECT_EQ(settings.getStringForKey("MYINFO", ""), record().saveText()) << "saved";
        // The coin sound is expected exactly once per pass, so the log has to be emptied before
        // the next case.
        audio.clearCalls();
        closeScreen();
    }
}

TEST_F(CenterResourceTest, TheExchangeTakesAwayExactlyTheHoldingItPaidFor) {
    constexpr int kCoal = 0;
    // 16'777'217 is the first whole number a 32-bit float cannot hold. A stock that passed through
    // one would come back changed and leave a unit behind or pay for the wrong count.
    const long long past24 = (1LL << 24) + 1;
    const long long max = Amount::kMax;
    struct Case {
        const char* name;
        std::vector<long long> before;  // planets 0 to 4
        std::vector<long long> after;
    };
    // The third case adds up to 10^17 + 1, which is beyond what a double holds exactly. The fourth
    // reaches kMax without passing it. In the last, three holdings of kMax pay for one kMax, a
    // third of it from each, so two thirds of 999'999'999'999'999'999 stay on each of the three
    // planets and the empty ones stay at zero.
    const Case cases[] = {
        {"past 2^24 units on one planet", {past24, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"past 2^24 units on every planet", {past24, past24 + 1, past24 + 2, past24 + 3, past24 + 4}, {0, 0, 0, 0, 0}},
        {"a hundred thousand trillion and one", {60'000'000'000'000'001, 0, 40'000'000'000'000'000, 0, 0}, {0, 0, 0, 0, 0}},
        {"the largest stock over two planets", {max - 1, 0, 0, 0, 1}, {0, 0, 0, 0, 0}},
        // The holding counts, and is paid, up to the largest amount; what lies beyond stays.
        {"more than the largest stock in all", {max, max, 0, 0, max},
         {666'666'666'666'666'666, 666'666'666'666'666'666, 0, 0, 666'666'666'666'666'666}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int planet = 0; planet < 5; ++planet) record().setResourceQt(planet, kCoal, c.before[planet]);
        record().info.coin = 0;
        // Read before the exchange, because afterwards the stock it is paid for has gone.
        const int64_t held = record().getAllPlanetResourceQt(kCoal);
        LayerResource* screen = openExchange();
        ASSERT_NE(screen, nullptr);
        tap(item(screen, kCoal));
        exchange(screen);
        std::vector<long long> after;
        for (int planet = 0; planet < 5; ++planet) after.push_back(record().getResourceQt(planet, kCoal));
        EXPECT_EQ(after, c.after);
        // With the coins started at zero the balance is the payment itself. No refinery is set up
        // here, so the expected sum has no further factor.
        EXPECT_EQ(record().info.coin, Amount::multiply(held, salePrice(kCoal)));
        const std::string shown = stockShown(screen, kCoal);
        EXPECT_EQ(shown, countInUnitOf(record().getAllPlanetResourceQt(kCoal), shown));
        seconds(2.2);
        closeScreen();
    }
}

TEST_F(CenterResourceTest, ASecondExchangeIsRefusedWithTheMineralOrOopartsText) {
    struct Case {
        int id;
        int done, refused;
    };
    // Ids from 12 on are ooparts, which have texts of their own.
    const Case cases[] = {{0, 321, 323}, {11, 321, 323}, {12, 322, 324}, {17, 322, 324}};
    for (const Case& c : cases) {
        SCOPED_TRACE("resource " + std::to_string(c.id));
        record().setResourceQt(1, c.id, 4);
        LayerResource* screen = openExchange();
        ASSERT_NE(screen, nullptr);
        tap(item(screen, c.id));
        exchange(screen);
        EXPECT_TRUE(shows(screen->getLayerMessage(), c.done));
        // Coins and saved text are remembered after the paid exchange, so the comparisons below
        // measure the refusal alone. The coins also carry over from case to case, which rules out
        // a fixed number.
        const int64_t coins = record().info.coin;
        const std::string saved = settings.getStringForKey("MYINFO", "");
        seconds(2.2);  // the message goes

        // The first exchange emptied the detail. Tapping the same resource, still the chosen one,
        // brings back the price, now for a stock of zero, and the button for the second try.
        tap(item(screen, c.id));
        EXPECT_EQ(valueShown(screen), "0");
        exchange(screen);
        EXPECT_TRUE(shows(screen->getLayerMessage(), c.refused));
        EXPECT_FALSE(shows(screen->getLayerMessage(), c.done)) << "the first message has gone";
        EXPECT_EQ(record().info.coin, coins);
        // The count covers both tries: the one sound belongs to the first.
        EXPECT_EQ(soundCount("fx/fx_coin.mp3"), 1) << "the refusal pays nothing";
        EXPECT_EQ(settings.getStringForKey("MYINFO", ""), saved) << "and saves nothing";
        audio.clearCalls();
        seconds(2.2);
        closeScreen();
    }
}
