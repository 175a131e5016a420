// A sound player in front of another that remembers what a listener would have heard.
#pragma once

#include "engine/Audio.h"

#include <string>
#include <vector>

namespace eng {

// Passes every call on to `inner` unchanged and keeps, for tools that check the game's sound rules
// from outside: the track asked for last, and every effect started and vibration asked for since
// the last report. Whether the track is still playing and how loud is the inner player's word.
class AudioMonitor final : public Audio {
public:
    explicit AudioMonitor(Audio& inner) : inner_(&inner) {}

    // The player behind the monitor from now on (a window's mixer taking over from the stand-in the
    // launch played into); what was heard so far is kept.
    void setInner(Audio& inner) { inner_ = &inner; }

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

    void vibrate(int milliseconds) override;

    // One line for the music, "music FILE loop=0|1 volume=V" (" paused" after it while paused) or
    // "music -" when none plays; then "effect FILE loop=0|1" for each effect started and
    // "vibrate MS" for each vibration since the last report, in the order asked. Forgets those.
    std::string report();

private:
    Audio* inner_;
    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicPaused_ = false;
    std::vector<std::string> heard_;
};

} // namespace eng
