// LayerLab: the research centre's lab: the twenty researches, their detail and their purchase.
#include "upgrade/LayerLab.h"

#include "config/HostConfig.h"

#include "bridge/NativeUtils.h"
#include "core/CallerCenter.h"
#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "player/LabRules.h"
#include "player/MyInfoData.h"
#include "player/MyLab.h"
#include "widgets/LayerMessage.h"

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
constexpr const char* kFont = "fonts/NanumGothic.ttf";
// Research j stands in row j / 5 and column j % 5, so changing this reflows the whole grid; the
// pitch that goes with it is in showLayer().
constexpr int kColumns = 5;

// The pictures lay their contents out from their centre.
eng::Vec2 fromCentre(const eng::Node* node, float dx, float dy) {
    // Children are placed from their parent's lower left corner, so half the size is added to an
    // offset from the middle. The size is read at the call: the parent needs its picture first.
    const eng::Size size = node->getContentSize();
    return {size.width / 2 + dx, size.height / 2 + dy};
}

std::string iconPicture(int n) {
    // Researches count from 0 and the pictures from 1: research 0 takes labb_lab_icon01.png,
    // research 19 takes labb_lab_icon20.png. The longest of these names fits the 32 bytes with
    // room to spare.
    char name[32];
    std::snprintf(name, sizeof name, "labb_lab_icon%02d.png", n + 1);
    return name;
}

// These two carry a number on their grid button. showLayer() creates it for them, and showItem()
// rewrites it where it finds one.
bool hasCharges(int n) { return n == Research::AutoRepair || n == Research::Cannon; }

// Locked, available, or bought, by the record; a charge research with none left looks available.
const char* gridPicture(const MyLab& mine, int n) {
    // The lock is tested first, so a locked research gets the locked picture whatever
    // looksResearched() would say of it.
    if (mine.state == LabState::Locked) return "labb_lab04.png";
    return LabRules::looksResearched(mine, n) ? "labb_lab03.png" : "labb_lab01.png";
}

}  // namespace

eng::RefPtr<LayerLab> LayerLab::create() { return eng::RefPtr<LayerLab>(new LayerLab()); }

// showLayer() has to come before the touch, because getItem() looks for the button on the board it
// builds. The touch goes through clickItem(), so it plays the touch sound too. parent_ is still
// null here, and nothing on this path uses it.
LayerLab::LayerLab()
    : strings_(Singleton<GlobalString>::instance()),
      myInfo_(Singleton<MyInfoData>::instance()),
      lab_(Singleton<LabData>::instance()) {
    showLayer();
    // Research 0 first, as if touched.
    clickItem(getItem(0), eng::TouchEventType::Ended);
}

// Null before the board is built, and for a research whose record was missing when the grid was
// drawn. Research 7 is looked for under tag 17.
eng::Button* LayerLab::getItem(int n) const {
    return board_ ? dynamic_cast<eng::Button*>(board_->getChildByTag(kItemTag + n)) : nullptr;
}

eng::Button* LayerLab::getBuyButton() const {
    return panel_ ? dynamic_cast<eng::Button*>(panel_->getChildByTag(kBuyTag)) : nullptr;
}

// Everything is removed and made again, so a button, board or panel pointer fetched earlier must
// not be used after this call.
void LayerLab::showLayer() {
    removeChildByTag(kRootTag);
    removeChildByTag(kCloseLayerTag);
    // A message still up from the last visit goes with the screen it answered.
    removeChildByTag(kMessageTag);
    // These pointers own nothing; they are cleared because the widgets they named have just been
    // removed.
    board_ = nullptr;
    panel_ = nullptr;
    close_ = nullptr;

    auto root = eng::TouchGroup::create();
    root->setContentSize({960, 640});
    addChild(root, kRootTag, kRootTag);
    // Touch-enabled over the whole screen, so the centre underneath takes no touches.
    board_ = UtilImage::createShadeBoard(root.get(), kBoardTag, 125);
    panel_ = UtilImage::createLayout(root.get(), kPanelTag, kPanelTag, 0, 0, 960, 640, false, true);
    // The local reference ends with this function; from then on the layer's child list keeps the
    // message, and message_ only points at it.
    auto message = LayerMessage::create();
    message_ = message.get();
    addChild(message, kMessageTag, kMessageTag);

    UtilImage::createBoardFrame(board_, strings_->getString(150),
                                {kFrameTag, kFrameTag, kSubjectTag, kSubjectTag, kSubjectTextTag, kSubjectTextTag, {477, 530},
                                 {471, 528}});

    UtilImage::createUIImage(panel_, "labb_lab_box.png", true, kPanelBoxTag, kPanelBoxTag, true, 771, 274, 0, 1);
    UtilImage::createUI9Image(panel_, "game_ui_lab_indexbox.png", true, kPanelIndexBoxTag, kPanelIndexBoxTag, true, 770.5f,
                              264, 203, 190, 0);
    UtilImage::createUILabelTTF(panel_, "", kBoldFont, 20, kPanelTitleTag, kPanelTitleTag, 773, 335);
    UtilImage::createUILabelTTF(panel_, "", kFont, 15, kPanelDescTag, kPanelDescTag, 773, 256, eng::Vec2{0.5f, 0.5f},
                                eng::Size{190, 133});
    eng::Button* buy = UtilImage::createUIButton(panel_, "labb_lab_button.png", "", "", true, kBuyTag, kBuyTag, 770, 116, 0);
    // Hidden until showItem() has found a price for the research on show. clickUpgrade() checks
    // the visibility as well.
    buy->setVisible(false);
    buy->setTouchEnabled(true);
    buy->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickUpgrade(s, t); });
    // The price is anchored at its left end, so a longer number grows to the right, away from the
    // currency picture that showItem() puts at -77.
    const eng::Vec2 priceAt = fromCentre(buy, -55, 1);
    UtilImage::createAtlasInWidget(buy, "0", "fonts/coin_number.png", 16, 22, kBuyPriceTag, kBuyPriceTag, priceAt.x, priceAt.y,
                                   0.85f, {0, 0.5f});

    // A miner bought with coins opens the next one only here, when the lab is built again.
    LabRules::fixChain(*myInfo_);

    for (int j = 0; j < Research::Count; ++j) {
        const MyLab* mine = myInfo_->getLabData(j);
        if (!mine) continue;
        // Research 7 falls in row 1, column 2: its button stands at x = 118 * 3 = 354 and y = 445
        // - 110 = 335.
        const int r = j / kColumns;
        const int c = j % kColumns;
        const char* picture = gridPicture(*mine, j);
        eng::Button* item = UtilImage::createUIButton(board_, picture, picture, picture, true, kItemTag + j, kItemTag + j,
                                                      118.0f * static_cast<float>(c + 1), 445.0f - 110.0f * static_cast<float>(r), 0);
        // The name carries the research's number to clickItem(), which reads it back with atoi. A
        // button without it would open research 0.
        item->setName(Util::itos(j));
        item->setTouchEnabled(true);
        item->addTouchEventListener([this](eng::Ref* s, eng::TouchEventType t) { clickItem(s, t); });
        const bool locked = mine->state == LabState::Locked;
        const eng::Vec2 centre = fromCentre(item, 0, 0);
        eng::ImageView* icon = UtilImage::createUIImage(item, iconPicture(j), true, kItemIconTag, kItemIconTag, true, centre.x,
                                                        centre.y, 0, j == Research::LastWorker ? 0.8f : 1.0f);
        // The dimmed icon and the lock are undone by tag in clickUpgrade() when a purchase opens
        // this research, so both places have to agree on what a locked button holds.
        if (locked) {
            icon->setOpacity(100);
            UtilImage::createUIImage(item, "mineral_lock.png", true, kItemLockTag, kItemLockTag, true, centre.x, centre.y, 0, 1);
        }
        if (hasCharges(j)) {
            const eng::Vec2 corner = fromCentre(item, 26, -28);
            UtilImage::createAtlasInWidget(item, Util::itos(mine->count), "fonts/lab_number.png", 19, 27, kItemCountTag,
                                           kItemCountTag, corner.x, corner.y, 1);
        }
    }

    close_ = UtilImage::createCornerClose(this, kCloseLayerTag, kCloseButtonTag);
    // The new widgets know nothing of an earlier setEnable(), so the remembered state is applied
    // to them; otherwise a lab rebuilt while disabled would take touches.
    setEnable(enabled_);
    // Each opening rebuilds the panel too; it shows the research last looked at.
    showItem(selected_ < 0 ? 0 : selected_);
}

// The flag is stored even when there is nothing built yet, and showLayer() applies it later.
void LayerLab::setEnable(bool enable) {
    enabled_ = enable;
    if (board_) board_->setEnabled(enable);
    if (panel_) panel_->setEnabled(enable);
    if (close_) close_->setEnabled(enable);
}

void LayerLab::clickItem(eng::Ref* sender, eng::TouchEventType type) {
    if (type != eng::TouchEventType::Ended) return;
    auto* touched = dynamic_cast<eng::Widget*>(sender);
    if (!touched || !panel_) return;
    Sound::playEffect("fx/fx_touch.mp3");
    showItem(std::atoi(touched->getName().c_str()));
}

// A number without table data or a record leaves the panel as it was. Picture, title and
// description change before the lock is looked at, so that a locked research can still be read
// about.
void LayerLab::showItem(int n) {
    const LabBase* base = lab_->getData(n);
    const MyLab* mine = myInfo_->getLabData(n);
    eng::Button* buy = getBuyButton();
    if (!base || !mine || !buy) return;
    panel_->removeChildByTag(kPanelIconTag);
    UtilImage::createUIImage(panel_, iconPicture(n), true, kPanelIconTag, kPanelIconTag, true, 767, 423, 0, 1.2f);
    if (auto* title = dynamic_cast<eng::Text*>(panel_->getChildByTag(kPanelTitleTag))) title->setString(base->name);
    showDesc(n);
    // Removed ahead of the returns below, so no old currency picture stays behind and the new one
    // does not pile up on it.
    buy->removeChildByTag(kBuyCurrencyTag);

    // selected_ still names the research chosen before. Hiding the button is what keeps
    // clickUpgrade() from buying that one while the panel shows another.
    if (mine->state == LabState::Locked) {
        buy->setVisible(false);
        return;
    }
    selected_ = n;
    // After a purchase clickUpgrade() comes through here, and this is what brings the number on
    // the grid button up to date.
    if (base->type == LabRules::Stacking) {
        if (auto* charges = dynamic_cast<eng::TextAtlas*>(UtilImage::getChildByTag(getItem(n), kItemCountTag)))
            charges->setString(Util::itos(mine->count));
    }
    // No price means there is nothing further to buy: the research stays selected, without a
    // button.
    const std::optional<LabRules::Price> price = LabRules::nextPrice(*myInfo_, *lab_, n);
    buy->setVisible(price.has_value());
    if (!price) return;
    if (auto* digits = dynamic_cast<eng::TextAtlas*>(buy->getChildByTag(kBuyPriceTag))) digits->setString(Util::lltos(price->amount));
    const eng::Vec2 iconAt = fromCentre(buy, -77, 1);
    UtilImage::createUIImage(buy, price->stars ? "game_ui_star.png" : "game_ui_coin.png", true, kBuyCurrencyTag,
                             kBuyCurrencyTag, true, iconAt.x, iconAt.y, 0, 0.5f);
}

void LayerLab::showDesc(int n) {
    const LabBase* base = lab_->getData(n);
    const MyLab* mine = myInfo_->getLabData(n);
    auto* desc = panel_ ? dynamic_cast<eng::Text*>(panel_->getChildByTag(kPanelDescTag)) : nullptr;
    if (!base || !mine || !desc) return;
    // Only a stepped research's text is a format string, filled with the value for its present
    // step. The others are set as they stand, so a percent sign in them is plain text.
    if (base->type != LabRules::Stepped) {
        desc->setString(base->desc);
        return;
    }
    desc->setString(Util::format(base->desc.c_str(), LabRules::descValue(*lab_, *mine, n)));
}

void LayerLab::clickUpgrade(eng::Ref*, eng::TouchEventType type) {
    eng::Button* buy = getBuyButton();
    if (type != eng::TouchEventType::Ended || !buy || !buy->isVisible() || selected_ < 0) return;
    eng::traceLine("click upgrade id : %d", selected_);
    const int n = selected_;

    // The two shortages are answered here, before the coin sound, and the refusal code is itself
    // the message's id. Whatever else stands in the way is left to buy(), whose message is 0 when
    // there is nothing to say.
    const int refusal = LabRules::refusal(*myInfo_, *lab_, n);
    if (refusal == LabRules::kCoinsShort || refusal == LabRules::kStarsShort) {
        message_->showMessageByID(refusal);
        return;
    }
    Sound::playEffect("fx/fx_coin.mp3");
    const LabRules::Purchase purchase = LabRules::buy(*myInfo_, *lab_, n);
    if (!purchase.bought) {
        if (purchase.message != 0) message_->showMessageByID(purchase.message);
        return;
    }

    // The record already holds the purchase, so gridPicture() gives the new look.
    if (eng::Button* item = getItem(n)) {
        const char* picture = gridPicture(*myInfo_->getLabData(n), n);
        UtilImage::changeImageUIButton(item, picture, picture, true);
    }
    // A negative number means that the purchase opened no further research. Otherwise that button
    // gets what showLayer() would have drawn: no lock, a full icon and the available picture.
    if (purchase.opened >= 0) {
        if (eng::Button* next = getItem(purchase.opened)) {
            next->removeChildByTag(kItemLockTag);
            next->setOpacity(255);
            if (auto* icon = next->getChildByTag(kItemIconTag)) icon->setOpacity(255);
            UtilImage::changeImageUIButton(next, "labb_lab01.png", "labb_lab01.png", true);
        }
    }
    // Shows the price of the next purchase, or hides the button when there is none.
    showItem(n);
    message_->showMessage(strings_->getString(purchase.message));
    if (n == Research::AutoRepair || n == Research::Cannon) {
        if (NativeUtils::isSignedIn())
            NativeUtils::incrementAchievement(n == Research::AutoRepair ? HostConfig::GS_ID_26 : HostConfig::GS_ID_27, 1);
    }

    // Only the currency spent is redrawn. It is taken from the purchase, because nextPrice() by
    // now speaks of the following step.
    if (parent_) {
        if (purchase.paid.stars) parent_->refreshStar();
        else parent_->refreshCoin();
    }
    // Reached only after a completed purchase; the refusals above return with nothing to save.
    myInfo_->saveMyInfo();
}
