// The balance bot: a short seeded run plays by touches alone, repeats itself, and leaves a save the game reads back.
#include "GameTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int run(const std::string& args, const std::string& out) {
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BEDROCKLY_RUNNER) + " " + args;
    return runCommand(command, out, "/dev/null").status;
}

// The milestone rows of a report, without the summary (whose wall time differs run to run).
std::string milestoneRows(const std::string& folder) {
    const std::string text = readFile(folder + "/milestones.md");
    return text.substr(0, text.find("\n\n"));
}

std::string botRun(const std::string& folder, int seed) {
    const std::string args = "--bot --headless --hours 0.3 --lang en --seed " + std::to_string(seed) + " --report " + quoted(folder);
    EXPECT_EQ(run(args, folder + ".out"), 0);
    return milestoneRows(folder);
}

TEST(BalanceBot, AShortSeededRunUpgradesClaimsAndRepeatsItselfWithNoTouchRefused) {
    const std::string base = (fs::temp_directory_path() / ("bot-" + std::to_string(::getpid()))).string();
    fs::remove_all(base + "-a");
    const std::string first = botRun(base + "-a", 7);
    const std::string summary = readFile(base + "-a.out");
    // The same report folder again: the run starts from a new game, not from the first run's save.
    const std::string again = botRun(base + "-a", 7);

    // Eighteen game minutes reach the first upgrade and the first quests of the chain, among
    // them two that only a player's care meets: 9 (deliver 150 iron), whose iron the bot keeps
    // out of the sales by its lock, and 15 (Ferra cargo No.5), offered after the bot has bought
    // past that level and met by putting the owned row back in use.
    for (const char* milestone : {"first upgrade", "quest 0 claimed", "quest 9 claimed", "quest 15 claimed"})
        EXPECT_NE(first.find(milestone), std::string::npos) << milestone << "\n" << first;
    EXPECT_EQ(first, again);
    EXPECT_NE(summary.find(" 0 refused"), std::string::npos) << summary;
    EXPECT_EQ(readFile(base + "-a/series.csv").rfind("seconds,coin,star,depth0", 0), 0u);

    // The record it leaves reads back through the game's own loader as the run's last row has it.
    const std::string csv = readFile(base + "-a/series.csv");
    std::string last = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
    std::vector<std::string> cells;
    for (size_t at = 0, comma; at < last.size(); at = comma + 1) {
        comma = last.find_first_of(",\n", at);
        if (comma == std::string::npos) comma = last.size();
        cells.push_back(last.substr(at, comma - at));
    }
    ASSERT_EQ(cells.size(), 15u) << last;
    const std::string script = base + "-a.script";
    { std::ofstream(script) << "dump state\nquit\n"; }
    ASSERT_EQ(run("--headless --start game --lang en --data " + quoted(base + "-a/data/") + " --script " + quoted(script),
                  base + "-a.state"),
              0);
    rapidjson::Document state;
    const std::string dumped = readFile(base + "-a.state");
    state.Parse(dumped.substr(0, dumped.find('\n')).c_str());
    ASSERT_TRUE(state.IsObject()) << dumped;
    EXPECT_EQ(state["coin"].GetInt64(), std::stoll(cells[1]));
    EXPECT_EQ(state["drillLevel"].GetInt(), std::stoi(cells[8]));
    EXPECT_EQ(state["factoryLevels"][0].GetInt(), std::stoi(cells[11]));
    EXPECT_EQ(state["cargoLevels"][0].GetInt(), std::stoi(cells[12]));
    EXPECT_GE(state["drillLevel"].GetInt() + state["factoryLevels"][0].GetInt() + state["cargoLevels"][0].GetInt(), 3);
    // The row put back in use for quest 15 is given up again for the best one owned.
    int bestCargo = 0;
    for (size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1) {
        std::string row = csv.substr(at, csv.find('\n', at) - at);
        for (int k = 0; k < 12; ++k) row = row.substr(row.find(',') + 1);
        bestCargo = std::max(bestCargo, std::stoi(row));
    }
    EXPECT_EQ(state["cargoLevels"][0].GetInt(), bestCargo);
    fs::remove_all(base + "-a");
    fs::remove(base + "-a.out");
    fs::remove(script);
    fs::remove(base + "-a.state");
}

} // namespace
