// The sound interface's shared pieces and the device-less player used by tests and headless runs.
#include "engine/Audio.h"

#include <cstdio>
#include <utility>

namespace eng {

namespace {

// "%g" keeps 0.5 as "0.5" rather than "0.500000", which reads better in a test's expected lines.
std::string formatVolume(float volume) {
    // Six significant digits at most, so even a tiny negative number with an exponent, such as
    // "-1.17549e-38", fits the buffer with room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(volume));
    return text;
}

} // namespace

Audio::~Audio() = default;

float Audio::clampVolume(float volume) {
    // Written so that NaN, which fails every comparison, ends up silent rather than propagating.
    if (!(volume > 0.0f)) return 0.0f;
    // Positive infinity also lands here and becomes full volume.
    if (volume > 1.0f) return 1.0f;
    return volume;
}

void HeadlessAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // The call is logged first, then the new track replaces whatever was set and drops a pause
    // left over from the previous one.
    record("playBackgroundMusic " + file + " loop=" + (loop ? "1" : "0"));
    musicFile_ = file;
    musicLooping_ = loop;
    musicPaused_ = false;
}

void HeadlessAudio::stopBackgroundMusic() {
    record("stopBackgroundMusic");
    musicFile_.clear();
    musicLooping_ = false;
    musicPaused_ = false;
}

void HeadlessAudio::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Pausing with no track is logged but leaves the flag false, so a paused state always implies
    // a music file.
    if (!musicFile_.empty()) musicPaused_ = true;
}

void HeadlessAudio::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    musicPaused_ = false;
}

bool HeadlessAudio::isBackgroundMusicPlaying() const { return !musicFile_.empty() && !musicPaused_; }

void HeadlessAudio::setBackgroundMusicVolume(float volume) {
    // The log keeps the volume as requested while the field keeps the clamped one: 1.5 is recorded
    // as "1.5" but stored as 1.
    record("setBackgroundMusicVolume " + formatVolume(volume));
    musicVolume_ = clampVolume(volume);
}

float HeadlessAudio::backgroundMusicVolume() const { return musicVolume_; }

unsigned HeadlessAudio::playEffect(const std::string& file, bool loop) {
    // The id comes from a running counter and stays active until it is stopped, even for an effect
    // that does not loop, because no playback exists to finish it.
    const unsigned id = nextEffectId_++;
    activeEffects_.insert(id);
    record("playEffect " + file + " loop=" + (loop ? "1" : "0") + " -> " + std::to_string(id));
    return id;
}

void HeadlessAudio::stopEffect(unsigned id) {
    record("stopEffect " + std::to_string(id));
    // Erasing an unknown or already stopped id does nothing, though the call is still recorded.
    activeEffects_.erase(id);
}

void HeadlessAudio::stopAllEffects() {
    record("stopAllEffects");
    // The id counter is not reset, so an id handed out earlier does not come to mean a newer
    // effect.
    activeEffects_.clear();
}

void HeadlessAudio::preloadEffect(const std::string& file) { record("preloadEffect " + file); }

void HeadlessAudio::setEffectsVolume(float volume) {
    record("setEffectsVolume " + formatVolume(volume));
    effectsVolume_ = clampVolume(volume);
}

float HeadlessAudio::effectsVolume() const { return effectsVolume_; }

void HeadlessAudio::vibrate(int milliseconds) { record("vibrate " + std::to_string(milliseconds)); }

const std::string& HeadlessAudio::backgroundMusicFile() const { return musicFile_; }

bool HeadlessAudio::isBackgroundMusicLooping() const { return musicLooping_; }

bool HeadlessAudio::isBackgroundMusicPaused() const { return musicPaused_; }

bool HeadlessAudio::isEffectActive(unsigned id) const { return activeEffects_.count(id) != 0; }

std::size_t HeadlessAudio::activeEffectCount() const { return activeEffects_.size(); }

const std::vector<std::string>& HeadlessAudio::calls() const { return calls_; }

// Only the log is emptied; music, volumes and active effects carry on, so a test can drop its
// setup calls and check what follows.
void HeadlessAudio::clearCalls() { calls_.clear(); }

void HeadlessAudio::record(std::string line) { calls_.push_back(std::move(line)); }

} // namespace eng
