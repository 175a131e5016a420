// The headless player's state and call log, and the SDL player with or without a device or its library.
#include "engine/Audio.h"
#include "engine/AudioMonitor.h"
#include "engine/Log.h"
#include "engine/MixLimiter.h"
#include "engine/SdlAudio.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each row scripts calls on a fresh player and lists the four getter results expected afterwards.
// Playing and paused exclude each other: a paused track reports playing=false but keeps its file
// and loop flag, while a stopped one loses both, so a later resume has nothing to bring back.
TEST(HeadlessAudio, MusicStateFollowsTheCalls) {
    struct Case {
        const char* name;
        std::function<void(eng::HeadlessAudio&)> steps;
        bool playing;
        bool paused;
        std::string file;
        bool looping;
    };
    const Case cases[] = {
        {"nothing played", [](eng::HeadlessAudio&) {}, false, false, "", false},
        // No clock: a one-shot track never runs out on its own.
        {"played once", [](eng::HeadlessAudio& a) { a.playBackgroundMusic("bgm/a.mp3", false); },
         true, false, "bgm/a.mp3", false},
        {"played looping", [](eng::HeadlessAudio& a) { a.playBackgroundMusic("bgm/a.mp3", true); },
         true, false, "bgm/a.mp3", true},
        {"paused",
         [](eng::HeadlessAudio& a) {
             a.playBackgroundMusic("bgm/a.mp3", true);
             a.pauseBackgroundMusic();
         },
         false, true, "bgm/a.mp3", true},
        {"paused then resumed",
         [](eng::HeadlessAudio& a) {
             a.playBackgroundMusic("bgm/a.mp3", true);
             a.pauseBackgroundMusic();
             a.resumeBackgroundMusic();
         },
         true, false, "bgm/a.mp3", true},
        {"stopped",
         [](eng::HeadlessAudio& a) {
             a.playBackgroundMusic("bgm/a.mp3", true);
             a.stopBackgroundMusic();
         },
         false, false, "", false},
        {"pause with nothing playing", [](eng::HeadlessAudio& a) { a.pauseBackgroundMusic(); },
         false, false, "", false},
        {"resume after stop does not restart",
         [](eng::HeadlessAudio& a) {
             a.playBackgroundMusic("bgm/a.mp3", true);
             a.pauseBackgroundMusic();
             a.stopBackgroundMusic();
             a.resumeBackgroundMusic();
         },
         false, false, "", false},
        {"new track replaces a paused one",
         [](eng::HeadlessAudio& a) {
             // Starting b.mp3 must clear the pause left from a.mp3 and replace the loop flag too,
             // so the row expects playing, not paused, and looping=false.
             a.playBackgroundMusic("bgm/a.mp3", true);
             a.pauseBackgroundMusic();
             a.playBackgroundMusic("bgm/b.mp3", false);
         },
         true, false, "bgm/b.mp3", false},
    };
    for (const Case& c : cases) {
        // Puts the row's name into any failure message, since the checks below are the same lines
        // for each row.
        SCOPED_TRACE(c.name);
        eng::HeadlessAudio audio;
        c.steps(audio);
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), c.playing);
        EXPECT_EQ(audio.isBackgroundMusicPaused(), c.paused);
        EXPECT_EQ(audio.backgroundMusicFile(), c.file);
        EXPECT_EQ(audio.isBackgroundMusicLooping(), c.looping);
    }
}

// What the player sees of the music, whether or not a device plays it: "bgm/tone.wav" must exist.
void expectMusicPlaysPausesAndStops(eng::Audio& audio) {
    // Looping matters here: the tone lasts one second, and on a real device a one-shot could end
    // between two checks and make a correct player look stopped.
    audio.playBackgroundMusic("bgm/tone.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

// Runs against any Audio so the SDL player is held to the same contract.
void expectVolumesClamped(eng::Audio& audio) {
    // The player must arrive with its volumes untouched, because both are expected to start at 1.
    // The last pair below, infinity clamped to 1, leaves them at 1 again, so reordering the table
    // changes the state handed back to the caller.
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    struct Case {
        float requested;
        float expected;
    };
    // Out-of-range requests land on the nearer bound, so -0.5 gives 0 and 3 gives 1. NaN needs its
    // own row: it compares false with everything, so a clamp built only from comparisons can hand
    // it straight back; the contract is silence, 0.
    const Case cases[] = {
        {0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {3.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        audio.setBackgroundMusicVolume(c.requested);
        EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), c.expected);
        audio.setEffectsVolume(c.requested);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), c.expected);
    }
}

TEST(HeadlessAudio, VolumesAreClampedToZeroOne) {
    eng::HeadlessAudio audio;
    expectVolumesClamped(audio);
}

// Ids belong to playbacks, not files: fx/a.mp3 gets 1 and then 3. Zero is left free, which lets
// the SDL player return it for an effect that could not be played.
TEST(HeadlessAudio, EffectIdsStartAtOneAndAreNeverReused) {
    eng::HeadlessAudio audio;
    EXPECT_EQ(audio.playEffect("fx/a.mp3"), 1u);
    EXPECT_EQ(audio.playEffect("fx/b.mp3", true), 2u);
    EXPECT_EQ(audio.playEffect("fx/a.mp3"), 3u);
    EXPECT_EQ(audio.activeEffectCount(), 3u);

    audio.stopEffect(2);
    EXPECT_FALSE(audio.isEffectActive(2));
    EXPECT_TRUE(audio.isEffectActive(1));
    EXPECT_TRUE(audio.isEffectActive(3));

    // An id already stopped, zero and an id not yet handed out are all ignored. Three effects were
    // started and one stopped, so the count must still be 2.
    audio.stopEffect(2);
    audio.stopEffect(0);
    audio.stopEffect(99);
    EXPECT_EQ(audio.activeEffectCount(), 2u);

    audio.stopAllEffects();
    EXPECT_EQ(audio.activeEffectCount(), 0u);
    // Stopping everything empties the active set but does not rewind the counter: 3 was the last
    // id, so the next is 4. An old id held by a caller therefore cannot come to mean a newer
    // effect.
    EXPECT_EQ(audio.playEffect("fx/a.mp3"), 4u);
    EXPECT_TRUE(audio.isEffectActive(4));
}

TEST(HeadlessAudio, RecordsEveryChangingCallAsALine) {
    eng::HeadlessAudio audio;
    audio.playBackgroundMusic("bgm/bgm_map.mp3", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.setBackgroundMusicVolume(0.5f);
    // Preloading is logged but uses up no id, which is why the next playEffect line still ends in
    // 1.
    audio.preloadEffect("fx/fx_touch.mp3");
    audio.playEffect("fx/fx_touch.mp3");
    audio.playEffect("fx/fx_coin.mp3", true);
    // The log keeps the value as requested, so the line reads 1.5 although the volume itself is
    // clamped to 1.
    audio.setEffectsVolume(1.5f);
    audio.stopEffect(2);
    // Effect 1 is still active at this point, yet the call leaves a single stopAllEffects line and
    // no stopEffect line for it.
    audio.stopAllEffects();
    audio.vibrate(200);
    audio.stopBackgroundMusic();
    // Getters leave no trace.
    audio.isBackgroundMusicPlaying();
    audio.effectsVolume();

    const std::vector<std::string> expected = {
        "playBackgroundMusic bgm/bgm_map.mp3 loop=1",
        "pauseBackgroundMusic",
        "resumeBackgroundMusic",
        "setBackgroundMusicVolume 0.5",
        "preloadEffect fx/fx_touch.mp3",
        "playEffect fx/fx_touch.mp3 loop=0 -> 1",
        "playEffect fx/fx_coin.mp3 loop=1 -> 2",
        "setEffectsVolume 1.5",
        "stopEffect 2",
        "stopAllEffects",
        "vibrate 200",
        "stopBackgroundMusic",
    };
    EXPECT_EQ(audio.calls(), expected);

    // Clearing drops the past lines but recording goes on, so the next call becomes the only
    // entry.
    audio.clearCalls();
    EXPECT_TRUE(audio.calls().empty());
    audio.vibrate(50);
    EXPECT_EQ(audio.calls(), std::vector<std::string>{"vibrate 50"});
}

// A folder of sound files that disappears with the test.
class SoundFolder {
public:
    SoundFolder() {
        std::string pattern = (fs::temp_directory_path() / "audio_test_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer. If it fails, root_ stays empty, and the destructor takes that as nothing to
        // delete.
        if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    }
    ~SoundFolder() {
        // The error_code overload keeps remove_all from throwing on a file system error, which
        // inside a destructor would end the whole test run.
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }

    // One second of a quiet 440 Hz tone: long enough to still be playing when checked.
    void addTone(const std::string& name) {
        const uint32_t rate = 22050;
        std::vector<int16_t> samples(rate);
        // The peak of 2000 is about 6% of the 16-bit maximum of 32767, and 440 full cycles fit
        // into the 22050 samples.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(2000 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
        const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));

        std::string wav;
        // Both helpers emit the lowest byte first, as WAV headers require, whatever the host's
        // byte order. The rate 22050 is 0x5622 and is written as 22 56 00 00.
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += char((v >> (8 * i)) & 0xff); };
        auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) wav += char((v >> (8 * i)) & 0xff); };
        wav += "RIFF";
        // The RIFF size counts everything after its own first 8 bytes: 4 for "WAVE", 24 for the
        // format chunk with its header, 8 for the data header, then the samples. Here that is 36 +
        // 44100 = 44136.
        u32(36 + dataBytes);
        wav += "WAVEfmt ";
        // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes. Adding a
        // field means changing this and the 36 above.
        u32(16);
        u16(1);        // PCM
        u16(1);        // mono
        u32(rate);
        u32(rate * 2); // bytes per second
        u16(2);        // bytes per frame
        u16(16);       // bits per sample
        wav += "data";
        u32(dataBytes);
        wav.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
        write(name, wav);
    }

    void write(const std::string& name, const std::string& bytes) {
        // An ofstream does not create directories, so the "fx" or "bgm" part of the name has to
        // exist first.
        fs::create_directories((root_ / name).parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before a player can open it.
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }

    std::function<std::string(const std::string&)> resolver() const {
        // The root path is copied into the lambda, so the resolver does not point back at this
        // object. An empty string is its answer for a name with no regular file behind it.
        return [root = root_](const std::string& name) {
            const fs::path path = root / name;
            return fs::is_regular_file(path) ? path.string() : std::string();
        };
    }

private:
    fs::path root_;
};

// Picks the SDL audio driver for one test and puts the previous choice back, so later tests in the
// same binary are not left with a driver that does not exist.
class AudioDriverChoice {
public:
    explicit AudioDriverChoice(const char* driver) {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below. The flag separates a variable that was unset from one set to an empty
        // value, so the destructor can restore either.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            previous_ = old;
            hadPrevious_ = true;
        }
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverChoice() {
        if (hadPrevious_) setenv("SDL_AUDIODRIVER", previous_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    AudioDriverChoice(const AudioDriverChoice&) = delete;
    AudioDriverChoice& operator=(const AudioDriverChoice&) = delete;

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

// What a tool hears through the monitor, and that the player behind it gets every call unchanged.
TEST(AudioMonitor, ReportsTheMusicNowAndWhatWasStartedSinceTheLastReport) {
    eng::HeadlessAudio player;
    eng::AudioMonitor heard(player);
    EXPECT_EQ(heard.report(), "music -\n");

    heard.playBackgroundMusic("bgm/bgm_map.mp3", true);
    heard.setBackgroundMusicVolume(0.5f);
    const unsigned tap = heard.playEffect("fx/fx_touch.mp3");
    heard.playEffect("fx/fx_ufo1.mp3", true);
    heard.vibrate(300);
    heard.stopEffect(tap);
    EXPECT_EQ(heard.report(),
              "music bgm/bgm_map.mp3 loop=1 volume=0.5\n"
              "effect fx/fx_touch.mp3 loop=0\n"
              "effect fx/fx_ufo1.mp3 loop=1\n"
              "vibrate 300\n");
    // Started since the last report: nothing new.
    EXPECT_EQ(heard.report(), "music bgm/bgm_map.mp3 loop=1 volume=0.5\n");

    heard.pauseBackgroundMusic();
    EXPECT_EQ(heard.report(), "music bgm/bgm_map.mp3 loop=1 volume=0.5 paused\n");
    heard.resumeBackgroundMusic();
    heard.playBackgroundMusic("bgm/bgm_open.mp3", false);
    EXPECT_EQ(heard.report(), "music bgm/bgm_open.mp3 loop=0 volume=0.5\n");
    heard.stopBackgroundMusic();
    EXPECT_EQ(heard.report(), "music -\n");

    EXPECT_EQ(player.calls(), (std::vector<std::string>{
                                  "playBackgroundMusic bgm/bgm_map.mp3 loop=1", "setBackgroundMusicVolume 0.5",
                                  "playEffect fx/fx_touch.mp3 loop=0 -> 1", "playEffect fx/fx_ufo1.mp3 loop=1 -> 2",
                                  "vibrate 300", "stopEffect 1", "pauseBackgroundMusic", "resumeBackgroundMusic",
                                  "playBackgroundMusic bgm/bgm_open.mp3 loop=0", "stopBackgroundMusic"}));

    // What the player behind could not start was never heard: a missing file, here.
    eng::LogCapture log;
    eng::SdlAudio nothingThere([](const std::string&) { return std::string(); });
    eng::AudioMonitor silent(nothingThere);
    EXPECT_EQ(silent.playEffect("fx/fx_touch.mp3"), 0u);
    silent.playBackgroundMusic("bgm/bgm_map.mp3", true);
    EXPECT_EQ(silent.report(), "music -\n");
}

// A stereo minute's worth of situations for the last stage of the mix: what stays clear of the
// ceiling passes at the trim alone; a pile-up far past full scale never gets through; the gain
// comes back once it is over.
TEST(MixLimiter, KeepsEveryPileUpUnderTheCeilingAndRecoversAfterIt) {
    constexpr int kRate = 44100;
    eng::MixLimiter limiter(kRate, 2);
    auto tone = [](int frames, float amplitude, float hz) {
        std::vector<float> out(static_cast<size_t>(2 * frames));
        for (int i = 0; i < frames; ++i) {
            const float v = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / kRate);
            out[static_cast<size_t>(2 * i)] = v;
            out[static_cast<size_t>(2 * i + 1)] = -0.8f * v;
        }
        return out;
    };
    auto peakOf = [](const std::vector<float>& v) {
        float p = 0;
        for (float x : v) p = std::max(p, std::fabs(x));
        return p;
    };

    // Music and an effect as they usually meet: only the headroom applies.
    std::vector<float> usual = tone(kRate / 2, 1.2f, 220);
    const std::vector<float> before = usual;
    limiter.process(usual.data(), usual.size());
    for (size_t i = 0; i < usual.size(); ++i) ASSERT_FLOAT_EQ(usual[i], before[i] * eng::MixLimiter::kTrim) << i;
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);

    // Sixteen channels of effects on the music at once, some four times full scale.
    std::vector<float> pileUp = tone(kRate / 10, 4.0f, 1000);
    limiter.process(pileUp.data(), pileUp.size());
    EXPECT_LE(peakOf(pileUp), eng::MixLimiter::kCeiling * 1.0001f);
    EXPECT_GT(peakOf(pileUp), eng::MixLimiter::kCeiling * 0.99f) << "caught, not silenced";
    EXPECT_NEAR(limiter.gain(), eng::MixLimiter::kCeiling / (4.0f * eng::MixLimiter::kTrim), 0.01f);

    // Quiet again: most of the way back within a release time, all of it within five.
    std::vector<float> after = tone(static_cast<int>(kRate * eng::MixLimiter::kReleaseSeconds), 0.1f, 220);
    limiter.process(after.data(), after.size());
    EXPECT_GT(limiter.gain(), 0.6f);
    EXPECT_LT(limiter.gain(), 0.9f);
    after = tone(static_cast<int>(4 * kRate * eng::MixLimiter::kReleaseSeconds), 0.1f, 220);
    limiter.process(after.data(), after.size());
    EXPECT_GT(limiter.gain(), 0.98f);

    // A broken sample in the stream does not poison the gain for good.
    std::vector<float> broken = {std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.1f, 0.1f};
    limiter.process(broken.data(), broken.size());
    EXPECT_TRUE(std::isfinite(limiter.gain()));
}

int linesMentioning(const eng::LogCapture& log, const std::string& fragment) {
    int count = 0;
    // Adds 0 or 1 per line, so a line holding the fragment twice still counts once.
    for (const std::string& line : log.lines()) count += line.find(fragment) != std::string::npos;
    return count;
}

TEST(SdlAudio, MissingAndBrokenFilesAreReportedOncePerName) {
    // Declared before the player so that the driver is chosen when the device opens and is put
    // back only after the player is destroyed.
    AudioDriverChoice driver("dummy");
    SoundFolder folder;
    folder.write("fx/broken.wav", "this is not a sound");
    eng::LogCapture log;
    {
        eng::SdlAudio audio(folder.resolver());
        // An id of 0 means the effect did not start. Two plays and a preload of this name, with
        // differing loop flags, must together leave one log line, counted after the player is
        // gone.
        EXPECT_EQ(audio.playEffect("fx/missing.wav"), 0u);
        EXPECT_EQ(audio.playEffect("fx/missing.wav", true), 0u);
        audio.preloadEffect("fx/missing.wav");
        audio.playBackgroundMusic("bgm/missing.ogg", true);
        audio.playBackgroundMusic("bgm/missing.ogg", false);
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());

        // The broken file exists, so this is what opens the device.
        audio.preloadEffect("fx/broken.wav");
        if (audio.deviceOpen()) {
            // Only a real mixer gets far enough to find out the file is not audio.
            EXPECT_EQ(audio.playEffect("fx/broken.wav"), 0u);
            EXPECT_EQ(audio.playEffect("fx/broken.wav"), 0u);
            // The report is shared between effects and music: one preload, two plays and this
            // music call all use the same name, yet one line is expected.
            audio.playBackgroundMusic("fx/broken.wav", true);
            EXPECT_FALSE(audio.isBackgroundMusicPlaying());
            EXPECT_EQ(linesMentioning(log, "fx/broken.wav"), 1);
        } else {
            std::printf("[   INFO   ] no device: the undecodable file case was not exercised\n");
        }
    }
    EXPECT_EQ(linesMentioning(log, "fx/missing.wav"), 1);
    EXPECT_EQ(linesMentioning(log, "bgm/missing.ogg"), 1);
}

// The same script must hold whether the sound reaches a device or is only tracked.
TEST(SdlAudio, PlaysOrDegradesToBookkeeping) {
    struct Case {
        const char* driver;
        bool mayOpen;  // false: the driver cannot exist, so the fallback is what is under test
    };
    // SDL's dummy driver discards its output, so no sound hardware is needed. The flag says only
    // that it may open: a failure there is accepted and the fallback is checked instead.
    const Case cases[] = {{"dummy", true}, {"no-such-driver", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        AudioDriverChoice driver(c.driver);
        SoundFolder folder;
        folder.addTone("fx/tone.wav");
        folder.addTone("bgm/tone.wav");
        eng::LogCapture log;
        eng::SdlAudio audio(folder.resolver());
        EXPECT_FALSE(audio.deviceOpen()); // nothing opened before it is needed

        const unsigned first = audio.playEffect("fx/tone.wav");
        EXPECT_NE(first, 0u);
        // Read once after the first effect, since that is what triggers the opening. The result
        // decides whether the mixer can be questioned and how many "no sound device" lines are
        // right.
        const bool realDevice = audio.deviceOpen();
        if (realDevice) {
            // Channel -1 asks the mixer for the number of playing channels overall, so this tests
            // what really sounds and not the player's own bookkeeping.
            EXPECT_EQ(Mix_Playing(-1), 1);
        }
        const unsigned second = audio.playEffect("fx/tone.wav", true);
        EXPECT_NE(second, 0u);
        EXPECT_NE(second, first);

        audio.stopEffect(first);
        // A repeated stop, zero and an id never handed out must do nothing. In particular they
        // must not halt the looping effect, which the count of 1 below confirms.
        audio.stopEffect(first);
        audio.stopEffect(0);
        audio.stopEffect(second + 100);
        if (realDevice) {
            EXPECT_EQ(Mix_Playing(-1), 1); // only the looping one is left
        }
        audio.stopAllEffects();
        if (realDevice) {
            EXPECT_EQ(Mix_Playing(-1), 0);
        }

        expectMusicPlaysPausesAndStops(audio);

        expectVolumesClamped(audio);

        audio.vibrate(200);
        audio.vibrate(200);
        // Unlike a missing file, which is reported once per name, each vibrate call logs its own
        // line, even with the same duration.
        EXPECT_EQ(linesMentioning(log, "vibrate 200 ms"), 2);

        // Either it opened, or exactly one line says it did not, however many calls followed.
        EXPECT_EQ(linesMentioning(log, "no sound device"), realDevice ? 0 : 1);
        if (!c.mayOpen) {
            EXPECT_FALSE(realDevice);
        }
        std::printf("[   INFO   ] driver %s: %s\n", c.driver, realDevice ? "device opened" : "bookkeeping only");
    }
}

TEST(SdlAudio, WithoutTheMixerLibraryTheGamePlaysOnSilent) {
    AudioDriverChoice driver("dummy");
    SoundFolder folder;
    folder.addTone("fx/tone.wav");
    folder.addTone("bgm/tone.wav");
    eng::LogCapture log;
    // The second argument names the mixer library to load. No such library exists, so loading
    // fails even though the driver chosen above is a usable one.
    eng::SdlAudio audio(folder.resolver(), "libSDL2_mixer-no-such.so.0");

    const unsigned first = audio.playEffect("fx/tone.wav");
    EXPECT_NE(first, 0u);
    EXPECT_FALSE(audio.deviceOpen());
    // Ids stay nonzero and distinct without a mixer, so game code that keeps them for stopEffect
    // works unchanged.
    EXPECT_NE(audio.playEffect("fx/tone.wav", true), first);
    audio.stopEffect(first);
    audio.stopAllEffects();
    audio.preloadEffect("fx/tone.wav");
    expectVolumesClamped(audio);
    expectMusicPlaysPausesAndStops(audio);

    // One line, naming the library, however many calls followed; not mistaken for a device problem.
    EXPECT_EQ(linesMentioning(log, "no sound library"), 1);
    EXPECT_EQ(linesMentioning(log, "libSDL2_mixer-no-such.so.0"), 1);
    EXPECT_EQ(linesMentioning(log, "no sound device"), 0);
}

TEST(SdlAudio, PlaysShippedMp3sThroughTheMixerItLoadsItself) {
    AudioDriverChoice driver("dummy");
    eng::LogCapture log;
    // This resolver only joins paths and does not look at the disk, so the two MP3 files used
    // below must be present in the assets folder.
    eng::SdlAudio audio([](const std::string& name) { return std::string(BEDROCKLY_ASSETS_DIR) + "/" + name; });
    EXPECT_NE(audio.playEffect("fx/fx_touch.mp3"), 0u);
    // A fatal check, because the mixer counts below mean nothing without an open device.
    ASSERT_TRUE(audio.deviceOpen()) << "the dummy driver always opens";
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.playBackgroundMusic("bgm/bgm_stage0.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The message is built only when the check fails, which takes at least one matching line, so
    // front() is not reached on an empty log.
    EXPECT_EQ(linesMentioning(log, "audio:"), 0) << log.lines().front();
}

} // namespace
