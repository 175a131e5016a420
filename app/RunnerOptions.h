// RunnerOptions: the desktop runner's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunnerOptions {
    bool headless = false;
    std::string assetsDir;   // empty: share/bedrockly beside an installed runner, the source tree's assets, then ./assets
    std::string dataDir;     // empty: the desktop's data folder
    std::string lang;        // "ko", "en" or empty (from the locale)
    bool hasSeed = false;
    long seed = 0;
    int64_t frames = -1;     // stop after this many frames; -1 runs until the game ends
    std::string scriptFile;
    bool signedIn = false;   // what the desktop games-service host answers
    std::string ads = "ready"; // what the desktop's stand-in ad network does: "ready", "none" or "fail"
    std::string store = "ok";  // how the desktop's stand-in store answers a purchase: "ok", "fail", "cancel" or "none"
    std::string start = "title"; // "title": the title screen; "map": the planet map; "game": the mining scene; "settings": the settings pop-up over a bare screen; "ending": the credits; "demo": the engine demo
    int planet = -1;         // with --start game: the planet to open; -1 keeps the saved one
    std::string notice;      // address of the title's notice page; empty: no request
    std::string exportFile;  // write the whole save to this file and end
    std::string importFile;  // check this file, keep the current save aside, put the file's in place and end
    bool monkey = false;     // random play of every screen, checking the saves after each trip to the background
    double hours = 0;        // with --bot or --monkey: game hours to play (0: the mode's own default)
    bool keepAspect = false; // letterbox the window instead of stretching the design space to it
    bool bot = false;        // the balance bot plays, from the title unless --start says otherwise
    std::string reportDir;   // with --bot: where the report goes
    std::string recordFile;  // write the session played to this file as a script to replay headless
    bool verbose = false;    // the game's trace lines on standard error too, not only in the data folder's log
    double attention = 2;    // with --bot: game seconds between two looks at the game
    bool help = false;
};

// Fills `out`; on a bad option returns false with a one-line reason in `error`.
bool parseRunnerOptions(int argc, const char* const* argv, RunnerOptions* out, std::string* error);
// A recording's `session` line: the options it was played with, which the replay takes before its
// own command line (so that line can still change the data folder, say). Only the options that
// shape the game may be there; false with a reason otherwise, or for a bad option.
bool parseWithSession(const std::vector<std::string>& session, int argc, const char* const* argv, RunnerOptions* out,
                      std::string* error);
// The options of this run that make the session, for its recording: the seed and language it
// actually used, then the ones that shape the game.
std::vector<std::string> sessionOptions(const RunnerOptions& o, long seed, const std::string& language);
// The option list, with `dataFolder` as the writable folder used when --data is not given.
std::string runnerUsage(const std::string& dataFolder);
