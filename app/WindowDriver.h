// WindowDriver: the game in a window: the window system's events, frames paced to the wall clock, the picture shown, and the mixer taking the sound over after the first frame.
#pragma once

#include "RunnerDriver.h"

#include <chrono>

class WindowDriver final : public RunnerDriver {
public:
    std::optional<int> openOutput(RunnerLaunch& launch) override;
    std::optional<int> launched(RunnerLaunch& launch) override;
    Next beforeFrame(RunnerLaunch& launch, int64_t frame) override;
    void aboutToPlay(RunnerLaunch& launch, int64_t frame) override;
    bool afterFrame(RunnerLaunch& launch) override;

private:
    using WallClock = std::chrono::steady_clock;
    WallClock::duration frameTime_{};
    WallClock::time_point nextFrame_;
    bool mixerStarted_ = false;
};
