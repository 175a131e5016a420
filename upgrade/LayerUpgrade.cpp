// LayerUpgrade: what the drill-part, factory and cargo upgrade pop-ups share: lists, purchase, switching, the effect and the slides.
#include "upgrade/LayerUpgrade.h"

#include "bridge/NativeUtils.h"
#include "core/CallerGame.h"
#include "core/GameIds.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Static.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/LevelData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <cstdio>
#include <cstdlib>

using namespace eng;

namespace {

// One tag for every slide, so that a new slide replaces one still running instead of fighting it.
constexpr int kSlideAction = 8101;
// schedule() and unschedule() have to be given the same key, or the count would go on being called
// after it is full.
const char* const kCountKey = "upgradeTextStep";

// The list panels rest here when shown and wait beyond the right edge otherwise; the preview
// comes in from as far left as it is wide.
constexpr float kListRestX = 408;
// At rest the 544 wide panel covers 408 to 952 of the 960 wide screen; from 1084 on, nothing of it
// shows.
constexpr float kListAwayX = 1084;
constexpr float kPreviewWidth = 401;
constexpr float kRowPitch = 150;
// The close picture's middle in its panel (783, 572): (893.5, 613) on the screen.
constexpr Vec2 kCloseAt{110.5f, 41};
// Two lines of three. drawRow() and refreshList() both run to this number and the two position
// tables below have to match it. The tags k + 1 and k + 10 stay apart only while there are at most
// nine.
constexpr int kNeedCount = 6;

const char* const kFont = "fonts/NanumGothic.ttf";
const char* const kBoldFont = "fonts/NanumGothicExtraBold.ttf";

// Where requirement k's icon and amount stand in a row, from the row's centre.
constexpr Vec2 kNeedIconAt[kNeedCount] = {{-227, 14}, {-127, 14}, {-30, 14}, {-227, -10}, {-127, -10}, {-30, -10}};
// These are the left ends of the figures, not their middles: the amounts are anchored at their
// left edge and grow towards the next icon.
constexpr Vec2 kNeedAmountAt[kNeedCount] = {{-210, 14}, {-113, 14}, {-14, 14}, {-210, -10}, {-113, -10}, {-14, -10}};
// An amount has the 97 to the next requirement's icon, less that icon's half and some air; the
// price has the row's box to its right edge; the name the bar above the box.
constexpr float kNeedAmountWidth = 69;
// The price starts at -212 and the box, 332 wide around -81, ends at 85; 280 lets the figure reach
// 68, just inside it.
constexpr float kPriceWidth = 280;
constexpr float kNameWidth = 420;
constexpr float kSmallestName = 14;

// A row's pieces are laid out from its centre, whatever size its picture turns out to have.
Vec2 inRow(const Widget* row, Vec2 fromCentre) {
    // Children are placed from the row's lower left corner. In a row of 500 by 140, {-81, -13}
    // becomes {169, 57}. The row must have its picture by now, since the size is read from it.
    const Size s = row->getContentSize();
    return {fromCentre.x + s.width / 2, fromCentre.y + s.height / 2};
}

// Shared by drawRow() and refreshList(), so a cost looks the same whether it was just drawn or
// only refreshed.
uint8_t dimmed(bool shortOf) { return shortOf ? 100 : 255; }

}  // namespace

// Only the data is set up here. The widgets wait for build(), which calls the virtual
// buildPreview(): from this constructor such a call would not reach a derived class's override.
LayerUpgrade::LayerUpgrade(Description description)
    : static_(Singleton<Static>::instance()),
      strings_(Singleton<GlobalString>::instance()),
      myInfo_(Singleton<MyInfoData>::instance()),
      levels_(Singleton<LevelData>::instance()),
      labs_(Singleton<LabData>::instance()),
      history_(Singleton<HistoryData>::instance()),
      description_(std::move(description)) {
    // One entry for each kind in the description's order, so a kind's number indexes inUse_ as it
    // does listPanels_. The loop reads the member, as the parameter has been moved from.
    for (const Kind& kind : description_.kinds) inUse_.push_back(UpgradeRules::playerLevel(*myInfo_, kind.line));
}

// To be called once, before the other methods that touch widgets: they use the panels made here,
// mostly without checking them, and a second call would append more panels to listPanels_.
void LayerUpgrade::build() {
    auto root = TouchGroup::create();
    addChild(root, description_.rootTag, description_.rootTag);
    Layout* backdrop = UtilImage::createLayout(root.get(), kBackdrop, kBackdrop, 0, 0, 960, 640, false, true);
    backdrop->setBackGroundColorType(Layout::Background::Solid);
    backdrop->setBackGroundColor({0, 0, 0});
    backdrop->setBackGroundColorOpacity(125);

    // Starts at x = -401, just outside the left edge, and is brought to 0 by the slide in
    // showLayer().
    preview_ = UtilImage::createLayout(root.get(), kPreview, kPreview, -kPreviewWidth, 3, kPreviewWidth, 573, false, true);
    UtilImage::createUI9Image(preview_, "labb_popup.png", true, 1, 1, true, kPreviewWidth / 2, 573 / 2.0f, kPreviewWidth, 573, 0);
    for (size_t k = 0; k < description_.kinds.size(); ++k) {
        const int tag = kFirstListPanel + static_cast<int>(k);
        listPanels_.push_back(UtilImage::createLayout(root.get(), tag, tag, kListAwayX, 0, 544, 504, false, k == 0));
    }
    closePanel_ = UtilImage::createLayout(root.get(), kClosePanel, kClosePanel, 783, 572, 176, 68, true, false);
    // Where every other screen's close button stands, clear of the top bar's quest button to its
    // left; the whole panel still takes the touch.
    UtilImage::createUIImage(closePanel_, "game_ui_exit.png", true, 1, 1, true, kCloseAt.x, kCloseAt.y, 0, 1);
    closePanel_->addTouchEventListener([this](Ref* sender, TouchEventType type) { clickClose(sender, type); });
    // Stays out of sight while the panels move; endShowLayer() shows it when a slide has come to
    // rest.
    tabBar_ = UtilImage::createLayout(root.get(), kTabBar, kTabBar, 621, 500, 332, 78, false, false);
    effect_ = UtilImage::createLayout(root.get(), kEffect, kEffect, 0, 0, 960, 640, false, false);

    // Has to follow the creation of preview_, which the overrides fill and setPowerText() searches
    // for its labels.
    buildPreview(preview_);

    const bool severalKinds = description_.kinds.size() > 1;
    for (size_t k = 0; k < description_.kinds.size(); ++k) {
        const Kind& kind = description_.kinds[k];
        const int tag = kFirstTab + static_cast<int>(k);
        Button* tab = UtilImage::createUIButtonWithText(tabBar_, strings_->getString2(kind.caption), kBoldFont, 20,
                                                        description_.tabNormal, description_.tabSelected,
                                                        description_.tabSelected, true, tag, tag, kind.tabX, 30, 0);
        if (severalKinds) tab->addTouchEventListener([this](Ref* sender, TouchEventType type) { clickSelectType(sender, type); });
    }
    // The first kind's tab starts with the look that selectType() afterwards hands on from tab to
    // tab. A single tab is left alone, since it also has no listener to switch it.
    if (severalKinds) static_cast<Widget*>(tabBar_->getChildByTag(kFirstTab))->setBright(false);

    for (size_t k = 0; k < description_.kinds.size(); ++k) drawList(static_cast<int>(k));

    // startUpgradeAnimation() fetches the glow, the ring and the count by tag without a null
    // check, so all three must be here before the first purchase.
    ImageView* glow = UtilImage::createUIImage(effect_, "game_ui_upgrade_eff02.png", true, kGlow, kGlow, true, 480, 320, 0, 2);
    glow->setBlendFunc(BlendFunc::kAdditive);
    UtilImage::createUIImage(effect_, "game_ui_upgrade_eff01.png", true, kRing, kRing, true, 480, 320, 0, 1);
    UtilImage::createUILabelTTF(effect_, "0", kBoldFont, 100, kCount, kCount, 480, 320);
}

// -1 stands for an unknown kind, because 0 is a real level: the one a player starts with.
int LayerUpgrade::getInUseLevel(int kind) const {
    return kind >= 0 && kind < static_cast<int>(inUse_.size()) ? inUse_[static_cast<size_t>(kind)] : -1;
}

Layout* LayerUpgrade::getListPanel(int kind) const {
    return kind >= 0 && kind < static_cast<int>(listPanels_.size()) ? listPanels_[static_cast<size_t>(kind)] : nullptr;
}

// Null for an unknown kind, and also for a panel that drawList() has not filled yet.
ScrollView* LayerUpgrade::getList(int kind) const {
    Layout* panel = getListPanel(kind);
    return panel ? dynamic_cast<ScrollView*>(panel->getChildByTag(kListView)) : nullptr;
}

// The rows hang in the scroll view's inner container, not in the view itself. Row 0 gives null, as
// drawList() makes no widget for it.
Widget* LayerUpgrade::getRow(int kind, int row) const {
    ScrollView* list = getList(kind);
    return list ? dynamic_cast<Widget*>(list->getInnerContainer()->getChildByTag(description_.rowTagBase + row)) : nullptr;
}

// The planet is read from the record at each call. Widgets already drawn do not follow a change of
// planet; they need drawList() again.
LevelTable& LayerUpgrade::tableOf(int kind) const { return UpgradeRules::table(*levels_, lineOf(kind), myInfo_->info.planet); }

LevelInfo* LayerUpgrade::rowInfo(int kind, int row) const { return tableOf(kind).get(row); }

// ---- lists ----------------------------------------------------------------------------------

void LayerUpgrade::drawList(int kind) {
    // The panel is used unchecked, so kind must be one of the description's. Emptying it first
    // lets the list be drawn again at any time, at the price of the old row widgets and the scroll
    // position.
    Layout* panel = getListPanel(kind);
    panel->removeAllChildren();
    UtilImage::createUI9Image(panel, "labb_popup.png", true, kListBackground, kListBackground, true, 272, 231, 544, 546, 0);
    auto list = ScrollView::create();
    list->setDirection(ScrollDirection::Vertical);
    list->setBounceEnabled(true);
    list->setAnchorPoint({0, 0});
    list->setPosition(14, 6);
    list->setSize({515, 460});
    const int count = static_cast<int>(tableOf(kind).size());
    // Row 0 is the part every player starts with; it is never for sale, so it is not listed.
    const float innerHeight = static_cast<float>(count) * kRowPitch - kRowPitch;
    list->setInnerContainerSize({515, innerHeight});
    panel->addChild(list, kListView, kListView);
    Layout* inner = list->getInnerContainer();
    for (int row = 1; row < count; ++row) {
        // The tag is the row's only link to its level: clickRow() and rowOfButton() subtract the
        // base again to find it.
        const int tag = description_.rowTagBase + row;
        // Heights grow upwards, so the first row gets the largest. With a table of 5 the inner
        // height is 5 * 150 - 150 = 600; row 1 stands at 520 and row 4 at 70.
        ImageView* bar = UtilImage::createUIImage(inner, "game_ui_select_bar.png", true, tag, tag, true, 258,
                                                  innerHeight - 80 - static_cast<float>(row - 1) * kRowPitch, 0, 1);
        bar->setTouchEnabled(true);
        bar->addTouchEventListener([this](Ref* sender, TouchEventType type) { clickRow(sender, type); });
        drawRow(bar, kind, row);
    }
    // Row 1 is at the upper end of the container, so the view is moved there to begin with the
    // lowest level.
    list->jumpToTop();
}

// Draws the row from nothing in one of two forms: an owned level gets the stamp and a state or
// switch button, one not owned gets its costs and a buy button. The old button goes too, so a
// pointer to it is no use afterwards.
void LayerUpgrade::drawRow(Widget* rowWidget, int kind, int row) {
    rowWidget->removeAllChildren();
    const LevelInfo* info = rowInfo(kind, row);
    if (!info) return;
    // Under everything else of the row, inside its left edge: the cost's icons and figures and the
    // stamp sit in the box.
    const Vec2 boxAt = inRow(rowWidget, {-81, -13});
    UtilImage::createUI9Image(rowWidget, "game_ui_lab_indexbox.png", true, kRowBox, kRowBoxZ, true, boxAt.x, boxAt.y, 332, 86, 0);
    const Vec2 nameAt = inRow(rowWidget, {-205, 52});
    UtilImage::fitTextWidth(
        UtilImage::createUILabelTTF(rowWidget, info->name, kFont, 20, kRowName, kRowName, nameAt.x, nameAt.y, Vec2{0, 0.5f}),
        kNameWidth, kSmallestName);

    // Returning here leaves an owned row without cost pieces, which is why refreshList() passes
    // over such rows.
    if (info->hold != HoldState::NotOwned) {
        const Vec2 stampAt = inRow(rowWidget, {-113, -3});
        UtilImage::createUIImage(rowWidget, "game_ui_retain.png", true, kStamp, kStamp, true, stampAt.x, stampAt.y, 0, 1);
        if (info->hold == HoldState::InUse) addRowButton(rowWidget, 103, "game_ui_select_button.png", nullptr);
        else addRowButton(rowWidget, 103, "game_ui_get_button.png", &LayerUpgrade::clickEnable);
        return;
    }

    for (int k = 0; k < kNeedCount; ++k) {
        const NeedMineral* need = info->needMinerals.get(k);
        // A requirement that is missing or zero leaves its place empty; the others keep theirs and
        // do not close up.
        if (!need || need->amount <= 0) continue;
        const uint8_t opacity = dimmed(UpgradeRules::isShort(*myInfo_, *need));
        const Vec2 iconAt = inRow(rowWidget, kNeedIconAt[k]);
        const Vec2 amountAt = inRow(rowWidget, kNeedAmountAt[k]);
        // Icon k gets tag k + 1 and its amount k + 10, so requirement 2 has 3 and 12.
        // refreshList() looks for the same tags when it dims them.
        UtilImage::createUIImage(rowWidget, UtilImage::resourcePicture(need->resourceId), true, k + 1, k + 1, true, iconAt.x, iconAt.y, 0, 0.5f)
            ->setOpacity(opacity);
        TextAtlas* amount = UtilImage::createAtlasInWidget(rowWidget, "", "fonts/number_mineral.png", 13, 16, k + 10, k + 10,
                                                           amountAt.x, amountAt.y, 1, Vec2{0, 0.5f});
        amount->setOpacity(opacity);
        // The label is made empty and filled here, so that the figure is fitted to the room it
        // has.
        UtilImage::writeCount(amount, need->amount, kNeedAmountWidth, 1);
    }
    const uint8_t coinOpacity = dimmed(UpgradeRules::isCoinShort(*myInfo_, *info));
    const Vec2 coinAt = inRow(rowWidget, {-228, -40});
    const Vec2 priceAt = inRow(rowWidget, {-212, -40});
    UtilImage::createUIImage(rowWidget, "game_ui_coin.png", true, kCoinIcon, kCoinIcon, true, coinAt.x, coinAt.y, 0, 0.5f)
        ->setOpacity(coinOpacity);
    TextAtlas* price = UtilImage::createAtlasInWidget(rowWidget, "", "fonts/coin_number.png", 16, 22, kPriceNumber, kPriceNumber,
                                                      priceAt.x, priceAt.y, 1, Vec2{0, 0.5f});
    price->setOpacity(coinOpacity);
    UtilImage::writeCount(price, info->price, kPriceWidth, 1);
    addRowButton(rowWidget, 104, "game_ui_get_button.png", &LayerUpgrade::clickBuy);
}

void LayerUpgrade::addRowButton(Widget* rowWidget, int caption, const char* picture,
                                void (LayerUpgrade::*handler)(Ref*, TouchEventType)) {
    // The button must be a direct child of the row widget, because rowOfButton() takes the level
    // from the parent's tag.
    const Vec2 at = inRow(rowWidget, {180, 0});
    Button* button = UtilImage::createUIButtonWithText(rowWidget, strings_->getString2(caption), kBoldFont, 22, picture, picture,
                                                       picture, true, kRowButton, kRowButton, at.x, at.y, 0);
    // The in-use row's button only shows the state; it does nothing.
    if (handler)
        button->addTouchEventListener([this, handler](Ref* sender, TouchEventType type) { (this->*handler)(sender, type); });
}

// Changes only the opacity of the costs, so the widgets and the scroll position survive. It does
// not turn a row from unowned to owned; that takes drawRow(), which refreshLevel() calls.
void LayerUpgrade::refreshList(int kind) {
    const int count = static_cast<int>(tableOf(kind).size());
    for (int row = 1; row < count; ++row) {
        const LevelInfo* info = rowInfo(kind, row);
        Widget* rowWidget = getRow(kind, row);
        if (!info || !rowWidget || info->hold != HoldState::NotOwned) continue;
        for (int k = 0; k < kNeedCount; ++k) {
            const NeedMineral* need = info->needMinerals.get(k);
            if (!need || need->amount <= 0) continue;
            const uint8_t opacity = dimmed(UpgradeRules::isShort(*myInfo_, *need));
            // The icon and its figure are dimmed together; a piece that was not drawn is passed
            // over.
            for (int tag : {k + 1, k + 10})
                if (Node* piece = rowWidget->getChildByTag(tag)) piece->setOpacity(opacity);
        }
        const uint8_t coinOpacity = dimmed(UpgradeRules::isCoinShort(*myInfo_, *info));
        for (int tag : {static_cast<int>(kCoinIcon), static_cast<int>(kPriceNumber)})
            if (Node* piece = rowWidget->getChildByTag(tag)) piece->setOpacity(coinOpacity);
    }
}

// The record and the table must be changed before this is called. Going from level 2 to 3 redraws
// row 2 with a switch button and row 3 as the one in use. If the level is not in use, only the
// figures change.
void LayerUpgrade::refreshLevel(int level) {
    // A reference, so that the assignment below updates the stored level; old keeps the value
    // needed to find the row that lost its place.
    int& inUse = inUse_[static_cast<size_t>(selected_)];
    const int old = inUse;
    const LevelInfo* now = rowInfo(selected_, level);
    // The rows' states are the purchase's or the switch's; this only draws them.
    if (now && now->hold == HoldState::InUse) {
        // Row 0 has no widget; a row made in use again stays as it is drawn.
        if (old != level)
            if (Widget* oldRow = old > 0 ? getRow(selected_, old) : nullptr) drawRow(oldRow, selected_, old);
        if (Widget* newRow = getRow(selected_, level)) drawRow(newRow, selected_, level);
        inUse = level;
    }
    // Comes after inUse is set, since setPowerText() may read the level in use through
    // getInUseLevel().
    setPowerText(level);
}

// ---- touches --------------------------------------------------------------------------------

void LayerUpgrade::clickRow(Ref* sender, TouchEventType type) {
    if (type != TouchEventType::Ended) return;
    const auto* rowWidget = dynamic_cast<Node*>(sender);
    if (!rowWidget) return;
    // With a tag base of 20, a bar tagged 23 is row 3.
    const int row = rowWidget->getTag() - description_.rowTagBase;
    traceLine(">>>>>click preview: %d", row);
    // Looking at a row leaves inUse_ alone, so setPowerText() can set the figure in use beside the
    // one looked at.
    preview(row);
    setPowerText(row);
}

int LayerUpgrade::rowOfButton(Ref* sender) const {
    // A row's buttons are redrawn with the row, so the row they stand in is the row they carry.
    const auto* button = dynamic_cast<Node*>(sender);
    // Without a button or a parent the answer is -1, which is no row of the list.
    const Node* rowWidget = button ? button->getParent() : nullptr;
    return rowWidget ? rowWidget->getTag() - description_.rowTagBase : -1;
}

void LayerUpgrade::clickBuy(Ref* sender, TouchEventType type) {
    // busy_ stays set from here until endUpgradeAnimation(), about a second later, so further buy
    // touches during the effect are dropped. A refusal clears it at once.
    if (type != TouchEventType::Ended || busy_) return;
    busy_ = true;
    const UpgradeRules::Line line = lineOf(selected_);
    const UpgradeRules::Purchase bought =
        UpgradeRules::buy(*myInfo_, *levels_, *history_, *labs_, *strings_, line, rowOfButton(sender));
    // A refusal of 0 has no message to show, and the touch then ends without a word.
    if (!bought.done) {
        if (parent_ && bought.refusal != 0) parent_->showMessageInt(bought.refusal);
        busy_ = false;
        return;
    }
    // The purchase is already in the record, so playerLevel() gives the new level. refreshLevel()
    // then redraws the rows concerned, which removes the button that was touched: sender must not
    // be used below this point.
    preview(UpgradeRules::playerLevel(*myInfo_, line));
    refreshLevel(bought.row);
    // The purchase spent coins and minerals, so levels that could be afforded before may now have
    // to be dimmed.
    refreshList(selected_);
    startUpgradeAnimation();
    if (parent_) {
        parent_->refreshCoin();
        parent_->refreshMineralQt();
    }
    rebuildInScene();
    Sound::playEffect("fx/fx_upgrade.mp3");
    report(bought);
}

void LayerUpgrade::clickEnable(Ref* sender, TouchEventType type) {
    if (type != TouchEventType::Ended) return;
    const UpgradeRules::Purchase switched = UpgradeRules::switchTo(*myInfo_, *levels_, lineOf(selected_), rowOfButton(sender));
    // A switch that was not made ends silently, with nothing redrawn or saved.
    if (!switched.done) return;
    // Free and instant: no busy flag, no effect, no coins to redraw.
    Sound::playEffect("fx/fx_upgrade.mp3");
    preview(switched.row);
    refreshLevel(switched.row);
    rebuildInScene();
    report(switched);
}

// The last step of both a purchase and a switch: it announces the achievement, if the result names
// one and the player is signed in, and writes the new state out.
void LayerUpgrade::report(const UpgradeRules::Purchase& done) {
    if (done.achievement && NativeUtils::isSignedIn()) NativeUtils::unlockAchievement(done.achievement);
    // The record first: it takes the owned levels into the same commit.
    myInfo_->saveMyInfo();
    levels_->saveHoldData();
}

void LayerUpgrade::clickSelectType(Ref* sender, TouchEventType type) {
    if (type != TouchEventType::Ended) return;
    const auto* tab = dynamic_cast<Node*>(sender);
    // Without animation the chosen list appears at its resting place at once, while the preview
    // and the tabs stay where they are.
    if (tab) showLayer(true, tab->getTag() - kFirstTab, false);
}

void LayerUpgrade::clickClose(Ref*, TouchEventType type) {
    // closing_ is set by showLayer(false) and cleared by showLayer(true), so a second touch during
    // the slide out neither restarts it nor tells the scene twice.
    if (type != TouchEventType::Ended || closing_) return;
    Sound::playEffect("fx/fx_touch.mp3");
    showLayer(false, selected_, false);
    // The scene set the lock when it opened this screen; whoever closes the screen lifts it.
    static_->isPopupOpen = false;
    if (parent_) parent_->delegateCloseUpgradeView();
}

// ---- the upgrade effect ---------------------------------------------------------------------

void LayerUpgrade::startUpgradeAnimation() {
    // Runs for one second. In the first half the glow fades in, the ring turns once and the count
    // climbs to 100; in the second the ring and the number grow to double size and fade.
    effect_->setVisible(true);
    effect_->setBackGroundColorType(Layout::Background::Solid);
    effect_->setBackGroundColor({0, 0, 0});
    effect_->setBackGroundColorOpacity(125);

    Node* glow = effect_->getChildByTag(kGlow);
    glow->stopAllActions();
    glow->setVisible(true);
    glow->setOpacity(0);
    glow->runAction(Sequence::create({FadeIn::create(0.5), Hide::create()}));

    Node* ring = effect_->getChildByTag(kRing);
    // The last run left the ring at double size and faded out, so its state is put back before it
    // starts again. The number is treated likewise.
    ring->stopAllActions();
    ring->setScale(1);
    ring->setOpacity(255);
    ring->setVisible(true);
    // Two sequences run side by side on the ring: the growing in this one and the fading in the
    // next both begin after 0.5 seconds.
    ring->runAction(Sequence::create({RotateBy::create(0.5, 360), ScaleTo::create(0.5, 2)}));
    ring->runAction(Sequence::create({DelayTime::create(0.5), FadeOut::create(0.5)}));

    auto* number = static_cast<Text*>(effect_->getChildByTag(kCount));
    number->stopAllActions();
    number->setVisible(true);
    number->setOpacity(255);
    number->setScale(1);
    number->setString("0");
    number->runAction(Sequence::create({DelayTime::create(0.5), ScaleTo::create(0.5, 2)}));
    // The end of the whole effect hangs on this sequence. If it were stopped early,
    // endUpgradeAnimation() would not run, and busy_ would go on blocking purchases.
    number->runAction(Sequence::create(
        {DelayTime::create(0.5), FadeOut::create(0.5), Hide::create(), CallFunc::create([this]() { endUpgradeAnimation(); })}));

    // Ten steps of 10 at 0.05 seconds each bring the count to 100 in the 0.5 seconds before the
    // number begins to fade.
    schedule([this](float dt) { upgradeTextStep(dt); }, 0.05f, kCountKey);
}

void LayerUpgrade::upgradeTextStep(float) {
    auto* number = static_cast<Text*>(effect_->getChildByTag(kCount));
    // The label's own text is the counter: 0, 10, 20 and so on to 100. The call that finds 100
    // there stops the schedule, so the text must stay a plain number.
    const int shown = std::atoi(number->getString().c_str());
    if (shown > 99) {
        unschedule(kCountKey);
        return;
    }
    number->setString(Util::itos(shown + 10));
}

void LayerUpgrade::endUpgradeAnimation() {
    effect_->setVisible(false);
    if (parent_) parent_->showMessageInt(UpgradeRules::doneString(lineOf(selected_)));
    // Buying is possible again only from here, after the effect is hidden.
    busy_ = false;
}

// ---- opening and closing --------------------------------------------------------------------

void LayerUpgrade::slide(Node* node, Vec2 to, Vec2 bounce, bool thenEnd) {
    node->stopActionByTag(kSlideAction);
    // The move takes 0.32 seconds and a bounce adds 0.08 out and 0.08 back. The list moves to 408,
    // overshoots to 418 and returns to 408.
    std::vector<RefPtr<Action>> steps{MoveTo::create(0.32, to)};
    if (bounce.x != 0) {
        steps.push_back(MoveBy::create(0.08, bounce));
        steps.push_back(MoveBy::create(0.08, {-bounce.x, -bounce.y}));
    }
    // The bounce also tells the direction: a slide with one is an opening and ends in
    // endShowLayer(), one without is a closing and ends in endShowLayer2(). An opening given no
    // bounce would therefore move the screen away.
    if (thenEnd) {
        if (bounce.x != 0) steps.push_back(CallFunc::create([this]() { endShowLayer(); }));
        else steps.push_back(CallFunc::create([this]() { endShowLayer2(); }));
    }
    auto sequence = Sequence::create(steps);
    sequence->setTag(kSlideAction);
    node->runAction(sequence);
}

void LayerUpgrade::showLayer(bool show, int kind, bool animate) {
    // A kind outside the list falls back to the first one instead of indexing past the panels.
    if (kind < 0 || kind >= static_cast<int>(listPanels_.size())) kind = 0;
    Layout* panel = listPanels_[static_cast<size_t>(kind)];
    if (show) {
        closing_ = false;
        open_ = true;
        // Undoes endShowLayer2(), which parked the whole layer below the screen.
        setPositionY(0);
        closePanel_->setVisible(true);
        for (Layout* other : listPanels_) {
            // A slide left over from a closing would otherwise carry the panel away again after it
            // has been placed.
            other->stopActionByTag(kSlideAction);
            other->setVisible(other == panel);
            other->setPosition(animate || other != panel ? kListAwayX : kListRestX, 0);
        }
        // Coins and minerals may have changed since the list was last seen, so the costs are
        // dimmed anew.
        refreshList(kind);
        // Reopening after a close needs the animation: only these slides bring the preview back,
        // and only their end shows the tabs.
        if (animate) {
            slide(panel, {kListRestX, 0}, {10, 0}, true);
            slide(preview_, {0, 3}, {-10, 0}, true);
        }
        Sound::playEffect("fx/fx_upop.mp3");
    } else {
        closing_ = true;
        open_ = false;
        for (Layout* each : listPanels_) {
            each->stopActionByTag(kSlideAction);
            // Puts the lists at rest even if an opening was still under way, so the slide out
            // starts from the same place each time.
            each->setPosition(kListRestX, 0);
        }
        closePanel_->setVisible(false);
        tabBar_->setVisible(false);
        // Only the preview's slide reports the end, so the layer is parked once. The list's slide
        // takes the same 0.32 seconds and is finished along with it.
        slide(preview_, {-preview_->getContentSize().width, 0}, {}, true);
        slide(panel, {960, 0}, {}, false);
    }
    selectType(kind);
    if (show) {
        // The level is read from the record again in case it changed while the screen was closed,
        // and stored before setPowerText(), which may ask for it.
        inUse_[static_cast<size_t>(kind)] = UpgradeRules::playerLevel(*myInfo_, lineOf(kind));
        setPowerText(inUse_[static_cast<size_t>(kind)]);
    }
}

void LayerUpgrade::selectType(int kind) {
    // Reselecting the current kind changes nothing, so a single tab keeps its look through every
    // opening and closing.
    if (kind == selected_) return;
    if (auto* old = dynamic_cast<Widget*>(tabBar_->getChildByTag(kFirstTab + selected_))) old->setBright(true);
    if (auto* now = dynamic_cast<Widget*>(tabBar_->getChildByTag(kFirstTab + kind))) now->setBright(false);
    selected_ = kind;
}

// An animated opening calls this twice, once for the list and once for the preview; whatever is
// added here has to bear that.
void LayerUpgrade::endShowLayer() { tabBar_->setVisible(true); }

// The layer is moved out of the 640 high screen and not removed, so its lists stay built for the
// next showLayer(true).
void LayerUpgrade::endShowLayer2() { setPositionY(-960); }
