// WindowDriver: the game in a window: the window system's events, frames paced to the wall clock, the picture shown, and the mixer taking the sound over after the first frame.
#include "WindowDriver.h"

#include "RunnerLaunch.h"

#include "engine/Audio.h"
#include "engine/SdlAudio.h"

#include <cstdio>
#include <memory>
#include <thread>

namespace {

// The mixer goes on with what the launch's stand-in was playing, at its volumes.
void handOverSound(const eng::Audio& launched, eng::Audio& to) {
    to.setBackgroundMusicVolume(launched.backgroundMusicVolume());
    to.setEffectsVolume(launched.effectsVolume());
    const auto* kept = dynamic_cast<const eng::HeadlessAudio*>(&launched);
    if (!kept || kept->backgroundMusicFile().empty()) return;
    to.playBackgroundMusic(kept->backgroundMusicFile(), kept->isBackgroundMusicLooping());
    if (kept->isBackgroundMusicPaused()) to.pauseBackgroundMusic();
}

}  // namespace

std::optional<int> WindowDriver::openOutput(RunnerLaunch& launch) {
    if (launch.app().init("Bedrockly", false)) return std::nullopt;
    std::fprintf(stderr, "bedrockly: no window could be opened (try --headless)\n");
    return 1;
}

std::optional<int> WindowDriver::launched(RunnerLaunch& launch) {
    frameTime_ = std::chrono::duration_cast<WallClock::duration>(
        std::chrono::duration<double>(launch.director().getAnimationInterval()));
    nextFrame_ = WallClock::now();
    return std::nullopt;
}

RunnerDriver::Next WindowDriver::beforeFrame(RunnerLaunch& launch, int64_t) {
    if (!launch.app().pumpEvents(launch.director())) return Next::Stop;
    // Minimised or hidden: the background handler has stopped the game, nothing is seen, so the
    // loop sleeps until the window system has something to say.
    if (launch.app().isAway()) {
        launch.app().waitForEvent(1000);
        nextFrame_ = WallClock::now();
        return Next::Skip;
    }
    return Next::Play;
}

// The first frame does not wait for the mixer and the sound device (a dozen libraries and a server
// to reach): the launch's sound went to the director's own stand-in, whose track and volumes the
// mixer takes over before the second frame.
void WindowDriver::aboutToPlay(RunnerLaunch& launch, int64_t frame) {
    if (mixerStarted_ || frame == 0) return;
    mixerStarted_ = true;
    eng::FileUtils& files = launch.files();
    auto mixer = std::make_unique<eng::SdlAudio>([&files](const std::string& n) { return files.fullPathForFilename(n); });
    handOverSound(launch.launchSound(), *mixer);
    launch.soundTakesOver(std::move(mixer));
}

bool WindowDriver::afterFrame(RunnerLaunch& launch) {
    launch.app().render(launch.director());
    // Game time advances in whole frames; the window only paces them to the wall clock, sleeping
    // out what is left of each (vsync, where there is one, has waited already).
    nextFrame_ += frameTime_;
    const WallClock::time_point now = WallClock::now();
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
    else if (now - nextFrame_ > frameTime_) nextFrame_ = now;  // behind: no burst of frames to catch up
    return true;
}
