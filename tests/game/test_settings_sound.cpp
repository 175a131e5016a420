// The 15 persisted switches with their defaults, and how they gate music, effects and vibration, down to the mixer.
#include "GameTestSupport.h"

#include "core/Settings.h"
#include "core/Sound.h"

#include "engine/Audio.h"
#include "engine/SdlAudio.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the settings load and save and the sound calls against an in-memory store and an audio
// object that logs its calls, then against SDL_mixer on SDL's dummy driver. The table ties each
// global switch to its storage key, and the tests walk it to set, save and compare them. The
// fixture hands its store and audio to the director and then loads the switches, because a save is
// refused until a load has happened. The switches are globals shared between tests, so the
// fixture's destructor sets them back to 1.
struct Switch {
    int* value;
    const char* key;
};

const Switch kSwitches[15] = {
    {&gSound, "SOUND"},       {&gBGM, "BGM"},         {&gVib, "VIB"},             {&gPROG, "PROG"},
    {&gINI, "INI"},           {&gSAKQUB, "SKQUB"},    {&gSAKCOIN, "SKCOIN"},      {&gSAKPOP, "SKPOP"},
    {&gTutoMap, "T_MAP"},     {&gTutoPalnet, "T_PLANET"}, {&gTutoDrill, "T_DRILL"}, {&gTutoRes, "T_RES"},
    {&gTutoShake, "T_SHAKE"}, {&gTutoHelp, "T_HELP"}, {&gTutoEnd, "T_END"},
};

class SettingsTest : public GameTest {
protected:
    // The store has to be in place before the load, which reads through it. It is still empty
    // here, so each test body starts with every switch at 1.
    SettingsTest() {
        director.setSettings(&settings);
        director.setAudio(&audio);
        // As the launch does, before any screen can save them.
        UtilImage::loadConf();
    }
    ~SettingsTest() override { setAll(1); }

    static void setAll(int value) {
        for (const Switch& s : kSwitches) *s.value = value;
    }

    eng::MemorySettingsStore settings;
    eng::HeadlessAudio audio;
};

TEST_F(SettingsTest, FreshInstallationReadsOneForEverySwitchAndZeroForTheFirstRunFlags) {
    setAll(0);
    // 5 is not the expected default, so the zeros checked below can only come from the two loads.
    isFirst = isFirstHold = 5;
    UtilImage::loadConf();
    for (const Switch& s : kSwitches) EXPECT_EQ(*s.value, 1) << s.key;
    UtilImage::loadFirst();
    UtilImage::loadFirstHold();
    EXPECT_EQ(isFirst, 0);
    EXPECT_EQ(isFirstHold, 0);
}

TEST_F(SettingsTest, SavedSwitchesLoadBackUnderTheirKeys) {
    // Alternating, so two switches sharing a key, or one saved under another's, would show.
    for (int i = 0; i < 15; ++i) *kSwitches[i].value = i % 2;
    ASSERT_TRUE(UtilImage::saveConf());
    // The fallback of -1 tells a key that was never written from a switch stored as 0.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(settings.getIntegerForKey(kSwitches[i].key, -1), i % 2) << kSwitches[i].key;
    // 7 is neither stored value, so a switch that the load skipped would show.
    setAll(7);
    UtilImage::loadConf();
    for (int i = 0; i < 15; ++i) EXPECT_EQ(*kSwitches[i].value, i % 2) << kSwitches[i].key;
}

TEST_F(SettingsTest, SwitchesNeverReadAreNeverSaved) {
    // A run that saves before it has read would put the defaults over the player's choices.
    resetTestState();
    settings.setIntegerForKey("SOUND", 0);
    settings.setIntegerForKey("T_END", 0);
    {
        eng::LogCapture log;
        EXPECT_FALSE(UtilImage::saveConf());
        EXPECT_TRUE(log.contains("SAVE CONF refused"));
    }
    EXPECT_EQ(settings.getIntegerForKey("SOUND", -1), 0);
    EXPECT_EQ(settings.getIntegerForKey("T_END", -1), 0);
    // VIB was not stored beforehand, so -1 shows that the refused save added no keys, besides
    // leaving the stored ones alone.
    EXPECT_EQ(settings.getIntegerForKey("VIB", -1), -1);
    UtilImage::loadConf();
    EXPECT_EQ(gSound, 0);
    EXPECT_TRUE(UtilImage::saveConf());
    EXPECT_EQ(settings.getIntegerForKey("VIB", -1), 1);
}

TEST_F(SettingsTest, FailedSaveSaysSoAndTheNextOneStoresTheSwitches) {
    gBGM = 0;
    settings.setFailWrites(true);
    {
        eng::LogCapture log;
        EXPECT_FALSE(UtilImage::saveConf());
        // One line for the whole failed save, not one per switch.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The failed save leaves the switch in memory as it was, so the next save can store it without
    // a reload.
    EXPECT_EQ(gBGM, 0);
    settings.setFailWrites(false);
    ASSERT_TRUE(UtilImage::saveConf());
    EXPECT_EQ(settings.getIntegerForKey("BGM", -1), 0);
}

TEST_F(SettingsTest, SwitchesGateWhatReachesTheAudio) {
    struct Case {
        const char* name;
        int* setting;
        int value;
        std::function<int()> act;  // what the case returns, or 0
        // The whole expected log, in order; an empty list means the call must not reach the engine
        // at all.
        std::vector<std::string> calls;
        int result;
    };
    // Stops, pauses and preloads pass even with their switch off, while starts and resumes are
    // held back. A vibration of 2^40 is cut to 2147483647, the largest 32-bit int, instead of
    // wrapping.
    const Case cases[] = {
        {"effect, effects on", &gSound, 1, [] { return Sound::playEffect("fx/a.mp3"); }, {"playEffect fx/a.mp3 loop=0 -> 1"}, 1},
        {"effect, effects off", &gSound, 0, [] { return Sound::playEffect("fx/a.mp3"); }, {}, -1},
        {"looping effect, effects on", &gSound, 1, [] { return Sound::playEffect("fx/a.mp3", true); }, {"playEffect fx/a.mp3 loop=1 -> 1"}, 1},
        {"looping effect, effects off", &gSound, 0, [] { return Sound::playEffect("fx/a.mp3", true); }, {}, -1},
        {"stop effect, effects off", &gSound, 0, [] { Sound::stopEffect(4); return 0; }, {"stopEffect 4"}, 0},
        {"stop of the -1 a silent effect gave", &gSound, 0, [] { Sound::stopEffect(-1); return 0; }, {}, 0},
        {"preload, effects off", &gSound, 0, [] { Sound::preload("fx/a.mp3"); return 0; }, {"preloadEffect fx/a.mp3"}, 0},
        {"music, music on", &gBGM, 1, [] { Sound::playBGM("bgm/m.mp3", true); return 0; }, {"playBackgroundMusic bgm/m.mp3 loop=1"}, 0},
        {"music, music off", &gBGM, 0, [] { Sound::playBGM("bgm/m.mp3", true); return 0; }, {}, 0},
        {"resume, music on", &gBGM, 1, [] { Sound::resumeBGM(); return 0; }, {"resumeBackgroundMusic"}, 0},
        {"resume, music off", &gBGM, 0, [] { Sound::resumeBGM(); return 0; }, {}, 0},
        {"stop music, music off", &gBGM, 0, [] { Sound::stopBGM(); return 0; }, {"stopBackgroundMusic"}, 0},
        {"pause music, music off", &gBGM, 0, [] { Sound::pauseBGM(); return 0; }, {"pauseBackgroundMusic"}, 0},
        {"vibrate, vibration on", &gVib, 1, [] { Sound::playVibrate(300); return 0; }, {"vibrate 300"}, 0},
        {"vibrate, vibration off", &gVib, 0, [] { Sound::playVibrate(300); return 0; }, {}, 0},
        {"vibrate longer than the engine takes", &gVib, 1, [] { Sound::playVibrate(int64_t{1} << 40); return 0; }, {"vibrate 2147483647"}, 0},
        {"vibrate for no time", &gVib, 1, [] { Sound::playVibrate(0); return 0; }, {}, 0},
        // Effects off does not silence music, nor music off effects.
        {"music, effects off", &gSound, 0, [] { Sound::playBGM("bgm/m.mp3", false); return 0; }, {"playBackgroundMusic bgm/m.mp3 loop=0"}, 0},
        {"effect, music off", &gBGM, 0, [] { return Sound::playEffect("fx/b.mp3"); }, {"playEffect fx/b.mp3 loop=0 -> 1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so its log starts empty and the first effect gets id 1.
        eng::HeadlessAudio fresh;
        director.setAudio(&fresh);
        // All three go on first, so the case's own switch is the only one that can differ.
        gSound = gBGM = gVib = 1;
        *c.setting = c.value;
        EXPECT_EQ(c.act(), c.result);
        EXPECT_EQ(fresh.calls(), c.calls);
        // Must come before `fresh` is destroyed at the end of the iteration, or the director would
        // keep a dangling pointer.
        director.setAudio(&audio);
    }
}

TEST_F(SettingsTest, MusicStateReadsFromTheEngine) {
    EXPECT_FALSE(Sound::isPlayBGM());
    Sound::playBGM("bgm/m.mp3", true);
    EXPECT_TRUE(Sound::isPlayBGM());
    Sound::pauseBGM();
    // Paused music counts as not playing.
    EXPECT_FALSE(Sound::isPlayBGM());
}

// Picks SDL's dummy sound driver for one test, so a real mixer runs on any machine.
class DummyAudioDriver {
public:
    DummyAudioDriver() {
        // Copied into a string because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~DummyAudioDriver() {
        if (previous_) setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    // A copy would restore the variable a second time, when it is destroyed.
    DummyAudioDriver(const DummyAudioDriver&) = delete;
    DummyAudioDriver& operator=(const DummyAudioDriver&) = delete;

private:
    // Empty when the variable was not set, in which case the destructor unsets it.
    std::optional<std::string> previous_;
};

// The desktop player with the shipped sounds: what the switches hold back never reaches the mixer
// (not even to load it), and the volumes given reach it whether set before or after it opens.
TEST_F(SettingsTest, SwitchesAndVolumesReachTheDesktopMixerAsSet) {
    // Declared before the mixer, so the variable is set before a device opens and restored only
    // after the mixer is gone.
    DummyAudioDriver driver;
    const std::string assets = BEDROCKLY_ASSETS_DIR;
    eng::SdlAudio mixer([&assets](const std::string& name) { return assets + "/" + name; });
    director.setAudio(&mixer);

    gSound = 0;
    gBGM = 0;
    // SDL_mixer's volumes run to 128, so 0.25 must read back as 32 once the device opens.
    Sound::setBGMVolume(0.25f);
    EXPECT_EQ(Sound::playEffect("fx/fx_touch.mp3"), -1);
    EXPECT_EQ(Sound::playEffect("fx/fx_ufo1.mp3", true), -1);
    Sound::playBGM("bgm/bgm_stage0.mp3", true);
    // Neither the muted calls nor the volume change opened the device.
    EXPECT_FALSE(mixer.deviceOpen());

    gSound = 1;
    const int touch = Sound::playEffect("fx/fx_touch.mp3");
    EXPECT_GT(touch, 0);
    ASSERT_TRUE(mixer.deviceOpen());
    // Channel -1 asks for the number of channels playing.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);  // set while nothing was open
    Sound::stopEffect(touch);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // Muted again with the mixer open: still nothing reaches it.
    gSound = 0;
    EXPECT_EQ(Sound::playEffect("fx/fx_coin.mp3"), -1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    Sound::playBGM("bgm/bgm_stage0.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    gBGM = 1;
    Sound::playBGM("bgm/bgm_stage0.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    Sound::setBGMVolume(0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    Sound::setEffectVolume(0.75f);
    // 0.75 of 128 is 96; the -1 reads the volume without changing it.
    EXPECT_EQ(Mix_Volume(0, -1), 96);
    Sound::pauseBGM();
    // Switched off only after the pause, so the resume is held back and the music stays paused.
    gBGM = 0;
    Sound::resumeBGM();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    Sound::stopBGM();
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    director.setAudio(&audio);
}

}  // namespace
