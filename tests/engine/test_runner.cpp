// The desktop runner driven by scripts, as tools and CI drive it: dumps, taps, errors, screenshots.
#include "ScriptRunner.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RunnerTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/bedrockly-runner-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    RunResult run(const std::string& script, const std::string& extra = "") {
        const std::string scriptPath = dir + "/script.txt";
        std::ofstream(scriptPath, std::ios::binary) << script;
        return runScriptAt(scriptPath, extra);
    }

    // On the engine demo unless `extra` names another start.
    RunResult runScriptAt(const std::string& scriptPath, const std::string& extra = "") {
        const std::string start = extra.find("--start") == std::string::npos ? " --start demo" : "";
        const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + BEDROCKLY_RUNNER +
                                " --headless --data " + dir + "/data --seed 7" + start + " --script " + scriptPath + " " +
                                extra + " >" + dir + "/out.txt 2>" + dir + "/err.txt";
        RunResult r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readAll(dir + "/out.txt");
        r.err = readAll(dir + "/err.txt");
        return r;
    }
};

std::string lineWith(const std::string& text, const std::string& fragment) {
    const size_t at = text.find(fragment);
    if (at == std::string::npos) return {};
    const size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

TEST_F(RunnerTest, TapReachesTheButtonThroughTheNormalDispatchAndTheDumpShowsIt) {
    const RunResult r = run("frames 2\ntap 1/10\ntap 1/10\nframes 1\ndump tree\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("kind=Scene"), std::string::npos);
    const std::string label = lineWith(r.out, "tag=11 ");
    EXPECT_NE(label.find("kind=Text"), std::string::npos) << r.out;
    EXPECT_NE(label.find("text=\"taps: 2\""), std::string::npos) << label;
    // Field order is fixed: tools parse it.
    const std::string button = lineWith(r.out, "tag=10 ");
    // Scene, demo layer, touch group, button: three levels down.
    EXPECT_EQ(button.find("      tag=10 z=2 kind=Button name=demo/button.png visible=1 pos=480,120 opacity=255 text=\"Tap me\""), 0u)
        << button;
}

TEST_F(RunnerTest, WaitAdvancesGameTime) {
    // The demo's counter counts whole seconds of game time.
    const RunResult r = run("wait 3\ndump tree\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(lineWith(r.out, "tag=12 ").find("text=\"3\""), std::string::npos) << r.out;
}

struct BadLine {
    std::string script;
    std::string expected;
};

TEST_F(RunnerTest, ABadLineStopsWithOneErrorNamingIt) {
    const BadLine cases[] = {
        {"frames 1\njump 3\ndump tree\n", "script line 2: unknown command \"jump\""},
        {"tap 1/999\ndump tree\n", "script line 1: no visible node at tag path 1/999"},
        {"\n# comment\nwait soon\n", "script line 3: wait takes a number of seconds"},
        {"tap one\n", "script line 1: tap takes a tag path"},
        // A tag beyond int must not wrap around to some other node's tag.
        {"tap 1/9999999999\n", "script line 1: tap takes a tag path"},
        // Waits and frame counts must fit the 64-bit frame counter, or the run would silently skip them.
        {"wait 1e300\ndump tree\n", "script line 1: wait takes a number of seconds from 0 to 1e17"},
        {"frames 1\nwait 1.0000001e17\n", "script line 2: wait takes a number of seconds from 0 to 1e17"},
        {"wait -0.5\n", "script line 1: wait takes a number of seconds"},
        {"wait inf\n", "script line 1: wait takes a number of seconds"},
        {"frames -1\n", "script line 1: frames takes a whole number from 0 to 9223372036854775807"},
        {"frames 9223372036854775808\n", "script line 1: frames takes a whole number from 0 to"},
    };
    for (const BadLine& c : cases) {
        // A line the runner wrongly accepts then ends the run at the frame limit instead of hanging it.
        const RunResult r = run(c.script, "--frames 100");
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing else runs after the bad line";
    }
}

TEST_F(RunnerTest, ErrorLinesQuoteAShortEscapedExcerptOfTheInput) {
    std::string longPath;
    for (int i = 0; i < 500000; ++i) longPath += "1/";
    std::string longKorean;
    for (int i = 0; i < 100; ++i) longKorean += "\xEC\xA0\x90"; // one Hangul syllable, three bytes
    std::string excerptOfKorean;
    for (int i = 0; i < 60; ++i) excerptOfKorean += "\xEC\xA0\x90";
    // Invisible characters are spelled out, three escapes each: the excerpt is as wide as
    // written, so after one letter only four of them fit.
    std::string longInvisible;
    for (int i = 0; i < 100; ++i) longInvisible += "\xE2\x81\xA2";
    std::string excerptOfInvisible;
    for (int i = 0; i < 4; ++i) excerptOfInvisible += "\\xE2\\x81\\xA2";
    const BadLine cases[] = {
        {"tap 9/" + longPath + "1\n", "script line 1: no visible node at tag path 9/" + longPath.substr(0, 58) + "..."},
        // Controls and stray bytes are spelled out; the quote and backslash too, so the quoting stays readable.
        {"j\x01\xFFu\"m\\p\n", "script line 1: unknown command \"j\\x01\\xFFu\\x22m\\x5Cp\""},
        // Printable UTF-8 stays as it is and is cut between characters, never inside one.
        {longKorean + "\n", "script line 1: unknown command \"" + excerptOfKorean + "...\""},
        {"x" + longInvisible + "\n", "script line 1: unknown command \"x" + excerptOfInvisible + "...\""},
        // A right-to-left override would make the rest of the line read backwards.
        {"\xE2\x80\xAEpmuj\n", "script line 1: unknown command \"\\xE2\\x80\\xAEpmuj\""},
        // A cut sequence is a stray byte, not the start of a character.
        {"jump\xEC\xA0\n", "script line 1: unknown command \"jump\\xEC\\xA0\""},
    };
    for (const BadLine& c : cases) {
        const RunResult r = run(c.script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lineWith(r.err, "bedrockly: script line"), "bedrockly: " + c.expected);
    }
}

TEST_F(RunnerTest, AScriptThatIsNoReadableFileIsRefusedBeforeAnythingRuns) {
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {dir, "is a folder, not a file"},
        {dir + "/no-such-script.txt", "cannot read script \"" + dir + "/no-such-script.txt\": No such file or directory"},
        // Opens, then fails to read (even for root): the failure must not pass for an empty script.
        {"/proc/self/mem", "cannot read script \"/proc/self/mem\": Input/output error"},
    };
    for (const Case& c : cases) {
        const RunResult r = runScriptAt(c.path);
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(RunnerTest, BadOptionsAreRefusedWithUsage) {
    const int raw = std::system((std::string(BEDROCKLY_RUNNER) + " --frames many >/dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    const std::string longOption = "--" + std::string(200, 'x');
    const int longRaw = std::system((std::string(BEDROCKLY_RUNNER) + " " + longOption + " >/dev/null 2>" + dir + "/err.txt").c_str());
    EXPECT_EQ(WEXITSTATUS(longRaw), 2);
    EXPECT_EQ(lineWith(readAll(dir + "/err.txt"), "unknown option"),
              "bedrockly: unknown option \"" + longOption.substr(0, 60) + "...\"");
}

TEST_F(RunnerTest, ThePlainCommandOpensTheTitleAndTheOtherStartsWaitBehindTheirOption) {
    // No --start at all, as the play script runs it: the title, with no notice page to fetch.
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + BEDROCKLY_RUNNER + " --headless --data " + dir +
                            "/data --script " + dir + "/script.txt >" + dir + "/out.txt 2>" + dir + "/err.txt";
    std::ofstream(dir + "/script.txt") << "frames 2\ndump tree\nquit\n";
    const int raw = std::system(cmd.c_str());
    ASSERT_EQ(WEXITSTATUS(raw), 0) << readAll(dir + "/err.txt");
    const std::string out = readAll(dir + "/out.txt");
    EXPECT_NE(out.find("kind=SceneTitle"), std::string::npos) << out;
    EXPECT_EQ(out.find("kind=SceneGame"), std::string::npos) << out;

    const RunResult game = run("frames 2\ndump tree\ndump state\nquit\n", "--start game");
    ASSERT_EQ(game.status, 0) << game.err;
    EXPECT_NE(game.out.find("kind=SceneGame"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("name=planet00.png"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("\"planet\":0"), std::string::npos) << game.out;

    const RunResult demo = run("frames 2\ndump tree\nquit\n", "--start demo");
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_EQ(demo.out.find("kind=SceneGame"), std::string::npos);
    EXPECT_NE(demo.out.find("name=demo/button.png"), std::string::npos) << demo.out;
}

TEST_F(RunnerTest, StartAndWindowOptions) {
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"--start game --planet 2", 0, ""},
        {"--planet 3", 2, "--planet goes with --start game"}, // the title is the default start
        {"--start title --notice http://127.0.0.1:9/", 0, ""},
        {"--start ending", 0, ""},
        {"--keep-aspect", 0, ""},
        {"--start demo --planet 1", 2, "--planet goes with --start game"},
        {"--start moon", 2, "--start takes title, map, game, center, settings, ending or demo"},
        {"--start settings", 0, ""},
        {"--notice", 2, "option --notice needs a value"},
        {"--start map --ads none", 0, ""},
        {"--ads maybe", 2, "--ads takes ready, none or fail"},
        {"--start center --store none", 0, ""},
        {"--store maybe", 2, "--store takes ok, fail, cancel or none"},
        {"--store", 2, "option --store needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + BEDROCKLY_RUNNER + " --headless --frames 2 --data " +
                                dir + "/data " + c.args + " >/dev/null 2>" + dir + "/err.txt";
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        if (!c.err.empty()) {
            EXPECT_NE(readAll(dir + "/err.txt").find(c.err), std::string::npos) << readAll(dir + "/err.txt");
        }
    }
}

TEST_F(RunnerTest, HelpNamesTheWritableFolderAndCreatesNothing) {
    struct Case {
        std::string env;
        std::string folder;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME=" + dir + "/xdg HOME=" + dir + "/home", dir + "/xdg/bedrockly/"},
        // A relative data home means nothing, as the desktop conventions say.
        {"XDG_DATA_HOME=relative HOME=" + dir + "/home", dir + "/home/.local/share/bedrockly/"},
        {"-u XDG_DATA_HOME HOME=" + dir + "/home", dir + "/home/.local/share/bedrockly/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        const std::string cmd = "env " + c.env + " " + BEDROCKLY_RUNNER + " --help >" + dir + "/out.txt 2>&1";
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(raw), 0);
        const std::string out = readAll(dir + "/out.txt");
        EXPECT_NE(out.find("here " + c.folder + ")"), std::string::npos) << out;
        EXPECT_NE(out.find("--keep-aspect"), std::string::npos);
        EXPECT_NE(out.find("F11"), std::string::npos);
        EXPECT_NE(out.find("--store ok|fail|cancel|none"), std::string::npos);
        EXPECT_NE(access((dir + "/xdg").c_str(), F_OK), 0) << "--help made the folder";
        EXPECT_NE(access((dir + "/home").c_str(), F_OK), 0) << "--help made the folder";
    }
}

// A player's terminal keeps to what went wrong; the trace of what the game did is in the data folder.
TEST_F(RunnerTest, TraceLinesAreKeptInTheDataFoldersLogAndOnStandardErrorOnlyWhenVerbose) {
    // A history that cannot be read is a warning: said on the terminal and kept in the log, while
    // the records themselves are saved and the run ends well.
    std::system(("mkdir -p " + dir + "/data/history.dat").c_str());
    const std::string warning = "history: cannot read";
    RunResult quiet = run("quit\n");
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("SIZE::"), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.err.find(warning), std::string::npos) << quiet.err;
    const std::string log = readAll(dir + "/data/bedrockly.log");
    EXPECT_NE(log.find(" SIZE::"), std::string::npos) << log;
    EXPECT_NE(log.find(warning), std::string::npos) << log;

    RunResult verbose = run("quit\n", "--verbose");
    EXPECT_NE(verbose.err.find("SIZE::"), std::string::npos) << verbose.err;
    // Each run adds to the file rather than replacing it.
    EXPECT_GT(readAll(dir + "/data/bedrockly.log").size(), log.size());
}

// A drag is one touch: down where it starts, a step along the line after each frame of its time,
// up where it ends; lists and everything else hear it through the normal dispatch.
TEST(ScriptDrag, MovesOneTouchAlongTheLineOverItsFramesAndLiftsItAtTheEnd) {
    struct Case {
        const char* line;
        int64_t frames;
        const char* heard;
        int64_t framesEachTime = INT64_MAX; // what the caller runs of each step before going on
    };
    const Case cases[] = {
        // 0.05 s is three frames of 1/60 s.
        {"drag 100 100 200 400 0.05", 3,
         "began 100,100; frame; moved 133.333,200; frame; moved 166.667,300; frame; moved 200,400; ended 200,400; "},
        {"drag 10 20 -30 40 0", 0, "began 10,20; moved -30,40; ended -30,40; "},
        // A host that goes on to the next line early: the finger lifts where it had got to first.
        {"drag 0 0 300 0 0.05\ntouch 500 500", 1, "began 0,0; frame; moved 100,0; ended 100,0; began 500,500; ended 500,500; ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        eng::Director director;
        director.setAnimationInterval(1.0 / 60.0);
        director.runWithScene(eng::Scene::create());
        std::ostringstream heard;
        auto touches = eng::EventListenerTouchAllAtOnce::create();
        auto record = [&heard](const char* phase) {
            return [&heard, phase](const std::vector<eng::Touch*>& ts) {
                for (eng::Touch* t : ts) heard << phase << " " << t->location.x << "," << t->location.y << "; ";
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        director.getEventDispatcher().addEventListenerWithFixedPriority(touches, 1);

        ScriptRunner script;
        script.loadText(std::string(c.line) + "\n");
        int64_t frames = 0;
        int64_t ran = 0;
        ScriptRunner::Status status;
        // As the runner's loop does it: commands, then the frames they ask for, each followed by afterFrame.
        while ((status = script.run(director, &frames)) == ScriptRunner::Status::Advance) {
            for (frames = std::min(frames, c.framesEachTime); frames > 0; --frames, ++ran) {
                director.stepFrame();
                heard << "frame; ";
                script.afterFrame(director);
            }
        }
        EXPECT_EQ(status, ScriptRunner::Status::Finished) << script.error();
        EXPECT_EQ(ran, c.frames);
        EXPECT_EQ(heard.str(), c.heard);
    }
}

TEST(ScriptDrag, BadArgumentsAreRefusedWithTheirForm) {
    for (const char* line : {"drag 1 2 3 4", "drag 1 2 3 4 -1", "drag 1 2 3 4 3601", "drag a 2 3 4 1", "drag 1 2 3 4 nan",
                             "drag 1 2 3 4 5 6"}) {
        SCOPED_TRACE(line);
        eng::Director director;
        director.runWithScene(eng::Scene::create());
        ScriptRunner script;
        script.loadText(std::string(line) + "\n");
        int64_t frames = 0;
        ASSERT_EQ(script.run(director, &frames), ScriptRunner::Status::Error);
        EXPECT_EQ(script.error(), "script line 1: drag takes X1 Y1 X2 Y2 in design units and a number of seconds from 0 to 3600");
    }
}

TEST_F(RunnerTest, HeadlessScreenshotShowsTheDemoSprites) {
    const std::string png = dir + "/shot.png";
    const RunResult r = run("frames 1\nscreenshot " + png + "\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    SDL_Surface* raw = IMG_Load(png.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 960);
    EXPECT_EQ(s->h, 640);
    auto at = [&](int x, int designY) {
        const int y = 639 - designY; // the picture's rows run top-down
        const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    // The background is dark blue; the box sprite at (240, 280) is teal, the button blue.
    const SDL_Color bg = at(20, 20);
    EXPECT_LT(bg.r, 60);
    const SDL_Color box = at(240, 280);
    EXPECT_GT(box.g, 150) << "box not drawn";
    EXPECT_GT(box.b, 150);
    const SDL_Color button = at(400, 140);
    EXPECT_GT(button.b, 150) << "button not drawn";
    SDL_FreeSurface(s);
}

} // namespace
