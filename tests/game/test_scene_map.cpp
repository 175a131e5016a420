// The planet map as the player meets it: planets and their conditions, the save button, the way to the mining screen and back and the free-star video.
#include "SceneGameFixture.h"

#include "bridge/GameServiceHost.h"
#include "bridge/JniHelpers.h"
#include "bridge/OrinaxNative.h"
#include "core/Amount.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "data/GlobalString.h"
#include "data/QuestData.h"
#include "widgets/LayerMessage.h"
#include "widgets/LayerUI.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "player/QuestRules.h"
#include "widgets/LayerExit.h"
#include "scenes/LayerVungle.h"
#include "scenes/LayerConf.h"
#include "scenes/SceneMap.h"

#include "engine/Clock.h"
#include "engine/SceneQuery.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// Plays the planet map on a hand-set clock, against a host and a settings store that keep what
// they were asked. MapServices supplies the clock and host, enterMap() builds a new screen, and
// taps and stepped frames drive it. Results are read back from the player's record, the stored
// settings, the host's call list and the labels on the screen. Two times run side by side:
// seconds() moves the screen's own timers, while the reward wait follows the clock, which stays
// put until advance(). CTIME, ADSTAR, ISADVIEW and the notice values are globals, so they carry
// over from one map to the next inside a test.
constexpr int64_t kNow = 1'800'000'000;

// The host's ad network as a test plays it: it counts the requests, and answers a load with
// "ready" at once while `adsReady` is on; the test posts every other answer itself.
class AdHost final : public GameServiceHost {
public:
    // Answers the sign-in question before anything is recorded, so "isSignedIn" never shows up in
    // `calls`. All other methods are recorded first and then reported as handled.
    bool callStatic(const HostCall& call, bool* returned) override {
        if (call.method == "isSignedIn") {
            if (returned) *returned = signedIn;
            return true;
        }
        // An entry is the method, then its text if there is one, and for submitScore the number as
        // well: "nativeGetVad" stays bare, while a score reads like "submitScore GS_ID_00 300".
        // The expectations below compare these strings letter for letter, so a change of format
        // has to be made in both places.
        calls.push_back(call.method + (call.text.empty() ? "" : " " + call.text) +
                        (call.method == "submitScore" ? " " + std::to_string(call.number) : ""));
        // The ready report goes out before this call returns, so the asking code must be able to
        // take an answer while its own request is still on the stack.
        if (call.method == "nativeGetVad" && adsReady) OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdReady, 0, "");
        return true;
    }
    // Compares whole entries, not method names: a call recorded with a text is found only by the
    // method and text together. That is why the score test searches by prefix when it wants to
    // rule out any submission.
    int count(const std::string& method) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), method));
    }
    bool signedIn = false;
    bool adsReady = true;
    std::vector<std::string> calls;
};

// A store in front of the fixture's that refuses writes of keys beginning with a prefix, as a
// disk that fills up part-way through a save would.
class PartlyFailingStore final : public eng::SettingsStore {
public:
    explicit PartlyFailingStore(eng::SettingsStore& inner) : inner_(inner) {}
    int getIntegerForKey(const std::string& k, int d) override { return inner_.getIntegerForKey(k, d); }
    int64_t getInt64ForKey(const std::string& k, int64_t d) override { return inner_.getInt64ForKey(k, d); }
    std::string getStringForKey(const std::string& k, const std::string& d) override { return inner_.getStringForKey(k, d); }
    // The refusal comes first in the &&, so a refused write never reaches the store behind and
    // leaves no trace there. Reads are passed on even for refused keys.
    bool setIntegerForKey(const std::string& k, int v) override { return !fails(k) && inner_.setIntegerForKey(k, v); }
    bool setInt64ForKey(const std::string& k, int64_t v) override { return !fails(k) && inner_.setInt64ForKey(k, v); }
    bool setStringForKey(const std::string& k, const std::string& v) override {
        return !fails(k) && inner_.setStringForKey(k, v);
    }
    // Looks through all keys before passing anything on, so a batch is refused whole. With
    // `failing` set to "MYHOLD", a batch holding MYINFO and MYHOLD writes neither of them.
    bool setStrings(const std::vector<std::pair<std::string, std::string>>& values) override {
        for (const auto& value : values)
            if (fails(value.first)) return false;
        return inner_.setStrings(values);
    }
    std::string failing;

private:
    // rfind from position 0 can match only at the start of the key, which makes it a prefix test.
    // The check for empty is needed because an empty prefix matches every key; with it, a store
    // fresh from its constructor refuses nothing.
    bool fails(const std::string& key) const { return !failing.empty() && key.rfind(failing, 0) == 0; }
    // Borrowed, not owned: the store behind has to outlive this one.
    eng::SettingsStore& inner_;
};

// Outlives the fixture's director, which still holds the screen while it goes.
struct MapServices {
    eng::ManualClock clock;
    AdHost host;
};

// The order of the bases matters: MapServices comes first, so the clock and host are built before
// SceneGameTest and destroyed after it.
class SceneMapTest : public MapServices, public SceneGameTest {
protected:
    SceneMapTest() {
        clock.set(kNow);
        director.setClock(&clock);
        JniHelpers::setHost(&host);
        // No title screen has run its load list here, so the map's animation has to be registered
        // by hand before the first map is built. A constructor cannot use the ASSERT macros, which
        // return from the function, hence EXPECT.
        EXPECT_TRUE(director.getArmatureDataManager().addArmatureFileInfo("mainmap.ExportJson"));
        // Zero keeps the tutorial card away; the notice test sets 1 to bring it up.
        gTutoMap = 0;
    }
    // Runs before either base is torn down, so the bridge lets go of the host while the host still
    // exists.
    ~SceneMapTest() override { JniHelpers::setHost(nullptr); }

    // Builds the map as a change of scene does (the screen before goes first) and enters it.
    SceneMap* enterMap() { return enterScene<SceneMap>(&map); }
    // The running scene's first child, or null when there is no scene or it is empty. Tests use it
    // once the map has been replaced, when `map` no longer stands for what is on screen.
    const eng::Node* running() const {
        const eng::Scene* scene = director.getRunningScene();
        return scene && scene->getChildrenCount() ? scene->getChildren().front().get() : nullptr;
    }
    eng::Widget* widget(int tag) const { return map->getTouchGroup()->getWidgetByTag(tag); }
    // Whether a label anywhere on the screen shows string n.
    bool shows(int n) const {
        const std::string text = Singleton<GlobalString>::instance()->getString(n);
        return showsText(map, text);
    }
    // Searches the tree below root depth first for a label whose text is exactly the one given.
    // Visibility is not looked at, so a hidden label counts as shown, and a false answer means
    // that no such label is in the tree. The root itself is not compared.
    static bool showsText(const eng::Node* root, const std::string& text) {
        for (const auto& child : root->getChildren()) {
            if (const auto* label = dynamic_cast<const eng::Text*>(child.get()); label && label->getString() == text)
                return true;
            if (showsText(child.get(), text)) return true;
        }
        return false;
    }
    // Goes by the picture, not by isEnabled(): during the wait the button stays enabled, so that a
    // touch can be answered with a message, and only its picture tells that it is resting.
    bool buttonActive() const { return map->getVungleButton()->getNormalPicture() == "freestar00.png"; }
    LayerVungle* popup() const { return dynamic_cast<LayerVungle*>(map->getChildByTag(SceneMap::kLayerVungle)); }
    // Counts the writes of exactly this key, so writing the same value twice counts as two. This
    // is how the save tests tell one save from two.
    int writesOf(const std::string& key) const {
        return static_cast<int>(std::count_if(settings.writes.begin(), settings.writes.end(),
                                              [&](const RecordingSettings::Write& w) { return w.key == key; }));
    }

    SceneMap* map = nullptr;
};

// ---- planets --------------------------------------------------------------------------------

TEST_F(SceneMapTest, TheLastTwoPlanetsWaitForTheirDrillAndEngineLevels) {
    struct Case {
        int tag;
        int drillLevel;
        int engineLevel;
        bool enters;
        int refusal;
    };
    // Each planet gets a level just short of its need and one that just meets it: drill 4 against
    // 5, engine 9 against 10. The other level shows that it has no say: drill 20 does not make up
    // for engine 9, and drill 0 does not stop engine 10.
    const Case cases[] = {
        {SceneMap::kFirstPlanet + 3, 4, 0, false, 410},
        {SceneMap::kFirstPlanet + 3, 5, 0, true, 0},
        {SceneMap::kFirstPlanet + 4, 20, 9, false, 411},
        {SceneMap::kFirstPlanet + 4, 0, 10, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("planet area " + std::to_string(c.tag) + ", drill " + std::to_string(c.drillLevel) + ", engine " +
                     std::to_string(c.engineLevel));
        // Starting from planet 1 makes both outcomes visible, since the planets under test are 3
        // and 4: a refused touch leaves 1 standing, an accepted one overwrites it.
        record().info.planet = 1;
        record().info.drillLevel = c.drillLevel;
        record().info.engineLevel = c.engineLevel;
        ASSERT_NE(enterMap(), nullptr);
        // The sound count runs on over the cases, so the refusal is measured as one more than
        // before the tap.
        const int refusals = soundCount("fx/fx_cube1.mp3");
        tap(widget(c.tag));
        if (c.enters) {
            EXPECT_EQ(record().info.planet, c.tag - SceneMap::kFirstPlanet);
            EXPECT_NE(map->getChildByTag(SceneMap::kPlanetAnimation), nullptr);
            seconds(1.5);
            EXPECT_EQ(runningKind(), "SceneGame") << "the planet's animation leads into its mining screen";
        } else {
            EXPECT_EQ(record().info.planet, 1);
            EXPECT_EQ(map->getChildByTag(SceneMap::kPlanetAnimation), nullptr);
            EXPECT_EQ(soundCount("fx/fx_cube1.mp3"), refusals + 1);
            EXPECT_TRUE(shows(c.refusal));
            // The same wait that carries an accepted planet to its mining screen, so a change of
            // scene that was merely late would be noticed.
            seconds(1.5);
            EXPECT_EQ(runningKind(), "SceneMap");
        }
    }
}

TEST_F(SceneMapTest, TwoQuickPlanetTouchesStartOneAnimation) {
    ASSERT_NE(enterMap(), nullptr);
    tap(widget(SceneMap::kFirstPlanet + 2));
    tap(widget(SceneMap::kFirstPlanet + 1));
    EXPECT_EQ(record().info.planet, 2);
    EXPECT_EQ(soundCount("fx/fx_planetselect.mp3"), 1);
    int animations = 0;
    // Each comparison adds 0 or 1. Looking one child up by its tag could not reveal a second
    // animation, so the children are counted.
    for (const auto& child : map->getChildren()) animations += child->getTag() == SceneMap::kPlanetAnimation;
    EXPECT_EQ(animations, 1);
}

TEST_F(SceneMapTest, APlanetLeadsIntoItsMiningScreenAndTheTakeOffBackToTheMap) {
    ASSERT_NE(enterMap(), nullptr);
    tap(widget(SceneMap::kFirstPlanet + 2));
    seconds(1.5);
    auto* game = dynamic_cast<const SceneGame*>(running());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(record().info.planet, 2);
    // Both loops stop after 200 frames, so a ship that never lands cannot hang the test. The map
    // button is waited for separately because landing does not yet mean that it is visible.
    for (int i = 0; i < 200 && !game->isLanded(); ++i) director.stepFrame();
    for (int i = 0; i < 200; ++i) {
        eng::Widget* mapButton = game->getLayerUI()->getButton(SceneGame::kMapButton);
        if (mapButton && mapButton->isVisible()) break;
        director.stepFrame();
    }
    tap(game->getLayerUI()->getButton(SceneGame::kMapButton));
    seconds(3);
    EXPECT_EQ(runningKind(), "SceneMap");
    EXPECT_FALSE(director.isEnded());
}

TEST_F(SceneMapTest, TheSettingsButtonOpensTheSettingsAndTheirCloseButtonClosesThem) {
    ASSERT_NE(enterMap(), nullptr);
    tap(widget(SceneMap::kConfigButton));
    auto* conf = dynamic_cast<LayerConf*>(map->getChildByTag(SceneMap::kLayerConf));
    ASSERT_NE(conf, nullptr) << "no settings after the button";
    ASSERT_NE(conf->getCloseButton(), nullptr);
    EXPECT_TRUE(conf->getCloseButton()->isEnabled());
    EXPECT_FALSE(widget(SceneMap::kExitButton)->isVisible()) << "the exit button gives way to the settings";
    tap(conf->getCloseButton());
    // Closing does not destroy the layer: the test goes on using `conf`, and the second opening
    // must find the same object, its close button enabled again.
    EXPECT_FALSE(conf->getCloseButton()->isEnabled());
    EXPECT_TRUE(widget(SceneMap::kExitButton)->isVisible());
    // Opened again, the same settings come back with a close button that still works.
    tap(widget(SceneMap::kConfigButton));
    EXPECT_EQ(map->getChildByTag(SceneMap::kLayerConf), conf);
    tap(conf->getCloseButton());
    EXPECT_FALSE(conf->getCloseButton()->isEnabled());
}

// ---- save -----------------------------------------------------------------------------------

TEST_F(SceneMapTest, SaveShowsItsOverlayOnceAndAnotherSaveWorksAfterIt) {
    ASSERT_NE(enterMap(), nullptr);
    changeBothRecords();
    record().info.coin = 777;
    tap(widget(SceneMap::kSaveButton));
    ASSERT_NE(widget(SceneMap::kSaveOverlay), nullptr);
    EXPECT_TRUE(shows(824));
    tap(widget(SceneMap::kSaveButton));  // the overlay takes it
    // Calls the handler directly, past the overlay that catches touches, so the map's own guard is
    // tested too. The single write of each key counted below covers both extra attempts.
    map->clickSave(widget(SceneMap::kSaveButton), eng::TouchEventType::Ended);  // and the handler ignores it
    // The save runs in steps: string 824 at once, the write and string 825 within 0.55 s, and the
    // overlay gone by 0.9 s. Only after that is a further save accepted.
    seconds(0.55);
    EXPECT_TRUE(shows(825));
    EXPECT_EQ(writesOf("MYINFO"), 1);
    EXPECT_EQ(writesOf("MYHOLD"), 1);
    EXPECT_EQ(settings.getStringForKey("MYINFO", ""), record().saveText());
    seconds(0.35);
    EXPECT_EQ(widget(SceneMap::kSaveOverlay), nullptr);
    EXPECT_FALSE(map->isSaving());

    record().info.coin = 778;
    tap(widget(SceneMap::kSaveButton));
    seconds(0.55);
    EXPECT_EQ(writesOf("MYINFO"), 2);
}

TEST_F(SceneMapTest, ASaveThatFailsSaysSoAndTheMapPlaysOn) {
    PartlyFailingStore store(settings);
    for (const char* failing : {"MYINFO", "MYHOLD"}) {
        SCOPED_TRACE(failing);
        // Each round builds its map on the working store and switches to the failing one
        // afterwards, so only the save meets the refusals, not the entry.
        director.setSettings(&settings);
        ASSERT_NE(enterMap(), nullptr);
        store.failing = failing;
        director.setSettings(&store);
        changeBothRecords();
        tap(widget(SceneMap::kSaveButton));
        seconds(0.55);
        EXPECT_TRUE(shows(835));
        EXPECT_FALSE(shows(825));
        seconds(3);
        EXPECT_EQ(widget(SceneMap::kSaveOverlay), nullptr);
        EXPECT_EQ(runningKind(), "SceneMap");
        EXPECT_FALSE(director.isEnded());
        tap(widget(SceneMap::kFirstPlanet));
        EXPECT_NE(map->getChildByTag(SceneMap::kPlanetAnimation), nullptr) << "the map still answers";
    }
    // `store` is a local of this test, so the director must be turned back to the fixture's
    // settings before it goes out of scope.
    director.setSettings(&settings);
}

// ---- the free-star video ---------------------------------------------------------------------

TEST_F(SceneMapTest, AWatchedVideoPaysOnceAndStartsTheWait) {
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_EQ(host.count("nativeGetVad"), 1);
    // A stored time exactly one wait old counts as over, so the offer is open on the first visit.
    EXPECT_EQ(CTIME, kNow - 3600) << "a new player starts without a wait";
    ASSERT_TRUE(buttonActive());
    const int64_t stars = record().info.star;

    tap(map->getVungleButton());
    ASSERT_NE(popup(), nullptr);
    EXPECT_FALSE(map->getVungleButton()->isEnabled());
    tap(popup()->getViewButton());
    tap(popup()->getViewButton());
    EXPECT_EQ(host.count("nativeShowVad"), 1) << "a second touch while the video plays does nothing";
    tap(popup()->getCloseButton());
    EXPECT_NE(popup(), nullptr) << "nor does the close button";

    // Thirty seconds pass while the video plays, which tells the two possible starts of the wait
    // apart: it must run from the report at kNow + 30, not from the touch at kNow.
    clock.advance(30);
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdWatched, 0, "");
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(CTIME, kNow + 30);
    EXPECT_EQ(settings.getInt64ForKey("CTIME", 0), kNow + 30);
    // The wait is stored at once and the stars follow within 0.2 s, so there is a short time in
    // which the video is used up but not yet paid.
    EXPECT_EQ(record().info.star, stars) << "paid a moment later";
    seconds(0.2);
    EXPECT_EQ(record().info.star, stars + ADSTAR);
    EXPECT_NE(settings.getStringForKey("MYINFO", "").find(std::to_string(stars + ADSTAR)), std::string::npos);
    EXPECT_TRUE(showsText(map, "You received 10 stars!"));
    const auto* starNumber = findTagged<eng::TextAtlas>(map, SceneMap::kStarNumber);
    ASSERT_NE(starNumber, nullptr);
    EXPECT_EQ(starNumber->getString(), std::to_string(stars + ADSTAR)) << "the bar shows the stars paid";
    EXPECT_TRUE(map->getVungleButton()->isEnabled());
    EXPECT_FALSE(buttonActive());
    seconds(5);
    EXPECT_EQ(record().info.star, stars + ADSTAR) << "once per video";

    tap(map->getVungleButton());
    EXPECT_EQ(popup(), nullptr) << "resting during the wait";
    EXPECT_TRUE(shows(834));
}

TEST_F(SceneMapTest, OnlyTheVideoAskedForIsPaidAndOnlyOnce) {
    ASSERT_NE(enterMap(), nullptr);
    const int64_t stars = record().info.star;
    const int64_t rewardTime = CTIME;
    // Nobody asked: on the bare map, then with the offer up but its view button untouched.
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdWatched, 0, "");
    tap(map->getVungleButton());
    ASSERT_NE(popup(), nullptr);
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdWatched, 0, "");
    seconds(0.5);
    EXPECT_EQ(record().info.star, stars);
    EXPECT_EQ(CTIME, rewardTime) << "no wait started either";
    EXPECT_NE(popup(), nullptr) << "the offer stays for the player";

    // Asked for, then reported three times before the pay and once after it.
    tap(popup()->getViewButton());
    // Three reports land before the pay has been made and a fourth after it. The total must still
    // grow by a single ADSTAR, so one request is good for one payment however often it is
    // reported.
    for (int i = 0; i < 3; ++i) OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdWatched, 0, "");
    seconds(0.5);
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdWatched, 0, "");
    seconds(0.5);
    EXPECT_EQ(record().info.star, stars + ADSTAR);
}

TEST_F(SceneMapTest, AVideoPaidAtTheCeilingStillSaves) {
    ASSERT_NE(enterMap(), nullptr);
    // Three below the ceiling plus 25000 would overshoot by 24997; the total has to stop at kMax,
    // and the save must then hold that number.
    record().info.star = Amount::kMax - 3;
    ADSTAR = 25000;
    tap(map->getVungleButton());
    tap(popup()->getViewButton());
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdWatched, 0, "");
    seconds(0.2);
    EXPECT_EQ(record().info.star, Amount::kMax);
    EXPECT_NE(settings.getStringForKey("MYINFO", "").find(std::to_string(Amount::kMax)), std::string::npos)
        << "a total past the ceiling would have been refused by the save";
    // ADSTAR is a global, so it is put back by hand for whatever reads it next.
    ADSTAR = 10;
}

TEST_F(SceneMapTest, TheWaitHoldsAcrossARestartAndEndsWithin20SecondsOfItsEnd) {
    CTIME = kNow - 100;  // a reward 100 s ago, as a previous run stored it
    ASSERT_TRUE(UtilImage::saveCTIME());
    CTIME = 0;  // a new process knows only what is stored
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_TRUE(map->isCoolDown());
    EXPECT_FALSE(buttonActive());
    EXPECT_TRUE(map->isAdReady()) << "a ready video does not cut the wait short";

    // The clock moves only when told, frames go by: the rest of the wait passes in one step.
    seconds(60);
    EXPECT_FALSE(buttonActive());
    // The reward was 100 s old, so this step makes its age exactly TIME_24, the first moment that
    // counts as over. The map looks at the wait only from time to time, hence the 20.1 s of frames
    // before the button is checked.
    clock.advance(TIME_24 - 100);
    seconds(20.1);
    EXPECT_FALSE(map->isCoolDown());
    EXPECT_TRUE(buttonActive());
    EXPECT_EQ(host.count("nativeGetVad"), 1) << "nothing more is asked while an ad is ready";
}

TEST_F(SceneMapTest, WithoutAVideoTheMapAsksForOneEvery30Seconds) {
    host.adsReady = false;
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_EQ(host.count("nativeGetVad"), 1);
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdNotReady, 0, "");
    // The ad clock starts at 20 s and asks at 30, so the first poll comes after 10 s; the next one
    // takes the full 30.
    seconds(10.1);
    EXPECT_EQ(host.count("nativeGetVad"), 2) << "the first poll comes 10 s after building";
    seconds(30);
    EXPECT_EQ(host.count("nativeGetVad"), 3);
    tap(map->getVungleButton());
    EXPECT_TRUE(shows(834));
    EXPECT_EQ(popup(), nullptr);

    seconds(LayerMessage::kShowSeconds + 0.1);  // the message has gone

    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdReady, 0, "");
    EXPECT_TRUE(buttonActive());
    tap(map->getVungleButton());
    ASSERT_NE(popup(), nullptr);
    tap(popup()->getViewButton());
    // A failed video clears both the ready and the requested state. If either stayed set, the map
    // would offer a video it does not have or believe that one was on its way.
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdFailed, 0, "no fill");
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(showsText(map, "no fill"));
    EXPECT_FALSE(map->isAdReady());
    EXPECT_FALSE(map->isAdRequested());
    EXPECT_FALSE(buttonActive());
    EXPECT_TRUE(map->getVungleButton()->isEnabled()) << "back, resting, until a new video loads";
}

TEST_F(SceneMapTest, TheAdClockAt100SecondsStartsAgainFrom20) {
    // A video ready and no wait: nothing sets the clock back, so from its 20 s at building it
    // runs on to 100 s, 80 s later, and reads 25 s at 85.
    ASSERT_NE(enterMap(), nullptr);
    ASSERT_TRUE(map->isAdReady());
    ASSERT_FALSE(map->isCoolDown());
    seconds(85);
    EXPECT_EQ(host.count("nativeGetVad"), 1) << "nothing is asked while a video is ready";
    // The video goes: the map asks again once its clock reads 30 s, which, started again from
    // 20 s at 100, is about 5 s from now.
    host.adsReady = false;
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdNotReady, 0, "");
    // From 25 s the clock gets to 29.5 here, just short of asking, and the second below takes it
    // to 30.5.
    seconds(4.5);
    EXPECT_EQ(host.count("nativeGetVad"), 1) << "not at once, as from a clock past 30 s";
    seconds(1);
    EXPECT_EQ(host.count("nativeGetVad"), 2) << "nor 30 s later, as from a clock started again at 0";
}

TEST_F(SceneMapTest, WithTheOfferSwitchedOffByTheNoticeTheButtonStaysAwayForTheVisit) {
    ISADVIEW = false;
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_TRUE(map->isAdReady());
    EXPECT_FALSE(map->getVungleButton()->isEnabled());
    EXPECT_FALSE(widget(SceneMap::kVungleCaption)->isVisible());
    tap(eng::Vec2{73, 511});
    EXPECT_EQ(popup(), nullptr);
    // Long enough for the map's regular looks at the wait and at the ad to come round, so neither
    // may bring the button back.
    seconds(40);
    EXPECT_FALSE(map->getVungleButton()->isEnabled());
}

TEST_F(SceneMapTest, AStoredRewardTimeAheadOfTheClockStartsAFullWaitFromNow) {
    struct Case {
        const char* what;
        int64_t stored;
        int64_t now;
        bool waitOver;
        int64_t after;
    };
    const Case cases[] = {
        // The clock set back by a day after a reward: a full wait from now, not a day and an hour.
        {"ahead of the clock", kNow + 86400, kNow, false, kNow},
        {"one wait ago", kNow - 3600, kNow, true, kNow - 3600},
        {"a moment short", kNow - 3599, kNow, false, kNow - 3599},
        // Past 2038: the clock and the stored time need 64 bits.
        {"beyond 32 bits", 5'000'000'000, 5'000'003'600, true, 5'000'000'000},
        {"beyond 32 bits, waiting", 5'000'000'000, 5'000'000'100, false, 5'000'000'000},
        // Past anything a reader lets through: the wait is long over, and no subtraction overflows.
        {"at the bottom of 64 bits", std::numeric_limits<int64_t>::min(), kNow, true, std::numeric_limits<int64_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTIME = c.stored;
        // The question can also correct its own data: a CTIME ahead of `now` is moved to `now` and
        // stored. In the other cases CTIME must stay as it was, so the answer depends on age
        // alone: 3600 s is over, 3599 s is not.
        EXPECT_EQ(SceneMap::isRewardWaitOver(c.now), c.waitOver);
        EXPECT_EQ(CTIME, c.after);
    }
    // Read after all cases: the value is still the one from the first, so none of the later ones
    // wrote a time of its own.
    EXPECT_EQ(settings.getInt64ForKey("CTIME", 0), kNow) << "the moved time is stored";

    // On the map: a full wait from now, then the button comes back.
    CTIME = kNow + 86400;
    ASSERT_TRUE(UtilImage::saveCTIME());
    CTIME = 0;
    ASSERT_NE(enterMap(), nullptr);
    // The clock has not moved while these frames ran, so the corrected time is exactly kNow and
    // the wait still has its full length to go.
    seconds(20.1);
    EXPECT_EQ(CTIME, kNow);
    EXPECT_TRUE(map->isCoolDown());
    clock.advance(TIME_24);
    seconds(20.1);
    EXPECT_TRUE(buttonActive());
}

TEST_F(SceneMapTest, AStoredRewardTimeWrittenAs32BitsStillReads) {
    // kNow - 50 is 1799999950, which still fits a signed 32-bit integer, so the cast loses
    // nothing.
    ASSERT_TRUE(settings.setIntegerForKey("CTIME", static_cast<int>(kNow - 50)));
    UtilImage::loadCTIME();
    EXPECT_EQ(CTIME, kNow - 50);
}

// ---- notice, score and the character -----------------------------------------------------------

TEST_F(SceneMapTest, TheNoticeShowsOnceAndWaitsForTheTutorialCard) {
    ISGONJI = true;
    GONJITXT = "Maintenance tonight";
    gTutoMap = 1;
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_NE(map->getChildByTag(SceneMap::kLayerTuto), nullptr);
    EXPECT_FALSE(showsText(map, GONJITXT));
    EXPECT_TRUE(ISGONJI) << "still pending";
    gTutoMap = 0;
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_TRUE(showsText(map, GONJITXT));
    // Showing the notice clears the flag but leaves the text, so it is the flag that keeps the
    // third map below from showing it again.
    EXPECT_FALSE(ISGONJI);
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_FALSE(showsText(map, GONJITXT));
}

TEST_F(SceneMapTest, TheScoreGoesToTheServiceOnlyWhenSignedIn) {
    // Clearing the meters first fixes the sum at 100 + 50 = 150. The expected score is that sum
    // times the current quest less 3, so a current quest of 5 would give 300.
    for (auto& [index, planet] : record().planets()) planet->meter = 0;
    record().getPlanetInfo(0)->meter = 100;
    record().getPlanetInfo(2)->meter = 50;
    const int64_t quest = record().getCurrentQuest();
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(),
                            [](const std::string& c) { return c.rfind("submitScore", 0) == 0; }),
              0);
    host.signedIn = true;
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_EQ(host.count("submitScore GS_ID_00 " + std::to_string(150 * (quest - 3))), 1);

    // Every planet at the ceiling: the product needs more than 64 bits, and the service still gets
    // the low 32 bits of the true one.
    for (auto& [index, planet] : record().planets()) planet->meter = Amount::kMax;
    // Two claims move the current quest on by two, which changes the multiplier and keeps this
    // score apart from the one already recorded.
    for (int claimed = 0; claimed < 2; ++claimed)
        QuestRules::claim(record(), *Singleton<QuestData>::instance(), record().activeQuests().entries()[0].first);
    ASSERT_EQ(record().getCurrentQuest(), quest + 2);
    ASSERT_NE(enterMap(), nullptr);
    const __int128 exact = static_cast<__int128>(5 * Amount::kMax) * (quest + 2 - 3);
    // Going through uint32_t keeps the low 32 bits, and int32_t then reads them as signed: low
    // bits that are all ones would be sent as -1.
    EXPECT_EQ(host.count("submitScore GS_ID_00 " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(exact)))), 1);
}

TEST_F(SceneMapTest, TouchingTheCharacterShowsTheServiceButtonsAndTouchingAgainSetsItWalking) {
    ASSERT_NE(enterMap(), nullptr);
    seconds(1);
    const eng::Node* walker = map->getTouchGroup()->getWidgetByTag(0)->getChildByTag(SceneMap::kWalker);
    ASSERT_NE(walker, nullptr);
    const eng::Vec2 at = walker->getPosition();
    // The touch lands 40 to the right of the walker's position, so its body has to answer, not
    // just its anchor point. The two buttons then stand 80 to either side of where it stopped.
    tap(eng::Vec2{at.x + 40, at.y});
    EXPECT_TRUE(map->isGameServiceShown());
    EXPECT_TRUE(widget(SceneMap::kLeaderButton)->isVisible());
    EXPECT_FLOAT_EQ(widget(SceneMap::kLeaderButton)->getPosition().x, at.x + 80);
    EXPECT_FLOAT_EQ(widget(SceneMap::kArchiveButton)->getPosition().x, at.x - 80);
    seconds(1);
    EXPECT_EQ(walker->getPosition().x, at.x) << "it stands still while they are up";

    tap(widget(SceneMap::kArchiveButton));
    EXPECT_TRUE(shows(826)) << "signed out";
    seconds(LayerMessage::kShowSeconds + 0.1);  // the message has gone

    tap(walker);
    EXPECT_FALSE(map->isGameServiceShown());
    EXPECT_FALSE(widget(SceneMap::kLeaderButton)->isVisible());
    seconds(1);
    EXPECT_NE(walker->getPosition().x, at.x) << "walking again from where it stood";
}

}  // namespace
