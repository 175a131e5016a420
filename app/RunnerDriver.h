// RunnerDriver: one way the desktop runner plays a launched game (a window, a script, a recording, the monkey, the bot, a save carried), as hooks into the launch and the frame loop they all share.
#pragma once

#include <cstdint>
#include <optional>

class RunnerLaunch;

// The launch calls the hooks of every driver it was given, in the order it was given them; each
// does nothing by default. A hook that returns a status ends the run with it, the driver having
// said why.
class RunnerDriver {
public:
    virtual ~RunnerDriver() = default;

    // ---- the launch, in its order
    // The folder is held, the log and the session's clock are set; the store is not open yet.
    virtual std::optional<int> beforeStore(RunnerLaunch&) { return std::nullopt; }
    // The store is open; the game may be given a store in front of it.
    virtual void storeOpened(RunnerLaunch&) {}
    // Where the game's sound and pictures go, before the runner's sound monitor wraps the sound.
    virtual std::optional<int> openOutput(RunnerLaunch&) { return std::nullopt; }
    // The runner's services are up (the monitor, the host, the layout check); the game is not launched.
    virtual void servicesReady(RunnerLaunch&) {}
    // Whether the launch opens a first screen (a save carried shows none).
    virtual bool showsScreens() const { return true; }
    // The game has launched.
    virtual std::optional<int> launched(RunnerLaunch&) { return std::nullopt; }

    // ---- trips to the background and stalls, from the window or from a script
    virtual void wentAway() {}
    virtual void cameBack() {}
    // True when the driver put the stall on the session's clock itself.
    virtual bool tookStall(double) { return false; }

    // ---- each frame; `frame` is the number of frames played so far
    enum class Next { Play, Skip, Stop, Fail };
    // Skip goes round the loop without playing a frame, Stop leaves the loop, Fail ends the run
    // with status 1.
    virtual Next beforeFrame(RunnerLaunch&, int64_t) { return Next::Play; }
    // Every driver has let the frame be played.
    virtual void aboutToPlay(RunnerLaunch&, int64_t) {}
    // False ends the run with status 1.
    virtual bool afterFrame(RunnerLaunch&) { return true; }

    // ---- the end, once the loop is left: `status` may be raised to 1; a status returned ends
    // the run at once with it, before the last saves' account.
    virtual std::optional<int> finish(RunnerLaunch&, int*) { return std::nullopt; }
};
