// art_pictures: draws the game's pictures and sprite sheets from the screen manifests into assets/, or checks them.
#include "ArtBuild.h"
#include "ArtManifest.h"
#include "ArtPainter.h"
#include "PngFile.h"

#include "ToolOptions.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the tool from the command line: it reads the options, loads the manifests, draws everything
// in memory, and then either writes the results or compares them with the files on disk. Nothing
// is written until all drawing has succeeded. Errors in loading or drawing end the run at once,
// while trouble with single files is counted and decides the exit code at the end.
const char* const kUsage =
    "usage: art_pictures [--manifests DIR] [--fonts DIR] [--out DIR] [--check]\n"
    "  Draws every picture the manifests (DIR/*.txt, one a screen) list and writes the loose ones as\n"
    "  OUT/NAME.png and each sheet as OUT/SHEET.png with OUT/SHEET.plist. Image steps take their\n"
    "  files from DIR/../drawn/.\n"
    "  --check  draws them in memory and exits 1 when a file is missing or differs\n"
    "  defaults: --manifests " ART_MANIFESTS " --fonts " ART_FONTS " --out " ART_OUT "\n";

} // namespace

int main(int argc, char** argv) {
    std::string manifests = ART_MANIFESTS, fonts = ART_FONTS, out = ART_OUT;
    tools::ToolOptions options;
    // Each option is tied to the address of a string that already holds its default.
    options.values = {{"--manifests", &manifests}, {"--fonts", &fonts}, {"--out", &out}};
    int exitCode = 0;
    // When parsing ends the run, its exit code is passed on.
    if (!options.parse(argc, argv, "art_pictures", kUsage, &exitCode)) return exitCode;
    const bool check = options.check;

    art::ArtManifest manifest;
    std::string error;
    if (!manifest.loadFolder(manifests, error)) {
        std::fprintf(stderr, "art_pictures: %s\n", error.c_str());
        return 1;
    }
    // Must come before the build, since drawing text needs the font library.
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "art_pictures: cannot start the font library: %s\n", TTF_GetError());
        return 1;
    }
    // Finished art that an entry takes whole sits beside the manifests' folder.
    art::ArtPainter painter(fonts, (std::filesystem::path(manifests) / ".." / "drawn").lexically_normal().string());
    std::vector<art::Output> outputs;
    if (!art::ArtBuild(painter).build(manifest, outputs, error)) {
        std::fprintf(stderr, "art_pictures: %s\n", error.c_str());
        TTF_Quit();
        return 1;
    }
    // All text is drawn into the outputs by now, so the fonts are no longer needed.
    TTF_Quit();

    int failures = 0;
    size_t bytes = 0;
    if (!check) {
        // The error_code form does not throw, and a folder that already exists is no error.
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
    }
    for (const art::Output& o : outputs) {
        const std::string path = out + "/" + o.file;
        if (check) {
            // An empty answer means that the file matches.
            if (const std::string why = art::ArtBuild::difference(o, out); !why.empty()) {
                std::fprintf(stderr, "art_pictures: %s %s (%s); run build/art_pictures to rewrite it\n", path.c_str(),
                             why.c_str(), o.from.c_str());
                ++failures;
            }
            // Keeps check mode from ever reaching the write below.
            continue;
        }
        // A failed write does not stop the loop, so one run reports every file that has trouble.
        if (!art::ArtBuild::write(o, out, error)) {
            std::fprintf(stderr, "art_pictures: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // A file whose size cannot be read adds nothing to the total.
        bytes += ec ? 0 : size;
        if (o.isPicture) std::printf("%s: %dx%d, %ju bytes\n", path.c_str(), o.image.width, o.image.height, static_cast<uintmax_t>(size));
        else std::printf("%s: %ju bytes\n", path.c_str(), static_cast<uintmax_t>(size));
    }
    if (check && failures == 0) std::printf("art_pictures: %zu files match %s\n", outputs.size(), out.c_str());
    if (!check) std::printf("art_pictures: %zu files, %zu bytes in all\n", outputs.size(), bytes);
    // One failure is enough for exit code 1, in either mode, so a script can rely on it.
    return failures == 0 ? 0 : 1;
}
