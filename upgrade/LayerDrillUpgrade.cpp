// LayerDrillUpgrade: the mining scene's pop-up for buying and switching the drill head, power unit and engine.
#include "upgrade/LayerDrillUpgrade.h"

#include "core/CallerGame.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/LevelData.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <cstdio>

using namespace eng;

namespace {

// Shows the three drill parts' upgrade lists beside a preview of the assembled drill. buildPreview
// fills the panel once with pictures, labels and the drill in use; preview and setPowerText then
// update it for the row looked at. Both go through levelsWith, so the pose and the total describe
// the same combination. The later updates find the panel's children by tag, so the tags must stay
// distinct.
const char* const kFont = "fonts/NanumGothic.ttf";
const Color3B kLookedAtColour{0, 255, 102};
const char* const kCaptions[] = {"game_ui_drill_p.png", "game_ui_body_p.png", "game_ui_engine_p.png"};

// The part's own power is written large beside the drill's tip; the top rows' five digits at that
// size would reach into it, so a figure wider than four digits' room is drawn smaller.
constexpr float kValueSize = 30;
constexpr float kValueWidth = 72;

void setLabel(const Node* panel, int tag, int value, bool fitted = false) {
    auto* label = dynamic_cast<Text*>(panel->getChildByTag(tag));
    if (!label) return;
    // Back to full size first: the label may still be shrunk from a wider number, and a shorter
    // one would otherwise stay small.
    if (fitted) label->setFontSize(kValueSize);
    label->setString(Util::itos(value));
    if (fitted) UtilImage::fitTextWidth(label, kValueWidth, kValueSize * 0.6f);
}

}  // namespace

RefPtr<LayerDrillUpgrade> LayerDrillUpgrade::create() { return RefPtr<LayerDrillUpgrade>(new LayerDrillUpgrade()); }

// The three entries stand in kind order, 0 drill head, 1 power, 2 engine. kCaptions, levelsWith
// and the tab-specific draw and refresh calls rely on the same order, so they must change
// together.
LayerDrillUpgrade::LayerDrillUpgrade()
    : LayerUpgrade({10,
                    {{UpgradeRules::DrillHead, 100, 60}, {UpgradeRules::Power, 101, 154}, {UpgradeRules::Engine, 102, 247}},
                    30,
                    "game_ui_s_menu_select2.png",
                    "game_ui_s_menu_select.png"}) {
    build();
}

void LayerDrillUpgrade::buildPreview(Layout* panel) {
    // Under the figures, which must stay readable whatever the pictures' size.
    constexpr int kPictureZ = 1;
    // The three captions share one spot and only kind 0's starts visible; setPowerText switches
    // them by their tag, kFirstCaption plus the kind.
    for (int k = 0; k < 3; ++k)
        UtilImage::createUIImage(panel, kCaptions[k], true, kFirstCaption + k, kPictureZ, k == 0, 118, 61, 0, 1);
    UtilImage::createUIImage(panel, "game_ui_up.png", true, 153, kPictureZ, true, 286, 61, 0, 1);
    UtilImage::createUIImage(panel, "game_ui_up.png", true, 154, kPictureZ, true, 286, 31, 0, 0.8f);
    UtilImage::createUIImage(panel, "game_ui_total.png", true, 155, kPictureZ, true, 118, 31, 0, 1);

    const MyInfo& info = myInfo_->info;
    // Kind 0 is the tab assumed at the start, so both large figures begin with the drill head's
    // power, or 0 when it has no row.
    const LevelInfo* head = rowInfo(0, info.drillLevel);
    const std::string value = Util::itos(head ? head->power : 0);
    const std::string total = Util::itos(getPowerValue(info.drillLevel, info.powerLevel, info.engineLevel));
    // Anchored at its right edge at 270, while the looked-at figure is anchored at its left edge
    // at 298, so longer numbers grow away from the arrow at 286 between them.
    Text* inUse = UtilImage::createUILabelTTF(panel, value, kFont, kValueSize, kInUseValue, kInUseValue, 270, 60, Vec2{1, 0.5f});
    inUse->setTextHorizontalAlignment(TextHAlignment::Right);
    UtilImage::fitTextWidth(inUse, kValueWidth, kValueSize * 0.6f);
    Text* lookedAt = UtilImage::createUILabelTTF(panel, value, kFont, kValueSize, kLookedAtValue, kLookedAtValue, 298, 60,
                                                 Vec2{0, 0.5f}, kLookedAtColour);
    UtilImage::fitTextWidth(lookedAt, kValueWidth, kValueSize * 0.6f);
    // Written once: the figure the player came in with, to hold the looked-at total against.
    Text* current = UtilImage::createUILabelTTF(panel, total, kFont, 22, kCurrentTotal, kCurrentTotal, 270, 30, Vec2{1, 0.5f});
    current->setTextHorizontalAlignment(TextHAlignment::Right);
    UtilImage::createUILabelTTF(panel, total, kFont, 22, kLookedAtTotal, kLookedAtTotal, 298, 30, Vec2{0, 0.5f}, kLookedAtColour);

    // setDrill works on preview_ rather than on the panel passed in, so preview_ must already be
    // set when this method is called.
    setDrill(info.drillLevel, info.powerLevel, info.engineLevel);
}

int LayerDrillUpgrade::getPowerValue(int drillLevel, int powerLevel, int engineLevel) const {
    return levels_->getTotalPower(drillLevel, powerLevel, engineLevel);
}

// Clears the old parts by walking the tags from kDrillBase to kDrillPower, 10 to 13. A part tagged
// outside that range would pile up on every call, and a label tagged inside it would be deleted.
void LayerDrillUpgrade::setDrill(int drillLevel, int powerLevel, int engineLevel) {
    for (int tag = kDrillBase; tag <= kDrillPower; ++tag) preview_->removeChildByTag(tag);
    auto add = [this](int tag, const char* file, const char* pattern, int level) {
        char movement[32];
        // Level 7 with "ani_drill_%02d" gives "ani_drill_07". "ani_base" has no placeholder, so
        // the 0 passed with it is ignored.
        std::snprintf(movement, sizeof movement, pattern, level);
        auto part = Armature::create(file);
        part->getAnimation()->play(movement);
        // A still pose: the preview shows the part, the mining screen shows it working.
        part->getAnimation()->stop();
        part->setPosition(193, 318);
        // The tag doubles as the drawing order, so the power unit (13) lies over the engine (12)
        // although it is added first.
        preview_->addChild(part, tag, tag);
    };
    add(kDrillBase, "drill_engine", "ani_base", 0);
    add(kDrillHead, "drill_drill2", "ani_drill_%02d", drillLevel);
    add(kDrillPower, "drill_power", "ani_power_%02d", powerLevel);
    add(kDrillEngine, "drill_engine", "ani_engine_%02d", engineLevel);
}

// With levels 5, 3 and 4 in use and the power tab selected, looking at level 8 gives 5, 8 and 4.
// Nothing is written to the player's data.
LayerDrillUpgrade::Levels LayerDrillUpgrade::levelsWith(int level) const {
    const MyInfo& info = myInfo_->info;
    const int kind = getSelectedKind();
    return {kind == 0 ? level : info.drillLevel, kind == 1 ? level : info.powerLevel, kind == 2 ? level : info.engineLevel};
}

void LayerDrillUpgrade::preview(int level) {
    const Levels levels = levelsWith(level);
    setDrill(levels.drill, levels.power, levels.engine);
}

// The two large figures compare the selected part alone, in use against looked at, and a level
// without a row shows 0. The total covers all three parts.
void LayerDrillUpgrade::setPowerText(int level) {
    const int kind = getSelectedKind();
    for (int k = 0; k < 3; ++k)
        if (Node* caption = preview_->getChildByTag(kFirstCaption + k)) caption->setVisible(k == kind);
    const LevelInfo* inUse = rowInfo(kind, getInUseLevel(kind));
    const LevelInfo* lookedAt = rowInfo(kind, level);
    setLabel(preview_, kInUseValue, inUse ? inUse->power : 0, true);
    setLabel(preview_, kLookedAtValue, lookedAt ? lookedAt->power : 0, true);
    const Levels levels = levelsWith(level);
    setLabel(preview_, kLookedAtTotal, getPowerValue(levels.drill, levels.power, levels.engine));
}

void LayerDrillUpgrade::rebuildInScene() {
    if (parent_) parent_->setDrill();
}
