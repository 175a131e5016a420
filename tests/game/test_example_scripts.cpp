// The example session in examples/: a new game played by touches alone reaches the state it promises.
#include "GameTestSupport.h"

#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {


// The options the script's first line asks for ("# args: ...").
std::string argsOf(const std::string& script) {
    const std::string head = "# args:";
    std::istringstream lines(script);
    std::string first;
    std::getline(lines, first);
    return first.rfind(head, 0) == 0 ? first.substr(head.size()) : std::string();
}

// Runs the game headless on `data` with the script; its standard output is the state it dumps.
std::string runScript(const std::string& args, const std::string& scriptPath, const std::string& data, int* status) {
    const std::string out = data + ".out";
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BEDROCKLY_RUNNER) +
                                " --headless" + args + " --script " + quoted(scriptPath) + " --data " + quoted(data);
    const GameRun run = runCommand(command, out, "/dev/null");
    *status = run.status;
    return run.out;
}

// The state a run dumps, from the first line of its output (a tree may follow); false when it
// is not a document.
bool parseState(const std::string& out, rapidjson::Document& state) {
    state.Parse(out.substr(0, out.find('\n')).c_str());
    return !state.HasParseError() && state.IsObject();
}

// What the first session leaves: one row bought in each shop, the factory quest claimed.
void expectTheFirstSessionsPurchasesAndClaim(const rapidjson::Value& state) {
    EXPECT_EQ(state["drillLevel"].GetInt(), 1);
    EXPECT_EQ(state["factoryLevels"][0].GetInt(), 1);
    EXPECT_EQ(state["cargoLevels"][0].GetInt(), 1);
    EXPECT_EQ(state["quests"][0]["status"].GetInt(), 3);
}

TEST(ExampleScripts, TheFirstSessionBuysARowInEachShopAndClaimsAQuestByTouchesAlone) {
    const std::string scriptPath = std::string(BEDROCKLY_SOURCE_DIR) + "/examples/first-session.txt";
    const std::string script = readFile(scriptPath);
    ASSERT_FALSE(script.empty()) << scriptPath;
    TempDir tmp;
    const std::string data = tmp.file("data");
    fs::create_directories(data);

    int status = -1;
    const std::string out = runScript(argsOf(script), scriptPath, data, &status);
    ASSERT_EQ(status, 0);
    rapidjson::Document state;
    ASSERT_TRUE(parseState(out, state)) << out.substr(0, 400);

    // A new player starts at row 0 everywhere with 50 coins and quests 0 to 4 on the board.
    expectTheFirstSessionsPurchasesAndClaim(state);
    // The factory quest, claimed: off the board, the chain's next quest on it.
    EXPECT_EQ(state["currentQuest"].GetInt(), 5);
    const auto& active = state["activeQuests"];
    ASSERT_TRUE(active.IsArray());
    bool zeroActive = false, fiveActive = false;
    for (const auto& q : active.GetArray()) {
        zeroActive = zeroActive || q.GetInt() == 0;
        fiveActive = fiveActive || q.GetInt() == 5;
    }
    EXPECT_FALSE(zeroActive);
    EXPECT_TRUE(fiveActive);
    // Sold minerals paid for three rows and left coins over.
    EXPECT_GT(state["coin"].GetInt64(), 0);

    // What the session bought and claimed was saved: a fresh launch on the folder reads it back.
    const std::string again = tmp.file("again.txt");
    writeFile(again, "frames 5\ndump state\nquit\n");
    const std::string reread = runScript(argsOf(script), again, data, &status);
    ASSERT_EQ(status, 0);
    rapidjson::Document later;
    ASSERT_TRUE(parseState(reread, later)) << reread.substr(0, 400);
    expectTheFirstSessionsPurchasesAndClaim(later);
    EXPECT_EQ(later["coin"].GetInt64(), state["coin"].GetInt64());
}

TEST(ExampleScripts, FromLaunchThroughTheStoryTheMapAndAPlanetBackToTheMap) {
    const std::string scriptPath = std::string(BEDROCKLY_SOURCE_DIR) + "/examples/title-to-map.txt";
    const std::string script = readFile(scriptPath);
    ASSERT_FALSE(script.empty()) << scriptPath;
    TempDir tmp;
    const std::string data = tmp.file("data");
    fs::create_directories(data);

    int status = -1;
    const std::string out = runScript(argsOf(script), scriptPath, data, &status);
    ASSERT_EQ(status, 0);
    // The state first, on its own line, then the tree of what is on screen.
    const size_t lineEnd = out.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << out.substr(0, 400);
    rapidjson::Document state;
    ASSERT_TRUE(parseState(out, state)) << out.substr(0, 400);
    const std::string tree = out.substr(lineEnd + 1);
    ASSERT_NE(tree.find("kind=SceneMap"), std::string::npos) << "the run ends on the map:\n" << tree.substr(0, 600);
    EXPECT_EQ(tree.find("kind=SceneGame"), std::string::npos);
    // Ferra was mined on the way: deeper than a new player's 10 m, minerals in its stock.
    EXPECT_EQ(state["planet"].GetInt(), 0);
    EXPECT_GT(state["planets"][0]["meter"].GetInt64(), 10);
    int64_t stock = 0;
    for (const auto& r : state["planets"][0]["resources"].GetArray()) stock += r["qt"].GetInt64();
    EXPECT_GT(stock, 0);
    // The story was seen once and the cards touched away: none comes back next time.
    eng::SqliteSettingsStore store;
    ASSERT_TRUE(store.open(data + "/settings.db"));
    EXPECT_EQ(store.getIntegerForKey("INI", -1), 0);
    EXPECT_EQ(store.getIntegerForKey("T_MAP", -1), 0);
    EXPECT_EQ(store.getIntegerForKey("T_PLANET", -1), 0);
}

} // namespace
