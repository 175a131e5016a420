// The settings and help pop-ups over a screen that opens them as the map does, driven by touches: switches kept at once and read back by a fresh launch, the music switch, the help's page cycle and price list, the story replay.
#include "SceneGameFixture.h"

#include "bridge/GameServiceHost.h"
#include "bridge/JniHelpers.h"
#include "core/Settings.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/ResourceData.h"
#include "scenes/LayerConf.h"
#include "scenes/LayerHelp.h"

#include "engine/Armature.h"
#include "engine/SceneQuery.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Signed in, and keeps every achievement it is asked to unlock.
class SignedInHost final : public GameServiceHost {
public:
    bool callStatic(const HostCall& call, bool* returned) override {
        if (call.method == "isSignedIn") {
            if (returned) *returned = true;
            return true;
        }
        if (call.method == "unlockAchievement") unlocked.push_back(call.text);
        return true;
    }
    std::vector<std::string> unlocked;
};

struct SwitchCase {
    int tag;
    int* flag;
    const char* key;
};
const SwitchCase kSwitches[] = {
    {LayerConf::kBgmSwitch, &gBGM, "BGM"},           {LayerConf::kFxSwitch, &gSound, "SOUND"},
    {LayerConf::kVibSwitch, &gVib, "VIB"},           {LayerConf::kShakeCubeSwitch, &gSAKQUB, "SKQUB"},
    {LayerConf::kShakeCoinSwitch, &gSAKCOIN, "SKCOIN"}, {LayerConf::kShakeEventSwitch, &gSAKPOP, "SKPOP"},
};

class LayerConfTest : public SceneGameTest {
protected:
    LayerConfTest() {
        JniHelpers::setHost(&host);
        for (const SwitchCase& s : kSwitches) *s.flag = 1;
    }
    ~LayerConfTest() override { JniHelpers::setHost(nullptr); }

    // A screen holding the settings, built disabled and opened as the map opens them; its close
    // button is wired the same way, with `closed` counting the closings.
    void open() {
        auto scene = eng::Scene::create();
        auto layer = LayerConf::create();
        conf = layer.get();
        scene->addChild(layer, 71, 71);
        conf->setEnable(false);
        if (director.getRunningScene()) director.replaceScene(scene);
        else director.runWithScene(scene);
        frames(1);
        conf->setEnable(true);
        conf->showLayer();
        conf->getCloseButton()->addTouchEventListener([this](eng::Ref*, eng::TouchEventType t) {
            if (t != eng::TouchEventType::Ended) return;
            conf->setEnable(false);
            ++closed;
        });
    }

    // Another run of the game on the same settings store: the title reads the switches anew.
    void relaunch() {
        director.replaceScene(eng::Scene::create());
        frames(1);
        conf = nullptr;
        resetTestState();
        launch();
    }

    eng::Node* board(int tag) const { return conf->getBoard()->getChildByTag(tag); }
    bool markShown(int tag) const { return board(tag + 1)->isVisible(); }
    LayerHelp* help() const { return conf->getHelp(); }
    std::string title() const {
        return dynamic_cast<eng::Text*>(help()->getPanel()->getChildByTag(LayerHelp::kTitleTag))->getString();
    }
    void next() { tap(help()->getPanel()->getChildByTag(LayerHelp::kNextTag)); }
    void prev() { tap(help()->getPanel()->getChildByTag(LayerHelp::kPrevTag)); }
    int musicCalls(const std::string& call) const {
        return static_cast<int>(std::count(audio.calls().begin(), audio.calls().end(), call));
    }

    LayerConf* conf = nullptr;
    int closed = 0;
    SignedInHost host;
};

}  // namespace

TEST_F(LayerConfTest, EverySwitchIsKeptAtOnceAndShownSoByAFreshLaunch) {
    open();
    for (const SwitchCase& s : kSwitches) EXPECT_TRUE(markShown(s.tag)) << s.key;

    // Every other switch off: a mark or key swapped between two switches would show.
    for (size_t i = 0; i < std::size(kSwitches); i += 2) {
        const SwitchCase& s = kSwitches[i];
        SCOPED_TRACE(s.key);
        settings.writes.clear();
        tap(board(s.tag));
        EXPECT_EQ(*s.flag, 0);
        EXPECT_FALSE(markShown(s.tag));
        EXPECT_EQ(settings.getIntegerForKey(s.key, -1), 0) << "kept at the touch, not later";
        EXPECT_EQ(settings.writes.size(), UtilImage::switches().size()) << "all the switches are saved together";
    }
    // And one of them back on again.
    tap(board(LayerConf::kVibSwitch));
    EXPECT_EQ(gVib, 1);
    EXPECT_EQ(settings.getIntegerForKey("VIB", -1), 1);

    relaunch();
    open();
    for (size_t i = 0; i < std::size(kSwitches); ++i) {
        const SwitchCase& s = kSwitches[i];
        const bool on = i % 2 == 1 || s.tag == LayerConf::kVibSwitch;
        EXPECT_EQ(*s.flag, on ? 1 : 0) << s.key;
        EXPECT_EQ(markShown(s.tag), on) << s.key;
    }
}

TEST_F(LayerConfTest, TheEffectsSwitchClicksOnlyWhenTurnedOnAndAClosedScreenTakesNoTouch) {
    open();
    tap(board(LayerConf::kFxSwitch));
    EXPECT_EQ(soundCount("fx/fx_touch.mp3"), 0) << "turning effects off is silent";
    tap(board(LayerConf::kFxSwitch));
    EXPECT_EQ(soundCount("fx/fx_touch.mp3"), 1) << "turning them on clicks";

    tap(conf->getCloseButton());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(conf->isEnable());
    const eng::Vec2 fx = eng::nodeCentreInWorld(board(LayerConf::kFxSwitch));
    tap(fx);
    EXPECT_EQ(gSound, 1) << "a switch of the closed settings was touched";
}

TEST_F(LayerConfTest, MusicSwitchStopsTheMusicAtOnceAndRestartsTheMapMusicFromTheStart) {
    Sound::playBGM("bgm/bgm_map.mp3", true);
    open();
    tap(board(LayerConf::kBgmSwitch));
    EXPECT_EQ(gBGM, 0);
    EXPECT_EQ(musicCalls("stopBackgroundMusic"), 1);
    EXPECT_FALSE(Sound::isPlayBGM());

    tap(board(LayerConf::kBgmSwitch));
    EXPECT_EQ(gBGM, 1);
    EXPECT_TRUE(Sound::isPlayBGM());
    ASSERT_FALSE(audio.calls().empty());
    // Started anew, looping, rather than resumed where it stopped.
    EXPECT_EQ(musicCalls("playBackgroundMusic bgm/bgm_map.mp3 loop=1"), 2);
    EXPECT_EQ(musicCalls("resumeBackgroundMusic"), 0);
}

TEST_F(LayerConfTest, HelpPagesCycleBothWaysAndReopenOnTheFirstPage) {
    open();
    tap(board(LayerConf::kHelpArea));
    ASSERT_TRUE(help()->isEnable());
    EXPECT_FALSE(conf->getCloseButton()->isVisible()) << "the help's close button takes its place";
    EXPECT_EQ(host.unlocked, std::vector<std::string>{"GS_ID_16"});
    EXPECT_EQ(help()->getPage(), 0);

    const GlobalString& strings = *Singleton<GlobalString>::instance();
    prev();
    EXPECT_EQ(help()->getPage(), 11);
    EXPECT_EQ(title(), strings.getString(822));
    next();
    EXPECT_EQ(help()->getPage(), 0);
    EXPECT_EQ(title(), strings.getString(800));
    ASSERT_NE(help()->getPanel()->getChildByTag(LayerHelp::kPanelPictureTag), nullptr);
    // Once round forwards: each page shows its own title and none of the page before's pictures.
    for (int page = 1; page <= 12; ++page) {
        next();
        SCOPED_TRACE(page);
        EXPECT_EQ(help()->getPage(), page % 12);
        EXPECT_EQ(title(), strings.getString(800 + 2 * (page % 12)));
        EXPECT_EQ(help()->getPanel()->getChildByTag(LayerHelp::kPanelPictureTag) != nullptr, page == 12);
        const size_t pictures = help()->getPictures()->getChildrenCount();
        if (page == 10) {
            EXPECT_EQ(pictures, 15u);
        } else if (page == 11) {
            EXPECT_EQ(pictures, 36u);
        } else if (page == 1 || page == 12) {
            EXPECT_EQ(pictures, 0u);
        }
    }

    for (int i = 0; i < 5; ++i) next();
    tap(help()->getCloseButton());
    EXPECT_FALSE(help()->isEnable());
    EXPECT_TRUE(conf->getCloseButton()->isVisible());
    tap(board(LayerConf::kHelpArea));
    EXPECT_EQ(help()->getPage(), 0);
    EXPECT_EQ(title(), strings.getString(800));
}

TEST_F(LayerConfTest, PriceListShowsEachResourceOnceAtItsTablePrice) {
    // Prices unlike any shipped one, so a price from anywhere but the table would show.
    const ResourceData& resources = *Singleton<ResourceData>::instance();
    for (int r = 0; r < 18; ++r) resources.resources().get(r)->salePrice = 9000 + 37 * r;
    open();
    tap(board(LayerConf::kHelpArea));
    prev();
    ASSERT_EQ(help()->getPage(), LayerHelp::kPriceListPage);

    std::set<std::string> shown;
    for (int r = 0; r < 18; ++r) {
        SCOPED_TRACE(r);
        const auto* icon = dynamic_cast<const eng::ImageView*>(help()->getPictures()->getChildByTag(LayerHelp::kPriceIconTag + r));
        const auto* price = dynamic_cast<const eng::TextAtlas*>(help()->getPictures()->getChildByTag(LayerHelp::kPriceTag + r));
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(icon->getPicture(), UtilImage::resourcePicture(r));
        EXPECT_EQ(price->getString(), std::to_string(9000 + 37 * r));
        // The price stands on its picture's row, to its right.
        EXPECT_FLOAT_EQ(price->getPosition().y, icon->getPosition().y);
        EXPECT_GT(price->getPosition().x, icon->getPosition().x);
        shown.insert(icon->getPicture());
    }
    EXPECT_EQ(shown.size(), 18u) << "every mineral and oopart exactly once";
}

TEST_F(LayerConfTest, StoryStopsTheMusicAndReplaysThePrologue) {
    // What the title's load list registers for the prologue.
    EXPECT_TRUE(director.getArmatureDataManager().addArmatureFileInfo("op2.ExportJson"));
    Sound::playBGM("bgm/bgm_map.mp3", true);
    open();
    tap(board(LayerConf::kStoryArea));
    EXPECT_FALSE(Sound::isPlayBGM());
    frames(3);
    const eng::Scene* running = director.getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_STREQ(running->getChildren().front()->kind(), "SceneProg");
}
