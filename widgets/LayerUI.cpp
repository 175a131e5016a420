// LayerUI: the top bar with the player's coins and stars, and the mining screen's map, weather and quest buttons.
#include "widgets/LayerUI.h"

#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "player/MyInfoData.h"

#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

using namespace eng;

namespace {

constexpr int kBarLayout = 2;
constexpr int kStarArea = 5;
constexpr int kCoinNumber = 101;
constexpr int kStarNumber = 102;
constexpr int kCloseLayout = 300;
// A field's number grows left from its right end up to the field's icon, less some air.
constexpr float kCoinRoom = 216;
constexpr float kStarRoom = 205;
// The weather button exists only once the research that calls the weather off is done.

}  // namespace

RefPtr<LayerUI> LayerUI::create() {
    RefPtr<LayerUI> layer(new LayerUI());
    return layer;
}

LayerUI::LayerUI() : myInfo_(Singleton<MyInfoData>::instance()) {}

void LayerUI::showLayer(bool bar, bool close) {
    // Built once: a second call would stack a second bar over the first.
    if (group_) return;
    group_ = TouchGroup::create();
    group_->setContentSize({960, 640});
    addChild(group_, 0, 0);

    if (bar) {
        bar_ = UtilImage::createLayout(group_, kBarLayout, kBarLayout, 0, 0, 960, 640, false, true);
        UtilImage::createUIImage(bar_, "game_ui_top_bar.png", true, 1, 1, true, 480, 611, 0, 1);
        UtilImage::createUIImage(bar_, "game_ui_coin_bar.png", true, 2, 2, true, 182.5f, 614, 0, 1);
        UtilImage::createUIImage(bar_, "game_ui_coin_small.png", true, 3, 3, true, 62, 614, 0, 1);
        UtilImage::createUIImage(bar_, "game_ui_coin_bar.png", true, 4, 4, true, 488.5f, 614, 0, 1);
        UtilImage::createUIImage(bar_, "game_ui_star_small.png", true, 5, 5, true, 373, 614, 0, 1);
        UtilImage::createUIImage(bar_, "game_ui_star2.png", true, 5, 5, true, 389, 600, 0, 1);
        starArea_ = UtilImage::createLayout(group_, kStarArea, kStarArea, 344, 595, 270, 40, true, true);
        // Right-aligned at the anchor, so longer numbers grow to the left.
        UtilImage::createAtlasInWidget(bar_, "", "fonts/coin_number.png", 16, 22, kCoinNumber, kCoinNumber, 304, 614, 1, {1, 0.5f});
        UtilImage::createAtlasInWidget(bar_, "", "fonts/star_number.png", 16, 22, kStarNumber, kStarNumber, 608, 614, 1, {1, 0.5f});
        setCoin();
        setStar();
    }
    if (close) {
        close_ = UtilImage::createLayout(group_, kCloseLayout, kCloseLayout, 870.5f, 590, 46, 46, true, true);
        UtilImage::createUIImage(close_, "game_ui_exit.png", true, 1, 1, true, 23, 23, 0, 1);
    }
    if (isGameForm) {
        // The buttons live in the bar layout; a game form without a bar still gets a home for them.
        if (!bar_) bar_ = UtilImage::createLayout(group_, kBarLayout, kBarLayout, 0, 0, 960, 640, false, true);
        Button* map = UtilImage::createUIButton(bar_, "game_ui_back_ship_icon.png", "", "", true, kMapButton, kMapButton,
                                                888.5f, 610.5f, 0);
        map->setVisible(false);
        const MyLab* weather = myInfo_->getLabData(Research::Weather);
        if (weather && weather->state == LabState::Researched) {
            Button* guard = UtilImage::createUIButton(bar_, "icon_guard01.png", "", "icon_guard00.png", true, kWeatherButton,
                                                      kWeatherButton, 680, 610.5f, 0);
            guard->setVisible(false);
        }
        UtilImage::createUIButton(bar_, "icon_quest.png", "", "", true, kQuestButton, kQuestButton, 830, 610.5f, 0);
    }
}

void LayerUI::setCoin() { writeNumber(kCoinNumber, myInfo_->info.coin, kCoinRoom); }

void LayerUI::setStar() { writeNumber(kStarNumber, myInfo_->info.star, kStarRoom); }

void LayerUI::writeNumber(int tag, int64_t value, float room) {
    if (!bar_) return;
    if (auto* label = dynamic_cast<TextAtlas*>(bar_->getChildByTag(tag))) {
        UtilImage::writeCount(label, value, room, 1);
    }
}

Widget* LayerUI::getButton(int tag) const { return bar_ ? dynamic_cast<Widget*>(bar_->getChildByTag(tag)) : nullptr; }

void LayerUI::showButton(int tag, bool on) {
    Widget* widget = getButton(tag);
    if (!widget) return;
    widget->setVisible(on);
    widget->setTouchEnabled(on);
}
