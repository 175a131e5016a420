// RunnerLaunch: what every mode of the desktop runner shares: the data folder held, the log, the clocks, the store, the sound, the host, the game launched, the frame loop and the last saves.
#pragma once

#include "DataFolder.h"
#include "RunnerDriver.h"
#include "RunnerLog.h"
#include "RunnerOptions.h"
#include "ScriptRunner.h"
#include "SessionClock.h"

#include "app/AppDelegate.h"
#include "app/DesktopHost.h"
#include "app/SceneNavigator.h"

#include "engine/AudioMonitor.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LayoutCheck.h"
#include "engine/SdlApp.h"
#include "engine/SettingsStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The members are in the order the launch makes them, so they go in the reverse: the application's
// saves, if the run ends early, while the store, the sound and the folder's lock still stand; the
// director last.
class RunnerLaunch {
public:
    // `session` is what a replayed recording brings (its clock); empty otherwise.
    RunnerLaunch(const RunnerOptions& opt, long seed, const ScriptRunner::Session& session);
    RunnerLaunch(const RunnerLaunch&) = delete;
    RunnerLaunch& operator=(const RunnerLaunch&) = delete;

    // The whole run, the drivers' hooks in their order: the launch on the data folder (emptied
    // first when `emptyFolder`), the frames until the game, a driver or a script ends them, the
    // drivers' ends and the last saves. Returns the exit status.
    int run(const std::vector<RunnerDriver*>& drivers, bool emptyFolder);

    // ---- for the drivers
    const RunnerOptions& options() const { return opt_; }
    long seed() const { return seed_; }
    eng::Director& director() { return director_; }
    eng::FileUtils& files() { return files_; }
    // The writable folder the run was given (an export of a folder in use reads a copy of it).
    const std::string& dataFolder() const { return dataFolder_; }
    eng::SqliteSettingsStore& store() { return settings_; }
    // The game reads and writes through `inFront` from now on; kept for the run.
    void putInFrontOfStore(std::unique_ptr<eng::SettingsStore> inFront);
    eng::SdlApp& app() { return app_; }
    // What the launch played into, before any player took over behind the monitor.
    const eng::Audio& launchSound() const { return *launchSound_; }
    // A player takes over behind the monitor (what was heard so far is kept); kept for the run.
    void soundTakesOver(std::unique_ptr<eng::Audio> player);
    // What the game asked to hear, window or not, since the last time (the script's `dump audio`).
    std::string soundHeard() { return heard_ ? heard_->report() : ""; }
    // What of `scene` a player cannot read or reach (the script's `dump layout`).
    std::vector<std::string> layoutOf(eng::Node* scene);
    AppDelegate& appDelegate() { return appDelegate_; }
    // The clock of a session recorded or replayed; null otherwise.
    SessionClock* sessionClock() { return sessionClock_.get(); }
    const ScriptRunner::Session& session() const { return session_; }

    // A trip to the background and back, from the window or a script; a stall of the wall clock.
    void background();
    void foreground();
    // True when the session's clock took it (there is one).
    bool stall(double seconds);

private:
    std::optional<int> launch(bool emptyFolder);
    int play();
    void showFirstScreen();
    RunnerDriver::Next beforeFrame(int64_t frame);

    const RunnerOptions opt_;
    const long seed_;
    ScriptRunner::Session session_;
    std::vector<RunnerDriver*> drivers_;

    eng::Director director_;
    eng::FileUtils files_;
    std::string assets_;
    std::string dataFolder_;
    DataFolder folder_;
    // After the lock: a second game refused on this folder must not rotate the first one's log.
    std::optional<RunnerLog> log_;
    std::unique_ptr<SessionClock> sessionClock_;
    eng::SqliteSettingsStore settings_;
    std::unique_ptr<eng::SettingsStore> inFrontOfStore_;
    eng::SdlApp app_;
    std::unique_ptr<eng::Audio> player_;
    const eng::Audio* launchSound_ = nullptr;
    std::optional<eng::AudioMonitor> heard_;
    DesktopHost host_;
    // Made on the first dump: it keeps a drawing surface larger than the screen.
    std::unique_ptr<eng::LayoutCheck> layoutCheck_;
    SceneNavigator navigator_;
    bool frameLoopStopped_ = false;
    AppDelegate appDelegate_;
};
