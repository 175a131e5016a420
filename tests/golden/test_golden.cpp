// Golden screenshots: each built scene and pop-up rendered from fixed scripts and seeds in both languages, compared with the gallery's pictures and checked for text that does not fit.
//
// Every tests/golden/*.txt is a runner script whose first line holds the runner's options
// ("# args: ..." without --lang: each case runs once in English and once in Korean), and may name
// a save in tests/golden/ that the case starts from ("# import: NAME", taken in with the runner's
// --import before the script runs); each `screenshot NAME.png` in it is compared with
// docs/gallery/NAME.png in English and docs/gallery/NAME-ko.png in Korean. To take the pictures
// anew after a change meant to change them, run
//     BEDROCKLY_GOLDEN_UPDATE=1 build/tests/golden_tests
// and look at every picture it wrote before committing them.
//
// The same scripts run again with the runner's `dump layout` after each screenshot: a label cut,
// covered, running over what it is written on or into another label, or a button over a button,
// fails the case unless the table below allows it, with the reason.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

struct GoldenRun {
    GoldenCase golden;
    std::string lang;  // "en" or "ko"
    std::string label() const { return golden.name + "_" + lang; }
    // The gallery's picture for a screenshot of this run.
    std::string galleryName(const std::string& shot) const {
        if (lang == "en") return shot;
        return shot.substr(0, shot.size() - 4) + "-" + lang + ".png";
    }
};

// What gtest shows of a run in its messages.
void PrintTo(const GoldenRun& r, std::ostream* os) { *os << r.label(); }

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

std::vector<GoldenRun> runs() {
    std::vector<GoldenRun> all;
    for (const GoldenCase& c : cases())
        for (const char* lang : {"en", "ko"}) all.push_back({c, lang});
    return all;
}

std::string runName(const ::testing::TestParamInfo<GoldenRun>& info) {
    std::string name = info.param.label();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Runs the case's script (or `script`, a variant of it) in a folder of its own with a new player
// or the case's save; the runner's output goes to run.log there.
void play(const GoldenRun& r, const fs::path& out, const fs::path& script) {
    const GoldenCase& c = r.golden;
    ASSERT_EQ(c.args.find("--lang"), std::string::npos) << c.name << ": every case runs in both languages; drop --lang";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const std::string start = "cd '" + out.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    if (!c.import.empty()) {
        const std::string save = (kScripts / std::regex_replace(c.import, std::regex(R"(^\s+|\s+$)"), "")).string();
        const int imported = std::system((start + std::string(BEDROCKLY_RUNNER) + " --data data --import '" + save +
                                          "' >import.log 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(imported) && WEXITSTATUS(imported) == 0) << "the import failed; see " << (out / "import.log");
    }
    const std::string command = start + std::string(BEDROCKLY_RUNNER) + " --headless --data data " + c.args +
                                " --lang " + r.lang + " --script '" + script.string() + "' >run.log 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the run failed; see " << (out / "run.log");
}

class GoldenTest : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenTest, EachPictureMatchesTheGallery) {
    const GoldenRun& r = GetParam();
    const GoldenCase& c = r.golden;
    ASSERT_FALSE(c.pictures.empty()) << c.name << " takes no screenshot";
    const fs::path out = fs::path(BEDROCKLY_GOLDEN_OUT) / r.label();
    play(r, out, kScripts / (c.name + ".txt"));
    if (HasFatalFailure()) return;

    const bool update = std::getenv("BEDROCKLY_GOLDEN_UPDATE") != nullptr;
    for (const std::string& name : c.pictures) {
        SCOPED_TRACE(name);
        const fs::path got = out / name;
        const fs::path want = kGallery / r.galleryName(name);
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

INSTANTIATE_TEST_SUITE_P(Gallery, GoldenTest, ::testing::ValuesIn(runs()), runName);

// What the screens show on purpose although the layout check reports it. Each entry is searched
// (as a regular expression) in "CASE_LANG SHOT: FINDING".
struct Allowed {
    const char* finding;
    const char* why;
};
const std::vector<Allowed> kAllowed = {
    {R"(upgrade-drill-effect\.png: layout .*/100/[0-9]+ )",
     "a purchase's counting effect (glow, ring and number) plays over the shop for a second, as the upgrade screens place it"},
    {R"(layout over-edge (\S+)/5 TextAtlas fonts/lab_number\.png "[0-9]+" on \1(/1 ImageView labb_lab_icon1[45]| Button labb_lab0[1-4])\.png)",
     "the repair bot's and the cannon's charges are a badge on their icon's corner, as the lab places them"},
    {R"(ending_.*layout covered \S+ Text \S+ "[^"]*" by \S+ Sprite end_light2\.png)",
     "the ending's light sweeps over the second credit, as the credits' chain moves it"},
    {R"(layout over-edge \S+ TextAtlas fonts/twice_number\.png "[0-9]+" on )",
     "the refinery's multiplier is written on its turning star at the end of its badge, as the mineral panel places them"},
    {R"(layout covered (\S+)/101 TextAtlas fonts/drill_number\.png "[0-9]+" by \1/103 ImageView drillaa_m\.png)",
     "the depth's metres are written right up to their unit, as one reads \"214m\""},
    {R"(layout overlap \S+ \S+ \S+ "[^"]*" with \S+/19000/-1/2/2 Text )",
     "a message's box is drawn at the opacity the message pop-up gives it, so the screen under it shows faintly"},
    {R"(layout over-edge (\S+)/21 Text \S+ "[0-9]+" on \1/13 Scale9Sprite labb_index_box\.png)",
     "the drill's total power stands just under the drill's box, where the information screen places it; at a size that "
     "still reads it comes within the few pixels of air the check asks for"},
    {R"(picture-words halvo\.png shows "BEDROCKLY")", "the studio's emblem carries the game's name, the same in every language"},
};

// Words the art generator draws into pictures (tools/art/screens: `text "WORDS" ... size=PX`),
// by picture: on a Korean screen they must not be English, and as drawn they must stay readable.
struct PictureWord {
    std::string words;
    double size = 0;
};
using PictureWords = std::map<std::string, std::vector<PictureWord>>;

PictureWords pictureWords() {
    PictureWords all;
    const std::regex entry(R"(^(\S+\.png)\s)");
    const std::regex text(R"re(^\s+text\s+"([^"]*)".*\ssize=([0-9.]+))re");
    for (const auto& file : fs::directory_iterator(BEDROCKLY_ART_SCREENS_DIR)) {
        if (file.path().extension() != ".txt") continue;
        std::istringstream lines(readAll(file.path()));
        std::string line, picture;
        std::smatch m;
        while (std::getline(lines, line)) {
            if (std::regex_search(line, m, entry)) picture = m[1];
            else if (!picture.empty() && std::regex_search(line, m, text)) all[picture].push_back({m[1], std::stod(m[2])});
        }
    }
    return all;
}

// The smallest a word drawn into a picture may be shown, in design pixels.
constexpr double kSmallestWord = 9;

bool isEnglish(const std::string& words) {
    int letters = 0;
    for (unsigned char c : words) letters += std::isalpha(c) ? 1 : 0;
    // Unit symbols read the same in Korean.
    return letters >= 2 && words != "km";
}

// The pictures of a `dump tree` that are drawn on the screen, each with the words in it that are
// English on a Korean screen or shrunk past reading.
std::vector<std::string> wordFaults(const std::vector<std::string>& tree, const PictureWords& words, const std::string& lang) {
    struct Shown {
        bool drawn;
        double scale, x, y;
    };
    std::vector<Shown> stack;
    std::vector<std::string> faults;
    const std::regex field(R"((\w+)=(\S+))");
    for (const std::string& line : tree) {
        const size_t depth = line.find_first_not_of(' ') / 2;
        std::map<std::string, std::string> f;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator(); ++it)
            f[(*it)[1]] = (*it)[2];
        stack.resize(depth);
        const Shown parent = depth ? stack.back() : Shown{true, 1, 0, 0};
        double sx = 1, sy = 1;
        if (f.count("scale")) {
            const std::string& v = f["scale"];
            const size_t comma = v.find(',');
            sx = std::stod(v.substr(0, comma));
            sy = comma == std::string::npos ? sx : std::stod(v.substr(comma + 1));
        }
        // Where the node's own origin lies, near enough to tell the screen from a pop-up parked
        // off it: the tree gives no anchors, and containers keep theirs at the corner, the others
        // at the middle.
        auto number = [&](const std::string& key, size_t part) {
            const std::string& v = f[key];
            const size_t cut = v.find(key == "pos" ? ',' : 'x');
            return std::stod(part == 0 ? v.substr(0, cut) : v.substr(cut + 1));
        };
        const std::string& kind = f["kind"];
        const bool corner = kind == "Layout" || kind == "ScrollView" || kind == "TouchGroup" || kind.rfind("Layer", 0) == 0 ||
                            kind.rfind("Scene", 0) == 0 || kind == "Node";
        const double scale = parent.scale * std::min(std::fabs(sx), std::fabs(sy));
        const double x = parent.x + number("pos", 0) * parent.scale - (corner ? 0 : number("size", 0) / 2 * scale);
        const double y = parent.y + number("pos", 1) * parent.scale - (corner ? 0 : number("size", 1) / 2 * scale);
        const bool drawn = parent.drawn && f["visible"] == "1" && f["enabled"] != "0" && f["opacity"] != "0";
        stack.push_back({drawn, scale, x, y});
        const Shown& me = stack.back();
        // Parked off the screen (a closed pop-up, a row scrolled far away), or not drawn at all.
        if (!drawn || x < -200 || x > 1160 || y < -200 || y > 840) continue;
        auto found = words.find(f["name"]);
        if (found == words.end()) continue;
        for (const PictureWord& w : found->second) {
            char shown[160];
            if (lang == "ko" && isEnglish(w.words)) {
                std::snprintf(shown, sizeof shown, "picture-words %s shows \"%s\" in English", f["name"].c_str(), w.words.c_str());
                faults.push_back(shown);
            }
            if (w.size * me.scale < kSmallestWord) {
                std::snprintf(shown, sizeof shown, "picture-words %s draws \"%s\" at %.1f px", f["name"].c_str(),
                              w.words.c_str(), w.size * me.scale);
                faults.push_back(shown);
            }
        }
    }
    return faults;
}

class GoldenLayoutTest : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenLayoutTest, NoTextCutCoveredOrOverlapping) {
    const GoldenRun& r = GetParam();
    const GoldenCase& c = r.golden;
    const fs::path out = fs::path(BEDROCKLY_GOLDEN_OUT) / (r.label() + "-layout");
    // The case's script with the checks after each of its screenshots; a case may check more
    // states than it shows with `dump layout` lines of its own.
    fs::create_directories(out.parent_path());
    const fs::path script = fs::path(BEDROCKLY_GOLDEN_OUT) / (r.label() + "-layout.txt");
    std::vector<std::string> checkpoints;  // what each dump is of, in order
    {
        std::istringstream lines(readAll(kScripts / (c.name + ".txt")));
        std::ofstream checked(script);
        std::string line;
        const std::regex shot(R"(^screenshot\s+(\S+\.png)\s*$)");
        const std::regex dump(R"(^dump\s+layout\s*$)");
        for (int number = 1; std::getline(lines, line); ++number) {
            std::smatch m;
            if (std::regex_match(line, m, shot)) {
                checked << line << "\ndump tree\ndump layout\n";
                checkpoints.push_back(m[1]);
            } else if (std::regex_match(line, dump)) {
                checked << "dump tree\n" << line << "\n";
                checkpoints.push_back("line " + std::to_string(number));
            } else {
                checked << line << "\n";
            }
        }
    }
    play(r, out, script);
    if (HasFatalFailure()) return;

    static const PictureWords words = pictureWords();
    std::istringstream log(readAll(out / "run.log"));
    std::string line;
    size_t shot = 0;
    std::vector<std::string> faults, tree;
    const std::regex treeLine(R"(^ *tag=)");
    auto fault = [&](const std::string& finding) {
        const std::string where = r.label() + " " + checkpoints[shot] + ": " + finding;
        bool allowed = false;
        for (const Allowed& a : kAllowed) allowed |= std::regex_search(where, std::regex(a.finding));
        if (!allowed) faults.push_back(where);
    };
    while (std::getline(log, line)) {
        if (std::regex_search(line, treeLine)) {
            tree.push_back(line);
            continue;
        }
        if (line.rfind("layout", 0) != 0) continue;
        ASSERT_LT(shot, checkpoints.size()) << "a finding after the last check: " << line;
        if (line.rfind("layout: ", 0) == 0) {
            for (const std::string& w : wordFaults(tree, words, r.lang)) fault(w);
            tree.clear();
            ++shot;
            continue;
        }
        fault(line);
    }
    EXPECT_EQ(shot, checkpoints.size()) << "not every state was checked; see " << (out / "run.log");
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:" << all;
}

INSTANTIATE_TEST_SUITE_P(Layout, GoldenLayoutTest, ::testing::ValuesIn(runs()), runName);

}  // namespace
