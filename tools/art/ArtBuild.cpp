// ArtBuild: turns the manifests into the files the game loads (loose pictures, sheet textures and their frame lists) and compares them with a folder.
#include "ArtBuild.h"

#include "Palette.h"
#include "PngFile.h"
#include "SheetPacker.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace art {

namespace {

// Gives false both when the file is missing and when SDL_image can't read it, so difference() has
// one message for the two cases.
bool decode(const std::string& path, Image& out) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    // Whatever format the file had, RGBA32 puts the bytes in the order R, G, B, A on any platform,
    // which the copy loop below counts on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out = Image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, not by width times 4, because SDL may pad the end of a row.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) out.ref(x, y) = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace

// Paints each entry in manifest order; loose pictures go straight to out, while sheet frames wait
// in their packer until all entries are painted. After a failure out may hold the part made so
// far, so use it only when this returns true.
bool ArtBuild::build(const ArtManifest& manifest, std::vector<Output>& out, std::string& error) const {
    out.clear();
    // The map keeps the sheets sorted by name, which fixes their output order whatever order their
    // frames come in.
    std::map<std::string, SheetPacker> sheets;
    for (const PictureSpec& entry : manifest.pictures()) {
        Image picture;
        if (!painter_.paint(entry, picture, error)) return false;
        // Done before the picture joins a sheet, so a frame is reduced on its own colours and not
        // on those of its neighbours. 0 leaves the picture as painted.
        if (entry.colours > 0) Palette::reduce(picture, entry.colours);
        if (!entry.sheet.empty()) {
            sheets[entry.sheet].add(entry.name, picture);
            continue;
        }
        Output o;
        o.file = entry.name;
        o.image = std::move(picture);
        o.from = entry.file + ":" + std::to_string(entry.line);
        out.push_back(std::move(o));
    }
    for (const auto& [name, packer] : sheets) {
        Output texture;
        texture.file = name + ".png";
        texture.from = "sheet " + name;
        std::vector<Frame> frames;
        if (!packer.pack(texture.image, frames, error)) {
            error = "sheet " + name + ": " + error;
            return false;
        }
        // A sheet "ui" makes "ui.png"; a loose picture of that name would be written to the same
        // path, and one would replace the other.
        if (manifest.find(texture.file)) {
            error = "sheet " + name + ": its texture " + texture.file + " is also a picture of its own in the manifests";
            return false;
        }
        Output list;
        list.file = name + ".plist";
        list.isPicture = false;
        // The list names its texture, so this and the copy of from must come before texture is
        // moved into out.
        list.text = SheetPacker::describe(texture.file, frames);
        list.from = texture.from;
        out.push_back(std::move(texture));
        out.push_back(std::move(list));
    }
    return true;
}

bool ArtBuild::write(const Output& output, const std::string& dir, std::string& error) {
    const std::string path = dir + "/" + output.file;
    // A loose picture may sit in a folder of its own ("images/...").
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (output.isPicture) return PngFile::write(output.image, path, error);
    // Binary mode keeps line ends as they are in text; difference() compares byte for byte and
    // would otherwise report a fresh file on platforms that translate them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << output.text;
    if (!out) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

// The result is a phrase without the file name, such as "is missing", for the caller to put after
// it.
std::string ArtBuild::difference(const Output& output, const std::string& dir) {
    const std::string path = dir + "/" + output.file;
    if (!output.isPicture) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "is missing";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str() == output.text ? std::string() : "lists other frames than the manifests make";
    }
    Image shipped;
    if (!decode(path, shipped)) return "is missing or cannot be decoded";
    const Image& want = output.image;
    // Must come before the pixel loop, which uses the wanted size to read both images.
    if (want.width != shipped.width || want.height != shipped.height)
        return "is " + std::to_string(shipped.width) + "x" + std::to_string(shipped.height) + ", the manifests draw " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    int count = 0, firstX = 0, firstY = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const Rgba a = want.at(x, y), b = shipped.at(x, y);
            // With alpha 0 on both sides, (255,0,0,0) and (0,0,0,0) count as equal; if only one
            // alpha is 0, the pixel differs.
            if ((a.a == 0 && b.a == 0) || a == b) continue;
            // The scan goes row by row from y = 0, so the first pixel reported is the leftmost one
            // in the topmost row that differs.
            if (count++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    if (count == 0) return {};
    return "differs from what the manifests draw in " + std::to_string(count) + " pixels, the first at (" +
           std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
}

} // namespace art
