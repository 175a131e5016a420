// The prologue's captions and its one showing, the ending's credits and the way back.
#include "TitleFixture.h"

#include "core/Singleton.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "player/MyInfoData.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneProg.h"
#include "scenes/SceneTitle.h"

#include "engine/Armature.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Plays the prologue and the ending on the fixture's simulated frames and checks the screen, the
// sound, the saved settings and where each one leads. Both tests step time forward, tap the middle
// of the screen and read back the state in between. The prologue must finish by itself whatever is
// tapped, while the ending must wait for a tap once its credits are over.
const eng::Vec2 kMiddle{480, 320};

// Looks at direct children only and needs both the caption tag and the text type. The pointers
// still belong to the screen, so collect them again after each frame instead of keeping them.
std::vector<const eng::Text*> captions(const eng::Node* screen) {
    std::vector<const eng::Text*> found;
    for (const auto& child : screen->getChildren())
        if (child->getTag() == SceneProg::kCaptionTag)
            if (const auto* text = dynamic_cast<const eng::Text*>(child.get())) found.push_back(text);
    return found;
}

TEST_F(TitleTest, TheStoryTellsFourCaptionsOneAtATimeThenFliesOffToTheMapAndIsNotToldAgain) {
    gINI = 1;
    UtilImage::saveConf();
    settings.writes.clear();
    SceneProg* story = show<SceneProg>();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(gINI, 0);
    // The fallback is 1, so a missing key would fail here as well; only a stored 0 passes.
    EXPECT_EQ(settings.getIntegerForKey("INI", 1), 0) << "cleared and saved as the story starts";
    EXPECT_EQ(audio.backgroundMusicFile(), "bgm/bgm_open.mp3");
    EXPECT_FALSE(audio.isBackgroundMusicLooping());

    const GlobalString* strings = Singleton<GlobalString>::instance();
    std::vector<std::string> told;
    // 965 frames, with a tap on frames 0, 120 and so on up to 960.
    for (int frame = 0; frame < 16 * 60 + 5; ++frame) {
        const auto shown = captions(story);
        ASSERT_LE(shown.size(), 1u) << "captions overlap at frame " << frame;
        // A caption stays up for many frames, so it is recorded only when its text differs from
        // the last one recorded.
        if (!shown.empty() && (told.empty() || told.back() != shown[0]->getString())) told.push_back(shown[0]->getString());
        // Touches are taken and go nowhere: the story cannot be skipped.
        if (frame % 120 == 0) tap(kMiddle);
        frames(1);
    }
    std::vector<std::string> expected;
    // The table's strings mark line breaks with "|n", so they are converted before comparing with
    // what was shown.
    for (int n = SceneProg::kFirstCaption; n <= SceneProg::kLastCaption; ++n)
        expected.push_back(Util::replaceAll(strings->getString(n), "|n", "\n"));
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(captions(story).empty());
    auto* flight = dynamic_cast<eng::Armature*>(story->getChildByTag(SceneProg::kAnimationTag));
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->getAnimation()->getCurrentMovementID(), "ani02");
    EXPECT_EQ(toMap, 0);
    seconds(3);
    EXPECT_EQ(toMap, 1) << "the closing flight's end leads to the map";
    EXPECT_EQ(audio.backgroundMusicFile(), "");

    // The next launch: the title's first load goes to the map.
    UtilImage::resetConf();
    // Loads the flag from the saved settings, so the check does not rest on the value left in
    // memory.
    UtilImage::loadConf();
    EXPECT_EQ(gINI, 0);
}

TEST_F(TitleTest, TheEndingCanBeTouchedOnlyOnceTheCreditsAreOverAndThenLeadsToTheTitle) {
    Singleton<MyInfoData>::instance()->info.loaded = true;  // the run's resources came in at the title
    const int64_t coins = Singleton<MyInfoData>::instance()->info.coin;
    SceneEnd* ending = show<SceneEnd>();
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(audio.backgroundMusicFile(), "bgm/bgm_ending.mp3");
    seconds(30);
    tap(kMiddle);
    seconds(30);  // 60 s: "thanks" is fading in, the backdrop is about to go
    tap(kMiddle);
    EXPECT_NE(ending->getChildByTag(SceneEnd::kBackgroundTag), nullptr);
    // Now 67.5 s in; the next second brings it to 68.5 s, so the credits must end between the two.
    seconds(7.5);
    tap(kMiddle);
    EXPECT_FALSE(ending->isFinished());
    EXPECT_FALSE(director.hasPendingScene()) << "no touch counts during the credits";
    seconds(1);
    EXPECT_TRUE(ending->isFinished()) << "about 68 s in all";
    EXPECT_EQ(ending->getChildByTag(SceneEnd::kBackgroundTag), nullptr);
    tap(kMiddle);
    EXPECT_TRUE(director.hasPendingScene());
    EXPECT_EQ(audio.backgroundMusicFile(), "");
    // The tap only leaves a scene pending; frames must run before it becomes the running one.
    frames(2);
    ASSERT_EQ(runningKind(), "SceneTitle");
    EXPECT_EQ(Singleton<MyInfoData>::instance()->info.coin, coins);

    auto* title = dynamic_cast<SceneTitle*>(director.getRunningScene()->getChildren().front().get());
    ASSERT_TRUE(waitReady(title));
    tap(kMiddle);
    EXPECT_EQ(toMap, 1) << "back at the title, the next touch goes straight to the map";
}

}  // namespace
