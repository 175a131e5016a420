// The desktop's stand-in video-ad network: what it answers to a load and to a play, and when, for each --ads mode.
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
        director.getNotificationCenter().addObserver(this, OrinaxNative::kVideoNotification, [this](eng::Ref* o) {
            const auto* data = dynamic_cast<const OrinaxNativeData*>(o);
            if (data) answers.push_back({data->type, data->message, frame});
        });
    }
    ~DesktopAdsTest() override {
        director.getNotificationCenter().removeObserver(this, OrinaxNative::kVideoNotification);
        JniHelpers::setHost(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i, ++frame) director.stepFrame();
    }
    bool adOnScreen() const { return director.getRunningScene()->getChildByTag(DesktopHost::kAdZ) != nullptr; }

    DesktopHost host;
    std::vector<Answer> answers;
    int frame = 0;
};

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
    frames(150);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(adOnScreen());
    frames(60);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].type, OrinaxNative::kAdWatched);
    EXPECT_FALSE(adOnScreen());
}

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

}  // namespace
