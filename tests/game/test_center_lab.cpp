// The research centre's lab: prices and refusals, steps, stacks and the miners' chain, bought by touch and checked by the rules alone.
#include "CenterFixture.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "data/LabData.h"
#include "player/LabRules.h"
#include "player/MyInfoData.h"
#include "player/MyLab.h"
#include "upgrade/LayerLab.h"
#include "widgets/LayerUI.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Picture names that a test compares with the normal picture of a lab item. The available picture
// also stands for a researched item that has run out of charges, so it does not by itself prove
// the state.
constexpr const char* kAvailable = "labb_lab01.png";
constexpr const char* kResearched = "labb_lab03.png";
constexpr const char* kLocked = "labb_lab04.png";

// Fixture for the lab tests. A test writes states and money straight into the player's record,
// opens the lab, touches it, then compares the screen with the same record and with the loaded
// research table. Changes to the record made while the lab is open are followed by a reopen, so
// the screen is built from them.
class LabTest : public CenterTest {
protected:
    LabTest() { launch(); }

    // Hands out a reference into the live record, so writing through it changes what the game
    // itself reads. The pointer is not checked: the id must be one the record holds.
    MyLab& mine(int id) const { return *record().getLabData(id); }
    const LabBase& base(int id) const { return *Singleton<LabData>::instance()->getData(id); }
    // Level and count fall back to zero, so a call that gives only a state also wipes the progress
    // an earlier case left on that research.
    void set(int id, int state, int level = 0, int count = 0) const {
        mine(id).state = state;
        mine(id).level = level;
        mine(id).count = count;
    }
    // Replaces both balances rather than adding to them, so a test can check the exact remainder
    // after a purchase.
    void money(int64_t coins, int64_t stars) const {
        record().info.coin = coins;
        record().info.star = stars;
    }

    // The centre entered and its lab opened, as the player does it.
    LayerLab* openLab() {
        // The centre is entered only once; later calls open the lab again from the same centre.
        // Set the record before calling, because the lab takes its pictures and chain from it when
        // built.
        if (!center) enterCenter();
        lab = dynamic_cast<LayerLab*>(open(SceneCenter::kLab));
        return lab;
    }
    // Replaces the lab pointer with the newly opened screen, so an item or button fetched before
    // this call must be fetched again.
    void reopen() {
        closeScreen();
        openLab();
    }
    void select(int id) { tap(lab->getItem(id)); }
    // Touches the buy button and lets the message go by itself, so the next touch lands.
    void buy() {
        // The wait outlasts the message, so a test that wants to read the message must tap the
        // button itself and check before time passes.
        tap(lab->getBuyButton());
        seconds(2.5);
    }

    // The lab's own message layer, at 19000.
    const eng::Node* messages() const { return lab->getChildByTag(LayerLab::kMessageTag); }
    std::string picture(int id) const { return lab->getItem(id)->getNormalPicture(); }
    bool buyShown() const { return lab->getBuyButton()->isVisible(); }
    std::string priceShown() const {
        // The cast is not checked, so call this only while the button carries a price. The
        // currency lookup below gives an empty string instead when its icon is absent.
        return dynamic_cast<eng::TextAtlas*>(lab->getBuyButton()->getChildByTag(LayerLab::kBuyPriceTag))->getString();
    }
    std::string currencyShown() const {
        auto* icon = dynamic_cast<eng::ImageView*>(lab->getBuyButton()->getChildByTag(LayerLab::kBuyCurrencyTag));
        return icon ? icon->getPicture() : "";
    }
    std::string descShown() const {
        return dynamic_cast<eng::Text*>(lab->getPanel()->getChildByTag(LayerLab::kPanelDescTag))->getString();
    }
    std::string barNumber(int tag) const {
        auto* number = findTagged<eng::TextAtlas>(center->getLayerUI(), tag);
        return number ? number->getString() : "";
    }
    // Counts every write of the player record so far, not just the latest, so callers take the
    // number before an action and compare it afterwards.
    int saves() const {
        return static_cast<int>(std::count_if(settings.writes.begin(), settings.writes.end(),
                                              [](const RecordingSettings::Write& w) { return w.key == "MYINFO"; }));
    }
    // A stepped research's description with the value it should be formatted with.
    std::string described(int id, int value) const {
        // The description from the table serves as the format string and takes one integer; a text
        // over 511 characters would be cut.
        char text[512];
        std::snprintf(text, sizeof text, base(id).desc.c_str(), value);
        return text;
    }

    // Null until openLab runs, and null again if the opened screen is not a lab; the helpers above
    // use it unchecked.
    LayerLab* lab = nullptr;
};

// Each step is shown and paid in its own currency, not the research's (the last step's).
TEST_F(LabTest, EachStepIsPaidInTheCurrencyItShows) {
    const LabBase& refinery = base(Research::Refinery);
    // Entry 0 holds the value before any purchase, so entry 1 is the first step with a price:
    // going from level n to n + 1 costs the price of entry n + 1.
    const LabUpgradeBase& first = *refinery.upgrades.get(1);
    const LabUpgradeBase& last = *refinery.upgrades.get(4);
    // The shipped refinery changes currency on its last step, and the reader keeps that step's
    // currency as the research's: paying in it would charge the coin steps in stars.
    ASSERT_EQ(first.currency, 0);
    ASSERT_NE(last.currency, 0);
    ASSERT_NE(refinery.currency, 0);
    set(Research::Refinery, LabState::Available);
    // Exactly the coin price, and as many stars: charged in the wrong currency, the stars would go.
    money(first.price, first.price);
    ASSERT_NE(openLab(), nullptr);
    select(Research::Refinery);
    ASSERT_TRUE(buyShown());
    EXPECT_EQ(currencyShown(), "game_ui_coin.png");
    EXPECT_EQ(priceShown(), std::to_string(first.price));
    // Taken once the lab is open, so the difference covers the purchase alone.
    const int before = saves();
    buy();
    EXPECT_EQ(saves(), before + 1) << "the purchase is saved at once";
    EXPECT_EQ(record().info.coin, 0);
    EXPECT_EQ(record().info.star, first.price);
    EXPECT_EQ(mine(Research::Refinery).level, 1);
    EXPECT_EQ(barNumber(101), "0") << "the coin number was refreshed";

    // The last step, shown in stars, is paid in stars and leaves the coins alone.
    set(Research::Refinery, LabState::Researched, 3);
    // The stars match the price exactly and must end at 0, while the 5 coins are a marker that
    // must survive. At level 3 the next step is entry 4, the last.
    money(5, last.price);
    reopen();
    select(Research::Refinery);
    EXPECT_EQ(currencyShown(), "game_ui_star.png");
    EXPECT_EQ(priceShown(), std::to_string(last.price));
    buy();
    EXPECT_EQ(record().info.star, 0);
    EXPECT_EQ(record().info.coin, 5);
    EXPECT_EQ(mine(Research::Refinery).level, 4);
    EXPECT_EQ(barNumber(102), "0") << "the star number was refreshed";
}

// Covers a one-off, a stepped research and a stack, each once in coins and once in stars. The
// refusal message is 203 for coins and 204 for stars.
TEST_F(LabTest, RefusalsForWantOfCoinsOrStarsPayNothingAndChangeNothing) {
    struct Case {
        int id, state, level, count;
        bool stars;
        int message;
    } cases[] = {
        {Research::Cube, LabState::Available, 0, 0, false, 203},           // a one-off in coins
        {Research::MineralPurchase, LabState::Available, 0, 0, true, 204}, // a one-off in stars
        {Research::EngineAmplifier, LabState::Researched, 2, 0, false, 203},
        {Research::CargoAmplifier, LabState::Available, 0, 0, true, 204},
        {Research::AutoRepair, LabState::Researched, 0, 80, false, 203},   // the money is asked before the stack
        {Research::Cannon, LabState::Researched, 0, 40, true, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("research " + std::to_string(c.id));
        set(c.id, c.state, c.level, c.count);
        // The price depends on the state and level, so it is asked for only after they are set.
        // Taking it from the rule keeps amounts out of the case table.
        const LabRules::Price price = *LabRules::nextPrice(record(), *Singleton<LabData>::instance(), c.id);
        // The money given next depends on this currency, so a table that disagrees must stop the
        // test here. A coin case gets the price less 1 in coins and 1000 stars; a star case gets a
        // billion coins and the price less 1 in stars.
        ASSERT_EQ(price.stars, c.stars);
        // One short in the currency asked, and plenty of the other.
        money(c.stars ? 1000000000 : price.amount - 1, c.stars ? price.amount - 1 : 1000);
        const int64_t coins = record().info.coin, stars = record().info.star;
        openLab();
        select(c.id);
        const int before = saves();
        // Tapped directly instead of through buy, which would wait until the message had gone.
        tap(lab->getBuyButton());
        EXPECT_TRUE(shows(messages(), c.message));
        EXPECT_EQ(record().info.coin, coins);
        EXPECT_EQ(record().info.star, stars);
        EXPECT_EQ(mine(c.id).state, c.state);
        EXPECT_EQ(mine(c.id).level, c.level);
        EXPECT_EQ(mine(c.id).count, c.count);
        EXPECT_EQ(saves(), before);
        seconds(2.5);
        // Closing the lab makes the next case build it from its own state and level.
        closeScreen();
    }
}

TEST_F(LabTest, ASteppedResearchClimbsToItsLastStepThenHidesTheBuyButtonAndKeepsTheLastValue) {
    const LabBase& amp = base(Research::EngineAmplifier);
    // Entry 0 is the unbought value, so the last level is one less than the number of entries:
    // five entries would mean four purchases.
    const int last = static_cast<int>(amp.upgrades.size()) - 1;
    set(Research::EngineAmplifier, LabState::Available);
    money(1000000000, 0);
    openLab();
    select(Research::EngineAmplifier);
    EXPECT_EQ(picture(Research::EngineAmplifier), kAvailable);
    EXPECT_EQ(descShown(), described(Research::EngineAmplifier, amp.upgrades.get(0)->value));
    for (int step = 1; step <= last; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(buyShown());
        // Read before the tap, since the button moves on to the following step once this one is
        // bought.
        EXPECT_EQ(priceShown(), std::to_string(amp.upgrades.get(step)->price));
        tap(lab->getBuyButton());
        EXPECT_TRUE(shows(messages(), 326));
        seconds(2.5);
        EXPECT_EQ(mine(Research::EngineAmplifier).level, step);
        EXPECT_EQ(mine(Research::EngineAmplifier).state, LabState::Researched);
        EXPECT_EQ(picture(Research::EngineAmplifier), kResearched);
        // The description shows the value of the step now owned, not of the one on offer.
        EXPECT_EQ(descShown(), described(Research::EngineAmplifier, amp.upgrades.get(step)->value));
    }
    EXPECT_FALSE(buyShown());
    const int64_t coins = record().info.coin;
    tap(lab->getBuyButton());
    EXPECT_EQ(record().info.coin, coins) << "a hidden buy button takes no touch";
    EXPECT_EQ(mine(Research::EngineAmplifier).level, last);

    // Built again, the lab still shows the last step's value.
    reopen();
    select(Research::EngineAmplifier);
    EXPECT_FALSE(buyShown());
    EXPECT_EQ(descShown(), described(Research::EngineAmplifier, amp.upgrades.get(last)->value));
}

TEST_F(LabTest, TimesAreDescribedInWholeHoursAndWholeMinutes) {
    // The shipped steps are whole hours and minutes; the screen must truncate what is not.
    struct Case {
        int id, seconds, shown;
    } cases[] = {
        {Research::CargoAmplifier, 10800, 3},
        {Research::CargoAmplifier, 7199, 1},
        {Research::Collector, 1200, 20},
        {Research::Collector, 359, 5},
        {Research::EngineAmplifier, 45, 45},
    };
    LabData& table = *Singleton<LabData>::instance();
    // Hours for the cargo amplifier: 7199 / 3600 is just under 2 and shows 1. Minutes for the
    // collector: 359 / 60 is just under 6 and shows 5. The engine amplifier stays in seconds, so
    // 45 shows 45.
    for (const Case& c : cases) {
        SCOPED_TRACE("research " + std::to_string(c.id) + " at " + std::to_string(c.seconds) + " s");
        set(c.id, LabState::Researched, 1);
        // Changes the loaded table in place, at the level the record was just given, and before
        // the lab opens so that the screen reads the new value.
        table.getUpgradeData(c.id, 1)->value = c.seconds;
        // The rule is checked apart from the screen, so a failure tells whether the conversion or
        // the display is wrong.
        EXPECT_EQ(LabRules::descValue(table, mine(c.id), c.id), c.shown);
        openLab();
        select(c.id);
        EXPECT_EQ(descShown(), described(c.id, c.shown));
        closeScreen();
    }
}

// Each case starts at 60, so one purchase of twenty reaches exactly 80 and the next must be
// refused. The signed-out case buys the same way but counts no achievement.
TEST_F(LabTest, AStackTakesTwentyUpToEightyThenRefuses) {
    struct Case {
        int id;
        bool signedIn;
        const char* achievement;
    } cases[] = {{Research::AutoRepair, true, "GS_ID_26"}, {Research::Cannon, true, "GS_ID_27"}, {Research::Cannon, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE("research " + std::to_string(c.id) + (c.signedIn ? " signed in" : " signed out"));
        host.signedIn = c.signedIn;
        // The host's calls add up over the cases, so they are cleared for the counts below to
        // cover this one alone.
        host.calls.clear();
        set(c.id, LabState::Researched, 0, 60);
        money(1000000000, 1000000);
        const int64_t price = base(c.id).price;
        openLab();
        select(c.id);
        buy();
        EXPECT_EQ(mine(c.id).count, 80);
        EXPECT_EQ(dynamic_cast<eng::TextAtlas*>(lab->getItem(c.id)->getChildByTag(LayerLab::kItemCountTag))->getString(), "80");
        // A currency of zero means coins and anything else means stars; the same test picks the
        // starting balance in the next check.
        const int64_t left = base(c.id).currency ? record().info.star : record().info.coin;
        EXPECT_EQ(left, (base(c.id).currency ? 1000000 : 1000000000) - price);
        EXPECT_EQ(host.count("incrementAchievement"), c.achievement ? 1 : 0);
        if (c.achievement) {
            ASSERT_FALSE(host.calls.empty());
            EXPECT_EQ(host.calls.back().text, c.achievement);
        }

        ASSERT_TRUE(buyShown()) << "a full stack still shows its price";
        const int64_t coins = record().info.coin, stars = record().info.star;
        // Plenty of both currencies is left, so message 205 can only come from the full stack, not
        // from want of money.
        tap(lab->getBuyButton());
        EXPECT_TRUE(shows(messages(), 205));
        EXPECT_EQ(mine(c.id).count, 80);
        EXPECT_EQ(record().info.coin, coins);
        EXPECT_EQ(record().info.star, stars);
        EXPECT_EQ(host.count("incrementAchievement"), c.achievement ? 1 : 0);
        seconds(2.5);
        closeScreen();
    }
}

TEST_F(LabTest, ChargeResearchesWithNoChargeLeftKeepTheAvailablePicture) {
    struct Case {
        int id, state, count;
        const char* shown;
    } cases[] = {
        {Research::AutoRepair, LabState::Researched, 0, kAvailable},
        {Research::Cannon, LabState::Researched, 0, kAvailable},
        {Research::AutoRepair, LabState::Researched, 20, kResearched},
        {Research::Cannon, LabState::Available, 0, kAvailable},
        {Research::Cannon, LabState::Locked, 0, kLocked},
        {Research::Weather, LabState::Researched, 0, kResearched},  // the count matters only for 13 and 14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("research " + std::to_string(c.id) + " state " + std::to_string(c.state) + " count " + std::to_string(c.count));
        set(c.id, c.state, 0, c.count);
        openLab();
        EXPECT_EQ(picture(c.id), c.shown);
        closeScreen();
    }
}

TEST_F(LabTest, AMinerBoughtWithCoinsOpensTheNextOnlyWhenTheLabIsBuiltAgain) {
    // The behaviour tested here belongs to a coin price; a miner sold for stars opens its
    // successor at once, as the next test shows.
    ASSERT_EQ(base(16).currency, 0);
    set(15, LabState::Researched);
    set(16, LabState::Available);
    set(17, LabState::Locked);
    money(base(16).price, 0);
    openLab();
    select(16);
    tap(lab->getBuyButton());
    EXPECT_TRUE(shows(messages(), 325));
    seconds(2.5);
    EXPECT_EQ(mine(16).state, LabState::Researched);
    EXPECT_EQ(picture(16), kResearched);
    EXPECT_FALSE(buyShown()) << "a one-off is bought once";
    // The purchase alone leaves 17 locked, in the record as well as on the screen.
    EXPECT_EQ(mine(17).state, LabState::Locked);
    EXPECT_EQ(picture(17), kLocked);

    reopen();
    EXPECT_EQ(mine(17).state, LabState::Available);
    EXPECT_EQ(picture(17), kAvailable);
    EXPECT_EQ(lab->getItem(17)->getChildByTag(LayerLab::kItemLockTag), nullptr);
    // 17 is now available but not bought, so the chain stops there.
    EXPECT_EQ(mine(18).state, LabState::Locked) << "only the miner after a bought one opens";
}

TEST_F(LabTest, AMinerBoughtWithStarsOpensTheNextAtOnce) {
    // No shipped miner is sold for stars: the shipped table with miner 16's price in stars.
    std::vector<std::string> lines = readLines(std::string(BEDROCKLY_ASSETS_DIR) + "/lab_info_en.dat");
    // The search starts past the first two lines and wants a line "16" followed by "0", because a
    // lone 16 could be some other number in the table.
    size_t at = 2;
    while (at < lines.size() && !(lines[at] == "16" && lines[at + 1] == "0")) ++at;
    // Fails both when the entry was not found and when its currency and price lines would lie past
    // the end.
    ASSERT_LT(at + 5, lines.size());
    // Counted from the id line, the fourth line after it is the currency and the fifth the price:
    // any nonzero currency means stars, here 30 of them.
    lines[at + 4] = "1";
    lines[at + 5] = "30";
    writeLines(dir.file("lab_stars.dat"), lines);
    // The edited copy is read into the shared table before the lab opens; the shipped file itself
    // is left as it was.
    ASSERT_TRUE(Singleton<LabData>::instance()->readLabFile(files, "lab_stars.dat"));

    set(15, LabState::Researched);
    set(16, LabState::Available);
    set(17, LabState::Locked);
    money(0, 30);
    openLab();
    select(16);
    EXPECT_EQ(currencyShown(), "game_ui_star.png");
    buy();
    EXPECT_EQ(record().info.star, 0);
    // Checked without a reopen, unlike the coin purchase: record, picture, lock and icon must all
    // change on the open screen.
    EXPECT_EQ(mine(17).state, LabState::Available);
    EXPECT_EQ(picture(17), kAvailable);
    EXPECT_EQ(lab->getItem(17)->getChildByTag(LayerLab::kItemLockTag), nullptr);
    EXPECT_EQ(lab->getItem(17)->getChildByTag(LayerLab::kItemIconTag)->getOpacity(), 255);
    select(17);
    EXPECT_EQ(lab->getSelected(), 17) << "the opened miner can be chosen and bought";
    EXPECT_TRUE(buyShown());
}

// Runs the rule alone, with no lab open. The states are 0 for locked, 1 for available and 2 for
// researched. With 2, 2, 2, 0, 0 the bought 17 opens 18, but 19 stays locked because 18 is only
// available.
TEST_F(LabTest, TheChainFixUpOpensOnlyTheMinerAfterABoughtOne) {
    struct Case {
        int states[5];   // researches 15 to 19 before
        int expect[5];   // and after
    } cases[] = {
        {{2, 0, 0, 0, 0}, {2, 1, 0, 0, 0}},
        {{2, 2, 2, 0, 0}, {2, 2, 2, 1, 0}},
        {{0, 0, 2, 0, 1}, {0, 0, 2, 1, 1}},  // a miner opened by a quest, its predecessor locked
        {{2, 2, 2, 2, 0}, {2, 2, 2, 2, 1}},
        {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},  // available is not bought
    };
    for (const Case& c : cases) {
        // Sets all five miners each time, so nothing carries over from the case before.
        for (int i = 0; i < 5; ++i) set(15 + i, c.states[i]);
        LabRules::fixChain(record());
        for (int i = 0; i < 5; ++i) EXPECT_EQ(mine(15 + i).state, c.expect[i]) << "research " << 15 + i;
    }
}

TEST_F(LabTest, TheLabOpensOnResearchZeroAndLockedResearchesAreShownButNotSelected) {
    set(Research::Cube, LabState::Available);
    set(Research::EarlyWarning, LabState::Locked);
    openLab();
    // Built with the centre, the lab showed research 0 first.
    EXPECT_EQ(lab->getSelected(), Research::Cube);
    EXPECT_TRUE(buyShown());
    EXPECT_EQ(priceShown(), std::to_string(base(Research::Cube).price));
    select(Research::EarlyWarning);
    EXPECT_TRUE(showsText(lab->getPanel(), base(Research::EarlyWarning).name));
    // The panel now describes a research other than the selected one, so a visible button would
    // offer a purchase that does not match the text.
    EXPECT_FALSE(buyShown());
    EXPECT_EQ(lab->getSelected(), Research::Cube);
    EXPECT_EQ(picture(Research::EarlyWarning), kLocked);
    EXPECT_NE(lab->getItem(Research::EarlyWarning)->getChildByTag(LayerLab::kItemLockTag), nullptr);
}

}  // namespace
