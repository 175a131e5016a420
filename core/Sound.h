// The game's only way to music, effects and the vibrator, gated by the player's switches.
#pragma once

#include <cstdint>
#include <string>

// Screens simply ask for a sound; whether it is heard is decided here from gSound, gBGM and
// gVib (core/Settings.h). Stopping, pausing and loading are never gated, so a switch turned off
// while something plays can still silence it.
class Sound {
public:
    // -1, with nothing played, while gSound is 0; otherwise the engine's effect id (0 when the
    // engine could not start it).
    static int playEffect(const std::string& file);
    static int playEffect(const std::string& file, bool loop);
    // A negative id (what playEffect gives while effects are off) names nothing and is ignored.
    static void stopEffect(int id);
    static void preload(const std::string& file);

    static void playBGM(const std::string& file, bool loop);
    static void stopBGM();
    static void pauseBGM();
    // Only while gBGM is 1.
    static void resumeBGM();
    static bool isPlayBGM();
    static void setBGMVolume(float volume);
    static void setEffectVolume(float volume);

    // Nothing while gVib is 0 or for a duration of 0 or less; longer than the engine can take is cut.
    static void playVibrate(int64_t milliseconds);
};
