// TransferDriver: --export and --import, the whole save carried to or from a file once the launch has read every record with the game's own readers; no screen, no frame.
#pragma once

#include "RunnerDriver.h"

class TransferDriver final : public RunnerDriver {
public:
    bool showsScreens() const override { return false; }
    // Writes the file, or checks it whole and takes it, then ends the run with the last saves.
    std::optional<int> launched(RunnerLaunch& launch) override;
};
