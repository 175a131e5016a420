// bedrockly in a browser page: the game on the page's canvas, its saves kept by the browser, the desktop's stand-in host.
#include "AccountedStore.h"
#include "Monkey.h"
#include "ScriptRunner.h"

#include "app/AppDelegate.h"
#include "app/DesktopHost.h"
#include "app/PlayerHooks.h"
#include "app/SaveTransfer.h"
#include "app/SceneNavigator.h"
#include "bridge/JniHelpers.h"
#include "core/Singleton.h"
#include "player/HistoryData.h"
#include "player/StateDump.h"
#include "scenes/SceneTitle.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SdlApp.h"
#include "engine/SdlAudio.h"
#include "engine/SettingsStore.h"
#include "engine/WebPage.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Packed into the page's data by web/CMakeLists.txt.
constexpr const char* kAssets = "/assets";
// Where a page without storage (or a browser that refuses it) still writes, for this visit only.
constexpr const char* kVisitFolder = "/visit/";
// A chosen save waits here for the next start, which imports it before any screen holds the record.
constexpr const char* kPendingImport = "import.save";
constexpr const char* kExportName = "bedrockly.save";

// The query's switches, as the desktop's options: ?ads=ready&store=ok&lang=en&seed=3 ...
struct PageOptions {
    std::string lang = eng::WebPage::option("lang");
    std::string ads = eng::WebPage::option("ads", "ready");
    std::string store = eng::WebPage::option("store", "ok");
    bool signedIn = eng::WebPage::option("signed-in", "0") == "1";
    std::string notice = eng::WebPage::option("notice");
    std::string seed = eng::WebPage::option("seed");
    std::string monkey = eng::WebPage::option("monkey");
    // Starts with the game held still: frames only as granted (FramePacer), for a step-by-step look.
    bool held = eng::WebPage::option("held", "0") == "1";
};

// Everything lives for as long as the page: main returns and the refreshes go on.
struct PageGame {
    eng::Director director;
    eng::FileUtils files;
    eng::SqliteSettingsStore settings;
    std::unique_ptr<AccountedStore> accounted;
    eng::SdlApp app;
    std::unique_ptr<eng::SdlAudio> audio;
    DesktopHost host;
    SceneNavigator navigator;
    AppDelegate appDelegate;
    eng::WebPage page{1.0 / 60.0};
    ScriptRunner script;
    int64_t scriptFrames = 0;
    bool scriptRunning = false;
    std::string scriptOutput;
    std::unique_ptr<Monkey> monkey;
    bool frameLoopStopped = false;
    std::string pendingImport;  // the text of a chosen save to import at this start
    // What the refreshes that played frames cost, the game's frames and the drawing apart, in
    // milliseconds: the last kTimed of them (bench/web_page.mjs reads their medians).
    static constexpr size_t kTimed = 600;
    std::vector<double> playMs, drawMs;
    size_t timedNext = 0;
    bool drawn = false;
};

PageGame* gGame = nullptr;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// As the desktop's --import, after the launch read every record and before any screen took them.
void importPending(PageGame& game) {
    const std::string path = game.files.writableFile(kPendingImport);
    std::string why;
    const std::string backup = game.files.writableFile(
        "before-import-" + std::to_string(static_cast<long long>(game.director.getClock().wallSeconds())) + ".save");
    if (SaveTransfer::import(game.pendingImport, backup, &why))
        eng::WebPage::showMessage("The save was imported; the one before it is kept as " + backup + ".");
    else
        eng::WebPage::showMessage("The save could not be imported: " + why + ".");
    // Tried once either way: a file that fails would fail at every start.
    if (std::remove(path.c_str()) != 0) eng::logLine("cannot remove %s", path.c_str());
    game.pendingImport.clear();
}

void chooseImport(PageGame& game, const std::string& name, const std::string& text) {
    std::string why;
    if (!SaveTransfer::check(text, &why)) {
        eng::WebPage::showMessage("Cannot import " + name + ": " + why + "; nothing was changed.");
        return;
    }
    if (!eng::FileUtils::writeFileDurably(game.files.writableFile(kPendingImport), text)) {
        eng::WebPage::showMessage("Cannot import " + name + ": the browser would not keep it; nothing was changed.");
        return;
    }
    eng::WebPage::showMessage("Importing " + name + "...");
    eng::WebPage::reload();
}

void runScriptFrames(PageGame& game) {
    if (!game.scriptRunning || game.scriptFrames > 0) return;
    switch (game.script.run(game.director, &game.scriptFrames)) {
    case ScriptRunner::Status::Advance: break;
    case ScriptRunner::Status::Error: game.scriptOutput += "error: " + game.script.error() + "\n"; [[fallthrough]];
    case ScriptRunner::Status::Finished:
    case ScriptRunner::Status::Quit: game.scriptRunning = false; break;
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void frame(PageGame& game, int frames) {
    const double started = emscripten_get_now();
    game.app.pumpEvents(game.director);
    eng::FramePacer& pacer = game.page.pacer();
    for (int i = 0; i < frames; ++i) {
        runScriptFrames(game);
        if (game.monkey && !game.monkey->beforeFrame(game.director)) {
            if (game.monkey->failed()) say("bedrockly: monkey: " + game.monkey->failure());
            say(game.monkey->summary());
            game.monkey.reset();
        }
        const eng::Scene* before = game.director.getRunningScene();
        if (!game.frameLoopStopped) game.director.mainLoop(game.director.getAnimationInterval());
        if (game.scriptFrames > 0) --game.scriptFrames;
        game.script.afterFrame(game.director);
        if (game.monkey) game.monkey->afterFrame(game.director);
        // Stepping through play, each new screen is seen from its first frame.
        if (pacer.isHeld() && game.director.getRunningScene() != before) {
            pacer.dropGranted();
            break;
        }
    }
    const double played = emscripten_get_now();
    game.app.render(game.director);
    const double drawn = emscripten_get_now();
    if (!game.drawn) {
        game.drawn = true;
        char line[96];
        std::snprintf(line, sizeof line, "bedrockly: the first frame drawn %.0f ms after the page was asked for", drawn);
        say(line);
    }
    if (frames > 0) {
        if (game.playMs.size() < PageGame::kTimed) {
            game.playMs.push_back(played - started);
            game.drawMs.push_back(drawn - played);
        } else {
            game.playMs[game.timedNext] = played - started;
            game.drawMs[game.timedNext] = drawn - played;
        }
        game.timedNext = (game.timedNext + 1) % PageGame::kTimed;
    }
}

} // namespace

// The runner's script language, for tools and tests that drive the page: commands run now, a wait
// over the frames that follow. Returns what the commands printed so far.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_script(const char* text) {
    static std::string out;
    if (!gGame) return "";
    gGame->script.loadText(text);
    gGame->scriptFrames = 0;
    gGame->scriptRunning = true;
    runScriptFrames(*gGame);
    out.swap(gGame->scriptOutput);
    gGame->scriptOutput.clear();
    return out.c_str();
}

// The medians of the timed refreshes: "play_ms=P draw_ms=D refreshes=N play_mean_ms=M". The mean
// too, since the game's frames take less than the browser's clock tells apart (a tenth of a
// millisecond, where pages are not isolated).
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_timings() {
    static char out[128];
    if (!gGame) return "";
    double sum = 0;
    for (double ms : gGame->playMs) sum += ms;
    const size_t n = gGame->playMs.size();
    std::snprintf(out, sizeof out, "play_ms=%.3f draw_ms=%.3f refreshes=%zu play_mean_ms=%.4f", median(gGame->playMs),
                  median(gGame->drawMs), n, n ? sum / static_cast<double>(n) : 0.0);
    return out;
}

int main() {
    const PageOptions opt;
    auto* game = new PageGame;
    gGame = game;
    eng::Director& director = game->director;

    // Every random outcome goes through lrand48, so a seed replays a session here too.
    srand48(opt.seed.empty() ? static_cast<long>(time(nullptr)) : std::atol(opt.seed.c_str()));
    game->files.setSearchPaths({kAssets, std::string(kAssets) + "/anim"});
    std::string folder = eng::WebPage::keptFolder();
    if (!eng::WebPage::keptFolderProblem().empty())
        eng::WebPage::showMessage("Progress cannot be kept in this browser: " + eng::WebPage::keptFolderProblem() + ".");
    if (folder.empty()) folder = kVisitFolder;
    game->files.setWritablePath(folder);
    director.setFileUtils(&game->files);
    if (!game->settings.open(game->files.writableFile("settings.db"))) {
        eng::WebPage::showMessage("The game cannot start: its settings store cannot be opened.");
        return 1;
    }
    director.setSettings(&game->settings);
    if (!opt.monkey.empty()) {
        // Every commit of a record, asked for and returned, told on the console: a test that closes
        // the page knows what the next visit may find.
        game->accounted = std::make_unique<AccountedStore>(game->settings, say);
        director.setSettings(game->accounted.get());
        Singleton<HistoryData>::instance()->watchWrites(
            [game](bool returned, const std::string& text) { game->accounted->tellHistoryWrite(returned, text); });
    }

    // The software renderer: a page may have no GL at all, and it draws the desktop's pixels.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (!game->app.init("Bedrockly", false)) {
        eng::WebPage::showMessage("The game cannot start: the page's canvas cannot be drawn on.");
        return 1;
    }
    // The canvas keeps the design's own pixels whatever room the page gives it: the page scales the
    // canvas, never its contents, so the picture is the desktop's, only larger or smaller.
    SDL_SetWindowResizable(game->app.window(), SDL_FALSE);
    SDL_SetWindowSize(game->app.window(), 960, 640);
    game->audio = std::make_unique<eng::SdlAudio>([game](const std::string& n) { return game->files.fullPathForFilename(n); });
    director.setAudio(game->audio.get());

    DesktopHost::Ads ads = DesktopHost::Ads::Ready;
    DesktopHost::Store store = DesktopHost::Store::Ok;
    if (!DesktopHost::parseAds(opt.ads, &ads)) eng::logLine("ads=%s is none of ready, none, fail: ready", opt.ads.c_str());
    if (!DesktopHost::parseStore(opt.store, &store))
        eng::logLine("store=%s is none of ok, fail, cancel, none: ok", opt.store.c_str());
    game->host.setAds(ads);
    game->host.setStore(store);
    game->host.setSignedIn(opt.signedIn);
    JniHelpers::setHost(&game->host);
    game->script.setStateDump([] { return dumpStateJson(); });
    game->script.setOutput([game](const std::string& text) { game->scriptOutput += text; });

    if (!eng::FileUtils::readFile(game->files.writableFile(kPendingImport), game->pendingImport)) game->pendingImport.clear();

    game->appDelegate.setLanguageOption(opt.lang.empty() ? eng::WebPage::language() : opt.lang);
    // Nothing comes from anywhere but the page's own site: a notice elsewhere is not asked for.
    SceneTitle::noticeAddress = eng::WebPage::ownAddress(opt.notice);
    if (!opt.notice.empty() && SceneTitle::noticeAddress.empty())
        eng::logLine("notice=%s is not of this page's site: no notice is asked for", opt.notice.c_str());
    Navigator::install(&game->navigator);
    AppHooks hooks;
    hooks.runFirstScene = [game] {
        if (!game->pendingImport.empty()) importPending(*game);
        game->director.runWithScene(SceneTitle::scene());
    };
    addPlayerHooks(hooks);
    addPlayerSaveHooks(hooks);
    hooks.stopFrameLoop = [game] { game->frameLoopStopped = true; };
    hooks.startFrameLoop = [game] { game->frameLoopStopped = false; };
    game->appDelegate.setHooks(std::move(hooks));

    // Hidden or left, the page goes to the background: the three saves, then the folder kept.
    game->page.setLifecycleHandlers(
        [game] {
            game->appDelegate.enterBackground();
            if (!eng::WebPage::keep()) eng::logLine("the browser did not keep the saves of the trip to the background");
        },
        [game] { game->appDelegate.enterForeground(); });
    game->page.setDownloadHandler([] { eng::WebPage::download(kExportName, SaveTransfer::exportText(), "text/plain"); });
    game->page.setFileChosenHandler([game](const std::string& name, const std::string& text) { chooseImport(*game, name, text); });

    std::string error;
    if (!game->appDelegate.launch(&error)) {
        eng::WebPage::showMessage("The game cannot start: " + error);
        return 1;
    }
    if (!opt.monkey.empty()) {
        say(Monkey::launchedLine());
        game->monkey = std::make_unique<Monkey>(std::atol(opt.monkey.c_str()), 1000.0,
                                                Monkey::Hooks{[game] { game->appDelegate.enterBackground(); },
                                                              [game] { game->appDelegate.enterForeground(); }});
    }
    game->page.pacer().setHeld(opt.held);
    game->page.run([game](int frames) { frame(*game, frames); });
    say("bedrockly: running in the page");
    return 0;
}
