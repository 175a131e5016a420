// ImageLibrary: binds the SDL_image functions by name on first use.
#include "ImageLibrary.h"

#include "engine/Log.h"

#include <utility>

namespace eng {

ImageLibrary& ImageLibrary::shared() {
    static ImageLibrary library("libSDL2_image-2.0.so.0");
    return library;
}

ImageLibrary::ImageLibrary(std::string soname) : library_(std::move(soname)) {}

bool ImageLibrary::load() {
    if (loaded_) return true;
    // A stored reason marks the one attempt as failed, so later calls stop here without binding or
    // logging again.
    if (!error_.empty()) return false;
    // The chain stops at the first function that fails to bind and leaves the later members null,
    // so callers go by the result of load(), not by one pointer.
    loaded_ = library_.bind("IMG_Init", init) && library_.bind("IMG_Load", loadFile) &&
              library_.bind("IMG_SavePNG", savePng);
    if (!loaded_) {
        error_ = library_.error();
        logLine("cannot open the picture decoder (%s): pictures draw as placeholders and screenshots fail", error_.c_str());
        return false;
    }
    init(IMG_INIT_PNG);
    return true;
}

const std::string& ImageLibrary::error() const { return error_; }

} // namespace eng
