// BotDriver: --bot, the balance bot playing a new game by touches alone, on a clock that follows game time, with its report at the end.
#pragma once

#include "BalanceBot.h"
#include "RunnerDriver.h"

#include "engine/Clock.h"

#include <chrono>
#include <string>

struct RunnerOptions;

class BotDriver final : public RunnerDriver {
public:
    // Before the data folder is held: with --report and no --data, the bot plays in a folder of
    // its own beside its report, made here and emptied once it is held (`emptyIt`), so a second
    // run with the same report starts from a new game too. False with the line to print.
    static bool chooseFolder(RunnerOptions* opt, bool* emptyIt, std::string* error);

    explicit BotDriver(const RunnerOptions& opt);

    std::optional<int> beforeStore(RunnerLaunch& launch) override;
    std::optional<int> openOutput(RunnerLaunch& launch) override;
    std::optional<int> launched(RunnerLaunch& launch) override;
    Next beforeFrame(RunnerLaunch& launch, int64_t frame) override;
    std::optional<int> finish(RunnerLaunch& launch, int* status) override;

private:
    // Its own folder is scratch, cleared by its next run: its saves need not reach the disk.
    bool playsInScratch(const RunnerOptions& opt) const;

    BalanceBot bot_;
    double hours_;
    eng::ManualClock clock_;
    std::chrono::steady_clock::time_point wallStart_;
};
