// BotReport: what a balance run leaves behind: milestones, a time series, charts and one summary line.
#pragma once

#include "BalanceBot.h"

#include <string>

class BotReport {
public:
    // Writes milestones.md, series.csv and, where gnuplot is installed, coins.png, depth.png and
    // quests.png into `folder` (made if missing). False with the reason when a file cannot be written.
    static bool write(const std::string& folder, const BalanceBot& bot, double gameSeconds, double wallSeconds,
                      std::string* error);
    // "game 30.0 h in 9.8 s wall: 11020x real time, ..." for the run's last line.
    static std::string summary(const BalanceBot& bot, double gameSeconds, double wallSeconds);
    // h:mm:ss of game time.
    static std::string clock(double seconds);
};
