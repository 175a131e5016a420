// Desktop sound through SDL_mixer, falling back to silent bookkeeping when no device can be opened.
#pragma once

#include "engine/Audio.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

// SDL_mixer is loaded and the device opened on the first call that needs to make a sound, so the
// launch does not wait for the mixer's codec libraries. If either fails (SDL_mixer not installed,
// a CI machine, a server with no sound card) one line is logged and from then on calls only keep the
// state a player would have: music counts as playing until stopped and effects get ids. A file that
// cannot be found or decoded is logged once per name and never stops the game. The device is opened
// at 44.1 kHz in floating point and everything mixed passes through a MixLimiter on its way out, so
// no pile-up of sounds clips. One per process: the mixer behind it is global.
class SdlAudio final : public Audio {
public:
    // Debian's soname of SDL2_mixer.
    static constexpr const char* kDefaultMixerLibrary = "libSDL2_mixer-2.0.so.0";

    // resolvePath maps a game file name to a full path, or "" when there is no such file.
    // mixerLibrary is the soname to load SDL_mixer from; only tests name another.
    explicit SdlAudio(std::function<std::string(const std::string&)> resolvePath,
                      std::string mixerLibrary = kDefaultMixerLibrary);
    ~SdlAudio() override;

    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override;

    unsigned playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override;

    // Desktops have no vibrator: a trace line "vibrate N ms" keeps the call visible.
    void vibrate(int milliseconds) override;

    // Whether sound actually reaches a device; false before the first sound and after a failed open.
    bool deviceOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
