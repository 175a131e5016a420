// The games service of the host: sign-in state, achievements, leaderboards and their screens.
#include "bridge/NativeUtils.h"

#include "bridge/JniHelpers.h"

// Each function names a host method and leaves its signature to the JniHelpers overload its
// arguments select. The guarded ones ask isSignedIn() again on every call and nothing is cached
// here, so a sign-out takes effect at the next call.
bool NativeUtils::isSignedIn() { return JniHelpers::jniCommonBoolCall("isSignedIn", kHostClass); }

void NativeUtils::signIn() { JniHelpers::jniCommonVoidCall("gameServicesSignIn", kHostClass); }

void NativeUtils::signOut() { JniHelpers::jniCommonVoidCall("gameServicesSignOut", kHostClass); }

void NativeUtils::submitScore(const char* id, int score) {
    if (!isSignedIn()) return;
    // The cast selects the int64_t overload and with it the "J" signature; a plain int would ask
    // the host for an "I" method instead.
    JniHelpers::jniCommonVoidCall("submitScore", kHostClass, id, static_cast<int64_t>(score));
}

void NativeUtils::unlockAchievement(const char* id) {
    if (!isSignedIn()) return;
    JniHelpers::jniCommonVoidCall("unlockAchievement", kHostClass, id);
}

void NativeUtils::incrementAchievement(const char* id, int steps) {
    if (!isSignedIn()) return;
    // Left as an int, so this goes out with the "I" signature.
    JniHelpers::jniCommonVoidCall("incrementAchievement", kHostClass, id, steps);
}

void NativeUtils::showAchievements() {
    if (!isSignedIn()) return;
    JniHelpers::jniCommonVoidCall("showAchievements", kHostClass);
}

void NativeUtils::showLeaderboards() {
    if (!isSignedIn()) return;
    JniHelpers::jniCommonVoidCall("showLeaderboards", kHostClass);
}

void NativeUtils::showLeaderboard(const char* id) { JniHelpers::jniCommonVoidCall("showLeaderboard", kHostClass, id); }

void NativeUtils::initGameSharing() {}
