// What the game asks of sound: one background track, short effects, and a vibration buzz.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace eng {

// Files are names the implementation resolves itself (e.g. "bgm/bgm_map.mp3"). Volumes are 0..1;
// anything outside, or NaN, is clamped into that range. Effect id 0 never names an effect, so a
// game may keep 0 as "nothing playing" and still pass it to stopEffect(). Main thread only.
class Audio {
public:
    virtual ~Audio();

    // Replaces whatever track was playing or paused.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    // Both are ignored when there is nothing to pause / nothing paused.
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // False while paused.
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float backgroundMusicVolume() const = 0;

    // Returns the id of the started effect, or 0 when it could not be started.
    virtual unsigned playEffect(const std::string& file, bool loop = false) = 0;
    // Unknown, already finished or already stopped ids are ignored.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    // Loads now so that the first playEffect() of a tap sound does not stutter.
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;

    virtual void vibrate(int milliseconds) = 0;

protected:
    // Shared so that every implementation agrees on what an out-of-range volume means.
    static float clampVolume(float volume);
};

// For tests and servers: no device, but the state a real player would have, and a log of every
// call that changes it (getters are not logged). It has no clock, so nothing ever ends by itself:
// a track played without looping stays "playing", and every effect stays active, until stopped.
class HeadlessAudio final : public Audio {
public:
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

    // The current track, playing or paused; "" once stopped.
    const std::string& backgroundMusicFile() const;
    bool isBackgroundMusicLooping() const;
    bool isBackgroundMusicPaused() const;

    bool isEffectActive(unsigned id) const;
    std::size_t activeEffectCount() const;

    // One line per call, e.g. "playEffect fx/fx_touch.mp3 loop=0 -> 3".
    const std::vector<std::string>& calls() const;
    void clearCalls();

private:
    void record(std::string line);

    std::string musicFile_;
    bool musicLooping_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
    std::set<unsigned> activeEffects_;
    std::vector<std::string> calls_;
};

} // namespace eng
