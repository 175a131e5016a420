// ScriptDriver: a script read between frames (commands, or a recording replayed to the same states) and the frame count a run stops at.
#pragma once

#include "RunnerDriver.h"
#include "ScriptRunner.h"

#include <cstdint>
#include <string>

struct RunnerOptions;

// In every mode that plays frames: without a script it only counts them. A headless run ends with
// its script; in a window the player takes over when the script ends.
class ScriptDriver final : public RunnerDriver {
public:
    // Reads the script and, for a recording, the options it was played with, which go before the
    // command line's own. False with the line to print (a bad script or option: status 2).
    bool load(int argc, char** argv, RunnerOptions* opt, std::string* error);
    // What a recording replayed brings: its clock.
    const ScriptRunner::Session& session() const { return session_; }

    void servicesReady(RunnerLaunch& launch) override;
    Next beforeFrame(RunnerLaunch& launch, int64_t frame) override;
    bool afterFrame(RunnerLaunch& launch) override;
    std::optional<int> finish(RunnerLaunch& launch, int* status) override;

private:
    ScriptRunner script_;
    ScriptRunner::Session session_;
    bool done_ = true;
    int64_t framesLeftInStep_ = 0;
};
