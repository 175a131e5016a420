// The star shop and its purchase dialog as the player meets them: the packs, the store's answers, what is credited, saved and logged, and when the star number changes.
#include "CenterFixture.h"
#include "SceneGameFixture.h"

#include "bridge/OrinaxNative.h"
#include "center/LayerShop.h"
#include "center/buyPop.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Util.h"
#include "data/GlobalString.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "scenes/SceneMap.h"
#include "widgets/LayerExit.h"
#include "widgets/LayerUI.h"

#include "engine/ProgressTimer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Plays a purchase through from the pack's button to the credited stars, with the test taking the
// part of the store. A tap in the shop opens the dialog, its buy item sends a request that the
// recording host keeps, and answer() posts the store's reply through the same entry point the host
// uses. The dialog acts on the reply in the frames after it, and the tests then look at the label,
// the star balance, the history and the writes to the settings. Counters and balances run on
// through a test, so most checks compare with a value taken beforehand or clear the host's calls
// first.
class CenterShopTest : public WithMiningScreen<CenterTest> {
protected:
    // Every test starts with the shop already open in the centre. EXPECT is used because gtest's
    // ASSERT macros cannot be used in a constructor.
    CenterShopTest() {
        launch();
        enterCenter();
        shop = dynamic_cast<LayerShop*>(open(SceneCenter::kShop));
        EXPECT_NE(shop, nullptr);
    }

    // The pack's buy button touched: its dialog, or null.
    buyPop* openPack(int index) {
        tap(shop->getBoard()->getChildByTag(LayerShop::kBuyButtonTag + index));
        return shop->getBuyPop();
    }
    // The pack bought up to the store's request.
    buyPop* request(int index) {
        // The dialog is handed back in its waiting state, with no answer posted yet. Null means
        // that no dialog opened, and the callers check for it.
        buyPop* dialog = openPack(index);
        if (dialog) tap(dialog->getBuyItem());
        return dialog;
    }
    // What the host's entry point posts, then the moment the dialog takes to act on it.
    void answer(int type, int status, const std::string& message = "") {
        // The tests use type 0 for a purchase. Status 1 credits the stars, status 0 is a refusal
        // that may bring its own text, and 2 is a cancel. The frames matter: a posted answer has
        // no effect until the dialog has had its turn.
        OrinaxNative::receivePaymentMessage(type, status, message);
        frames(2);
    }
    std::string starShown() const {
        auto* star = findTagged<eng::TextAtlas>(center->getLayerUI(), 102);
        return star ? star->getString() : "";
    }
    static std::string text(int n) {
        // The stored texts write a line break as "|n". It is turned into a real newline here so
        // that the result can be compared with what a label holds.
        return Util::replaceAll(Singleton<GlobalString>::instance()->getString(n), "|n", "\n");
    }
    static HistoryData& history() { return *Singleton<HistoryData>::instance(); }
    int recordWrites() const {
        // Counts the writes themselves, not changes of the value, so a second save of the same
        // record would show up too.
        return static_cast<int>(std::count_if(settings.writes.begin(), settings.writes.end(),
                                              [](const RecordingSettings::Write& w) { return w.key == "MYINFO"; }));
    }
    int unlocks(const std::string& id) const {
        return static_cast<int>(std::count_if(host.calls.begin(), host.calls.end(), [&](const HostCall& c) {
            // Matches the id as well as the method. The plain host.count of the method is used
            // next to it to catch an unlock of any other achievement.
            return c.method == "unlockAchievement" && c.text == id;
        }));
    }
    // In the result look: the ring gone, OK in place of buy, the menu listening again.
    static void expectResultLook(const buyPop* dialog) {
        EXPECT_FALSE(dialog->getRing()->isVisible());
        EXPECT_FALSE(dialog->getBuyItem()->isVisible());
        EXPECT_TRUE(dialog->getOkItem()->isVisible());
        EXPECT_TRUE(dialog->getMenu()->isEnabled());
        EXPECT_EQ(dialog->getState(), buyPop::State::Result);
    }

    // Set once in the constructor. openPack and request work on this shop only, so a test that
    // opens the shop of another screen has to go through that shop's own board.
    LayerShop* shop = nullptr;
};

TEST_F(CenterShopTest, EachRowShowsItsPackAndAsksTheStoreForItsOwnProduct) {
    // The row number is the pack's index everywhere: in the widget tags, in the dialog and in the
    // texts. The table needs a row for each of buyPop::kPacks, since the loop runs to that bound.
    const struct {
        int64_t stars;
        const char* product;
    } packs[] = {{1000, "drill_star_1"}, {3000, "drill_star_2"}, {6000, "drill_star_3"}, {12000, "drill_star_4"},
                 {25000, "drill_star_5"}};
    for (int i = 0; i < buyPop::kPacks; ++i) {
        SCOPED_TRACE("pack " + std::to_string(i));
        auto* number = dynamic_cast<eng::TextAtlas*>(shop->getBoard()->getChildByTag(LayerShop::kRowNumberTag + i));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(packs[i].stars));
        auto* button = dynamic_cast<eng::Button*>(shop->getBoard()->getChildByTag(LayerShop::kBuyButtonTag + i));
        ASSERT_NE(button, nullptr);
        // The texts run in step with the packs: 511 + i titles the button and 506 + i fills the
        // dialog, so pack 2 uses 513 and 508.
        EXPECT_EQ(button->getTitleText(), text(511 + i));

        buyPop* dialog = openPack(i);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getIndex(), i);
        EXPECT_EQ(dialog->getLabel()->getString(), text(506 + i));
        EXPECT_FALSE(dialog->getRing()->isVisible());
        EXPECT_FALSE(dialog->getOkItem()->isVisible());

        // Cleared for each pack, so that the count of one and the last call below both belong to
        // this request.
        host.calls.clear();
        tap(dialog->getBuyItem());
        ASSERT_EQ(host.count("nativeBuyItem"), 1);
        const std::string& sent = host.calls.back().text;
        // Product id, key, extra, one a line: the shop sends no extra.
        EXPECT_EQ(sent.substr(0, sent.find('\n')), packs[i].product);
        // With an empty extra nothing follows the second line break, so the text ends in it.
        EXPECT_EQ(sent.back(), '\n');
        // OK is hidden until there is a result. A cancel brings it up without crediting anything,
        // and the dialog can be closed for the next pack.
        answer(0, 2);
        tap(dialog->getOkItem());
        EXPECT_EQ(shop->getBuyPop(), nullptr);
    }
}

TEST_F(CenterShopTest, PackFourAddsExactly25000StarsSavesAndLogsOneEntryOfKindTwo) {
    const int64_t before = record().info.star;
    const int entries = history().size();
    buyPop* dialog = request(4);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getRing()->isVisible());
    EXPECT_EQ(record().info.star, before) << "nothing before the store answers";
    // Taken after the request, so the one write expected below is the one the answer causes.
    const int writes = recordWrites();

    answer(0, 1);
    EXPECT_EQ(record().info.star, before + 25000);
    EXPECT_EQ(recordWrites(), writes + 1);
    // The new balance is looked for in the saved text, which shows that the stars were added
    // before the record was written and not after.
    EXPECT_NE(settings.getStringForKey("MYINFO", "").find(std::to_string(before + 25000)), std::string::npos);
    // Has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(history().size(), entries + 1);
    const History& entry = *history().entries().entries().back().second;
    EXPECT_EQ(entry.kind, 2);
    EXPECT_EQ(entry.value, 25000);
    EXPECT_EQ(entry.text, "Bought 25000 stars");
    // The thanks follow the pack's index from 501 up: 505 for pack 4, and 502 for pack 1 in the
    // last test.
    EXPECT_EQ(dialog->getLabel()->getString(), text(505));
    EXPECT_TRUE(dialog->getLabel()->isVisible());
    expectResultLook(dialog);
}

TEST_F(CenterShopTest, OnlyTheSmallestPackUnlocksItsAchievementAndOnlyWhenSignedIn) {
    // Pack 0 appears twice, signed in and signed out, so the sign-in is the only difference
    // between one unlock and none. The other packs are all signed in, which leaves the pack as the
    // only reason for their zero.
    const struct {
        int pack;
        bool signedIn;
        int unlocks;
    } cases[] = {{0, true, 1}, {0, false, 0}, {1, true, 0}, {2, true, 0}, {3, true, 0}, {4, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("pack " + std::to_string(c.pack) + (c.signedIn ? " signed in" : " signed out"));
        host.signedIn = c.signedIn;
        host.calls.clear();
        buyPop* dialog = request(c.pack);
        ASSERT_NE(dialog, nullptr);
        answer(0, 1);
        EXPECT_EQ(unlocks("GS_ID_25"), c.unlocks);
        EXPECT_EQ(host.count("unlockAchievement"), c.unlocks) << "no other achievement either";
        // Closes the result, so that the next pass opens a fresh dialog from the shop's board.
        tap(dialog->getOkItem());
    }
}

TEST_F(CenterShopTest, WhileWaitingOnlyTheCloseReactsAndNothingUnderTheDialog) {
    buyPop* dialog = request(1);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getState(), buyPop::State::Waiting);
    tap(dialog->getBuyItem());
    // The next row's button lies under the dialog's shade.
    tap(shop->getBoard()->getChildByTag(LayerShop::kBuyButtonTag + 2));
    // Still the one request made by request(1): neither the second tap on buy nor the tap on the
    // row beneath has sent another.
    EXPECT_EQ(host.count("nativeBuyItem"), 1);
    EXPECT_EQ(shop->getBuyPop(), dialog) << "neither closed nor replaced";
    EXPECT_EQ(dialog->getState(), buyPop::State::Waiting);
    EXPECT_TRUE(dialog->getRing()->isVisible());

    // The player gives up waiting: the dialog goes, and a late answer finds nothing to pay.
    const int64_t stars = record().info.star;
    tap(dialog->getCloseItem());
    EXPECT_EQ(shop->getBuyPop(), nullptr);
    // This is an answer that would credit 3000 stars to a waiting dialog. Closing has ended that
    // wait, so the balance must stay as it was.
    answer(0, 1);
    EXPECT_EQ(record().info.star, stars);
}

TEST_F(CenterShopTest, AStoreThatNeverAnswersEndsTheWaitAsACancelAfterAMinute) {
    const int64_t stars = record().info.star;
    const int entries = history().size();
    const int writes = recordWrites();
    buyPop* dialog = request(3);
    ASSERT_NE(dialog, nullptr);
    // One second short of the limit, then 1.5 more, which ends half a second past it. The two
    // checks together pin the timeout to that short span.
    seconds(buyPop::kStoreWaitSeconds - 1);
    EXPECT_EQ(dialog->getState(), buyPop::State::Waiting) << "a slow store still has its time";
    EXPECT_TRUE(dialog->getRing()->isVisible());
    seconds(1.5);
    expectResultLook(dialog);
    EXPECT_EQ(dialog->getLabel()->getString(), text(500));
    EXPECT_EQ(record().info.star, stars);
    EXPECT_EQ(history().size(), entries);
    EXPECT_EQ(recordWrites(), writes);
    // A success posted too late. The player has already been told of a cancel, so the result must
    // stand and nothing be credited.
    answer(0, 1);
    EXPECT_EQ(record().info.star, stars) << "an answer after the wait ended pays nothing";
    tap(dialog->getOkItem());
    EXPECT_EQ(shop->getBuyPop(), nullptr);

    // An answer in time stops the clock: the result it brought stays.
    dialog = request(0);
    ASSERT_NE(dialog, nullptr);
    answer(0, 0, "Your card was declined.");
    seconds(buyPop::kStoreWaitSeconds + 1);
    EXPECT_EQ(dialog->getLabel()->getString(), "Your card was declined.");
}

TEST_F(CenterShopTest, UnderTheExitPromptTheDialogTakesNoTouch) {
    buyPop* dialog = openPack(0);
    ASSERT_NE(dialog, nullptr);
    // The back key puts the exit prompt on the centre while the purchase dialog stays open below
    // it.
    director.keyReleased(eng::KeyCode::Back);
    auto* prompt = dynamic_cast<LayerExit*>(center->getChildByTag(LayerExit::kTag));
    ASSERT_NE(prompt, nullptr);
    tap(dialog->getBuyItem());
    tap(dialog->getCloseItem());
    EXPECT_EQ(host.count("nativeBuyItem"), 0);
    // The same dialog is still there, so the tap on its close item did not get through either.
    EXPECT_EQ(shop->getBuyPop(), dialog);

    // The prompt's handler is called directly with the end of a touch. Only its going away matters
    // here, and the buy tap after it shows that the dialog was held back, not broken.
    prompt->clickCancel(nullptr, eng::TouchEventType::Ended);
    tap(dialog->getBuyItem());
    EXPECT_EQ(host.count("nativeBuyItem"), 1) << "the prompt gone, the dialog listens again";
}

TEST_F(CenterShopTest, TheStarNumberChangesOnlyOnceTheDialogIsClosed) {
    for (const bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "close");
        // Read again in each pass, because the second purchase starts from the number the first
        // one left.
        const std::string shownBefore = starShown();
        buyPop* dialog = request(0);
        ASSERT_NE(dialog, nullptr);
        answer(0, 1);
        // The record already holds the new stars at this point; the bar catches up when the dialog
        // closes.
        EXPECT_EQ(starShown(), shownBefore) << "still the old number under the open dialog";
        tap(byOk ? dialog->getOkItem() : dialog->getCloseItem());
        EXPECT_EQ(shop->getBuyPop(), nullptr);
        EXPECT_EQ(starShown(), std::to_string(record().info.star));
        // Without this the check above would also pass if no stars had been credited at all.
        EXPECT_NE(starShown(), shownBefore);
    }
}

TEST_F(CenterShopTest, TheMapsAndTheMiningScreensStarNumbersFollowAPurchaseToo) {
    // Each screen opened as a change of scene would open it: its shop, and the number it shows.
    struct Opened {
        LayerShop* shop;
        const eng::TextAtlas* star;
    };
    // Each opening is stored as a function and runs only in its own pass, so the map's purchase is
    // finished before the mining screen is entered.
    const struct {
        const char* name;
        std::function<Opened()> open;
    } screens[] = {
        {"map",
         [&]() -> Opened {
             EXPECT_TRUE(director.getArmatureDataManager().addArmatureFileInfo("mainmap.ExportJson"));
             gTutoMap = 0;  // no card over the bar
             auto* map = enterScene<SceneMap>();
             tap(map->getTouchGroup()->getWidgetByTag(SceneMap::kStarArea));
             return {map->getLayerShop(), findTagged<eng::TextAtlas>(map, SceneMap::kStarNumber)};
         }},
        {"mining screen",
         [&]() -> Opened {
             gTutoPalnet = 0;  // no planet card over the bar
             SceneGame* mining = enter();
             EXPECT_TRUE(land());
             tap(mining->getLayerUI()->getStarArea());
             return {dynamic_cast<LayerShop*>(mining->getChildByTag(SceneGame::kLayerShop)),
                     findTagged<eng::TextAtlas>(mining->getLayerUI(), 102)};
         }},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        const Opened opened = screen.open();
        ASSERT_NE(opened.shop, nullptr);
        ASSERT_NE(opened.star, nullptr);
        ASSERT_TRUE(opened.shop->isEnable());
        // The steps of request() are written out because the shop belongs to the opened screen and
        // not to the fixture.
        tap(opened.shop->getBoard()->getChildByTag(LayerShop::kBuyButtonTag + 3));
        buyPop* dialog = opened.shop->getBuyPop();
        ASSERT_NE(dialog, nullptr);
        tap(dialog->getBuyItem());
        answer(0, 1);
        // The answer has credited the record, but the bar must still show the old number. This
        // also proves that stars were added, so the equality after OK means something.
        EXPECT_NE(opened.star->getString(), std::to_string(record().info.star));
        tap(dialog->getOkItem());
        EXPECT_EQ(opened.star->getString(), std::to_string(record().info.star));
    }
}

TEST_F(CenterShopTest, AFailedPurchaseShowsWhyAndCreditsNothing) {
    // Only a refusal with a text shows the store's words. An empty text falls back to 500, and the
    // cancel brings a message on purpose to show that it is not displayed.
    const struct {
        const char* name;
        int status;
        std::string message;
        std::string shown;
    } cases[] = {
        {"refused with the store's text", 0, "Your card was declined.", "Your card was declined."},
        {"refused without a text", 0, "", text(500)},
        {"cancelled", 2, "ignored", text(500)},
        {"an unknown status", -1, "", text(500)},
    };
    // Taken once for all cases: since none of them may credit, log or save, the values must hold
    // through the whole loop.
    const int64_t stars = record().info.star;
    const int entries = history().size();
    const int writes = recordWrites();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buyPop* dialog = request(2);
        ASSERT_NE(dialog, nullptr);
        answer(0, c.status, c.message);
        EXPECT_EQ(dialog->getLabel()->getString(), c.shown);
        expectResultLook(dialog);
        EXPECT_EQ(record().info.star, stars);
        EXPECT_EQ(history().size(), entries);
        EXPECT_EQ(recordWrites(), writes);
        tap(dialog->getOkItem());
        EXPECT_EQ(shop->getBuyPop(), nullptr) << "the player can leave it";
    }
}

TEST_F(CenterShopTest, AnAnswerOfAnotherTypeEndsTheDialogWithItsMenuBack) {
    const int64_t stars = record().info.star;
    buyPop* dialog = request(0);
    ASSERT_NE(dialog, nullptr);
    // Status 1 would be a success for type 0. Sent with type 7 it must end the wait like a
    // failure, so the type is checked before anything is credited.
    answer(7, 1);
    expectResultLook(dialog);
    EXPECT_EQ(dialog->getLabel()->getString(), text(500));
    EXPECT_EQ(record().info.star, stars);
    // Leaves by the close item, where the failure cases leave by OK: both work in the result look.
    tap(dialog->getCloseItem());
    EXPECT_EQ(shop->getBuyPop(), nullptr);
}

TEST_F(CenterShopTest, AStoreThatAnswersTwiceOrUnaskedIsPaidOnce) {
    const int64_t stars = record().info.star;
    const int entries = history().size();
    buyPop* dialog = openPack(1);
    ASSERT_NE(dialog, nullptr);
    // The dialog is open but nothing has been bought yet, so the answer has to be dropped and the
    // offer stay as it is.
    answer(0, 1);
    EXPECT_EQ(dialog->getState(), buyPop::State::Offer) << "no request, no purchase";
    EXPECT_EQ(record().info.star, stars);

    tap(dialog->getBuyItem());
    // The repeat comes before the dialog has acted on the first, and again after it.
    OrinaxNative::receivePaymentMessage(0, 1, "");
    // Two successes are posted before a frame runs, so the dialog may find both at once. Guarding
    // only against an answer after the result would let the second through here.
    OrinaxNative::receivePaymentMessage(0, 1, "");
    frames(2);
    answer(0, 1);
    // Four successes were posted in all, one unasked and three after the request, and they add up
    // to a single 3000 and a single history entry.
    EXPECT_EQ(record().info.star, stars + 3000);
    EXPECT_EQ(history().size(), entries + 1);
    // Nor does a failure after it take the success back.
    answer(0, 0, "late refusal");
    EXPECT_EQ(dialog->getLabel()->getString(), text(502));
}

}  // namespace
