// digit_strips: writes the bitmap digit strips of assets/fonts/ from a font and a manifest, or checks them.
#include "StripManifest.h"
#include "StripPainter.h"

#include "ToolOptions.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Runs the tool from command line to exit code. main settles the three paths and the check switch,
// loads the manifest, then has one StripPainter draw each strip in memory. save writes the picture
// as a PNG; under --check, load reads the existing one back instead and difference compares the
// two. A bad manifest ends the run at once, while a strip that fails is counted and the rest still
// go on, so one run reports them all.
const char* const kUsage =
    "usage: digit_strips [--manifest FILE] [--fonts DIR] [--out DIR] [--check]\n"
    "  Draws every strip the manifest lists and writes it as DIR/NAME.png.\n"
    "  --check  draws them in memory and exits 1 when a file is missing or shows other pixels\n"
    "  defaults: --manifest " DIGITS_MANIFEST " --fonts " DIGITS_FONTS " --out " DIGITS_OUT "\n";

bool save(const digits::Picture& p, const std::string& path, std::string& error) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    for (int y = 0; y < p.height; ++y) {
        // Rows are stepped by pitch, in bytes, since SDL may pad them beyond 4 * width.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < p.width; ++x) {
            const digits::Rgba c = p.at(x, y);
            row[4 * x] = c.r;
            row[4 * x + 1] = c.g;
            row[4 * x + 2] = c.b;
            row[4 * x + 3] = c.a;
        }
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) error = path + ": cannot write (" + IMG_GetError() + ")";
    SDL_FreeSurface(s);
    return ok;
}

bool load(const std::string& path, digits::Picture& p) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    // A PNG may load as palette, grey or 24-bit; converting gives the r, g, b, a byte order that
    // the loop below reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    p.width = rgba->w;
    p.height = rgba->h;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Empty when the two agree. Colour under full transparency is not compared: an encoder may drop it.
std::string difference(const digits::Picture& want, const digits::Picture& got) {
    // Sizes must agree before the loop, which indexes both pictures with want's coordinates.
    if (want.width != got.width || want.height != got.height)
        return "is " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", the manifest draws " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    int count = 0, firstX = 0, firstY = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const digits::Rgba a = want.at(x, y), b = got.at(x, y);
            // If only one of the two is fully transparent, the pixel still counts as different,
            // since == compares alpha too.
            if (a.a == 0 && b.a == 0) continue;
            if (a == b) continue;
            // count is zero only at the first mismatch, so the place kept is in the topmost
            // differing row, at its leftmost differing pixel.
            if (count++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    if (count == 0) return {};
    return "differs from what the manifest draws in " + std::to_string(count) + " pixels, the first at (" +
           std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
}

} // namespace

int main(int argc, char** argv) {
    std::string manifestPath = DIGITS_MANIFEST, fonts = DIGITS_FONTS, out = DIGITS_OUT;
    tools::ToolOptions options;
    // parse writes through these pointers, so an option replaces its default in place and the
    // strings must outlive the call.
    options.values = {{"--manifest", &manifestPath}, {"--fonts", &fonts}, {"--out", &out}};
    int exitCode = 0;
    if (!options.parse(argc, argv, "digit_strips", kUsage, &exitCode)) return exitCode;
    const bool check = options.check;

    digits::StripManifest manifest;
    std::string error;
    // Comes before TTF_Init, so a bad manifest can return with no font library to shut down.
    if (!manifest.load(manifestPath, error)) {
        std::fprintf(stderr, "digit_strips: %s\n", error.c_str());
        return 1;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "digit_strips: cannot start the font library: %s\n", TTF_GetError());
        return 1;
    }
    // A check leaves the disk as it is, so the folder is made only for writing. ec keeps a failure
    // from throwing; save then reports each file it cannot write.
    if (!check) {
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
    }

    digits::StripPainter painter(fonts);
    int failures = 0;
    for (const digits::StripSpec& spec : manifest.strips()) {
        const std::string path = out + "/" + spec.file;
        digits::Picture drawn;
        if (!painter.paint(spec, drawn, error)) {
            std::fprintf(stderr, "digit_strips: %s:%d: %s\n", manifestPath.c_str(), spec.line, error.c_str());
            ++failures;
            continue;
        }
        if (check) {
            digits::Picture shipped;
            if (!load(path, shipped)) {
                std::fprintf(stderr, "digit_strips: %s is missing or unreadable; run build/digit_strips to write it\n",
                             path.c_str());
                ++failures;
            } else if (const std::string why = difference(drawn, shipped); !why.empty()) {
                std::fprintf(stderr, "digit_strips: %s %s; run build/digit_strips to rewrite it\n", path.c_str(),
                             why.c_str());
                ++failures;
            }
            continue;
        }
        if (!save(drawn, path, error)) {
            std::fprintf(stderr, "digit_strips: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %d cells of %dx%d, %s at %d pt, digits %d px tall\n", path.c_str(), digits::kCells,
                    spec.cellWidth, spec.cellHeight, spec.font.c_str(), painter.pointSize(), painter.digitHeight());
    }
    // paint closes its font before it returns, so none is still open when the library shuts down.
    TTF_Quit();
    if (check && failures == 0) std::printf("digit_strips: %zu strips match %s\n", manifest.strips().size(), out.c_str());
    // A failed strip gives 1, as a bad manifest does; a bad argument has already returned 2 from
    // parse.
    return failures == 0 ? 0 : 1;
}
