// Golden screenshots: each built scene and pop-up rendered from fixed scripts and seeds, compared with the gallery's pictures.
//
// Every tests/golden/*.txt is a runner script whose first line holds the runner's options
// ("# args: ..."), and may name a save in tests/golden/ that the case starts from ("# import: NAME",
// taken in with the runner's --import before the script runs); each `screenshot NAME.png` in it
// is compared with docs/gallery/NAME.png. To
// take the pictures anew after a change meant to change them, run
//     BEDROCKLY_GOLDEN_UPDATE=1 build/tests/golden_tests
// and look at every picture it wrote before committing them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kScripts = BEDROCKLY_GOLDEN_DIR;
const fs::path kGallery = BEDROCKLY_GALLERY_DIR;

// How far a picture may stray and still be the same layout: software rendering is exact on one
// machine, but a font or image library of another build may shade an edge a little differently.
constexpr int kChannelSlack = 24;         // a pixel differs when a channel moves further than this
constexpr double kDifferingShare = 0.002; // at most this share of the pixels may differ

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool load(const fs::path& path, Picture& out) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + out.width * 4, out.rgba.begin() + static_cast<std::ptrdiff_t>(y) * out.width * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

// The differing pixels, drawn red on a faded copy of the reference, for whoever looks into it.
void writeDifference(const Picture& want, const Picture& got, const fs::path& path) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, want.width, want.height, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<uint8_t*>(out->pixels);
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * want.width + x) * 4;
            uint8_t* p = pixels + static_cast<size_t>(y) * out->pitch + x * 4;
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs |= std::abs(want.rgba[i + c] - got.rgba[i + c]) > kChannelSlack;
            for (int c = 0; c < 3; ++c) p[c] = differs ? (c == 0 ? 255 : 0) : static_cast<uint8_t>(want.rgba[i + c] / 3);
            p[3] = 255;
        }
    }
    IMG_SavePNG(out, path.c_str());
    SDL_FreeSurface(out);
}

struct GoldenCase {
    std::string name;  // the script's file name without .txt
    std::string args;
    std::string import;  // a save file beside the script, or empty for a new player
    std::vector<std::string> pictures;
};

// What gtest shows of a case in its messages.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoldenCase> cases() {
    std::vector<GoldenCase> all;
    for (const auto& entry : fs::directory_iterator(kScripts)) {
        if (entry.path().extension() != ".txt") continue;
        GoldenCase c;
        c.name = entry.path().stem().string();
        std::istringstream lines(readAll(entry.path()));
        std::string line;
        const std::regex shot(R"(^screenshot\s+(\S+\.png)\s*$)");
        for (bool first = true; std::getline(lines, line); first = false) {
            if (first && line.rfind("# args:", 0) == 0) c.args = line.substr(7);
            if (line.rfind("# import:", 0) == 0) c.import = line.substr(9);
            std::smatch m;
            if (std::regex_match(line, m, shot)) c.pictures.push_back(m[1]);
        }
        all.push_back(c);
    }
    std::sort(all.begin(), all.end(), [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
    return all;
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, EachPictureMatchesTheGallery) {
    const GoldenCase& c = GetParam();
    ASSERT_FALSE(c.pictures.empty()) << c.name << " takes no screenshot";
    const fs::path out = fs::path(BEDROCKLY_GOLDEN_OUT) / c.name;
    fs::remove_all(out);
    fs::create_directories(out / "data");
    // A new player each time (or the case's save), in a folder of the case's own, from its own
    // working folder.
    const std::string start = "cd '" + out.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    if (!c.import.empty()) {
        const std::string save = (kScripts / std::regex_replace(c.import, std::regex(R"(^\s+|\s+$)"), "")).string();
        const int imported = std::system((start + std::string(BEDROCKLY_RUNNER) + " --data data --import '" + save +
                                          "' >import.log 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(imported) && WEXITSTATUS(imported) == 0) << "the import failed; see " << (out / "import.log");
    }
    const std::string command = start +
                                std::string(BEDROCKLY_RUNNER) + " --headless --data data " + c.args + " --script '" +
                                (kScripts / (c.name + ".txt")).string() + "' >run.log 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the run failed; see " << (out / "run.log");

    const bool update = std::getenv("BEDROCKLY_GOLDEN_UPDATE") != nullptr;
    for (const std::string& name : c.pictures) {
        SCOPED_TRACE(name);
        const fs::path got = out / name;
        const fs::path want = kGallery / name;
        ASSERT_TRUE(fs::exists(got)) << "the script did not write it";
        if (update) {
            fs::copy_file(got, want, fs::copy_options::overwrite_existing);
            continue;
        }
        Picture a, b;
        ASSERT_TRUE(load(want, a)) << want << " is missing: take the pictures with BEDROCKLY_GOLDEN_UPDATE=1";
        ASSERT_TRUE(load(got, b)) << got << " does not decode";
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        size_t differing = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            bool differs = false;
            for (int ch = 0; ch < 3; ++ch) differs |= std::abs(a.rgba[i + ch] - b.rgba[i + ch]) > kChannelSlack;
            differing += differs;
        }
        const double share = static_cast<double>(differing) / (static_cast<double>(a.rgba.size()) / 4);
        if (share > kDifferingShare) {
            const fs::path difference = out / ("difference-" + name);
            writeDifference(a, b, difference);
            ADD_FAILURE() << name << ": " << differing << " pixels (" << share * 100 << " %) differ from the gallery; "
                          << "this run's picture is " << got << ", the difference in red " << difference;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gallery, GoldenTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
