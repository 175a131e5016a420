// The games-service host class as a small host of our own plays it: a sign-in switch, every call recorded.
package net.orinax.utils;

import net.orinax.bedrockly.HostLog;

public final class NativeUtils {
    private NativeUtils() {}

    static boolean isSignedIn() {
        HostLog.add("isSignedIn");
        return HostLog.signedIn;
    }

    static void gameServicesSignIn() { HostLog.add("gameServicesSignIn"); }

    static void gameServicesSignOut() { HostLog.add("gameServicesSignOut"); }

    static void submitScore(String id, long score) { HostLog.add("submitScore " + id + " " + score); }

    static void unlockAchievement(String id) { HostLog.add("unlockAchievement " + id); }

    static void incrementAchievement(String id, int steps) { HostLog.add("incrementAchievement " + id + " " + steps); }

    static void showAchievements() { HostLog.add("showAchievements"); }

    static void showLeaderboards() { HostLog.add("showLeaderboards"); }

    static void showLeaderboard(String id) { HostLog.add("showLeaderboard " + id); }
}
