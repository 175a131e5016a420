// The desktop's stand-ins for the host: what its video-ad network answers to a load and a play for each --ads mode, and its store to a purchase for each --store mode, and when.
#include "GameTestSupport.h"

#include "app/DesktopHost.h"
#include "bridge/JniHelpers.h"
#include "bridge/OrinaxNative.h"
#include "bridge/OrinaxNativeData.h"

#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives DesktopHost through the OrinaxNative calls and checks the answers that come back as
// notifications. Each fixture installs its host in JniHelpers and runs a scene; a test then picks
// a mode, makes a request and steps frames, because no answer may arrive inside the request
// itself. An observer appends the answers to a vector, which the looping tests clear before each
// mode so that the count belongs to one request. Delays are measured in stepped frames.
struct Answer {
    int type;
    std::string message;
    int frame;
};

class DesktopAdsTest : public GameTest {
protected:
    DesktopAdsTest() {
        JniHelpers::setHost(&host);
        director.runWithScene(eng::Scene::create());
        // The callback captures this and writes to answers and frame, so it must not outlive the
        // fixture; the destructor removes it under the same name.
        director.getNotificationCenter().addObserver(this, OrinaxNative::kVideoNotification, [this](eng::Ref* o) {
            const auto* data = dynamic_cast<const OrinaxNativeData*>(o);
            if (data) answers.push_back({data->type, data->message, frame});
        });
    }
    // Runs before the members are destroyed, so neither the notification center nor JniHelpers is
    // left pointing at a dead fixture or host.
    ~DesktopAdsTest() override {
        director.getNotificationCenter().removeObserver(this, OrinaxNative::kVideoNotification);
        JniHelpers::setHost(nullptr);
    }
    // The counter moves after the step, so an answer delivered during the first step is recorded
    // with frame 0.
    void frames(int n) {
        for (int i = 0; i < n; ++i, ++frame) director.stepFrame();
    }
    // The video is recognised by its tag among the running scene's direct children, so a scene
    // must be running before this is called.
    bool adOnScreen() const { return director.getRunningScene()->getChildByTag(DesktopHost::kAdZ) != nullptr; }

    DesktopHost host;
    std::vector<Answer> answers;
    int frame = 0;
};

// Fail still answers a load with kAdReady: in that mode the trouble shows only at the play, which
// a later test covers.
TEST_F(DesktopAdsTest, EachModeAnswersALoadAboutASecondLater) {
    const std::pair<DesktopHost::Ads, int> cases[] = {
        {DesktopHost::Ads::Ready, OrinaxNative::kAdReady},
        {DesktopHost::Ads::None, OrinaxNative::kAdNotReady},
        {DesktopHost::Ads::Fail, OrinaxNative::kAdReady},
    };
    for (const auto& [mode, expected] : cases) {
        SCOPED_TRACE(expected);
        answers.clear();
        host.setAds(mode);
        OrinaxNative::getVunAd();
        EXPECT_TRUE(answers.empty()) << "never inside the request";
        frames(90);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].type, expected);
    }
}

TEST_F(DesktopAdsTest, APlayShowsTheVideoForAboutThreeSecondsThenReportsItWatched) {
    OrinaxNative::showVunAd();
    frames(1);
    EXPECT_TRUE(adOnScreen());
    // Together with the first step this makes 151 frames with the video still up; the next 60
    // bring the total to 211, by which time it must have been reported and taken down.
    frames(150);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(adOnScreen());
    frames(60);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].type, OrinaxNative::kAdWatched);
    EXPECT_FALSE(adOnScreen());
}

// Playing without a loaded video, as in None, ends the same way as a failing one: one kAdFailed
// answer with a text.
TEST_F(DesktopAdsTest, AVideoThatWillNotPlayIsReportedWithAMessageAndShowsNothing) {
    for (DesktopHost::Ads mode : {DesktopHost::Ads::Fail, DesktopHost::Ads::None}) {
        answers.clear();
        host.setAds(mode);
        OrinaxNative::showVunAd();
        frames(90);
        EXPECT_FALSE(adOnScreen());
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].type, OrinaxNative::kAdFailed);
        EXPECT_FALSE(answers[0].message.empty());
    }
}

struct StoreAnswer {
    int type;
    int status;
    std::string message;
    int frame;
};

class DesktopStoreTest : public GameTest {
protected:
    DesktopStoreTest() {
        JniHelpers::setHost(&host);
        director.runWithScene(eng::Scene::create());
        director.getNotificationCenter().addObserver(this, OrinaxNative::kPaymentNotification, [this](eng::Ref* o) {
            const auto* data = dynamic_cast<const OrinaxNativeData*>(o);
            if (data) answers.push_back({data->type, data->status, data->message, frame});
        });
    }
    ~DesktopStoreTest() override {
        director.getNotificationCenter().removeObserver(this, OrinaxNative::kPaymentNotification);
        JniHelpers::setHost(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i, ++frame) director.stepFrame();
    }

    DesktopHost host;
    std::vector<StoreAnswer> answers;
    int frame = 0;
};

// The answer has to fall after frame 50 and by frame 70. In the table, answers says whether a mode
// replies at all, and message whether its reply carries a text.
TEST_F(DesktopStoreTest, EachModeAnswersAPurchaseAboutASecondLaterAndNoneNever) {
    const struct {
        DesktopHost::Store mode;
        const char* name;
        bool answers;
        int status;
        bool message;
    } cases[] = {
        {DesktopHost::Store::Ok, "ok", true, 1, false},
        {DesktopHost::Store::Fail, "fail", true, 0, true},
        {DesktopHost::Store::Cancel, "cancel", true, DesktopHost::kStoreCancelled, false},
        {DesktopHost::Store::None, "none", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopHost::Store parsed = DesktopHost::Store::Ok;
        ASSERT_TRUE(DesktopHost::parseStore(c.name, &parsed));
        EXPECT_EQ(parsed, c.mode);
        answers.clear();
        host.setStore(c.mode);
        OrinaxNative::payment("drill_star_3", "");
        EXPECT_TRUE(answers.empty()) << "never inside the request";
        frames(50);
        EXPECT_TRUE(answers.empty()) << "not before about a second";
        frames(20);
        if (!c.answers) {
            // Silence is checked for 670 frames in all, far past the point where the other modes
            // reply.
            frames(600);
            EXPECT_TRUE(answers.empty());
            continue;
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].type, 0);
        EXPECT_EQ(answers[0].status, c.status);
        // Compares both ways: a failure must bring a text, while a success or a cancel must bring
        // none.
        EXPECT_EQ(!answers[0].message.empty(), c.message);
        frames(120);
        EXPECT_EQ(answers.size(), 1u) << "one answer per purchase";
    }
    // An unknown name is refused and the caller's value is left alone, so a default set beforehand
    // survives.
    DesktopHost::Store unchanged = DesktopHost::Store::Fail;
    EXPECT_FALSE(DesktopHost::parseStore("maybe", &unchanged));
    EXPECT_EQ(unchanged, DesktopHost::Store::Fail);
}

}  // namespace
