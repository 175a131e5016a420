// The picture decoder and the mixer of the page, linked in: a page has no libraries to open at run time.
#include "ImageLibrary.h"
#include "MixerLibrary.h"

#include "engine/Log.h"

#include <utility>

namespace eng {

// The same members the desktop binds by name, taken from the program itself; the soname is kept
// only so that messages read alike.

ImageLibrary& ImageLibrary::shared() {
    static ImageLibrary library("SDL2_image");
    return library;
}

ImageLibrary::ImageLibrary(std::string soname) : library_(std::move(soname)) {}

bool ImageLibrary::load() {
    if (loaded_) return true;
    init = &::IMG_Init;
    loadFile = &::IMG_Load;
    savePng = &::IMG_SavePNG;
    if ((init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) logLine("the picture decoder did not start PNG: %s", IMG_GetError());
    loaded_ = true;
    return true;
}

const std::string& ImageLibrary::error() const { return error_; }

MixerLibrary::MixerLibrary(std::string soname) : library_(std::move(soname)) {}

bool MixerLibrary::load() {
    if (loaded_) return true;
    init = &::Mix_Init;
    quit = &::Mix_Quit;
    openAudioDevice = &::Mix_OpenAudioDevice;
    querySpec = &::Mix_QuerySpec;
    setPostMix = &::Mix_SetPostMix;
    closeAudio = &::Mix_CloseAudio;
    allocateChannels = &::Mix_AllocateChannels;
    volumeMusic = &::Mix_VolumeMusic;
    volume = &::Mix_Volume;
    loadMus = &::Mix_LoadMUS;
    freeMusic = &::Mix_FreeMusic;
    playMusic = &::Mix_PlayMusic;
    haltMusic = &::Mix_HaltMusic;
    pauseMusic = &::Mix_PauseMusic;
    resumeMusic = &::Mix_ResumeMusic;
    playingMusic = &::Mix_PlayingMusic;
    loadWavRw = &::Mix_LoadWAV_RW;
    freeChunk = &::Mix_FreeChunk;
    playChannelTimed = &::Mix_PlayChannelTimed;
    haltChannel = &::Mix_HaltChannel;
    loaded_ = true;
    return true;
}

const std::string& MixerLibrary::soname() const { return library_.soname(); }

const std::string& MixerLibrary::error() const { return error_; }

} // namespace eng
