// JniGame: the game as a Java host runs it: started, driven frame by frame, stopped.
#pragma once

#include <string>

// What the desktop runner does in its own process, done for a host that loaded the game as a
// library: the engine's services, the launch, the first screen and the frame loop, with the host
// itself (JniHost) behind every games-service, store and ad call. The thread that starts the game
// is its main thread; the host's answers reach the screens there only (HostAnswers). The frames are
// driven by a script in the runner's script language, so a host, or a test, can play the game by
// touches as a player would. One game at a time.
class JniGame {
public:
    // firstScreen: "title" (as on a phone), "map" or "center". False, with why, when the launch
    // cannot read its content or a game is already running.
    static bool start(const std::string& assetsDir, const std::string& dataDir, const std::string& firstScreen,
                      std::string* error);
    // Runs the script to its end on the main thread; `output` gets what its dumps print. Refused,
    // with why, inside another run (a host call-back that runs the game again).
    static bool run(const std::string& script, std::string* output, std::string* error);
    // The saves of the application's end (`saved` false when any failed); the host is taken away.
    // Refused, with why, while a run, the start or the stop itself is in progress, from whatever
    // thread: the game is never taken from under its own frames. Without a game there is nothing
    // to stop and nothing to refuse.
    static bool stop(bool* saved, std::string* error);
    static bool isRunning();
};
