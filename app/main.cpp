// bedrockly: the desktop runner; plays in a window, or headless for scripts, tools and CI.
#include "BalanceBot.h"
#include "BotReport.h"
#include "DataFolder.h"
#include "DemoScene.h"
#include "AccountedStore.h"
#include "InputExcerpt.h"
#include "Monkey.h"
#include "RunnerLog.h"
#include "RunnerOptions.h"
#include "ScriptRunner.h"
#include "SessionClock.h"
#include "SessionRecorder.h"

#include "app/DesktopHost.h"

#include "bridge/JniHelpers.h"
#include "app/AppDelegate.h"
#include "app/SaveTransfer.h"
#include "app/SceneConfHost.h"
#include "app/SceneNavigator.h"
#include "core/ArtSheets.h"
#include "core/SaveSet.h"
#include "core/Static.h"
#include "core/Singleton.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "app/PlayerHooks.h"
#include "player/StateDump.h"
#include "game/SceneGame.h"
#include "core/ChangeScene.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneTitle.h"
#include "center/SceneCenter.h"
#include "scenes/SceneMap.h"

#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/AudioMonitor.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LayoutCheck.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlApp.h"
#include "engine/SdlAudio.h"
#include "engine/SettingsStore.h"



#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Installed, the runner is PREFIX/games/bedrockly and its content PREFIX/share/bedrockly, wherever
// PREFIX is; built in a tree, the content is that tree's assets/.
std::string defaultAssetsDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::string installed = (self.parent_path().parent_path() / "share" / "bedrockly").string();
        if (isFolder(installed)) return installed;
    }
    if (isFolder(BEDROCKLY_DEFAULT_ASSETS)) return BEDROCKLY_DEFAULT_ASSETS;
    return "assets";
}

void handOverSound(const eng::Audio& launched, eng::Audio& to) {
    to.setBackgroundMusicVolume(launched.backgroundMusicVolume());
    to.setEffectsVolume(launched.effectsVolume());
    const auto* kept = dynamic_cast<const eng::HeadlessAudio*>(&launched);
    if (!kept || kept->backgroundMusicFile().empty()) return;
    to.playBackgroundMusic(kept->backgroundMusicFile(), kept->isBackgroundMusicLooping());
    if (kept->isBackgroundMusicPaused()) to.pauseBackgroundMusic();
}

// --export and --import: the launch has read every record with the game's own readers; the file is
// written, or checked whole and taken, and the run ends.
int transferSave(const RunnerOptions& opt, const std::string& folder, const eng::FileUtils& files, AppDelegate& appDelegate) {
    std::string why;
    if (!opt.exportFile.empty()) {
        if (!eng::FileUtils::writeFileDurably(opt.exportFile, SaveTransfer::exportText())) {
            std::fprintf(stderr, "bedrockly: cannot write %s\n", opt.exportFile.c_str());
            return 1;
        }
        std::printf("bedrockly: the save of %s is in %s\n", folder.c_str(), opt.exportFile.c_str());
        return appDelegate.exit() ? 0 : 1;
    }
    // A whole save is a few kilobytes: a file past this is refused after reading no more of it.
    constexpr size_t kLargestImport = 8u << 20;
    std::string text;
    if (!eng::FileUtils::readFileUpTo(opt.importFile, kLargestImport, text, &why)) {
        std::fprintf(stderr, "bedrockly: cannot import %s: %s; nothing was changed\n", opt.importFile.c_str(), why.c_str());
        return 1;
    }
    const std::string backup = SaveTransfer::unusedBackupPath(files, eng::Director::get().getClock().wallSeconds());
    if (!SaveTransfer::import(text, backup, &why)) {
        std::fprintf(stderr, "bedrockly: cannot import %s: %s\n", opt.importFile.c_str(), why.c_str());
        return 1;
    }
    std::printf("bedrockly: imported %s; the save before it is kept in %s\n", opt.importFile.c_str(), backup.c_str());
    return appDelegate.exit() ? 0 : 1;
}

} // namespace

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
    ScriptRunner script;
    ScriptRunner::Session session;
    if (!opt.scriptFile.empty()) {
        if (!script.loadFile(opt.scriptFile, &error) || !script.readSession(&session, &error) ||
            (!session.options.empty() && !parseWithSession(session.options, argc, argv, &opt, &error))) {
            std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
            return 2;
        }
    }
    // Carrying a save between machines needs no window.
    if (!opt.exportFile.empty() || !opt.importFile.empty()) opt.headless = true;
    // The bot plays from the title, as a player does, and keeps its save beside its report.
    std::unique_ptr<BalanceBot> bot;
    bool freshFolder = false;
    if (opt.bot) {
        if (opt.dataDir.empty() && !opt.reportDir.empty()) {
            // The bot's own folder: a second run with the same report starts from a new game too,
            // or its milestones would continue the last run's instead of repeating them. It is
            // emptied once it is held, never under a bot still playing there.
            std::error_code cleared;
            if (std::filesystem::is_symlink(opt.reportDir + "/data", cleared)) std::filesystem::remove(opt.reportDir + "/data", cleared);
            std::filesystem::create_directories(opt.reportDir, cleared);
            opt.dataDir = opt.reportDir + "/data/";
            freshFolder = true;
            if (mkdir(opt.dataDir.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "bedrockly: cannot make the bot's data folder %s: %s\n", opt.dataDir.c_str(), std::strerror(errno));
                return 2;
            }
        }
        bot = std::make_unique<BalanceBot>(opt.hasSeed ? opt.seed : 0, opt.attention);
    }
    // Every random outcome of the game goes through lrand48, so one seed replays a session.
    const long seed = opt.hasSeed ? opt.seed : static_cast<long>(time(nullptr));
    srand48(seed);

    eng::Director director;
    director.setResolutionPolicy(opt.keepAspect ? eng::Director::ResolutionPolicy::ShowAll
                                                : eng::Director::ResolutionPolicy::ExactFit);
    eng::FileUtils files;
    const std::string assets = opt.assetsDir.empty() ? defaultAssetsDir() : opt.assetsDir;
    // Animation files and their sheets live in their own folder, looked up by bare name.
    files.setSearchPaths({assets, assets + "/anim"});
    files.setWritablePath(opt.dataDir.empty() ? eng::FileUtils::defaultDesktopWritablePath("bedrockly") : opt.dataDir);
    director.setFileUtils(&files);
    const std::string dataFolder = files.getWritablePath();
    DataFolder folder;
    if (!folder.holdForRun(files, opt, freshFolder, &error)) {
        std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
        return 1;
    }
    // After the lock: a second game refused on this folder must not rotate the first one's log.
    const RunnerLog runnerLog(files.getWritablePath(), opt.verbose);

    // A session recorded or replayed reads its own clock, so both read the same times.
    std::unique_ptr<SessionClock> sessionClock;
    SessionRecorder recorder;
    if (session.hasClock || !opt.recordFile.empty()) {
        if (!session.hasClock) {
            session.clockStart = static_cast<int64_t>(time(nullptr));
            session.utcOffset = director.getClock().localTime(session.clockStart).tm_gmtoff;
        }
        sessionClock = std::make_unique<SessionClock>(director, session.clockStart, session.utcOffset);
        director.setClock(sessionClock.get());
    }
    if (!opt.recordFile.empty() && !recorder.open(opt.recordFile, &error)) {
        std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
        return 2;
    }
    const bool recording = !opt.recordFile.empty();

    // A bot run's wall clock follows game time from a fixed moment, so the free-star video's hour
    // passes as the game plays it and every run of a seed writes the same history.
    eng::ManualClock botClock;
    if (bot) {
        constexpr int64_t kBotEpoch = 1767225600;  // 2026-01-01 00:00 UTC
        botClock.set(kBotEpoch);
        director.setClock(&botClock);
        bot->keepTime(&botClock, kBotEpoch);
    }

    eng::SqliteSettingsStore settings;
    // A bot's own folder is scratch, cleared by its next run: its saves need not reach the disk,
    // and flushing them is most of what a run on a disk costs. A game it goes on with (--data) is
    // saved as the game saves.
    const bool scratch = bot && opt.dataDir == opt.reportDir + "/data/" && !opt.reportDir.empty();
    if (scratch) {
        settings.setSyncCommits(false);
        files.setSyncWrites(false);
    }
    if (!settings.open(files.getWritablePath() + "settings.db")) {
        std::fprintf(stderr, "bedrockly: cannot open the settings store in %s\n", inputExcerpt(files.getWritablePath()).c_str());
        return 1;
    }
    // The monkey tells every commit of a record on stdout, asked for and returned, so that a test
    // cutting the game short knows what the next launch may find.
    AccountedStore accounted(settings, [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    director.setSettings(opt.monkey ? static_cast<eng::SettingsStore*>(&accounted) : &settings);
    if (opt.monkey) {
        Singleton<HistoryData>::instance()->watchWrites(
            [&accounted](bool returned, const std::string& text) { accounted.tellHistoryWrite(returned, text); });
        Singleton<SaveSet>::instance()->watchCopyWrites([&accounted](bool returned, const SaveCopy::Entries& entries) {
            for (const auto& [record, entry] : entries) accounted.tellCopyWrite(returned, record, entry.text);
        });
    }

    eng::SdlApp app;
    std::unique_ptr<eng::SdlAudio> audio;
    if (!opt.headless) {
        if (!app.init("Bedrockly", false)) {
            std::fprintf(stderr, "bedrockly: no window could be opened (try --headless)\n");
            return 1;
        }
    } else if (bot) {
        director.setAudio(bot->ears());
    }
    // What `dump audio` tells of: the sound the game asked for, window or not. In a window the
    // mixer takes over behind it after the first frame.
    eng::Audio& launchSound = director.getAudio();
    eng::AudioMonitor heard(launchSound);
    director.setAudio(&heard);

    DesktopHost host;
    host.setSignedIn(opt.signedIn);
    DesktopHost::Ads ads = DesktopHost::Ads::Ready;
    DesktopHost::parseAds(opt.ads, &ads);
    host.setAds(ads);
    DesktopHost::Store store = DesktopHost::Store::Ok;
    DesktopHost::parseStore(opt.store, &store);
    host.setStore(store);
    JniHelpers::setHost(&host);
    script.setStateDump([] { return dumpStateJson(); });
    script.setAudioDump([&heard] { return heard.report(); });
    // Made on the first dump: it keeps a drawing surface larger than the screen.
    std::unique_ptr<eng::LayoutCheck> layoutCheck;
    script.setLayoutCheck([&layoutCheck](eng::Node* scene) {
        if (!layoutCheck) layoutCheck = std::make_unique<eng::LayoutCheck>();
        return layoutCheck->check(scene);
    });

    script.setOutput([](const std::string& text) { std::fputs(text.c_str(), stdout); std::fflush(stdout); });
    script.setScreenshot([&](const std::string& path) { return app.screenshot(director, path); });

    // Layout measures text with the same fonts the screen draws with, headless or not.
    eng::Renderer::installTextMeasurer(director);

    bool frameLoopStopped = false;
    AppDelegate appDelegate;
    appDelegate.setLanguageOption(opt.lang);
    AppHooks hooks;
    // The title comes first, as on the phone; tools and tests may open the mining scene directly,
    // and the engine demo is there for the engine's own checks. Carrying a save shows nothing.
    const bool transfer = !opt.exportFile.empty() || !opt.importFile.empty();
    SceneTitle::noticeAddress = opt.notice;
    // Every way between screens, whichever screen came first.
    SceneNavigator navigator;
    Navigator::install(&navigator);
    hooks.runFirstScene = [&director, &opt, &assets, transfer] {
        if (transfer) return;
        if (opt.start == "title") {
            director.runWithScene(SceneTitle::scene());
        } else if (opt.start == "game" || opt.start == "map" || opt.start == "center") {
            ArtSheets::registerAnimations(assets + "/anim");
            // The title's load list loads these sheets too; the screen's pictures are their frames.
            ArtSheets::loadAll();
            if (opt.planet >= 0) Singleton<MyInfoData>::instance()->info.planet = opt.planet;
            director.runWithScene(opt.start == "map"      ? SceneMap::scene()
                                  : opt.start == "center" ? SceneCenter::scene()
                                                          : SceneGame::scene());
        } else if (opt.start == "ending") {
            director.runWithScene(SceneEnd::scene());
        } else if (opt.start == "settings") {
            ArtSheets::loadAll();
            director.runWithScene(SceneConfHost::scene());
        } else {
            director.runWithScene(createDemoScene());
        }
    };
    addPlayerHooks(hooks);
    addPlayerSaveHooks(hooks);
    hooks.stopFrameLoop = [&frameLoopStopped] { frameLoopStopped = true; };
    hooks.startFrameLoop = [&frameLoopStopped] { frameLoopStopped = false; };
    appDelegate.setHooks(std::move(hooks));
    // Trips to the background and stalls, from the window or from a script, all go into a recording.
    auto background = [&] {
        if (recording) recorder.background();
        appDelegate.enterBackground();
    };
    auto foreground = [&] {
        if (recording) recorder.foreground();
        appDelegate.enterForeground();
    };
    app.setLifecycleHandlers(background, foreground);
    script.setLifecycle(background, foreground);
    script.setStall([&](double seconds) {
        if (recording) recorder.stall(seconds);
        else if (sessionClock) sessionClock->addStall(seconds);
        return sessionClock != nullptr;
    });
    if (!appDelegate.launch(&error)) {
        std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
        return 1;
    }
    if (transfer) return transferSave(opt, dataFolder, files, appDelegate);
    if (recording) {
        recorder.begin(sessionOptions(opt, seed, Singleton<Static>::instance()->language), *sessionClock,
                       session.clockStart, session.utcOffset, dumpStateJson());
        director.setInputObserver(&recorder);
    }

    std::unique_ptr<Monkey> monkey;
    if (opt.monkey) {
        std::printf("%s\n", Monkey::launchedLine().c_str());
        std::fflush(stdout);
        monkey = std::make_unique<Monkey>(opt.hasSeed ? opt.seed : static_cast<long>(time(nullptr)), opt.hours > 0 ? opt.hours : 10,
                                          Monkey::Hooks{[&appDelegate] { appDelegate.enterBackground(); },
                                                        [&appDelegate] { appDelegate.enterForeground(); }});
    }

    const double interval = director.getAnimationInterval();
    int64_t framesLeftInStep = 0;
    bool scriptDone = opt.scriptFile.empty();
    int64_t frame = 0;
    using WallClock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(interval));
    WallClock::time_point nextFrame = WallClock::now();
    int status = 0;
    const auto wallStart = WallClock::now();

    while (!director.isEnded()) {
        if (!scriptDone && framesLeftInStep == 0) {
            switch (script.run(director, &framesLeftInStep)) {
            case ScriptRunner::Status::Advance: break;
            case ScriptRunner::Status::Quit: scriptDone = true; director.end(); continue;
            case ScriptRunner::Status::Error:
                std::fprintf(stderr, "bedrockly: %s\n", script.error().c_str());
                return 1;
            case ScriptRunner::Status::Finished:
                scriptDone = true;
                // A headless script is the whole session; in a window the player takes over.
                if (opt.headless) { director.end(); continue; }
                break;
            }
        }
        if (opt.frames >= 0 && frame >= opt.frames) break;
        if (monkey && !monkey->beforeFrame(director)) break;
        if (!opt.headless) {
            if (!app.pumpEvents(director)) break;
            // Minimised or hidden: the background handler has stopped the game, nothing is seen,
            // so the loop sleeps until the window system has something to say.
            if (app.isAway()) {
                app.waitForEvent(1000);
                nextFrame = WallClock::now();
                continue;
            }
        }

        if (bot) {
            bot->beforeFrame(director);
            if (bot->endingReached() || director.getTotalTime() >= (opt.hours > 0 ? opt.hours : 1) * 3600) break;
        }
        // The first frame does not wait for the mixer and the sound device (a dozen libraries and
        // a server to reach): the launch's sound went to the director's own stand-in, whose track
        // and volumes the mixer takes over before the second frame.
        if (!opt.headless && !audio && frame > 0) {
            audio = std::make_unique<eng::SdlAudio>([&files](const std::string& n) { return files.fullPathForFilename(n); });
            handOverSound(launchSound, *audio);
            heard.setInner(*audio);
        }
        if (recording) recorder.beforeFrame(director.getFrameSize());
        if (!frameLoopStopped) director.mainLoop(interval);
        ++frame;
        if (framesLeftInStep > 0) --framesLeftInStep;
        script.afterFrame(director);
        if (!script.checkFrame()) {
            std::fprintf(stderr, "bedrockly: %s\n", script.error().c_str());
            return 1;
        }
        if (recording) recorder.afterFrame(dumpStateJson());
        if (monkey) monkey->afterFrame(director);

        if (!opt.headless) {
            app.render(director);
            // Game time advances in whole frames; the window only paces them to the wall clock,
            // sleeping out what is left of each (vsync, where there is one, has waited already).
            nextFrame += frameTime;
            const WallClock::time_point now = WallClock::now();
            if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
            else if (now - nextFrame > frameTime) nextFrame = now; // behind: no burst of frames to catch up
        }
    }
    if (!opt.scriptFile.empty() && script.finishAfterEnd(director) == ScriptRunner::Status::Error) {
        std::fprintf(stderr, "bedrockly: %s\n", script.error().c_str());
        return 1;
    }
    if (recording) {
        director.setInputObserver(nullptr);
        recorder.end(dumpStateJson());
        if (!recorder.failure().empty()) {
            std::fprintf(stderr, "bedrockly: %s\n", recorder.failure().c_str());
            status = 1;
        }
    }
    if (bot) {
        const double wall = std::chrono::duration<double>(WallClock::now() - wallStart).count();
        const double game = director.getTotalTime();
        bot->finish(game);
        BotReport::Run run;
        run.gameSeconds = game;
        run.wallSeconds = wall;
        run.synced = !scratch;
        if (!opt.reportDir.empty() && !BotReport::write(opt.reportDir, *bot, run, &error)) {
            std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
            status = 1;
        }
        std::printf("%s\n", BotReport::summary(*bot, run).c_str());
    }
    if (monkey) {
        monkey->loopEnded();
        std::printf("%s\n", monkey->summary().c_str());
        if (monkey->failed()) {
            std::fprintf(stderr, "bedrockly: monkey: %s\n", monkey->failure().c_str());
            status = 1;
        }
    }
    // Said plainly, and in the exit status: a run whose last save failed has lost what was
    // played since the last save that landed.
    std::string failed;
    bool historyFailed = false;
    if (!appDelegate.exit(&failed, &historyFailed)) {
        std::fprintf(stderr, "bedrockly: the last save failed (%s): what was played since the last save that landed is not kept\n",
                     failed.c_str());
        if (status == 0) status = 1;
    }
    if (historyFailed)
        std::fprintf(stderr, "bedrockly: the history of this run could not be written (the line above says why); the progress itself is kept\n");
    return status;
}
