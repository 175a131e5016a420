// LayerInfo: the research centre's drill information: the drill assembled, its power and a row per planet.
#include "center/LayerInfo.h"

#include "config/HostConfig.h"

#include "bridge/NativeUtils.h"
#include "core/Singleton.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LevelData.h"
#include "data/StorageData.h"
#include "player/MyInfoData.h"
#include "widgets/LayerUI.h"

#include "engine/Armature.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
// The total power's figure: to the board's right part of the drill's column, and low enough to
// stay under the drill's box.
constexpr float kPowerSize = 24;
constexpr float kPowerWidth = 160;
constexpr float kSmallestPower = 16;
constexpr float kRowDigitScale = 0.5f;
constexpr const char* kRowDigits = "fonts/drill_number.png";
constexpr int kPlanets = 5;
// Drawing order in the panel: the board, the boxes, then what stands in them (tags stay the
// screen's own numbers).
constexpr int kBoardZ = 0;
constexpr int kBoxZ = 1;
constexpr int kContentZ = 3;
constexpr int kTitleString = 152;
// Entry p belongs to planet p: unlockDepthAchievements uses the same index for the player's depth
// and for this table, so the order must follow the planet numbers.
constexpr const char* kDepthAchievements[kPlanets] = {HostConfig::GS_ID_32, HostConfig::GS_ID_33, HostConfig::GS_ID_34,
                                                       HostConfig::GS_ID_35, HostConfig::GS_ID_36};
// The planet pictures are not all drawn about their middle; these bring each onto its row.
constexpr float kPlanetLift[kPlanets] = {-11, -11, 10, -6, 0};

// A planet past the end of the list counts as level 0, so a record with fewer entries than
// kPlanets can still be shown. Only the upper end is checked; p must not be negative.
int levelAt(const std::vector<int>& levels, int p) {
    return p < static_cast<int>(levels.size()) ? levels[static_cast<size_t>(p)] : 0;
}

}  // namespace

eng::RefPtr<LayerInfo> LayerInfo::create() { return eng::RefPtr<LayerInfo>(new LayerInfo()); }

// Both pointers are set before the body runs, because showLayer reads the title string and the
// player's record at once.
LayerInfo::LayerInfo() : myInfo_(Singleton<MyInfoData>::instance()), strings_(Singleton<GlobalString>::instance()) {
    showLayer();
}

// Builds the whole screen anew from the player's current record. It runs from the constructor and
// again on each opening by SceneCenter, which is how new levels and depths reach the picture.
// enabled_ is left as it was.
void LayerInfo::showLayer() {
    // The old nodes go first, then the pointers into them are cleared, so nothing below can reach
    // a widget of the previous build.
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    panel_ = nullptr;
    drill_ = nullptr;
    close_ = nullptr;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the centre underneath takes no touches.
    panel_ = UtilImage::createShadeBoard(root.get(), kPanelTag, 125);
    UtilImage::createBoardFrame(panel_, strings_->getString(kTitleString),
                                {kFrameTag, kBoardZ, kSubjectTag, kBoxZ, kSubjectTextTag, kContentZ});
    UtilImage::createUI9Image(panel_, "labb_index_box.png", true, kDrillBoxTag, kBoxZ, true, 200, 265, 263, 416, 0);
    for (int p = 0; p < kPlanets; ++p) {
        // The boxes stand 86 apart, counting down from the first planet: y is 439, 353, 267, 181
        // and 95.
        UtilImage::createUI9Image(panel_, "labb_index_box.png", true, kRowBoxTag + p, kBoxZ, true, 616,
                                  439 - 86.0f * static_cast<float>(p), 552, 80, 0);
    }

    // Both helpers add to panel_, so they can run only once the panel exists.
    showDrill();
    for (int p = 0; p < kPlanets; ++p) showPlanet(p);

    auto ui = LayerUI::create();
    ui->showLayer(false, true);
    // close_ points into the bar just made; adding the bar as a child keeps it alive for as long
    // as the pointer is used.
    close_ = ui->getCloseButton();
    addChild(ui, kCloseLayerTag, kCloseLayerTag);
    // Only the state: a rebuild is no opening, so it hands nothing to the games service.
    applyEnable();
}

void LayerInfo::showDrill() {
    drill_ = UtilImage::createLayout(panel_, kDrillTag, kContentZ, 69, 58, 263, 412, false, true);
    const MyInfo& info = myInfo_->info;
    auto add = [this](int tag, const char* file, const char* pattern, int level) {
        char movement[32];
        std::snprintf(movement, sizeof movement, pattern, level);
        auto part = eng::Armature::create(file);
        if (!part) return;
        part->setPosition(131, 238);
        part->setScale(0.75f);
        part->getAnimation()->play(movement);
        // A still picture: the mining screen is where the drill turns.
        part->getAnimation()->stop();
        drill_->addChild(part, tag, tag);
    };
    add(kBaseTag, "drill_engine", "ani_base", 0);
    add(kHeadTag, "drill_drill2", "ani_drill_%02d", std::min(info.drillLevel, kLastDrillPose));
    add(kEngineTag, "drill_engine", "ani_engine_%02d", std::min(info.engineLevel, kLastEnginePose));
    add(kPowerUnitTag, "drill_power", "ani_power_%02d", std::min(info.powerLevel, kLastPowerPose));

    UtilImage::createUIImage(panel_, "game_ui_power.png", true, kPowerIconTag, kContentZ, true, 88, 49, 0, 1);
    const int power = Singleton<LevelData>::instance()->getTotalPower(info.drillLevel, info.powerLevel, info.engineLevel);
    // Between the drill's box and the board's rim there is less height than the size asked for.
    UtilImage::fitTextWidth(UtilImage::createUILabelTTF(panel_, Util::itos(power), kBoldFont, kPowerSize, kPowerTag, kContentZ,
                                                        155, 49, eng::Vec2{0, 0.5f}),
                            kPowerWidth, kSmallestPower);
}

void LayerInfo::showPlanet(int p) {
    const float y = 450 - 86.0f * static_cast<float>(p);
    const int base = kRowTag + 10 * p;
    auto picture = [this, base](const std::string& name, int part, float x, float py, float scale) {
        UtilImage::createUIImage(panel_, name, true, base + part, kContentZ, true, x, py, 0, scale);
    };
    char planet[32];
    std::snprintf(planet, sizeof planet, "labb_info_planet%02d.png", p + 1);
    picture(planet, kRowPlanet, 387, y + kPlanetLift[p], 1);
    picture("labb_km.png", kRowKmLabel, 447, y, 1);
    picture("labb_speed.png", kRowSpeedLabel, 625, y, 1);
    picture("game_ui_capacity.png", kRowCapacityLabel, 808, y, 0.6f);
    picture("icon_factory.png", kRowFactoryIcon, 536, y - 12, 1);
    picture("icon_cargo.png", kRowCargoIcon, 719, y - 12, 1);

    const MyInfo& info = myInfo_->info;
    const MyPlanet* reached = myInfo_->getPlanetInfo(p);
    const Factory* factory = Singleton<FactoryData>::instance()->getFactory(p, levelAt(info.factoryLevels, p));
    const Storage* storage = Singleton<StorageData>::instance()->getStorage(p, levelAt(info.cargoLevels, p));
    const int64_t km = reached ? reached->meter / 1000 : 0;
    const int64_t output = factory ? factory->amount : 0;
    const int64_t capacity = storage ? static_cast<int>(storage->capacity) : 0;
    // Each figure has its column up to the next column's icon, or the row's end.
    auto number = [this, base, y](int64_t value, int part, float x, float width) {
        UtilImage::writeCount(UtilImage::createAtlasInWidget(panel_, "", kRowDigits, 20, 29, base + part, kContentZ, x, y - 28,
                                                             kRowDigitScale, eng::Vec2{0, 0.5f}),
                              value, width, kRowDigitScale);
    };
    number(km, kRowKm, 432, 78);
    number(output, kRowOutput, 596, 98);
    number(capacity, kRowCapacity, 773, 108);
}

// Opening does one thing more than switching the widgets: it reports the depths. Closing, and the
// setEnable(false) that SceneCenter calls after building, report nothing.
void LayerInfo::setEnable(bool enable) {
    enabled_ = enable;
    applyEnable();
    if (enable) unlockDepthAchievements();
}

// Brings the widgets into line with enabled_. As the flag outlives a rebuild, a closed screen that
// is built again stays closed.
void LayerInfo::applyEnable() {
    if (panel_) panel_->setEnabled(enabled_);
    if (drill_) drill_->setEnabled(enabled_);
    if (close_) close_->setEnabled(enabled_);
}

void LayerInfo::unlockDepthAchievements() const {
    if (!NativeUtils::isSignedIn()) return;
    // Asked again on every opening: the service keeps an unlock once, and a player who signs in
    // later still gets the depths reached before.
    for (int p = 0; p < kPlanets; ++p) {
        const MyPlanet* reached = myInfo_->getPlanetInfo(p);
        // Strictly more is needed: 99999 metres earn nothing, 100000 do.
        if (reached && reached->meter > kDeepMeters) NativeUtils::unlockAchievement(kDepthAchievements[p]);
    }
}
