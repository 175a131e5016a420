// MonkeyDriver: --monkey, seeded random play of the whole game that checks the saves after every trip to the background, with an account of every commit on standard output.
#include "MonkeyDriver.h"

#include "AccountedStore.h"
#include "RunnerLaunch.h"

#include "core/SaveSet.h"
#include "core/Singleton.h"
#include "player/HistoryData.h"

#include <cstdio>

// Every commit of a record told on stdout, asked for and returned, so that a test cutting the game
// short knows what the next launch may find.
void MonkeyDriver::storeOpened(RunnerLaunch& launch) {
    auto store = std::make_unique<AccountedStore>(launch.store(), [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    AccountedStore* accounted = store.get();
    launch.putInFrontOfStore(std::move(store));
    Singleton<HistoryData>::instance()->watchWrites(
        [accounted](bool returned, const std::string& text) { accounted->tellHistoryWrite(returned, text); });
    Singleton<SaveSet>::instance()->watchCopyWrites([accounted](bool returned, const SaveCopy::Entries& entries) {
        for (const auto& [record, entry] : entries) accounted->tellCopyWrite(returned, record, entry.text);
    });
}

std::optional<int> MonkeyDriver::launched(RunnerLaunch& launch) {
    std::printf("%s\n", Monkey::launchedLine().c_str());
    std::fflush(stdout);
    AppDelegate& app = launch.appDelegate();
    monkey_ = std::make_unique<Monkey>(seed_, hours_, Monkey::Hooks{[&app] { app.enterBackground(); },
                                                                   [&app] { app.enterForeground(); }});
    return std::nullopt;
}

RunnerDriver::Next MonkeyDriver::beforeFrame(RunnerLaunch& launch, int64_t) {
    return monkey_->beforeFrame(launch.director()) ? Next::Play : Next::Stop;
}

bool MonkeyDriver::afterFrame(RunnerLaunch& launch) {
    monkey_->afterFrame(launch.director());
    return true;
}

std::optional<int> MonkeyDriver::finish(RunnerLaunch&, int* status) {
    monkey_->loopEnded();
    std::printf("%s\n", monkey_->summary().c_str());
    if (monkey_->failed()) {
        std::fprintf(stderr, "bedrockly: monkey: %s\n", monkey_->failure().c_str());
        *status = 1;
    }
    return std::nullopt;
}
