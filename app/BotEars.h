// BotEars: the balance bot's stand-in for the phone's speaker and vibrator: silent, but it notices the buzz a player would.
#pragma once

#include "engine/Audio.h"

// Plays nothing; counts vibrations, which is what brings a player back to a phone left on the
// table (the lab's early warning buzzes when an event starts).
class BotEars final : public eng::Audio {
public:
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() const override { return false; }
    void setBackgroundMusicVolume(float volume) override { music_ = clampVolume(volume); }
    float backgroundMusicVolume() const override { return music_; }

    unsigned playEffect(const std::string&, bool) override { return ++lastEffect_; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void preloadEffect(const std::string&) override {}
    void setEffectsVolume(float volume) override { effects_ = clampVolume(volume); }
    float effectsVolume() const override { return effects_; }

    void vibrate(int) override { ++buzzes_; }

    // Vibrations since the last call.
    int takeBuzzes() {
        const int n = buzzes_;
        buzzes_ = 0;
        return n;
    }

private:
    float music_ = 1.0f;
    float effects_ = 1.0f;
    unsigned lastEffect_ = 0;
    int buzzes_ = 0;
};
