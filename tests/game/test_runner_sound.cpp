// The runner heard and driven from outside: the game's sound rules through `dump audio`, and a
// shop's rows below the fold bought after a `drag` scrolled them up.
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The six explanation cards of a new player's mining screen, touched away.
std::string cardsAway() {
    std::string script = "frames 150\n";
    for (int i = 0; i < 6; ++i) script += "tap 20000\nwait 1.2\n";
    return script;
}

GameRun play(const TempDir& tmp, const std::string& data, const std::string& options, const std::string& script) {
    const std::string path = tmp.file("script.txt");
    writeFile(path, script);
    return runCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BEDROCKLY_RUNNER) +
                          " --headless --seed 2 --lang en --data " + quoted(data) + " " + options + " --script " + quoted(path),
                      tmp.file("out.txt"), tmp.file("err.txt"));
}

// The run's output cut into its audio dumps: each starts at its "music" line.
std::vector<std::string> audioDumps(const std::string& out) {
    std::vector<std::string> dumps;
    size_t at = 0;
    while ((at = out.find("music ", at)) != std::string::npos) {
        if (at != 0 && out[at - 1] != '\n') {
            ++at;
            continue;
        }
        const size_t next = out.find("\nmusic ", at);
        dumps.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
        at = next == std::string::npos ? out.size() : next + 1;
    }
    return dumps;
}

// What the settings' switches do to what is heard, one switch at a time, in the order pressed.
TEST(RunnerSound, TheSettingsSwitchesStopAndStartTheMusicAndSilenceTheEffects) {
    TempDir tmp;
    struct Step {
        const char* press;  // tag of the switch pressed before the dump, or nothing
        std::string heard;
    };
    const std::string mapMusic = "music bgm/bgm_map.mp3 loop=1 volume=1\n";
    const std::string click = "effect fx/fx_touch.mp3 loop=0\n";
    const Step steps[] = {
        {nullptr, mapMusic},
        // Off stops it at once; on starts the map's music again, from its beginning.
        {"100", "music -\n" + click},
        {"100", mapMusic + click},
        // Effects off is silent, and so is every switch after it, until effects on clicks.
        {"110", mapMusic},
        {"120", mapMusic},
        {"110", mapMusic + click},
    };
    std::string script = "wait 1\n";
    for (const Step& s : steps) {
        if (s.press) script += std::string("tap ") + s.press + "\nframes 1\n";
        script += "dump audio\n";
    }
    const GameRun run = play(tmp, tmp.file("data"), "--start settings", script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> dumps = audioDumps(run.out);
    ASSERT_EQ(dumps.size(), std::size(steps)) << run.out;
    for (size_t i = 0; i < dumps.size(); ++i) {
        SCOPED_TRACE(std::string("after pressing ") + (steps[i].press ? steps[i].press : "nothing"));
        EXPECT_EQ(dumps[i], steps[i].heard);
    }
}

// "SOUND" off is kept between runs and holds for every screen: the mining screen's landing and its
// panel slide, heard with effects on, are silent; its music plays on.
TEST(RunnerSound, WithTheEffectsSwitchOffTheMiningScreenPlaysNoEffect) {
    struct Case {
        const char* name;
        bool effectsOff;
    };
    for (const Case c : {Case{"effects on", false}, Case{"effects off", true}}) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string data = tmp.file("data");
        if (c.effectsOff) {
            ASSERT_EQ(play(tmp, data, "--start settings", "wait 1\ntap 110\nframes 1\nquit\n").status, 0);
        }
        const GameRun run = play(tmp, data, "--start game --planet 0", "frames 150\ntap 900/200\nwait 1\ndump audio\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string music = "music bgm/bgm_stage0.mp3 loop=1 volume=1\n";
        if (c.effectsOff) {
            EXPECT_EQ(run.out, music);
        } else {
            EXPECT_EQ(run.out, music + "effect fx/fx_ship0.mp3 loop=0\neffect fx/fx_drillrectouch.mp3 loop=0\n");
        }
    }
}

// A new player with the coins and minerals for any drill head: the sixth row of the shipped table
// lies below the list's fold, where a tap on it lands outside the list and buys nothing, until a
// drag through the normal touch dispatch has scrolled it up.
TEST(RunnerSound, AShopRowBelowTheFoldIsBoughtAfterADragScrollsItIntoView) {
    struct Case {
        const char* name;
        const char* scroll;
        int drillLevel;
        bool buySound;
    };
    const Case cases[] = {
        {"not scrolled", "", 0, false},
        // Slowly, so the list does not fly on past the row once the finger lifts.
        {"dragged up", "drag 680 20 680 470 3\nwait 2\n", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string data = tmp.file("data");
        const std::string save = tmp.file("rich.save");
        ASSERT_EQ(runCommand(std::string(BEDROCKLY_RUNNER) + " --data " + quoted(data) + " --export " + quoted(save),
                             tmp.file("export.out"), tmp.file("export.err"))
                      .status,
                  0);
        // The record's third line holds the stars and coins, its 16th to 33rd planet 0's stock.
        std::vector<std::string> lines = readLines(save);
        ASSERT_GT(lines.size(), 33u);
        ASSERT_EQ(lines[1].rfind("record ", 0), 0u) << lines[1];
        lines[2] = "30;9999999";
        for (size_t i = 15; i < 33; ++i) lines[i] = "99999;0";
        writeLines(save, lines);
        ASSERT_EQ(runCommand(std::string(BEDROCKLY_RUNNER) + " --data " + quoted(data) + " --import " + quoted(save),
                             tmp.file("import.out"), tmp.file("import.err"))
                      .status,
                  0)
            << readFile(tmp.file("import.err"));

        const GameRun run = play(tmp, data, "--start game --planet 0",
                                 cardsAway() + "tap 900/200\nwait 0.6\ndump audio\n" + c.scroll +
                                     "tap 1010/10/12/11/35/19\nwait 2\ndump audio\ndump state\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\"drillLevel\":" + std::to_string(c.drillLevel) + ","), std::string::npos) << run.out;
        const std::vector<std::string> dumps = audioDumps(run.out);
        ASSERT_EQ(dumps.size(), 2u) << run.out;
        EXPECT_EQ(dumps[1].find("effect fx/fx_upgrade.mp3 loop=0\n") != std::string::npos, c.buySound) << dumps[1];
    }
}

} // namespace
