// ScriptDriver: a script read between frames (commands, or a recording replayed to the same states) and the frame count a run stops at.
#include "ScriptDriver.h"

#include "RunnerLaunch.h"
#include "RunnerOptions.h"

#include "player/StateDump.h"

#include <cstdio>

bool ScriptDriver::load(int argc, char** argv, RunnerOptions* opt, std::string* error) {
    // With no script, done_ keeps its initial true, so beforeFrame never calls script_.run.
    if (opt->scriptFile.empty()) return true;
    done_ = false;
    return script_.loadFile(opt->scriptFile, error) && script_.readSession(&session_, error) &&
           (session_.options.empty() || parseWithSession(session_.options, argc, argv, opt, error));
}

// The hooks hold launch by reference, so it must outlive the script's last command, including
// those that finish runs. The state dump also feeds the hashes that `state` lines are checked
// against.
void ScriptDriver::servicesReady(RunnerLaunch& launch) {
    script_.setStateDump([] { return dumpStateJson(); });
    script_.setAudioDump([&launch] { return launch.soundHeard(); });
    script_.setLayoutCheck([&launch](eng::Node* scene) { return launch.layoutOf(scene); });
    script_.setOutput([](const std::string& text) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    });
    script_.setScreenshot([&launch](const std::string& path) { return launch.app().screenshot(launch.director(), path); });
    script_.setLifecycle([&launch] { launch.background(); }, [&launch] { launch.foreground(); });
    script_.setStall([&launch](double seconds) { return launch.stall(seconds); });
}

RunnerDriver::Next ScriptDriver::beforeFrame(RunnerLaunch& launch, int64_t frame) {
    eng::Director& director = launch.director();
    // Commands run only once the frames of the last step are used up: after `frames 3`, run sets
    // the counter to 3, afterFrame takes one off per frame, and the script is read again before
    // the fourth.
    if (!done_ && framesLeftInStep_ == 0) {
        switch (script_.run(director, &framesLeftInStep_)) {
        case ScriptRunner::Status::Advance: break;
        case ScriptRunner::Status::Quit:
            done_ = true;
            director.end();
            return Next::Stop;
        case ScriptRunner::Status::Error:
            std::fprintf(stderr, "bedrockly: %s\n", script_.error().c_str());
            return Next::Fail;
        case ScriptRunner::Status::Finished:
            done_ = true;
            // A headless script is the whole session; in a window the player takes over.
            if (launch.options().headless) {
                director.end();
                return Next::Stop;
            }
            break;
        }
    }
    // A negative limit means none. The test comes after the script's turn, so commands due before
    // the stopping frame still run; with a limit of 3, the call for frame 3 stops.
    const int64_t frames = launch.options().frames;
    return frames >= 0 && frame >= frames ? Next::Stop : Next::Play;
}

// The script's own input goes first, the next step of a drag or the end of a shake, so that
// checkFrame hashes a state that already includes what it changed.
bool ScriptDriver::afterFrame(RunnerLaunch& launch) {
    if (framesLeftInStep_ > 0) --framesLeftInStep_;
    script_.afterFrame(launch.director());
    if (script_.checkFrame()) return true;
    std::fprintf(stderr, "bedrockly: %s\n", script_.error().c_str());
    return false;
}

// An empty result means the script has nothing to add to the run's outcome; 1 reports a replay
// that parted from its recording in the closing lines or at the last frame.
std::optional<int> ScriptDriver::finish(RunnerLaunch& launch, int*) {
    if (launch.options().scriptFile.empty() || script_.finishAfterEnd(launch.director()) != ScriptRunner::Status::Error)
        return std::nullopt;
    std::fprintf(stderr, "bedrockly: %s\n", script_.error().c_str());
    return 1;
}
