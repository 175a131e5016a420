// SdlAudio: SDL_mixer playback with lazily loaded mixer and device, cached effect chunks and once-per-name warnings.
#include "engine/SdlAudio.h"

#include "MixerLibrary.h"

#include "engine/Log.h"
#include "engine/MixLimiter.h"

#include <SDL.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace eng {

namespace {

// Enough for a burst of taps and coin pickups overlapping without cutting each other off.
constexpr int kEffectChannels = 16;

int toMixerVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

// The rate every shipped sound is made at, so the mixer resamples nothing on the way.
constexpr int kRate = 44100;

// On the mixer's thread, once per buffer, after everything has been summed into it.
void limitMix(void* limiter, Uint8* stream, int len) {
    static_cast<MixLimiter*>(limiter)->process(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / sizeof(float));
}

} // namespace

struct SdlAudio::Impl {
    enum class Device { NotTried, Open, Unavailable };

    explicit Impl(std::string mixerLibrary) : mix(std::move(mixerLibrary)) {}

    std::function<std::string(const std::string&)> resolvePath;
    // Loaded together with the device, by the first call that needs to make a sound.
    MixerLibrary mix;
    Device device = Device::NotTried;
    // Owned here, run by the mixer's thread from the device's opening to its closing.
    std::unique_ptr<MixLimiter> limiter;

    Mix_Music* music = nullptr;
    // Kept in every mode; without a device it is the whole truth about the music.
    std::string musicFile;
    bool musicPaused = false;

    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;

    // A failed load is cached as nullptr so that a broken tap sound is not re-read on every tap.
    std::map<std::string, Mix_Chunk*> chunks;
    // Which effect id last started on each mixer channel; lets stopEffect() leave alone a channel
    // that has since been handed to a newer effect.
    std::vector<unsigned> channelOwner;
    unsigned nextEffectId = 1;

    std::set<std::string> reported;

    unsigned newEffectId() {
        const unsigned id = nextEffectId++;
        if (nextEffectId == 0) nextEffectId = 1; // 0 means "no effect"
        return id;
    }

    void reportOnce(const std::string& name, const std::string& problem) {
        if (reported.insert(name).second) logLine("audio: %s %s", problem.c_str(), name.c_str());
    }

    std::string resolve(const std::string& name) {
        std::string path = resolvePath ? resolvePath(name) : std::string();
        if (path.empty()) reportOnce(name, "missing file");
        return path;
    }

    bool ensureDevice() {
        if (device != Device::NotTried) return device == Device::Open;
        device = Device::Unavailable;
        if (!mix.load()) {
            logLine("audio: no sound library (%s), the game plays on silent and sound calls are only tracked",
                    mix.error().c_str());
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logLine("audio: no sound device (%s), sound calls are only tracked", SDL_GetError());
            return false;
        }
        // Codecs missing here show up later as a per-file load error, which names the file.
        mix.init(MIX_INIT_MP3 | MIX_INIT_OGG);
        // Floating point up to the device, whatever the device itself takes (SDL converts): the
        // mixer then sums the channels without clamping, and the limiter sees the true peak of
        // everything playing at once before it brings it under full scale.
        if (mix.openAudioDevice(kRate, AUDIO_F32SYS, 2, 1024, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            logLine("audio: no sound device (%s), sound calls are only tracked", Mix_GetError());
            mix.quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int rate = 0, channels = 0;
        Uint16 format = 0;
        mix.querySpec(&rate, &format, &channels);
        traceLine("sound device: %d Hz, %d channels, %s", rate, channels, format == AUDIO_F32SYS ? "f32" : "not f32");
        if (format == AUDIO_F32SYS) {
            limiter = std::make_unique<MixLimiter>(rate, channels);
            mix.setPostMix(limitMix, limiter.get());
        } else {
            logLine("audio: the mixer runs in another format than asked; loud moments may clip");
        }
        mix.allocateChannels(kEffectChannels);
        channelOwner.assign(kEffectChannels, 0);
        mix.volumeMusic(toMixerVolume(musicVolume));
        mix.volume(-1, toMixerVolume(effectsVolume));
        device = Device::Open;
        return true;
    }

    void releaseMusic() {
        if (music == nullptr) return;
        mix.haltMusic();
        mix.freeMusic(music);
        music = nullptr;
    }

    Mix_Chunk* chunkFor(const std::string& name, const std::string& path) {
        auto found = chunks.find(name);
        if (found != chunks.end()) return found->second;
        Mix_Chunk* chunk = mix.loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (chunk == nullptr) reportOnce(name, std::string("cannot load (") + Mix_GetError() + ")");
        chunks.emplace(name, chunk);
        return chunk;
    }

    void shutDown() {
        if (device != Device::Open) return;
        mix.haltChannel(-1);
        releaseMusic();
        for (auto& entry : chunks) {
            if (entry.second != nullptr) mix.freeChunk(entry.second);
        }
        chunks.clear();
        mix.setPostMix(nullptr, nullptr);
        mix.closeAudio();
        limiter.reset();
        mix.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = Device::NotTried;
    }
};

SdlAudio::SdlAudio(std::function<std::string(const std::string&)> resolvePath, std::string mixerLibrary)
    : impl_(std::make_unique<Impl>(std::move(mixerLibrary))) {
    impl_->resolvePath = std::move(resolvePath);
}

SdlAudio::~SdlAudio() { impl_->shutDown(); }

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    Impl& a = *impl_;
    a.releaseMusic();
    a.musicFile.clear();
    a.musicPaused = false;

    const std::string path = a.resolve(file);
    if (path.empty()) return;
    if (!a.ensureDevice()) {
        a.musicFile = file;
        return;
    }
    a.music = a.mix.loadMus(path.c_str());
    if (a.music == nullptr) {
        a.reportOnce(file, std::string("cannot load (") + Mix_GetError() + ")");
        return;
    }
    if (a.mix.playMusic(a.music, loop ? -1 : 1) != 0) {
        logLine("audio: cannot play %s (%s)", file.c_str(), Mix_GetError());
        a.releaseMusic();
        return;
    }
    a.musicFile = file;
}

void SdlAudio::stopBackgroundMusic() {
    impl_->releaseMusic();
    impl_->musicFile.clear();
    impl_->musicPaused = false;
}

void SdlAudio::pauseBackgroundMusic() {
    Impl& a = *impl_;
    if (a.musicFile.empty()) return;
    if (a.music != nullptr) a.mix.pauseMusic();
    a.musicPaused = true;
}

void SdlAudio::resumeBackgroundMusic() {
    Impl& a = *impl_;
    if (!a.musicPaused) return;
    if (a.music != nullptr) a.mix.resumeMusic();
    a.musicPaused = false;
}

bool SdlAudio::isBackgroundMusicPlaying() const {
    const Impl& a = *impl_;
    if (a.musicFile.empty() || a.musicPaused) return false;
    // With a device a non-looping track really ends; the mixer knows when.
    if (a.music != nullptr) return a.mix.playingMusic() != 0;
    return true;
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
    impl_->musicVolume = clampVolume(volume);
    if (impl_->device == Impl::Device::Open) impl_->mix.volumeMusic(toMixerVolume(impl_->musicVolume));
}

float SdlAudio::backgroundMusicVolume() const { return impl_->musicVolume; }

unsigned SdlAudio::playEffect(const std::string& file, bool loop) {
    Impl& a = *impl_;
    const std::string path = a.resolve(file);
    if (path.empty()) return 0;
    if (!a.ensureDevice()) return a.newEffectId();

    Mix_Chunk* chunk = a.chunkFor(file, path);
    if (chunk == nullptr) return 0;
    const int channel = a.mix.playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    // Every channel busy: dropping one more tap sound beats cutting off one already playing.
    if (channel < 0 || channel >= static_cast<int>(a.channelOwner.size())) return 0;
    const unsigned id = a.newEffectId();
    a.channelOwner[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlAudio::stopEffect(unsigned id) {
    Impl& a = *impl_;
    if (id == 0 || a.device != Impl::Device::Open) return;
    for (size_t channel = 0; channel < a.channelOwner.size(); ++channel) {
        if (a.channelOwner[channel] != id) continue;
        a.mix.haltChannel(static_cast<int>(channel));
        a.channelOwner[channel] = 0;
    }
}

void SdlAudio::stopAllEffects() {
    Impl& a = *impl_;
    if (a.device != Impl::Device::Open) return;
    a.mix.haltChannel(-1);
    a.channelOwner.assign(a.channelOwner.size(), 0);
}

void SdlAudio::preloadEffect(const std::string& file) {
    Impl& a = *impl_;
    const std::string path = a.resolve(file);
    if (path.empty() || !a.ensureDevice()) return;
    a.chunkFor(file, path);
}

void SdlAudio::setEffectsVolume(float volume) {
    impl_->effectsVolume = clampVolume(volume);
    if (impl_->device == Impl::Device::Open) impl_->mix.volume(-1, toMixerVolume(impl_->effectsVolume));
}

float SdlAudio::effectsVolume() const { return impl_->effectsVolume; }

void SdlAudio::vibrate(int milliseconds) { traceLine("vibrate %d ms", milliseconds); }

bool SdlAudio::deviceOpen() const { return impl_->device == Impl::Device::Open; }

} // namespace eng
