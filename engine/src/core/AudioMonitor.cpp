// A sound player in front of another that remembers what a listener would have heard.
#include "engine/AudioMonitor.h"

#include <cstdio>

namespace eng {

void AudioMonitor::playBackgroundMusic(const std::string& file, bool loop) {
    inner_->playBackgroundMusic(file, loop);
    musicFile_ = file;
    musicLoop_ = loop;
    musicPaused_ = false;
}

void AudioMonitor::stopBackgroundMusic() {
    inner_->stopBackgroundMusic();
    musicFile_.clear();
    musicPaused_ = false;
}

void AudioMonitor::pauseBackgroundMusic() {
    inner_->pauseBackgroundMusic();
    if (!musicFile_.empty()) musicPaused_ = true;
}

void AudioMonitor::resumeBackgroundMusic() {
    inner_->resumeBackgroundMusic();
    musicPaused_ = false;
}

bool AudioMonitor::isBackgroundMusicPlaying() const { return inner_->isBackgroundMusicPlaying(); }

void AudioMonitor::setBackgroundMusicVolume(float volume) { inner_->setBackgroundMusicVolume(volume); }

float AudioMonitor::backgroundMusicVolume() const { return inner_->backgroundMusicVolume(); }

unsigned AudioMonitor::playEffect(const std::string& file, bool loop) {
    const unsigned id = inner_->playEffect(file, loop);
    // An effect the player could not start (a missing file, every channel busy) was never heard.
    if (id != 0) heard_.push_back("effect " + file + (loop ? " loop=1" : " loop=0"));
    return id;
}

void AudioMonitor::stopEffect(unsigned id) { inner_->stopEffect(id); }

void AudioMonitor::stopAllEffects() { inner_->stopAllEffects(); }

void AudioMonitor::preloadEffect(const std::string& file) { inner_->preloadEffect(file); }

void AudioMonitor::setEffectsVolume(float volume) { inner_->setEffectsVolume(volume); }

float AudioMonitor::effectsVolume() const { return inner_->effectsVolume(); }

void AudioMonitor::vibrate(int milliseconds) {
    inner_->vibrate(milliseconds);
    heard_.push_back("vibrate " + std::to_string(milliseconds));
}

std::string AudioMonitor::report() {
    std::string out;
    // A track that failed to load, or one played once that has run out, is not playing.
    if (musicFile_.empty() || (!musicPaused_ && !inner_->isBackgroundMusicPlaying())) {
        out = "music -\n";
    } else {
        char volume[32];
        std::snprintf(volume, sizeof volume, "%g", static_cast<double>(inner_->backgroundMusicVolume()));
        out = "music " + musicFile_ + (musicLoop_ ? " loop=1" : " loop=0") + " volume=" + volume +
              (musicPaused_ ? " paused" : "") + "\n";
    }
    for (const std::string& line : heard_) out += line + "\n";
    heard_.clear();
    return out;
}

} // namespace eng
