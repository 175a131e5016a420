// ResourceBoard: the pop-up that lays out the eighteen resources as buttons beside the detail of the chosen one, with one action button under it.
#include "upgrade/ResourceBoard.h"

#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/ResourceData.h"
#include "player/MyInfoData.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <cstdlib>

namespace {

// Lays out the pop-up from scratch on each showLayer(), after which a choice swaps only the
// detail's widgets. Buttons and detail are found again by tag, so the base tags in the deriving
// screen's Look tie a resource number to its widgets. A touch on a resource button runs through
// clickItem() to showDesc(), which replaces the detail and records the selection, while the
// figures come from the deriving screen's itemNumber() and descNumber(). showLayer() has to come
// first: until then the layout pointers are null and the other methods draw nothing.
constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
// A slot's count is written on the strip along its bottom (58 wide, rounded), over its picture.
constexpr float kItemNumberWidth = 48;
constexpr float kItemNumberScale = 0.9f;
// The picture's tag, 2, is also its z order, so the count at 3 is drawn over it.
constexpr int kItemNumberZ = 3;
constexpr float kIconRise = 10;
// The detail box is 240 wide; its name and figure keep clear of its rim.
constexpr float kDetailWidth = 200;
constexpr float kSmallestName = 16;

// The pictures lay their contents out from their centre.
eng::Vec2 fromCentre(const eng::Node* node, float dx, float dy) {
    // Offsets are added to half the node's size: in a 70 by 70 button, dy = -20 gives (35, 15),
    // below the middle.
    const eng::Size size = node->getContentSize();
    return {size.width / 2 + dx, size.height / 2 + dy};
}

}  // namespace

// No widget is built here: showLayer() needs the deriving class's itemNumber() and descNumber(),
// which cannot be reached while this base is being constructed.
ResourceBoard::ResourceBoard(const Look& look)
    : strings_(Singleton<GlobalString>::instance()),
      myInfo_(Singleton<MyInfoData>::instance()),
      resources_(Singleton<ResourceData>::instance()),
      look_(look) {}

void ResourceBoard::showLayer() {
    removeChildByTag(kRootTag);
    // The close button's group hangs on this layer beside the root, so removing the root alone
    // would leave the old one behind.
    removeChildByTag(look_.closeLayerTag);
    // These pointed into the groups just removed, so they are cleared before anything can use
    // them.
    board_ = nullptr;
    detail_ = nullptr;
    close_ = nullptr;
    selected_ = -1;

    auto root = eng::TouchGroup::create();
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the screen underneath takes no touches.
    board_ = UtilImage::createShadeBoard(root.get(), kBoardTag, 125);
    // A sibling of the board, not its child, which is why setEnable() switches the two separately.
    detail_ = UtilImage::createLayout(root.get(), kDetailLayoutTag, kDetailLayoutTag, 0, 0, 960, 640, false, true);

    UtilImage::createBoardFrame(board_, strings_->getString(look_.titleString),
                                {kFrameTag, kFrameTag, kSubjectTag, kSubjectTag, kSubjectTextTag, kSubjectTextTag});
    UtilImage::createUI9Image(board_, "labb_index_box.png", true, kIndexBoxTag, kIndexBoxTag, true, 350, 274, 490, 437, 0);
    UtilImage::createUILabelTTF(board_, strings_->getString(155), kBoldFont, 25, kMineralHeadingTag, kMineralHeadingTag, 350, 455);
    UtilImage::createUILabelTTF(board_, strings_->getString(156), kBoldFont, 25, kOopartsHeadingTag, kOopartsHeadingTag, 350, 231);

    for (int r = 0; r < kResources; ++r) {
        const bool ooparts = r >= kFirstOoparts;
        // Two rows of six minerals, then one row of six ooparts: r = 8 gives column 2 at (311,
        // 310), and r = 14 gives column 2 at (311, 161).
        const int column = ooparts ? r - kFirstOoparts : r % 6;
        const float x = 161.0f + 75.0f * static_cast<float>(column);
        const float y = ooparts ? 161.0f : (r < 6 ? 382.0f : 310.0f);
        const int tag = look_.itemTag + r;
        eng::Button* item = UtilImage::createUIButton(board_, ooparts ? "mineral_mineral_box02.png" : "mineral_mineral_box00.png",
                                                      "mineral_mineral_box01.png", "mineral_mineral_box01.png", true, tag, tag, x,
                                                      y, 0);
        // The name carries the resource number, which clickItem() reads back from the touched
        // button.
        item->setName(Util::itos(r));
        item->setTouchEnabled(true);
        item->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickItem(s, t); });
        // The picture over the top of the slot, clear of the strip the count is written on.
        const eng::Vec2 above = fromCentre(item, 0, kIconRise);
        UtilImage::createUIImage(item, UtilImage::resourcePicture(r), true, kItemIconTag, kItemIconTag, true, above.x, above.y, 0, 1);
        const eng::Vec2 below = fromCentre(item, 0, -20);
        writeItemNumber(UtilImage::createAtlasInWidget(item, "", "fonts/number_mineral.png", 13, 16, kItemNumberTag,
                                                       kItemNumberZ, below.x, below.y, kItemNumberScale),
                        itemNumber(r));
    }
    UtilImage::createUIImage(board_, "labb_lab_box.png", true, kDetailBoxTag, kDetailBoxTag, true, 723, 274, 0, 1);

    close_ = UtilImage::createCornerClose(this, look_.closeLayerTag, kCloseButtonTag);
    // The new widgets take over the state set earlier, so a board rebuilt while disabled stays
    // disabled.
    setEnable(enabled_);

    // showDesc() leaves the buttons' brightness alone, so the first one is marked as chosen here.
    if (auto* first = dynamic_cast<eng::Widget*>(board_->getChildByTag(look_.itemTag))) first->setBright(false);
    showDesc(0);
}

// May be called before the board is built: the flag is kept and showLayer() applies it.
void ResourceBoard::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (detail_) detail_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}

void ResourceBoard::removeDesc() {
    if (!detail_) return;
    // Relies on the detail's tags being consecutive from kDescBox to kDescButton; a widget tagged
    // outside that range would stay.
    for (int k = kDescBox; k <= kDescButton; ++k) detail_->removeChildByTag(look_.descTag + k);
}

// Takes the previous detail away first, since both use the same tags. Marking the matching button
// is left to the caller.
void ResourceBoard::showDesc(int r) {
    if (!detail_) return;
    removeDesc();
    const int tag = look_.descTag;
    eng::ImageView* box = UtilImage::createUIImage(detail_, "mineral_mineral_box00.png", true, tag + kDescBox, tag + kDescBox,
                                                   true, 721, 390, 0, 1);
    const eng::Vec2 above = fromCentre(box, 0, kIconRise);
    // A child of the box, so removeDesc() takes it away with the box and its tag 1 need not belong
    // to the detail's range.
    UtilImage::createUIImage(box, UtilImage::resourcePicture(r), true, 1, 1, true, above.x, above.y, 0, 1);
    UtilImage::fitTextWidth(
        UtilImage::createUILabelTTF(detail_, resources_->getResourceName(r), kBoldFont, 25, tag + kDescName, tag + kDescName, 719, 324),
        kDetailWidth, kSmallestName);
    UtilImage::createUIImage(detail_, look_.currencyPicture, true, tag + kDescCurrency, tag + kDescCurrency, true, 721, 277, 0,
                             0.6f);
    UtilImage::writeCount(UtilImage::createAtlasInWidget(detail_, "", "fonts/coin_number.png", 16, 22, tag + kDescPrice,
                                                         tag + kDescPrice, 721, 245, 1),
                          descNumber(r), kDetailWidth, 1);
    eng::Button* action = UtilImage::createUIButtonWithText(detail_, strings_->getString(look_.buttonString), kBoldFont, 25,
                                                            "labb_button.png", "", "", true, tag + kDescButton, tag + kDescButton,
                                                            723, 160, 0);
    action->setTouchEnabled(true);
    // The button is made anew for each resource but carries no number; selected_ tells which
    // resource the action is for.
    action->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickChange(s, t); });
    selected_ = r;
}

// Rewrites the counts in place, keeping buttons and selection. The detail's price is not touched;
// showDesc() writes that.
void ResourceBoard::refreshItemNumbers() {
    if (!board_) return;
    for (int r = 0; r < kResources; ++r) {
        eng::Node* item = board_->getChildByTag(look_.itemTag + r);
        if (auto* number = item ? dynamic_cast<eng::TextAtlas*>(item->getChildByTag(kItemNumberTag)) : nullptr)
            writeItemNumber(number, itemNumber(r));
    }
}

// Used for both the first writing and every refresh, so a count that grows is fitted to the same
// width and scale.
void ResourceBoard::writeItemNumber(eng::TextAtlas* number, int64_t value) {
    UtilImage::writeCount(number, value, kItemNumberWidth, kItemNumberScale);
}

void ResourceBoard::clickItem(eng::Ref* sender, eng::TouchEventType type) {
    // Only the end of a touch chooses; the other touch events change nothing.
    if (type != eng::TouchEventType::Ended) return;
    auto* touched = dynamic_cast<eng::Widget*>(sender);
    if (!touched || !board_) return;
    Sound::playEffect("fx/fx_touch.mp3");
    // The old button is brightened before the new one is dimmed. When the chosen button is touched
    // again both are the same widget, and the reverse order would leave it unmarked.
    if (selected_ >= 0) {
        if (auto* before = dynamic_cast<eng::Widget*>(board_->getChildByTag(look_.itemTag + selected_))) before->setBright(true);
    }
    touched->setBright(false);
    showDesc(std::atoi(touched->getName().c_str()));
}
