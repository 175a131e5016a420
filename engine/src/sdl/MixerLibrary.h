// The SDL_mixer functions the desktop player calls, bound from the library when the first sound plays.
#pragma once

#include "engine/SharedLibrary.h"

#include <SDL_mixer.h>

#include <string>

namespace eng {

// Only the mixer's headers are used at build time: linked, it and its codecs (a MIDI synth with its
// own sound servers, tracker and lossless decoders...) are some forty libraries the loader binds
// before the first frame. Each member has the type of the function it stands for (Mix_PlayMusic →
// playMusic), taken from the header. Loading and playing a chunk go through Mix_LoadWAV_RW and
// Mix_PlayChannelTimed, which every 2.x release exports (Mix_LoadWAV and Mix_PlayChannel were
// macros before 2.6); Mix_GetError is SDL_GetError, linked as it is.
class MixerLibrary {
public:
    explicit MixerLibrary(std::string soname);

    // Opens and binds everything; tried once. False with a one-line reason in error() when the
    // library or any function is missing.
    bool load();
    const std::string& soname() const;
    const std::string& error() const;

    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&::Mix_QuerySpec) querySpec = nullptr;
    decltype(&::Mix_SetPostMix) setPostMix = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_LoadMUS) loadMus = nullptr;
    decltype(&::Mix_FreeMusic) freeMusic = nullptr;
    decltype(&::Mix_PlayMusic) playMusic = nullptr;
    decltype(&::Mix_HaltMusic) haltMusic = nullptr;
    decltype(&::Mix_PauseMusic) pauseMusic = nullptr;
    decltype(&::Mix_ResumeMusic) resumeMusic = nullptr;
    decltype(&::Mix_PlayingMusic) playingMusic = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;

private:
    SharedLibrary library_;
    bool loaded_ = false;
    std::string error_;
};

} // namespace eng
