// bedrockly: the desktop runner; plays in a window, or headless for scripts, tools and CI.
#include "BotDriver.h"
#include "MonkeyDriver.h"
#include "RecordDriver.h"
#include "RunnerLaunch.h"
#include "RunnerOptions.h"
#include "ScriptDriver.h"
#include "TransferDriver.h"
#include "WindowDriver.h"

#include "engine/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    RunnerOptions opt;
    std::string error;
    if (!parseRunnerOptions(argc, argv, &opt, &error)) {
        std::fprintf(stderr, "bedrockly: %s\n%s", error.c_str(),
                     runnerUsage(eng::FileUtils::defaultDesktopWritablePath("bedrockly")).c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(runnerUsage(eng::FileUtils::defaultDesktopWritablePath("bedrockly")).c_str(), stdout);
        return 0;
    }
    // A recording replayed brings the options it was played with.
    ScriptDriver script;
    if (!script.load(argc, argv, &opt, &error)) {
        std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
        return 2;
    }
    // Carrying a save between machines needs no window.
    const bool transfer = !opt.exportFile.empty() || !opt.importFile.empty();
    if (transfer) opt.headless = true;
    // The bot plays from the title, as a player does, and keeps its save beside its report.
    std::unique_ptr<BotDriver> bot;
    bool freshFolder = false;
    if (opt.bot) {
        if (!BotDriver::chooseFolder(&opt, &freshFolder, &error)) {
            std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
            return 2;
        }
        bot = std::make_unique<BotDriver>(opt);
    }
    // Every random outcome of the game goes through lrand48, so one seed replays a session.
    const long seed = opt.hasSeed ? opt.seed : static_cast<long>(time(nullptr));
    srand48(seed);

    // One driver per mode, in the order their hooks run: the script (or only the frame count)
    // first, the bot last.
    std::vector<RunnerDriver*> drivers{&script};
    RecordDriver record(opt.recordFile);
    if (!opt.recordFile.empty()) drivers.push_back(&record);
    std::unique_ptr<MonkeyDriver> monkey;
    if (opt.monkey) {
        monkey = std::make_unique<MonkeyDriver>(opt.hasSeed ? opt.seed : static_cast<long>(time(nullptr)), opt.hours);
        drivers.push_back(monkey.get());
    }
    WindowDriver window;
    if (!opt.headless) drivers.push_back(&window);
    if (bot) drivers.push_back(bot.get());
    TransferDriver carry;
    if (transfer) drivers.push_back(&carry);

    RunnerLaunch launch(opt, seed, script.session());
    return launch.run(drivers, freshFolder);
}
