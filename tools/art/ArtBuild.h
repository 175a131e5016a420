// ArtBuild: turns the manifests into the files the game loads (loose pictures, sheet textures and their frame lists) and compares them with a folder.
#pragma once

#include "ArtManifest.h"
#include "ArtPainter.h"
#include "Image.h"

#include <string>
#include <vector>

namespace art {

struct Output {
    std::string file;     // relative to the assets folder
    bool isPicture = true;
    Image image;          // a picture's pixels
    std::string text;     // a sheet's frame list
    std::string from;     // the manifest entry (or the sheet) it comes from, for messages
};

class ArtBuild {
public:
    explicit ArtBuild(const ArtPainter& painter) : painter_(painter) {}

    // Loose pictures in manifest order, then each sheet ("NAME.png" and "NAME.plist") by name.
    bool build(const ArtManifest& manifest, std::vector<Output>& out, std::string& error) const;

    static bool write(const Output& output, const std::string& dir, std::string& error);
    // Empty when `dir` holds the same: pixels as SDL_image decodes the file (colour under full
    // transparency not compared), or the same text byte for byte.
    static std::string difference(const Output& output, const std::string& dir);

private:
    const ArtPainter& painter_;
};

} // namespace art
