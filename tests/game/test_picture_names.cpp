// Tests that every picture the built screens name is shipped: as a picture file, or as a frame of a shipped sprite sheet, the way the code asks for it.
#include "SceneGameFixture.h"

#include "core/GameIds.h"
#include "game/LayerEvent.h"
#include "player/MyInfoData.h"
#include "scenes/LayerConf.h"
#include "scenes/LayerHelp.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders of the screens built so far; a new screen's folder joins the list when it is built.
// core names the pictures that several screens share (a resource's picture, the scroll bar).
const char* const kScreenFolders[] = {"core", "game", "scenes", "upgrade", "center"};

// The numbers a name pattern of the code is formatted with, as the screens use them.
struct Range {
    int first, last;
};
const std::map<std::string, Range> kPatternNumbers = {
    {"planet%02d.png", {0, 4}},             // planets 0-4
    {"mineral_mineral%02d.png", {1, 12}},   // resources 0-11, + 1
    {"mineral_ooparts%02d.png", {1, 6}},    // resources 12-17, - 11
    {"drillaa_scroll_%d.png", {1, 5}},      // planet + 1
    {"drillaa_light_%d.png", {1, 5}},
    {"drillaa_shadow_%d.png", {1, 5}},
    {"labb_lab_icon%02d.png", {1, 20}},     // research + 1
    {"icon_planet%02d.png", {1, 5}},        // planet + 1
    {"icon_mineral%02d.png", {1, 12}},      // resources 0-11, + 1
    {"icon_ooparts%02d.png", {1, 6}},       // resources 12-17, - 11
    {"labb_info_planet%02d.png", {1, 5}},   // planet + 1
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string format(const std::string& pattern, int n) {
    char out[200];
    // A pattern formatted with a 64-bit value ("%lld") must be given one.
    if (pattern.find("%ll") != std::string::npos) std::snprintf(out, sizeof out, pattern.c_str(), static_cast<long long>(n));
    else std::snprintf(out, sizeof out, pattern.c_str(), n);
    return out;
}

// Where a name comes from, for the message.
using Named = std::map<std::string, std::string>;

// Picture names in string literals, and the frames of the frame animations the code plays.
void scanSource(const fs::path& file, const std::string& shown, Named& names, std::vector<std::string>& unknownPatterns) {
    const std::string text = readFile(file);
    static const std::regex literal(R"re("([A-Za-z0-9_/%.]+\.png)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const std::string stem = name.substr(0, name.size() - 4);
        // "00.png" and the like: the frame-number ending that frame animations append to a base name.
        if (stem.find_first_not_of("0123456789") == std::string::npos) continue;
        if (name.find('%') == std::string::npos) {
            names.emplace(name, shown);
            continue;
        }
        auto range = kPatternNumbers.find(name);
        if (range == kPatternNumbers.end()) {
            unknownPatterns.push_back(name + " (" + shown + ")");
            continue;
        }
        for (int n = range->second.first; n <= range->second.last; ++n) names.emplace(format(name, n), shown);
    }
    // createAnimation / createUIAnimation (parent, "BASE", tag, z, FRAMES, ...): frames BASE00.png on.
    static const std::regex animation(R"re(create(?:UI)?Animation\(\s*[^,]+,\s*"([^"]+)",\s*[^,]+,\s*[^,]+,\s*(\d+))re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), animation); it != std::sregex_iterator(); ++it) {
        const int frames = std::stoi((*it)[2]);
        for (int f = 0; f < frames; ++f) names.emplace(format((*it)[1].str() + "%02d.png", f), shown);
    }
}

// Every sheet and picture under the shipped folder, found as the game finds them: by the name
// relative to one of its search folders.
struct Shipped {
    std::set<std::string> files;
    std::set<std::string> frames;
};

Shipped readShipped(const std::string& assets) {
    Shipped s;
    eng::Director director;
    eng::FileUtils files;
    const std::vector<std::string> roots{assets, assets + "/anim"};
    files.setSearchPaths(roots);
    director.setFileUtils(&files);
    for (const std::string& root : roots) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            if (relative.rfind("anim/", 0) == 0 && root == assets) continue;  // seen from its own root
            if (entry.path().extension() == ".png") s.files.insert(relative);
            if (entry.path().extension() == ".plist") {
                eng::SpriteFrameCache sheet;
                EXPECT_TRUE(sheet.addSpriteFramesWithFile(relative)) << relative;
                const std::string text = readFile(entry.path());
                static const std::regex frame(R"re("([^"]+\.png)"\s*:\s*\[)re");
                for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator(); ++it)
                    if (sheet.getSpriteFrame((*it)[1])) s.frames.insert((*it)[1]);
            }
        }
    }
    return s;
}

}  // namespace

TEST(PictureNames, EveryPictureTheBuiltScreensNameIsAShippedFileOrSheetFrame) {
    const fs::path source = BEDROCKLY_SOURCE_DIR;
    Named names;
    std::vector<std::string> unknownPatterns;
    for (const char* folder : kScreenFolders) {
        ASSERT_TRUE(fs::is_directory(source / folder)) << folder;
        for (const auto& entry : fs::directory_iterator(source / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                scanSource(entry.path(), std::string(folder) + "/" + entry.path().filename().string(), names, unknownPatterns);
        }
    }
    EXPECT_TRUE(unknownPatterns.empty()) << "name patterns without their numbers in kPatternNumbers: "
                                         << ::testing::PrintToString(unknownPatterns);
    // The scan has to find the screens' pictures at all, or it would pass on nothing.
    for (const char* sample : {"planet00.png", "game_ui_top_bar.png", "mineral_mineral12.png", "labb_active03.png",
                               "game_ui_popup2.png", "tutorial.png"})
        EXPECT_TRUE(names.count(sample)) << sample << " was not found in the code";

    const Shipped shipped = readShipped(BEDROCKLY_ASSETS_DIR);
    std::vector<std::string> missing;
    for (const auto& [name, where] : names)
        if (!shipped.files.count(name) && !shipped.frames.count(name)) missing.push_back(name + " (" + where + ")");
    EXPECT_TRUE(missing.empty()) << "named by the code, shipped neither as a picture nor as a sheet frame: "
                                 << ::testing::PrintToString(missing);
}

namespace {

// What a node would draw as a placeholder, in the way it asks for it (a sheet frame or a file).
class Unshown {
public:
    explicit Unshown(eng::Director& d) : d_(d) {}

    void walk(const eng::Node* n) {
        if (const auto* s = dynamic_cast<const eng::Sprite*>(n)) {
            seen(s->getPictureName());
            if (s->isPlaceholder() || !d_.getTextureCache().get(s->getFrame().texture).exists)
                missing.insert(s->getPictureName() + (s->isFromSheet() ? " (frame)" : " (file)"));
        } else if (const auto* b = dynamic_cast<const eng::Button*>(n)) {
            for (const std::string* p : {&b->getNormalPicture(), &b->getPressedPicture(), &b->getDisabledPicture()})
                check(*p, b->isFromSheet());
        } else if (const auto* iv = dynamic_cast<const eng::ImageView*>(n)) {
            check(iv->getPicture(), iv->isFromSheet());
        } else if (const auto* s9 = dynamic_cast<const eng::Scale9Sprite*>(n)) {
            check(s9->getPicture(), s9->isFromSheet());
        } else if (const auto* ta = dynamic_cast<const eng::TextAtlas*>(n)) {
            check(ta->getCharMap(), false);
        }
        for (const auto& child : n->getChildren()) walk(child.get());
    }

    std::set<std::string> names;
    std::set<std::string> missing;

private:
    void seen(const std::string& name) {
        if (!name.empty()) names.insert(name);
    }

    void check(const std::string& name, bool fromSheet) {
        if (name.empty()) return;
        seen(name);
        bool ok = false;
        if (fromSheet) {
            const eng::SpriteFrame* f = d_.getSpriteFrameCache().getSpriteFrame(name);
            ok = f && d_.getTextureCache().get(f->texture).exists;
        } else {
            ok = d_.getTextureCache().get(name).exists;
        }
        if (!ok) missing.insert(name + (fromSheet ? " (frame)" : " (file)"));
    }

    eng::Director& d_;
};

}  // namespace

TEST_F(SceneGameTest, EveryPictureOfTheMiningScreenIsShippedTheWayItIsAskedFor) {
    // Everything researched, so every boost, badge and button is built; then every overlay at once.
    for (int id = 0; id < 20; ++id) research(id);
    record().getLabData(Research::Refinery)->ampState = AmpState::Running;
    record().getLabData(Research::Collector)->ampState = AmpState::Running;
    record().getLabData(Research::AutoRepair)->count = 0;
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(land());
    game->startTroubleDrill();
    game->showMessage("a message");
    game->getLayerEvent()->startWeather();
    game->setTutoNext(5);
    director.keyReleased(eng::KeyCode::Back);
    frames(2);

    Unshown unshown(director);
    unshown.walk(director.getRunningScene());
    for (const char* sample : {"labb_popup.png", "game_ui_text_box.png", "event/rain00.png", "help_shake.png",
                               "game_ui_popup2.png", "labb_twice00.png", "labb_lab_icon12_1.png", "icon_guard01.png"})
        EXPECT_TRUE(unshown.names.count(sample)) << sample << " is not on the screen; the set-up did not show it";
    EXPECT_TRUE(unshown.missing.empty()) << "drawn as placeholders: " << ::testing::PrintToString(unshown.missing);
}

TEST_F(SceneGameTest, EveryPictureOfTheSettingsAndEachHelpPageIsShippedTheWayItIsAskedFor) {
    auto scene = eng::Scene::create();
    auto conf = LayerConf::create();
    scene->addChild(conf, 71, 71);
    director.runWithScene(scene);
    frames(1);

    Unshown unshown(director);
    unshown.walk(conf.get());
    LayerHelp* help = conf->getHelp();
    tap(conf->getBoard()->getChildByTag(LayerConf::kHelpArea));
    ASSERT_TRUE(help->isEnable());
    // Each page once; a page's pictures are built only while it is shown.
    for (int page = 0; page < LayerHelp::kPages; ++page) {
        ASSERT_EQ(help->getPage(), page);
        unshown.walk(help);
        tap(help->getPanel()->getChildByTag(LayerHelp::kNextTag));
    }
    for (const char* sample : {"game_box.png", "game_cherk.png", "help_spaceship.png", "images/icon_save.png",
                               "labb_lab_icon15.png", "mineral_ooparts06.png", "new_tabbtn.png"})
        EXPECT_TRUE(unshown.names.count(sample)) << sample << " is not on the screen; the set-up did not show it";
    EXPECT_TRUE(unshown.missing.empty()) << "drawn as placeholders: " << ::testing::PrintToString(unshown.missing);
}
