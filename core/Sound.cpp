// The game's only way to music, effects and the vibrator, gated by the player's switches.
#include "core/Sound.h"

#include "core/Settings.h"

#include "engine/Audio.h"
#include "engine/Director.h"

#include <limits>

namespace {

eng::Audio& audio() { return eng::Director::get().getAudio(); }

}  // namespace

// Both forms share one check of gSound, since this one only fills in loop as false.
int Sound::playEffect(const std::string& file) { return playEffect(file, false); }

int Sound::playEffect(const std::string& file, bool loop) {
    if (gSound == 0) return -1;
    return static_cast<int>(audio().playEffect(file, loop));
}

void Sound::stopEffect(int id) {
    // This must come before the cast, because -1 turned to unsigned is 4294967295 and would reach
    // the engine as an id.
    if (id < 0) return;
    audio().stopEffect(static_cast<unsigned>(id));
}

void Sound::preload(const std::string& file) { audio().preloadEffect(file); }

void Sound::playBGM(const std::string& file, bool loop) {
    // A request made while music is off is dropped, not remembered, so turning gBGM on later needs
    // a new playBGM call.
    if (gBGM == 0) return;
    audio().playBackgroundMusic(file, loop);
}

void Sound::stopBGM() { audio().stopBackgroundMusic(); }

void Sound::pauseBGM() { audio().pauseBackgroundMusic(); }

void Sound::resumeBGM() {
    if (gBGM != 1) return;
    audio().resumeBackgroundMusic();
}

bool Sound::isPlayBGM() { return audio().isBackgroundMusicPlaying(); }

void Sound::setBGMVolume(float volume) { audio().setBackgroundMusicVolume(volume); }

void Sound::setEffectVolume(float volume) { audio().setEffectsVolume(volume); }

void Sound::playVibrate(int64_t milliseconds) {
    if (gVib == 0 || milliseconds <= 0) return;
    // Compared in 64 bits before narrowing: 3000000000 becomes 2147483647 instead of overflowing
    // int.
    const int64_t most = std::numeric_limits<int>::max();
    audio().vibrate(static_cast<int>(milliseconds > most ? most : milliseconds));
}
