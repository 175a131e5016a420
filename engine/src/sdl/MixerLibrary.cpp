// MixerLibrary: binds the desktop player's SDL_mixer functions by name on first use.
#include "MixerLibrary.h"

#include <utility>

namespace eng {

// Construction only hands the name to library_; the function members stay null until load() runs,
// so a caller needs a true result from load() before calling through them.
MixerLibrary::MixerLibrary(std::string soname) : library_(std::move(soname)) {}

bool MixerLibrary::load() {
    if (loaded_) return true;
    // A non-empty error_ marks an earlier failed attempt, so later calls return false at once
    // instead of binding again.
    if (!error_.empty()) return false;
    // The chain stops at the first name that fails to bind, leaving the members after it null;
    // after a false result, one non-null member says nothing about the rest.
    loaded_ = library_.bind("Mix_Init", init) && library_.bind("Mix_Quit", quit)
        && library_.bind("Mix_OpenAudioDevice", openAudioDevice)
        && library_.bind("Mix_QuerySpec", querySpec) && library_.bind("Mix_SetPostMix", setPostMix) && library_.bind("Mix_CloseAudio", closeAudio)
        && library_.bind("Mix_AllocateChannels", allocateChannels) && library_.bind("Mix_VolumeMusic", volumeMusic)
        && library_.bind("Mix_Volume", volume) && library_.bind("Mix_LoadMUS", loadMus)
        && library_.bind("Mix_FreeMusic", freeMusic) && library_.bind("Mix_PlayMusic", playMusic)
        && library_.bind("Mix_HaltMusic", haltMusic) && library_.bind("Mix_PauseMusic", pauseMusic)
        && library_.bind("Mix_ResumeMusic", resumeMusic) && library_.bind("Mix_PlayingMusic", playingMusic)
        && library_.bind("Mix_LoadWAV_RW", loadWavRw) && library_.bind("Mix_FreeChunk", freeChunk)
        && library_.bind("Mix_PlayChannelTimed", playChannelTimed) && library_.bind("Mix_HaltChannel", haltChannel);
    if (!loaded_) error_ = library_.error();
    return loaded_;
}

const std::string& MixerLibrary::soname() const { return library_.soname(); }

const std::string& MixerLibrary::error() const { return error_; }

} // namespace eng
