// The balance bot: a short seeded run plays by touches alone, repeats itself, and leaves a save the game reads back.
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

int run(const std::string& args, const std::string& out) {
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BEDROCKLY_RUNNER) + " " +
                                args + " >" + quoted(out) + " 2>/dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The milestone rows of a report, without the summary (whose wall time differs run to run).
std::string milestoneRows(const std::string& folder) {
    const std::string text = readFile(folder + "/milestones.md");
    return text.substr(0, text.find("\n\n"));
}

std::string botRun(const std::string& folder, int seed) {
    fs::remove_all(folder);
    const std::string args = "--bot --headless --hours 0.1 --lang en --seed " + std::to_string(seed) + " --report " + quoted(folder);
    EXPECT_EQ(run(args, folder + ".out"), 0);
    return milestoneRows(folder);
}

TEST(BalanceBot, AShortSeededRunUpgradesClaimsAndRepeatsItselfWithNoTouchRefused) {
    const std::string base = (fs::temp_directory_path() / ("bot-" + std::to_string(::getpid()))).string();
    const std::string first = botRun(base + "-a", 7);
    const std::string again = botRun(base + "-b", 7);

    // Six game minutes are enough for the first upgrade and the first quests of the chain.
    EXPECT_NE(first.find("first upgrade"), std::string::npos) << first;
    EXPECT_NE(first.find("quest 0 claimed"), std::string::npos) << first;
    EXPECT_EQ(first, again);
    const std::string summary = readFile(base + "-a.out");
    EXPECT_NE(summary.find(" 0 refused"), std::string::npos) << summary;
    // The time series has a row a game minute, from the first frame.
    const std::string csv = readFile(base + "-a/series.csv");
    EXPECT_EQ(csv.rfind("seconds,coin,star,depth0", 0), 0u);

    // The record it leaves is a whole save: the game's own readers take it for an export.
    const std::string exported = base + "-a.save";
    EXPECT_EQ(run("--data " + quoted(base + "-a/data/") + " --export " + quoted(exported), base + "-a.export"), 0);
    EXPECT_NE(readFile(exported).find("MYINFO"), std::string::npos);
    for (const char* s : {"-a", "-b"}) {
        fs::remove_all(base + s);
        fs::remove(base + s + ".out");
    }
    fs::remove(exported);
    fs::remove(base + "-a.export");
}

} // namespace
