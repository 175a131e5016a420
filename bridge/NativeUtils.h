// The games service of the host: sign-in state, achievements, leaderboards and their screens.
#pragma once

#include "config/HostConfig.h"

#include <cstdint>

// All calls go to the host's games-service class through JniHelpers. Unlocks,
// increments, scores and the two screens are made only while isSignedIn() says yes, so a caller
// that forgets to ask cannot reach a signed-out service; asking first, as the screens do, costs
// one more question. Identifiers are passed to the host unchanged.
class NativeUtils {
public:
    static constexpr const char* kHostClass = HostConfig::kServiceClass;

    // False when the host has no such method.
    static bool isSignedIn();
    static void signIn();
    static void signOut();

    // The 32-bit score goes to the host sign-extended to 64 bits.
    static void submitScore(const char* id, int score);
    static void unlockAchievement(const char* id);
    static void incrementAchievement(const char* id, int steps);
    static void showAchievements();
    static void showLeaderboards();
    // Not asked first: no screen calls it.
    static void showLeaderboard(const char* id);
    // The host needs nothing for sharing.
    static void initGameSharing();
};
