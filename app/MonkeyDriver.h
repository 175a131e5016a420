// MonkeyDriver: --monkey, seeded random play of the whole game that checks the saves after every trip to the background, with an account of every commit on standard output.
#pragma once

#include "Monkey.h"
#include "RunnerDriver.h"

#include <memory>

class AccountedStore;

class MonkeyDriver final : public RunnerDriver {
public:
    // The seed of the play and how many game hours it lasts (0: ten).
    MonkeyDriver(long seed, double hours) : seed_(seed), hours_(hours > 0 ? hours : 10) {}

    void storeOpened(RunnerLaunch& launch) override;
    std::optional<int> launched(RunnerLaunch& launch) override;
    Next beforeFrame(RunnerLaunch& launch, int64_t frame) override;
    bool afterFrame(RunnerLaunch& launch) override;
    std::optional<int> finish(RunnerLaunch& launch, int* status) override;

private:
    long seed_;
    double hours_;
    std::unique_ptr<Monkey> monkey_;
};
