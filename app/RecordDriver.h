// RecordDriver: --record, the session written to a file as it is played, to be replayed headless frame for frame.
#pragma once

#include "RunnerDriver.h"
#include "SessionRecorder.h"

#include <string>

class RecordDriver final : public RunnerDriver {
public:
    explicit RecordDriver(std::string file) : file_(std::move(file)) {}

    std::optional<int> beforeStore(RunnerLaunch& launch) override;
    std::optional<int> launched(RunnerLaunch& launch) override;
    void wentAway() override { recorder_.background(); }
    void cameBack() override { recorder_.foreground(); }
    bool tookStall(double seconds) override;
    void aboutToPlay(RunnerLaunch& launch, int64_t frame) override;
    bool afterFrame(RunnerLaunch& launch) override;
    std::optional<int> finish(RunnerLaunch& launch, int* status) override;

private:
    std::string file_;
    SessionRecorder recorder_;
};
