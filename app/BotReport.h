// BotReport: what a balance run leaves behind: milestones, a time series, charts and one summary line.
#pragma once

#include "BalanceBot.h"

#include <string>
#include <vector>

class BotReport {
public:
    // How the run went, besides what the bot itself recorded.
    struct Run {
        double gameSeconds = 0;
        double wallSeconds = 0;
        bool synced = true;  // the saves were flushed to the disk as the game's own are
    };

    // Writes milestones.md, series.csv and, where gnuplot is installed, coins.png, depth.png and
    // quests.png into `folder` (made if missing). False with the reason when a file cannot be written.
    static bool write(const std::string& folder, const BalanceBot& bot, const Run& run, std::string* error);
    // "bot: attention 2 s; ending at 18:02:11; ..." for the run's last line.
    static std::string summary(const BalanceBot& bot, const Run& run);
    // h:mm:ss of game time.
    static std::string clock(double seconds);
    // The longest stretch between two of the times, or from `from` to the first of them after it,
    // and from the last to `until`; 0 when there are none.
    // `start`, when given, gets where that stretch begins.
    static double longestGap(std::vector<double> times, double from, double until, double* start = nullptr);
};
