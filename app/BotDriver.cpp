// BotDriver: --bot, the balance bot playing a new game by touches alone, on a clock that follows game time, with its report at the end.
#include "BotDriver.h"

#include "BotReport.h"
#include "RunnerLaunch.h"
#include "RunnerOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int64_t kBotEpoch = 1767225600;  // 2026-01-01 00:00 UTC

}  // namespace

bool BotDriver::chooseFolder(RunnerOptions* opt, bool* emptyIt, std::string* error) {
    if (!opt->dataDir.empty() || opt->reportDir.empty()) return true;
    // The bot's own folder: a second run with the same report starts from a new game too, or its
    // milestones would continue the last run's instead of repeating them. It is emptied once it
    // is held, never under a bot still playing there.
    std::error_code cleared;
    if (std::filesystem::is_symlink(opt->reportDir + "/data", cleared)) std::filesystem::remove(opt->reportDir + "/data", cleared);
    std::filesystem::create_directories(opt->reportDir, cleared);
    opt->dataDir = opt->reportDir + "/data/";
    *emptyIt = true;
    if (mkdir(opt->dataDir.c_str(), 0755) != 0 && errno != EEXIST) {
        const int why = errno;
        *error = "cannot make the bot's data folder " + opt->dataDir + ": " + std::strerror(why);
        return false;
    }
    return true;
}

BotDriver::BotDriver(const RunnerOptions& opt)
    : bot_(opt.hasSeed ? opt.seed : 0, opt.attention), hours_(opt.hours > 0 ? opt.hours : 1) {}

bool BotDriver::playsInScratch(const RunnerOptions& opt) const {
    return opt.dataDir == opt.reportDir + "/data/" && !opt.reportDir.empty();
}

// The wall clock follows game time from a fixed moment, so the free-star video's hour passes as the
// game plays it and every run of a seed writes the same history. A game it goes on with (--data) is
// saved as the game saves; its own folder need not be, and flushing is most of what a run on a disk
// costs.
std::optional<int> BotDriver::beforeStore(RunnerLaunch& launch) {
    clock_.set(kBotEpoch);
    launch.director().setClock(&clock_);
    bot_.keepTime(&clock_, kBotEpoch);
    if (playsInScratch(launch.options())) {
        launch.store().setSyncCommits(false);
        launch.files().setSyncWrites(false);
    }
    return std::nullopt;
}

// Headless, the bot hears what the game plays: it feels the phone buzz.
std::optional<int> BotDriver::openOutput(RunnerLaunch& launch) {
    if (launch.options().headless) launch.director().setAudio(bot_.ears());
    return std::nullopt;
}

std::optional<int> BotDriver::launched(RunnerLaunch&) {
    wallStart_ = std::chrono::steady_clock::now();
    return std::nullopt;
}

RunnerDriver::Next BotDriver::beforeFrame(RunnerLaunch& launch, int64_t) {
    bot_.beforeFrame(launch.director());
    return bot_.endingReached() || launch.director().getTotalTime() >= hours_ * 3600 ? Next::Stop : Next::Play;
}

std::optional<int> BotDriver::finish(RunnerLaunch& launch, int* status) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    const double game = launch.director().getTotalTime();
    bot_.finish(game);
    BotReport::Run run;
    run.gameSeconds = game;
    run.wallSeconds = wall;
    run.synced = !playsInScratch(launch.options());
    const std::string& folder = launch.options().reportDir;
    std::string error;
    if (!folder.empty() && !BotReport::write(folder, bot_, run, &error)) {
        std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
        *status = 1;
    }
    std::printf("%s\n", BotReport::summary(bot_, run).c_str());
    return std::nullopt;
}
