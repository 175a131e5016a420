// The SDL_image functions the renderer and the screenshots call, bound from the library on first use.
#pragma once

#include "engine/SharedLibrary.h"

#include <SDL_image.h>

#include <string>

namespace eng {

// Only the decoder's headers are used at build time: linked, it brings the TIFF, WebP and JPEG
// codecs with theirs, a dozen libraries and close to a thousand symbols the loader binds before
// the first frame, though the game only ever reads and writes PNG. A headless run that draws
// nothing never opens it. Each member has the type of the function it stands for (IMG_Load →
// load); IMG_GetError is SDL_GetError, linked as it is.
class ImageLibrary {
public:
    // The one the process shares: the library is process-wide once opened, so there is nothing to
    // gain from owning several.
    static ImageLibrary& shared();

    explicit ImageLibrary(std::string soname);

    // Opens, binds and starts the PNG decoder; tried once. False with a one-line reason in error()
    // when the library or a function is missing, said once in the log.
    bool load();
    const std::string& error() const;

    decltype(&::IMG_Init) init = nullptr;
    decltype(&::IMG_Load) loadFile = nullptr;
    decltype(&::IMG_SavePNG) savePng = nullptr;

private:
    SharedLibrary library_;
    bool loaded_ = false;
    std::string error_;
};

} // namespace eng
