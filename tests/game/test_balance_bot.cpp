// The balance bot: a short seeded run plays by touches alone, repeats itself, and leaves a save the game reads back; an inattentive player's hour; a level quest the bot has passed.
#include "GameTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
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

std::string scratch(const std::string& name) {
    const std::string path = (fs::temp_directory_path() / ("bot-" + std::to_string(::getpid()) + "-" + name)).string();
    fs::remove_all(path);
    return path;
}

// The player record as the game's own loader reads it from a data folder.
rapidjson::Document stateOf(const std::string& data, const std::string& work) {
    const std::string script = work + ".script";
    { std::ofstream(script) << "dump state\nquit\n"; }
    EXPECT_EQ(run("--headless --start game --lang en --data " + quoted(data) + " --script " + quoted(script), work + ".state"), 0);
    rapidjson::Document state;
    const std::string dumped = readFile(work + ".state");
    state.Parse(dumped.substr(0, dumped.find('\n')).c_str());
    return state;
}

long long seconds(const std::string& clock) {
    int h = 0, m = 0, s = 0;
    std::sscanf(clock.c_str(), "%d:%d:%d", &h, &m, &s);
    return h * 3600LL + m * 60 + s;
}

TEST(BalanceBot, AShortSeededRunUpgradesClaimsAndRepeatsItselfWithNoTouchRefused) {
    const std::string base = scratch("a");
    const std::string first = botRun(base, 7);
    const std::string summary = readFile(base + ".out");
    // The same report folder again: the run starts from a new game, not from the first run's save.
    const std::string again = botRun(base, 7);

    // Eighteen game minutes reach the first upgrade and the first quests of the chain, among
    // them 9 (deliver 150 iron), whose iron the bot keeps out of the sales by its lock.
    for (const char* milestone : {"first upgrade", "quest 0 claimed", "quest 9 claimed"})
        EXPECT_NE(first.find(milestone), std::string::npos) << milestone << "\n" << first;
    EXPECT_EQ(first, again);
    EXPECT_NE(summary.find(" 0 refused"), std::string::npos) << summary;
    EXPECT_EQ(readFile(base + "/series.csv").rfind("seconds,coin,star,depth0", 0), 0u);

    // The record it leaves reads back through the game's own loader as the run's last row has it.
    const std::string csv = readFile(base + "/series.csv");
    std::string last = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
    std::vector<std::string> cells;
    for (size_t at = 0, comma; at < last.size(); at = comma + 1) {
        comma = last.find_first_of(",\n", at);
        if (comma == std::string::npos) comma = last.size();
        cells.push_back(last.substr(at, comma - at));
    }
    ASSERT_EQ(cells.size(), 15u) << last;
    const rapidjson::Document state = stateOf(base + "/data/", base);
    ASSERT_TRUE(state.IsObject());
    EXPECT_EQ(state["coin"].GetInt64(), std::stoll(cells[1]));
    EXPECT_EQ(state["drillLevel"].GetInt(), std::stoi(cells[8]));
    // The factory and cargo columns are those of the planet the run ended on.
    const rapidjson::SizeType planet = static_cast<rapidjson::SizeType>(state["planet"].GetInt());
    EXPECT_EQ(state["factoryLevels"][planet].GetInt(), std::stoi(cells[11]));
    EXPECT_EQ(state["cargoLevels"][planet].GetInt(), std::stoi(cells[12]));
    EXPECT_GE(state["drillLevel"].GetInt() + state["factoryLevels"][0].GetInt() + state["cargoLevels"][0].GetInt(), 3);
    fs::remove_all(base);
    for (const char* end : {".out", ".script", ".state"}) fs::remove(base + end);
}

// A player who looks once a minute, for the first game hour: every feature the report counts is
// in its table, in order, and the summary line says the profile, that the ending is not reached,
// the longest gap between two claims as the milestones give it, and that the scratch saves were
// not synced.
TEST(BalanceBot, AnInattentivePlayersFirstHourReportsEveryFeatureAndItsLongestWait) {
    const std::string base = scratch("b");
    ASSERT_EQ(run("--bot --headless --hours 1 --attention 60 --lang en --seed 3 --report " + quoted(base), base + ".out"), 0);
    const std::string report = readFile(base + "/milestones.md");

    const std::string table = report.substr(report.rfind("| feature | uses |"));
    std::vector<std::string> rows;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 14u) << table;
    EXPECT_EQ(rows[1], "|---|---|");
    const std::vector<std::string> names = {"engine booster", "factory booster", "cargo booster", "free-star video",
                                            "star shop", "mineral shop", "exchange", "lab", "help", "history",
                                            "drill info", "planet revisits"};
    std::map<std::string, int> uses;
    const std::regex row(R"(\| ([a-z -]+) \| (\d+) \|)");
    for (size_t k = 0; k < names.size(); ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(rows[k + 2], m, row)) << rows[k + 2];
        EXPECT_EQ(m[1].str(), names[k]);
        uses[m[1].str()] = std::stoi(m[2].str());
    }
    // An hour in: help read once, the free video watched, the lab opened for the research the
    // cube quest opens, the drill info looked at on that visit.
    EXPECT_EQ(uses["help"], 1);
    EXPECT_GE(uses["free-star video"], 1);
    EXPECT_GE(uses["lab"], 1);
    EXPECT_GE(uses["drill info"], 1);

    const std::string summary = readFile(base + ".out");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(summary, m,
                                  std::regex(R"(bot: attention 60 s; ending not reached; longest gap between quest claims (\d+:\d\d:\d\d); .*saves not synced \(a scratch folder\); (\d+) touches, 0 refused)")))
        << summary;
    EXPECT_NE(report.find(m[0].str()), std::string::npos) << "the report carries the same summary line";
    // The gap is the longest between the claims the milestones list, or from the last to the
    // hour's end.
    std::vector<long long> claims;
    const std::regex claimed(R"(\| (\d+:\d\d:\d\d) \| quest \d+ claimed \|)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), claimed); it != std::sregex_iterator(); ++it)
        claims.push_back(seconds((*it)[1].str()));
    ASSERT_GE(claims.size(), 10u) << "the first hour is brisk even for a player who looks once a minute";
    long long longest = 3600 - claims.back();
    for (size_t k = 1; k < claims.size(); ++k) longest = std::max(longest, claims[k] - claims[k - 1]);
    // Each time is written in whole seconds, rounded down: a gap may read one second off.
    EXPECT_NEAR(static_cast<double>(seconds(m[1].str())), static_cast<double>(longest), 1.0);
    fs::remove_all(base);
    fs::remove(base + ".out");
}

// A level quest for a row the bot has passed is met by putting the owned row back in use, as a
// player would, and the best row goes back in use once it is claimed; the run goes on with a
// game of its own folder, whose saves it syncs.
TEST(BalanceBot, APassedLevelQuestIsMetByTheOwnedRowPutBackInUse) {
    const std::string base = scratch("c");
    botRun(base, 7);
    ASSERT_EQ(run("--headless --lang en --data " + quoted(base + "/data/") + " --export " + quoted(base + ".save"), base + ".export"), 0);
    // Quest 8 (Ferra cargo Lv.3), claimed long ago, offered again.
    std::vector<std::string> lines;
    {
        std::istringstream in(readFile(base + ".save"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("record ", 0) == 0; });
    ASSERT_NE(header, lines.end());
    const size_t recordAt = static_cast<size_t>(header - lines.begin()) + 1;
    const size_t recordLines = std::stoul(header->substr(7));
    size_t quests = 1;
    while (quests < recordLines && lines[recordAt + recordLines - 1 - quests] != std::to_string(quests)) ++quests;
    ASSERT_LT(quests, recordLines) << "the record ends with its quests";
    std::string& quest8 = lines[recordAt + recordLines - quests + 8];
    ASSERT_EQ(quest8.substr(0, 2), "3;");
    quest8 = "1;0;";
    {
        std::ofstream out(base + ".edited");
        for (const std::string& line : lines) out << line << "\n";
    }
    const rapidjson::Document before = stateOf(base + "/data/", base);
    ASSERT_TRUE(before.IsObject());
    const int bestCargo = before["cargoLevels"][0].GetInt();
    ASSERT_GT(bestCargo, 3);

    const std::string data = base + "-game/";
    fs::create_directories(data);
    ASSERT_EQ(run("--headless --lang en --data " + quoted(data) + " --import " + quoted(base + ".edited"), base + ".import"), 0);
    ASSERT_EQ(run("--bot --headless --hours 0.08 --lang en --seed 7 --data " + quoted(data) + " --report " + quoted(base + "-report"),
                  base + ".out"),
              0);
    const std::string report = readFile(base + "-report/milestones.md");
    EXPECT_NE(report.find("quest 8 claimed"), std::string::npos) << report;
    EXPECT_NE(report.find("quest 8 \"Ferra cargo Lv.3\": row 3 put back in use"), std::string::npos) << report;
    EXPECT_NE(readFile(base + ".out").find("saves synced;"), std::string::npos);
    const rapidjson::Document after = stateOf(data, base);
    ASSERT_TRUE(after.IsObject());
    // The best row back in use, or one bought since: never the row the quest asked for.
    EXPECT_GE(after["cargoLevels"][0].GetInt(), bestCargo);
    for (const char* end : {"", "-game", "-report"}) fs::remove_all(base + end);
    for (const char* end : {".out", ".script", ".state", ".save", ".edited", ".export", ".import"}) fs::remove(base + end);
}

} // namespace
