// RunnerLaunch: what every mode of the desktop runner shares: the data folder held, the log, the clocks, the store, the sound, the host, the game launched, the frame loop and the last saves.
#include "RunnerLaunch.h"

#include "DemoScene.h"
#include "InputExcerpt.h"

#include "app/PlayerHooks.h"
#include "app/SceneConfHost.h"
#include "bridge/JniHelpers.h"
#include "core/ArtSheets.h"
#include "core/Navigator.h"
#include "core/Singleton.h"
#include "center/SceneCenter.h"
#include "game/SceneGame.h"
#include "player/MyInfoData.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneTitle.h"

#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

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

}  // namespace

RunnerLaunch::RunnerLaunch(const RunnerOptions& opt, long seed, const ScriptRunner::Session& session)
    : opt_(opt), seed_(seed), session_(session) {}

int RunnerLaunch::run(const std::vector<RunnerDriver*>& drivers, bool emptyFolder) {
    drivers_ = drivers;
    if (const std::optional<int> status = launch(emptyFolder)) return *status;
    return play();
}

std::optional<int> RunnerLaunch::launch(bool emptyFolder) {
    std::string error;
    director_.setResolutionPolicy(opt_.keepAspect ? eng::Director::ResolutionPolicy::ShowAll
                                                  : eng::Director::ResolutionPolicy::ExactFit);
    assets_ = opt_.assetsDir.empty() ? defaultAssetsDir() : opt_.assetsDir;
    // Animation files and their sheets live in their own folder, looked up by bare name.
    files_.setSearchPaths({assets_, assets_ + "/anim"});
    files_.setWritablePath(opt_.dataDir.empty() ? eng::FileUtils::defaultDesktopWritablePath("bedrockly") : opt_.dataDir);
    director_.setFileUtils(&files_);
    dataFolder_ = files_.getWritablePath();
    if (!folder_.holdForRun(files_, opt_, emptyFolder, &error)) {
        std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
        return 1;
    }
    log_.emplace(files_.getWritablePath(), opt_.verbose);

    // A session recorded or replayed reads its own clock, so both read the same times.
    if (session_.hasClock || !opt_.recordFile.empty()) {
        if (!session_.hasClock) {
            session_.clockStart = static_cast<int64_t>(time(nullptr));
            session_.utcOffset = director_.getClock().localTime(session_.clockStart).tm_gmtoff;
        }
        sessionClock_ = std::make_unique<SessionClock>(director_, session_.clockStart, session_.utcOffset);
        director_.setClock(sessionClock_.get());
    }
    for (RunnerDriver* d : drivers_)
        if (const std::optional<int> status = d->beforeStore(*this)) return status;

    if (!settings_.open(files_.getWritablePath() + "settings.db")) {
        std::fprintf(stderr, "bedrockly: cannot open the settings store in %s\n", inputExcerpt(files_.getWritablePath()).c_str());
        return 1;
    }
    director_.setSettings(&settings_);
    for (RunnerDriver* d : drivers_) d->storeOpened(*this);

    for (RunnerDriver* d : drivers_)
        if (const std::optional<int> status = d->openOutput(*this)) return status;
    // What `dump audio` tells of: the sound the game asked for, window or not.
    launchSound_ = &director_.getAudio();
    heard_.emplace(director_.getAudio());
    director_.setAudio(&*heard_);

    host_.setSignedIn(opt_.signedIn);
    DesktopHost::Ads ads = DesktopHost::Ads::Ready;
    DesktopHost::parseAds(opt_.ads, &ads);
    host_.setAds(ads);
    DesktopHost::Store store = DesktopHost::Store::Ok;
    DesktopHost::parseStore(opt_.store, &store);
    host_.setStore(store);
    JniHelpers::setHost(&host_);
    // Layout measures text with the same fonts the screen draws with, headless or not.
    eng::Renderer::installTextMeasurer(director_);

    appDelegate_.setLanguageOption(opt_.lang);
    SceneTitle::noticeAddress = opt_.notice;
    // Every way between screens, whichever screen comes first.
    Navigator::install(&navigator_);
    bool showsScreens = true;
    for (const RunnerDriver* d : drivers_) showsScreens = showsScreens && d->showsScreens();
    AppHooks hooks;
    hooks.runFirstScene = [this, showsScreens] {
        if (showsScreens) showFirstScreen();
    };
    addPlayerHooks(hooks);
    addPlayerSaveHooks(hooks);
    hooks.stopFrameLoop = [this] { frameLoopStopped_ = true; };
    hooks.startFrameLoop = [this] { frameLoopStopped_ = false; };
    appDelegate_.setHooks(std::move(hooks));
    app_.setLifecycleHandlers([this] { background(); }, [this] { foreground(); });
    for (RunnerDriver* d : drivers_) d->servicesReady(*this);

    if (!appDelegate_.launch(&error)) {
        std::fprintf(stderr, "bedrockly: %s\n", error.c_str());
        return 1;
    }
    for (RunnerDriver* d : drivers_)
        if (const std::optional<int> status = d->launched(*this)) return status;
    return std::nullopt;
}

// The title comes first, as on the phone; tools and tests may open the mining scene directly, and
// the engine demo is there for the engine's own checks.
void RunnerLaunch::showFirstScreen() {
    if (opt_.start == "title") {
        director_.runWithScene(SceneTitle::scene());
    } else if (opt_.start == "game" || opt_.start == "map" || opt_.start == "center") {
        ArtSheets::registerAnimations(assets_ + "/anim");
        // The title's load list loads these sheets too; the screen's pictures are their frames.
        ArtSheets::loadAll();
        if (opt_.planet >= 0) Singleton<MyInfoData>::instance()->info.planet = opt_.planet;
        director_.runWithScene(opt_.start == "map"      ? SceneMap::scene()
                               : opt_.start == "center" ? SceneCenter::scene()
                                                        : SceneGame::scene());
    } else if (opt_.start == "ending") {
        director_.runWithScene(SceneEnd::scene());
    } else if (opt_.start == "settings") {
        ArtSheets::loadAll();
        director_.runWithScene(SceneConfHost::scene());
    } else {
        director_.runWithScene(createDemoScene());
    }
}

RunnerDriver::Next RunnerLaunch::beforeFrame(int64_t frame) {
    for (RunnerDriver* d : drivers_) {
        const RunnerDriver::Next next = d->beforeFrame(*this, frame);
        if (next != RunnerDriver::Next::Play) return next;
    }
    return RunnerDriver::Next::Play;
}

int RunnerLaunch::play() {
    const double interval = director_.getAnimationInterval();
    int64_t frame = 0;
    while (!director_.isEnded()) {
        const RunnerDriver::Next next = beforeFrame(frame);
        if (next == RunnerDriver::Next::Fail) return 1;
        if (next == RunnerDriver::Next::Stop) break;
        if (next == RunnerDriver::Next::Skip) continue;
        for (RunnerDriver* d : drivers_) d->aboutToPlay(*this, frame);
        if (!frameLoopStopped_) director_.mainLoop(interval);
        ++frame;
        for (RunnerDriver* d : drivers_)
            if (!d->afterFrame(*this)) return 1;
    }
    int status = 0;
    for (RunnerDriver* d : drivers_)
        if (const std::optional<int> ended = d->finish(*this, &status)) return *ended;
    // Said plainly, and in the exit status: a run whose last save failed has lost what was
    // played since the last save that landed.
    std::string failed;
    bool historyFailed = false;
    if (!appDelegate_.exit(&failed, &historyFailed)) {
        std::fprintf(stderr, "bedrockly: the last save failed (%s): what was played since the last save that landed is not kept\n",
                     failed.c_str());
        if (status == 0) status = 1;
    }
    if (historyFailed)
        std::fprintf(stderr, "bedrockly: the history of this run could not be written (the line above says why); the progress itself is kept\n");
    return status;
}

void RunnerLaunch::putInFrontOfStore(std::unique_ptr<eng::SettingsStore> inFront) {
    inFrontOfStore_ = std::move(inFront);
    director_.setSettings(inFrontOfStore_ ? inFrontOfStore_.get() : &settings_);
}

void RunnerLaunch::soundTakesOver(std::unique_ptr<eng::Audio> player) {
    player_ = std::move(player);
    if (heard_ && player_) heard_->setInner(*player_);
}

std::vector<std::string> RunnerLaunch::layoutOf(eng::Node* scene) {
    if (!layoutCheck_) layoutCheck_ = std::make_unique<eng::LayoutCheck>();
    return layoutCheck_->check(scene);
}

// Trips to the background and stalls, from the window or from a script, all go into a recording.
void RunnerLaunch::background() {
    for (RunnerDriver* d : drivers_) d->wentAway();
    appDelegate_.enterBackground();
}

void RunnerLaunch::foreground() {
    for (RunnerDriver* d : drivers_) d->cameBack();
    appDelegate_.enterForeground();
}

bool RunnerLaunch::stall(double seconds) {
    bool taken = false;
    for (RunnerDriver* d : drivers_) taken = d->tookStall(seconds) || taken;
    if (!taken && sessionClock_) sessionClock_->addStall(seconds);
    return sessionClock_ != nullptr;
}
