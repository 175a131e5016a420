// LayerLineUpgrade: what the factory and cargo upgrade pop-ups share: one list of the mined planet's table and its building in the preview.
#include "upgrade/LayerLineUpgrade.h"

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

const char* const kFont = "fonts/NanumGothic.ttf";
// A single tab that is never switched: its two looks are the same.
const char* const kTab = "game_ui_s_menu_select.png";

int powerOf(const LevelInfo* row) { return row ? row->power : 0; }

}  // namespace

LayerLineUpgrade::LayerLineUpgrade(UpgradeRules::Line line, int caption, Building building)
    : LayerUpgrade({1, {{line, caption, 247}}, 20, kTab, kTab}), building_(building) {}

void LayerLineUpgrade::buildPreview(Layout* panel) {
    UtilImage::createUIImage(panel, building_.picture, true, kLinePicture, kLinePicture, true, building_.pictureX, 61, 0, 1);
    UtilImage::createUIImage(panel, "game_ui_up.png", true, kArrow, kArrow, true, 276, 61, 0, 1);
    const int level = UpgradeRules::playerLevel(*myInfo_, lineOf(0));
    const std::string figure = Util::itos(powerOf(rowInfo(0, level)));
    Text* inUse = UtilImage::createUILabelTTF(panel, figure, kFont, 25, kInUseValue, kInUseValue, 260, 60, Vec2{1, 0.5f});
    inUse->setTextHorizontalAlignment(TextHAlignment::Right);
    UtilImage::createUILabelTTF(panel, figure, kFont, 25, kLookedAtValue, kLookedAtValue, 288, 60, Vec2{0, 0.5f},
                                Color3B{0, 255, 102});
    preview(level);
}

void LayerLineUpgrade::setPowerText(int level) {
    if (auto* label = dynamic_cast<Text*>(preview_->getChildByTag(kInUseValue)))
        label->setString(Util::itos(powerOf(rowInfo(0, getInUseLevel(0)))));
    if (auto* label = dynamic_cast<Text*>(preview_->getChildByTag(kLookedAtValue)))
        label->setString(Util::itos(powerOf(rowInfo(0, level))));
}

void LayerLineUpgrade::showBuilding(float scale, int level) {
    preview_->removeChildByTag(kBuilding);
    auto building = Armature::create(building_.armature);
    char movement[16];
    std::snprintf(movement, sizeof movement, "ani%02d", level);
    building->getAnimation()->play(movement);
    // A still pose: the preview shows the building, the mining screen shows it working.
    building->getAnimation()->stop();
    building->setPosition(building_.at);
    building->setScale(scale);
    preview_->addChild(building, kBuilding, kBuilding);
}
