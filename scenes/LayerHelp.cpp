// LayerHelp: the twelve help pages opened from the settings, leafed through in a cycle.
#include "scenes/LayerHelp.h"

#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/ResourceData.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace {

constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
constexpr int kFirstTitleString = 800;
// The body's box: its top left at (130, 463), 450 high, wrapped short of the next arrow, which
// would otherwise cover the ends of the longest lines.
constexpr float kBodyTop = 463;
constexpr float kBodyWidth = 710;
constexpr float kBodyHeight = 450;
constexpr float kBodySize = 20;
constexpr float kSmallestBodySize = 14;
// Air between the body's last line and the pictures under it.
constexpr float kBodyGap = 8;

// A page's picture in the picture layout, anchored at its lower-left corner unless it says
// otherwise. The help pictures are frames of the event sheet the title loads; the shake picture
// and the save icon are loose files, as the tutorial and the map already show them.
struct Picture {
    const char* name;
    bool fromSheet;
    float x, y;
    eng::Vec2 anchor{0, 0};
    float scale = 1;
};

// Shared by pages 3 to 6, which differ only in where the circle is laid over it.
constexpr Picture kCentre{"help_center.png", true, 240, 42};

const Picture kPage3[] = {kCentre, {"help_circle.png", true, 414, 26}};
const Picture kPage4[] = {kCentre, {"help_circle.png", true, 203, 104}};
const Picture kPage5[] = {kCentre, {"help_circle.png", true, 586, 208}};
const Picture kPage6[] = {kCentre, {"help_circle.png", true, 605, 71}};
const Picture kPage7[] = {{"help_ufo.png", true, 347, 137},
                          {"labb_lab_icon14.png", true, 445, 124},
                          {"help_hero.png", true, 524, 137}};
const Picture kPage8[] = {{"help_cube.png", true, 384, 104}, {"help_star.png", true, 501, 104}};
// The shaking phone at three quarters of its size: at its own it leaves the page's four lines of
// text no room above it.
const Picture kPage9[] = {{"help_shake.png", false, 353, 200, {0, 0}, 0.75f},
                          {"images/icon_save.png", false, 480, 70, {0.5f, 0}}};

// The span only views the tables, which live as long as the program, so returning it is fine.
// Pages without a table, such as 1 and 2, get an empty span and show text alone.
std::span<const Picture> picturesOf(int page) {
    switch (page) {
    case 3: return kPage3;
    case 4: return kPage4;
    case 5: return kPage5;
    case 6: return kPage6;
    case 7: return kPage7;
    case 8: return kPage8;
    case 9: return kPage9;
    default: return {};
    }
}

}  // namespace

eng::RefPtr<LayerHelp> LayerHelp::create() { return eng::RefPtr<LayerHelp>(new LayerHelp()); }

LayerHelp::LayerHelp() : strings_(Singleton<GlobalString>::instance()), resources_(Singleton<ResourceData>::instance()) {
    showLayer();
}

void LayerHelp::showLayer() {
    page_ = 0;
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    panel_ = nullptr;
    pictures_ = nullptr;
    title_ = nullptr;
    body_ = nullptr;
    close_ = nullptr;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the settings underneath take no touches.
    panel_ = UtilImage::createShadeBoard(root.get(), kPanelTag, 125);
    pictures_ = UtilImage::createLayout(root.get(), kPicturesTag, kPicturesTag, 0, 0, 960, 640, false, true);

    UtilImage::createUI9Image(panel_, "game_ui_popup2.png", true, kFrameTag, kFrameTag, true, 480, 300, 865, 550, 0);
    UtilImage::createUIImage(panel_, "labb_center_subject.png", true, kSubjectTag, kSubjectTag, true, 480, 531, 0, 1);
    title_ = UtilImage::createUILabelTTF(panel_, "", kBoldFont, 25, kTitleTag, kTitleTag, 477, 531);
    body_ = UtilImage::createUILabelTTF(panel_, "", kBoldFont, kBodySize, kBodyTag, kBodyTag, 130, kBodyTop, eng::Vec2{0, 1},
                                        eng::Size{kBodyWidth, kBodyHeight});

    eng::Button* prev = UtilImage::createUIButton(panel_, "new_tabbtn.png", "", "", true, kPrevTag, kPrevTag, 80, 320, 180);
    prev->setTouchEnabled(true);
    prev->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickPrev(s, t); });
    eng::Button* next = UtilImage::createUIButton(panel_, "new_tabbtn.png", "", "", true, kNextTag, kNextTag, 880, 320, 0);
    next->setTouchEnabled(true);
    next->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickNext(s, t); });

    close_ = UtilImage::createCornerClose(this, kCloseLayerTag, kCloseButtonTag);
    setEnable(enabled_);

    changeView();
}

// The null checks let this run when a part has not been built; enabled_ keeps the choice, and
// showLayer() applies it to new widgets.
void LayerHelp::setEnable(bool enable) {
    enabled_ = enable;
    if (panel_) panel_->setEnabled(enable);
    if (pictures_) pictures_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}

void LayerHelp::changeView() {
    if (!panel_) return;
    pictures_->removeAllChildren();
    panel_->removeChildByTag(kPanelPictureTag);

    UtilImage::setPlateTitle(title_, strings_->getString(kFirstTitleString + 2 * page_));

    if (page_ == 0) {
        // On the panel rather than among the page's pictures: it stands on the panel's lower edge.
        UtilImage::createUIImage(panel_, "help_spaceship.png", true, kPanelPictureTag, 5, true, 480, 16, {0.5f, 0}, 0, 1);
    } else if (page_ == 10) {
        for (int i = 0; i < 15; ++i) {
            const int row = i / 5, column = i % 5;
            char name[32];
            std::snprintf(name, sizeof name, "labb_lab_icon%02d.png", i + 1);
            UtilImage::createUIImage(pictures_, name, true, i + 1, i + 1, true,
                                     201.0f + 121.0f * static_cast<float>(column), 294.0f - 116.0f * static_cast<float>(row),
                                     {0, 0}, 0, 1);
        }
    } else if (page_ == kPriceListPage) {
        addPriceList();
    } else {
        int tag = 1;
        for (const Picture& p : picturesOf(page_)) {
            UtilImage::createUIImage(pictures_, p.name, p.fromSheet, tag, tag, true, p.x, p.y, p.anchor, 0, p.scale);
            ++tag;
        }
    }
    writeBody(strings_->getString(kFirstTitleString + 2 * page_ + 1));
}

void LayerHelp::writeBody(const std::string& text) {
    // The text keeps its place and its width; it ends above the page's pictures, smaller where
    // it has to, so that no picture covers a line.
    float top = 0;
    auto reach = [&top](const eng::Node* n) {
        const eng::Size s = n->getContentSize();
        top = std::max({top, n->convertToWorldSpace({0, s.height}).y, n->convertToWorldSpace({s.width, s.height}).y});
    };
    for (const auto& p : pictures_->getChildren()) reach(p.get());
    if (const eng::Node* p = panel_->getChildByTag(kPanelPictureTag)) reach(p);
    const float room = top > 0 ? kBodyTop - top - kBodyGap : kBodyHeight;
    body_->setFontSize(kBodySize);
    body_->setTextAreaSize({kBodyWidth, std::min(kBodyHeight, room)});
    body_->setString(Util::replaceAll(text, "|n", "\n"));
    UtilImage::fitTextInArea(body_, kSmallestBodySize);
}

void LayerHelp::addPriceList() {
    // Three columns of six: minerals 1-6, minerals 7-12, then the ooparts (resources 12-17).
    struct Column {
        float pictureX, priceX;
    };
    constexpr Column kColumns[] = {{161, 190}, {421, 455}, {685, 717}};
    for (int r = 0; r < 18; ++r) {
        // The quotient picks the column and the remainder the row: r = 13 gives the third column,
        // second row, so y is 326 with the picture at x 685 and the price at 717.
        const Column& column = kColumns[r / 6];
        const float y = 387.0f - 61.0f * static_cast<float>(r % 6);
        UtilImage::createUIImage(pictures_, UtilImage::resourcePicture(r), true, kPriceIconTag + r, kPriceIconTag + r, true,
                                 column.pictureX, y, 0, 1);
        // This is the table's plain sale price; the refinery's multiplier is not applied, so a
        // sale made while it runs can pay more than the page says.
        UtilImage::createAtlasInWidget(pictures_, Util::itos(resources_->getSalePrice(r)), "fonts/coin_number.png", 16, 22,
                                       kPriceTag + r, kPriceTag + r, column.priceX, y, 0.85f, {0, 0.5f});
    }
}

void LayerHelp::clickNext(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // Wraps from the last page to page 0, so page_ stays within 0 to kPages - 1.
    page_ = page_ + 1 < kPages ? page_ + 1 : 0;
    changeView();
}

void LayerHelp::clickPrev(eng::Ref*, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    // The same cycle backwards: page 0 leads to the last page.
    page_ = page_ > 0 ? page_ - 1 : kPages - 1;
    changeView();
}
