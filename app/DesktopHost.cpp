// The games service as the desktop runner plays it: a sign-in switch and a log of what reaches it.
#include "app/DesktopHost.h"

#include "bridge/NativeUtils.h"

#include "engine/Log.h"

#include <string_view>

bool DesktopHost::callStatic(const HostCall& call, bool* returned) {
    if (call.classPath != NativeUtils::kHostClass) return false;
    const std::string_view method = call.method;
    const std::string_view signature = call.signature;
    if (method == "isSignedIn" && signature == "()Z") {
        if (returned) *returned = signedIn_;
        return true;
    }
    if (method == "unlockAchievement" && signature == "(Ljava/lang/String;)V") {
        eng::logLine("games service: unlock %s", call.text.c_str());
        return true;
    }
    if (method == "incrementAchievement" && signature == "(Ljava/lang/String;I)V") {
        eng::logLine("games service: increment %s by %lld", call.text.c_str(), static_cast<long long>(call.number));
        return true;
    }
    if (method == "submitScore" && signature == "(Ljava/lang/String;J)V") {
        eng::logLine("games service: score %s %lld", call.text.c_str(), static_cast<long long>(call.number));
        return true;
    }
    // Present but without effect here: the sign-in state is the runner's, and there are no screens.
    if (signature == "()V" && (method == "gameServicesSignIn" || method == "gameServicesSignOut" ||
                               method == "showAchievements" || method == "showLeaderboards"))
        return true;
    return method == "showLeaderboard" && signature == "(Ljava/lang/String;)V";
}
