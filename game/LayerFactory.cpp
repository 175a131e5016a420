// LayerFactory: the mineral panel of the mining screen: production timer, stock list, locks, gauge and sale.
#include "game/LayerFactory.h"

#include "core/GameIds.h"
#include "core/ScrollBar.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/EventData.h"
#include "data/FactoryData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/ResourceData.h"
#include "data/StorageData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "player/SaleRules.h"

#include "engine/Action.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <cstdio>
#include <string>

using namespace eng;

namespace {

// Produces minerals for the current planet and shows its stock in a panel that slides in from the
// right edge. The constructor builds the widgets, arms a repeating timer and draws the gauge. When
// a timer step makes something, it rewrites that mineral's count, flashes its frame, redraws the
// gauge and arms the timer afresh. A sale goes through MiningRules' sibling SaleRules, then
// rewrites all the counts and the same gauge. Widgets are mostly found by tag, and the scene
// routes touches by those tags too, so the numbers must agree on both sides.
const char* const kStepKey = "factoryStep";
// Action tags, so that a new slide or blink can stop the running one of its own kind without
// touching other actions on the node.
constexpr int kSlideAction = 7001;
constexpr int kBlinkAction = 7002;

// Widget tags inside the grid: each resource id k owns k + these.
constexpr int kButtonBase = 10;
constexpr int kHighlightBase = 30;
constexpr int kPictureBase = 40;
constexpr int kLockBase = 60;
constexpr int kLabelBase = 80;

// Tags in the panel layout.
constexpr int kTapBar = 1;
constexpr int kSellPicture = 100;
constexpr int kFullAnimation = 101;
// The scene compares touched tags with 102 and 115 through constants of its own, so a change here
// or to the close button's tag has to be made there as well.
constexpr int kSellArea = 102;
constexpr int kPercentNumber = 105;
constexpr int kPercentSign = 106;
constexpr int kCloseButton = 115;
// The same number as the first mineral button, which does no harm: getChildByTag is asked on
// different parents, the panel's group for this one and the list's inner container for the
// buttons.
constexpr int kTabLayout = 10;
constexpr int kScrollView = 2;
// This child is not made here. The scene adds it to the group, and mineralToCoin() skips the
// animation when it is absent.
constexpr int kCoinAnimation = 5000;


// Quantities past five digits would run into the neighbouring column at full size.
// A slot's count is written on the strip along its bottom (58 wide, rounded), smaller as it grows.
constexpr float kQuantityWidth = 48;

void writeQuantity(TextAtlas* label, int64_t qt) {
    UtilImage::writeCount(label, qt, kQuantityWidth, 1);
}

// Two columns: even ids stand on the left at 61, odd ids on the right at 137.
float columnX(int id) { return id % 2 == 0 ? 61.0f : 137.0f; }
// The integer division puts ids in pairs on one row, 72 apart and going down. With top 661, id 5
// lands at 661 - 72 * 2 = 517.
float rowY(int id, float top) { return top - 72.0f * static_cast<float>(id / 2); }


}  // namespace

RefPtr<LayerFactory> LayerFactory::create(int workerAmount) {
    RefPtr<LayerFactory> layer(new LayerFactory(workerAmount));
    return layer;
}

// The amplifiers, the refinery and the planet are read through myInfo_, and members are
// initialised in the order the class declares them, so myInfo_ must stay declared before those
// four.
LayerFactory::LayerFactory(int workerAmount)
    : strings_(Singleton<GlobalString>::instance()),
      myInfo_(Singleton<MyInfoData>::instance()),
      resources_(Singleton<ResourceData>::instance()),
      factory_(Singleton<FactoryData>::instance()),
      storage_(Singleton<StorageData>::instance()),
      events_(Singleton<EventData>::instance()),
      labs_(Singleton<LabData>::instance()),
      factoryAmp_(myInfo_->getLabData(Research::FactoryAmplifier)),
      cargoAmp_(myInfo_->getLabData(Research::CargoAmplifier)),
      refinery_(myInfo_->getLabData(Research::Refinery)),
      planet_(myInfo_->getPlanetInfo(myInfo_->info.planet)),
      workerAmount_(workerAmount) {
    // Has to come first: setStoragePercent() uses the gauge widgets without testing them, and the
    // refinery badge is added to the panel built here.
    build();
    armTimer();
    setStoragePercent();
    if (SaleRules::isRefineryOn(refinery_.get())) setResourceRefinery();
}

// Two lookups, the planet's stock and then the mineral in it, and either may find nothing. Callers
// must test the result, as buildGrid() and showLock() do.
MyResource* LayerFactory::resourceOf(int id) const {
    const MyPlanetResource* stock = myInfo_->info.planetResources.get(myInfo_->info.planet);
    return stock ? stock->resources.get(id) : nullptr;
}

// Widgets are created into the tree by tag first, and the ones a production step needs are
// collected into members at the end. The lookups therefore have to stay below the calls that
// create their targets.
void LayerFactory::build() {
    group_ = TouchGroup::create();
    group_->setContentSize({kPanelWidth, kPanelHeight});
    group_->setPosition(kRestX, kRestY);
    addChild(group_, 0, 0);

    panel_ = UtilImage::createLayout(group_, 0, 0, 0, 0, kPanelWidth, kPanelHeight, false, true);
    tabLayout_ = UtilImage::createLayout(group_, kTabLayout, kTabLayout, 0, 0, kPanelWidth, kPanelHeight, false, true);
    UtilImage::createUIButton(tabLayout_, "game_ui_tapbutton.png", "", "", true, kCloseButton, kCloseButton, 12, 301, 0);

    UtilImage::createUIImage(panel_, "mineral_mineral_tap_bar.png", true, kTapBar, kTapBar, true, 100, 287, 0, 1);

    scroll_ = ScrollView::create();
    scroll_->setDirection(ScrollDirection::Vertical);
    scroll_->setBounceEnabled(true);
    scroll_->setAnchorPoint({0, 0});
    scroll_->setPosition(0, 100);
    scroll_->setSize({200, 455});
    // The list is 700 tall behind a window of 455, so 245 of it is scrolled out of view. Nine rows
    // of 72 fit: the first sits at 661 and the last, ids 16 and 17, at 661 - 8 * 72 = 85.
    scroll_->setInnerContainerSize({200, 700});
    panel_->addChild(scroll_, kScrollView, kScrollView);
    buildGrid();
    // Row 0 has the highest y, so the list must start at its top to show the first minerals.
    scroll_->jumpToTop();
    scrollBar_ = ScrollBar::creatScrollbar(scroll_, -4, "scroll_bg.png", "scroll_track.png");
    // Above the list's backdrop, which would otherwise cover the bar at the panel's right edge.
    if (scrollBar_) scrollBar_->setLocalZOrder(kScrollView + 1);
    scroll_->addEventListener([this](Ref*, ScrollEventType) { scrollEvent(); });

    UtilImage::createUIImage(panel_, "mineral_big_button00.png", true, kSellPicture, kSellPicture, true, 104.5f, 57, 0, 1);

    // Not among the files the title preloads: the panel is the only screen that shows it.
    UtilImage::loadImageByPlist("box_ani0");
    ArmatureDataManager& armatures = Director::get().getArmatureDataManager();
    // The manager belongs to the Director and outlives this panel, so on a later visit the data
    // may be loaded already.
    if (!armatures.getArmatureData("box_ani")) armatures.addArmatureFileInfo("box_ani.ExportJson");
    fullAnimation_ = Armature::create("box_ani");
    fullAnimation_->getAnimation()->play("ani01");
    fullAnimation_->setPosition(104.5f, 57);
    // Shares its place with the sell picture and the percentage. setStoragePercent() shows either
    // this or those.
    fullAnimation_->setVisible(false);
    panel_->addChild(fullAnimation_, kFullAnimation, kFullAnimation);

    UtilImage::createAtlas(panel_, "0", "fonts/drill_number.png", 20, 29, kPercentNumber, kPercentNumber, 104.5f, 57, 1);
    UtilImage::createUIImage(panel_, "mineral_percent.png", true, kPercentSign, kPercentSign, true, 104.5f, 57, 0, 1);
    // The sale's touch target is a layout of its own, which setStoragePercent() leaves alone, so
    // selling works both while the percentage shows and while the full animation does.
    UtilImage::createLayout(panel_, kSellArea, kSellArea, 27, 22, 181, 78, true, true);

    Node* inner = scroll_->getInnerContainer();
    for (int id = 0; id < kResourceCount; ++id) {
        // An entry is added for each id even when the lookup gives null, which keeps the vector
        // index equal to the mineral id. factoryStep() tests the entry before using it.
        labels_.emplace_back(dynamic_cast<TextAtlas*>(inner->getChildByTag(id + kLabelBase)));
        highlights_.emplace_back(inner->getChildByTag(id + kHighlightBase));
    }
    sellPicture_ = panel_->getChildByTag(kSellPicture);
    percentNumber_ = dynamic_cast<TextAtlas*>(panel_->getChildByTag(kPercentNumber));
    percentSign_ = panel_->getChildByTag(kPercentSign);
}

// A mineral with no stock entry is drawn all the same, with count 0 and no lock, so each id has
// its widgets and later updates need not create one.
void LayerFactory::buildGrid() {
    Node* inner = scroll_->getInnerContainer();
    for (int id = 0; id < kResourceCount; ++id) {
        const float x = columnX(id);
        // Rounds the id down to the even one of its row: 13 gives 12 and takes the other box, 11
        // gives 10 and does not.
        const bool rareRow = (id / 2) * 2 >= 12;
        const MyResource* stock = resourceOf(id);
        const int64_t qt = stock ? stock->qt : 0;
        const bool locked = stock && stock->locked == 1;

        UtilImage::createUIButton(inner, rareRow ? "mineral_mineral_box02.png" : "mineral_mineral_box00.png", "", "", true,
                                  id + kButtonBase, id + kButtonBase, x, rowY(id, 661), 0);
        UtilImage::createUIImage(inner, "mineral_mineral_box01.png", true, id + kHighlightBase, id + kHighlightBase, false, x,
                                 rowY(id, 661), 0, 1);
        UtilImage::createUIImage(inner, UtilImage::resourcePicture(id), true, id + kPictureBase, id + kPictureBase, true, x, rowY(id, 667), 0, 1);
        // Created with empty text because the scale depends on the count; writeQuantity() sets
        // both together.
        writeQuantity(UtilImage::createAtlas(inner, "", "fonts/number_mineral.png", 13, 16, id + kLabelBase, id + kLabelBase, x,
                                             rowY(id, 637), 1),
                      qt);
        // The lock picture is made for unlocked minerals too, only hidden, so showLock() has
        // nothing to do but switch its visibility.
        UtilImage::createUIImage(inner, "mineral_lock.png", true, id + kLockBase, id + kLockBase, locked, x - 19, rowY(id, 677),
                                 0, 1);
    }
}

// One listener serves all the touchable parts, and the receiver tells them apart by the sender's
// tag. It reaches only widgets that exist when it is called.
void LayerFactory::setTouchListener(const Widget::TouchCallback& listener) {
    if (auto* close = dynamic_cast<Widget*>(tabLayout_->getChildByTag(kCloseButton))) close->addTouchEventListener(listener);
    if (auto* sell = dynamic_cast<Widget*>(panel_->getChildByTag(kSellArea))) sell->addTouchEventListener(listener);
    Node* inner = scroll_->getInnerContainer();
    for (int id = 0; id < kResourceCount; ++id) {
        if (auto* button = dynamic_cast<Widget*>(inner->getChildByTag(id + kButtonBase))) button->addTouchEventListener(listener);
    }
}

// Shown, the group goes to 960 - (200 - 3) = 763; hidden, it returns to 960. Only opening plays a
// sound here, as the scene's close handler plays its own.
void LayerFactory::showLayer(bool show) {
    // Moving to the rest positions, not by a distance, so a second call before the first slide
    // ends cannot push the panel off its place.
    const float x = show ? kRestX - (kPanelWidth - 3) : kRestX;
    if (show) Sound::playEffect("fx/fx_drillrectouch.mp3");
    // Two slides running at once would both set the position in each frame, so the old one is
    // stopped first.
    group_->stopActionByTag(kSlideAction);
    RefPtr<Action> slide = MoveTo::create(0.2, {x, kRestY});
    slide->setTag(kSlideAction);
    group_->runAction(slide.get());
}

// The interval is worked out afresh at each call, and factoryStep() calls this after each step
// that made something. An upgrade or a change of the amplifier thus reaches the timer with the
// next mineral made, not at once.
void LayerFactory::armTimer() {
    const float interval = MiningRules::productionInterval(*myInfo_, *factory_, factoryAmp_.get());
    interval_ = interval;
    // Scheduling the key again replaces the running timer; the key is made once, not per step.
    static const std::string key = kStepKey;
    schedule([this](float dt) { factoryStep(dt); }, interval, key);
}

// The stock changes first, inside produce(), and the label then reads the total back, so the panel
// shows what is held and keeps no count of its own.
void LayerFactory::factoryStep(float) {
    // Nothing made (a broken drill, a full stock) leaves the timer as it is, so production
    // resumes on its own.
    const int id = MiningRules::produce(*myInfo_, *resources_, *storage_, *events_, cargoAmp_.get(),
                                        planet_ ? planet_->meter : 0, workerAmount_);
    if (id < 0) return;

    const int64_t qt = myInfo_->getResourceQt(myInfo_->info.planet, id);
    if (TextAtlas* label = labels_[static_cast<size_t>(id)].get()) writeQuantity(label, qt);
    if (Node* highlight = highlights_[static_cast<size_t>(id)].get()) {
        // The same action object is run again at each step, so it must not still be running on the
        // frame when it restarts.
        highlight->stopActionByTag(kBlinkAction);
        highlight->setVisible(true);
        // Sized at the first mineral made; after that each blink is built when its id first comes
        // up and is kept for reuse.
        if (blinks_.empty()) blinks_.resize(kResourceCount);
        RefPtr<Action>& blink = blinks_[static_cast<size_t>(id)];
        if (!blink) {
            blink = Sequence::create({DelayTime::create(0.05), CallFunc::create(&LayerFactory::buttonEndBlink)});
            blink->setTag(kBlinkAction);
        }
        highlight->runAction(blink.get());
    }
    setStoragePercent();
    armTimer();
}

void LayerFactory::buttonEndBlink(Node* node) {
    if (node) node->setVisible(false);
}

// Not a plain redraw: at 100 percent and above, each call also plays the sound and adds a history
// line. Besides production and sales, the scene calls it when the cargo amplifier starts or begins
// to cool.
void LayerFactory::setStoragePercent() {
    const int percent = MiningRules::fillPercent(*myInfo_, *storage_, cargoAmp_.get());

    Node* sellPicture = sellPicture_.get();
    TextAtlas* number = percentNumber_.get();
    Node* sign = percentSign_.get();
    const bool full = percent > 99;
    sellPicture->setVisible(!full);
    fullAnimation_->setVisible(full);
    number->setVisible(!full);
    sign->setVisible(!full);
    if (full) {
        Sound::playEffect("fx/fx_recfull.mp3");
        const char* planetName = strings_->getString(10 + myInfo_->info.planet);
        const std::string text = Util::format(strings_->getString(318), planetName);
        Singleton<HistoryData>::instance()->addHistory(text.c_str(), 0, 0);
        // Leaving here keeps the hidden number's text and shownPercent_ in agreement, so the test
        // below still holds once the stock drops under 100.
        return;
    }
    if (percent != shownPercent_) {
        number->setString(Util::itos(percent));
        shownPercent_ = percent;
    }
    // Measured after the text is set, since the number's width depends on its digits. With a sign
    // 20 wide and a number 40 wide, the number goes to 104.5 - 10 = 94.5 and the sign to 94.5 + 20
    // + 15 = 129.5.
    const float signWidth = sign->getContentSize().width * sign->getScaleX();
    const float numberWidth = number->getContentSize().width * number->getScaleX();
    number->setPosition(104.5f - signWidth / 2, 57);
    sign->setPosition(number->getPositionX() + numberWidth / 2 + 15, 57);
}

// Rewrites the counts of all minerals from the save, for changes that may touch several at once,
// such as a sale. A production step updates its one label instead.
void LayerFactory::refreshMineralQt() {
    Node* inner = scroll_->getInnerContainer();
    const int planet = myInfo_->info.planet;
    for (int id = 0; id < kResourceCount; ++id) {
        if (auto* label = dynamic_cast<TextAtlas*>(inner->getChildByTag(id + kLabelBase)))
            writeQuantity(label, myInfo_->getResourceQt(planet, id));
    }
    setStoragePercent();
}

// An id outside the grid is ignored. A mineral without a stock entry gives the touch sound but has
// nothing to lock; otherwise switchLock() returns the new state, which the mark then shows.
void LayerFactory::showLock(int id) {
    if (id < 0 || id >= kResourceCount) return;
    Sound::playEffect("fx/fx_rectouch.mp3");
    if (!resourceOf(id)) return;
    const bool locked = MiningRules::switchLock(*myInfo_, id);
    if (Node* mark = scroll_->getInnerContainer()->getChildByTag(id + kLockBase)) mark->setVisible(locked);
}

int LayerFactory::refineryMultiplier() const { return SaleRules::refineryMultiplier(refinery_.get(), *labs_); }

// Sells through SaleRules and stops there when nothing was sold: no sound, no history line and no
// save. The coin display belongs to the scene, which refreshes it after this returns.
void LayerFactory::mineralToCoin() {
    const SaleRules::Sale sale = SaleRules::sellPlanet(*myInfo_, *resources_, refineryMultiplier());
    if (sale.sold == 0) return;

    if (auto* coin = dynamic_cast<Armature*>(group_->getChildByTag(kCoinAnimation))) {
        coin->setVisible(true);
        coin->getAnimation()->play("ani00");
    }
    refreshMineralQt();
    Sound::playEffect("fx/fx_coin.mp3");
    const std::string text = Util::format(strings_->getString(300), static_cast<long long>(sale.coins));
    Singleton<HistoryData>::instance()->addHistory(text.c_str(), 1, sale.coins);
    // Saved at once, so the stock given up and the coins gained for it are written together.
    myInfo_->saveMyInfo();
}

void LayerFactory::setResourceRefinery() {
    // Built once; the constructor and a later switch-on must not stack two badges.
    if (panel_->getChildByTag(108)) return;
    UtilImage::createUIImage(panel_, "labb_twice01.png", true, 108, 108, true, 150, 80, 0, 1);
    ImageView* star = UtilImage::createUIImage(panel_, "labb_twice00.png", true, 109, 109, true, 185, 80, 0, 1);
    UtilImage::createUIImage(panel_, "labb_twice03.png", true, 110, 110, true, 143, 80, 0, 1);
    UtilImage::createUIImage(panel_, "labb_twice02.png", true, 111, 111, true, 165, 80, 0, 1);
    // A full turn takes 8 * 0.25 = 2 seconds, while the pulse below repeats every half second. One
    // changes the rotation and the other the scale, so both can run on the star.
    star->runAction(RepeatForever::create(RotateBy::create(0.25, 45)));
    star->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.25, 1.2f), ScaleTo::create(0.25, 1.0f)})));
    UtilImage::createAtlas(panel_, Util::itos(refineryMultiplier()), "fonts/twice_number.png", 21, 23, 112, 112, 185, 80, 1);
}

void LayerFactory::scrollEvent() {
    if (scrollBar_) scrollBar_->setBarRefresh();
}
