// buyPop: the dialog that buys one star pack through the device's store, waits for the store's answer and credits the stars.
#include "center/buyPop.h"

#include "config/HostConfig.h"

#include "bridge/NativeUtils.h"
#include "bridge/OrinaxNative.h"
#include "bridge/OrinaxNativeData.h"
#include "core/Singleton.h"
#include "core/Sound.h"
#include "core/Util.h"
#include "core/UtilImage.h"
#include "data/GlobalString.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"
#include "widgets/LayerExit.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

#include <array>

namespace {

constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
constexpr const char* kAchievementFirstPack = HostConfig::GS_ID_25;
constexpr const char* kAnswerKey = "buy-answer";
constexpr const char* kWaitKey = "buy-wait";
// The store's answer is acted on a moment later, out of the host's call into the game.
constexpr float kAnswerDelay = 0.01f;
// The history line was a fixed buffer of 100 characters; a longer translation is cut, not spilled.
constexpr size_t kHistoryBytes = 99;

constexpr std::array<StarPack, buyPop::kPacks> kPackTable = {{
    {"drill_star_1", 1000, 511, 506, 501},
    {"drill_star_2", 3000, 512, 507, 502},
    {"drill_star_3", 6000, 513, 508, 503},
    {"drill_star_4", 12000, 514, 509, 504},
    {"drill_star_5", 25000, 515, 510, 505},
}};

// Cut at a character's start, so a Korean text never ends in half a letter.
std::string clipUtf8(std::string text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

eng::RefPtr<eng::MenuItemSprite> item(const std::string& normal, const std::string& pressed, int tag, float x, float y,
                                      eng::MenuItemSprite::Callback cb) {
    auto made = eng::MenuItemSprite::create(eng::Sprite::create(normal), eng::Sprite::create(pressed), std::move(cb));
    made->setTag(tag);
    made->setPosition(x, y);
    return made;
}

}  // namespace

const StarPack* buyPop::pack(int index) {
    return index >= 0 && index < kPacks ? &kPackTable[static_cast<size_t>(index)] : nullptr;
}

eng::RefPtr<buyPop> buyPop::create(int index) {
    if (!pack(index)) return nullptr;
    return eng::RefPtr<buyPop>(new buyPop(index));
}

buyPop::buyPop(int index)
    : index_(index), strings_(Singleton<GlobalString>::instance()), myInfo_(Singleton<MyInfoData>::instance()) {
    eng::Director::get().getNotificationCenter().addObserver(this, OrinaxNative::kPaymentNotification,
                                                             [this](eng::Ref* o) { receiveBuy(o); });
    loadIni();
}

buyPop::~buyPop() {
    if (eng::Director* director = eng::Director::current())
        director->getNotificationCenter().removeObserver(this, OrinaxNative::kPaymentNotification);
}

void buyPop::loadIni() {
    auto group = eng::TouchGroup::create();
    addChild(group, kGroupTag, kGroupTag);
    // Takes every touch the menu leaves, so the shop's buttons under the dialog stay out of reach.
    UtilImage::createShadeBoard(group.get(), kShadeTag, 125);
    UtilImage::createImage(this, "images/buy/img_ui_shop_bg0.png", kBackTag, kBackTag, 480, 320, 1, true);

    auto menu = eng::Menu::create();
    menu_ = menu.get();
    menu_->setPosition(0, 0);
    menu_->setTouchPriority(kMenuPriority);
    menu_->setSwallowTouches(true);
    addChild(menu, kMenuTag, kMenuTag);

    auto close = item("images/buy/img_ui_shop_bt2_0.png", "images/buy/img_ui_shop_bt2_1.png", kCloseTag, 659, 412,
                      [this](eng::Ref* s) { clickClose(s); });
    auto buy = item("images/buy/img_ui_shop_bt1_0.png", "images/buy/img_ui_shop_bt1_1.png", kBuyTag, 409, 174,
                    [this](eng::Ref* s) { clickBuy(s); });
    auto ok = item("images/buy/img_ui_shop_bt3_0.png", "images/buy/img_ui_shop_bt3_1.png", kOkTag, 480, 174,
                   [this](eng::Ref* s) { clickOK(s); });
    // The price the shop's row showed goes on the button too, beside its star: the player pays
    // with this touch.
    UtilImage::createUILabelTTF(buy.get(), strings_->getString(pack(index_)->label), kBoldFont, 26, kPriceTag, 1, 112, 31);
    ok->setAnchorPoint({0.5f, 0});
    ok->setVisible(false);
    close_ = close.get();
    buy_ = buy.get();
    ok_ = ok.get();
    menu_->addChild(close);
    menu_->addChild(buy);
    menu_->addChild(ok);

    label_ = UtilImage::createUILabelTTF(this, Util::replaceAll(strings_->getString(pack(index_)->offer), "|n", "\n"),
                                         kBoldFont, 33, kLabelTag, 100, 480, 320);
    label_->setTextAreaSize({406, 150});
    label_->setTextHorizontalAlignment(eng::TextHAlignment::Center);
    label_->setTextVerticalAlignment(eng::TextVAlignment::Center);

    auto ring = eng::ProgressTimer::create(eng::Sprite::create("images/img_ui_rank_alrm2.png"));
    ring_ = ring.get();
    ring_->setType(eng::ProgressTimer::Type::Radial);
    ring_->setPercentage(0);
    ring_->setPosition(480, 320);
    ring_->setVisible(false);
    ring_->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ProgressTo::create(1.0, 100), eng::ProgressTo::create(0, 0)})));
    addChild(ring, kRingTag, kRingTag);
}

void buyPop::clickBuy(eng::Ref*) {
    // The menu hears touches before every touch group, the exit prompt's too: while the prompt is
    // up, a touch where an item lies under it is not meant for the dialog.
    if (LayerExit::isOpen() || state_ != State::Offer) return;
    Sound::playEffect("fx/fx_touch.mp3");
    // Waiting before the request goes out: a host may answer inside the call. Only the buy item goes
    // deaf: a store that never answers must not keep the player before the ring, so the close
    // stays, and the wait has an end of its own.
    state_ = State::Waiting;
    buy_->setEnabled(false);
    // The ring alone says what happens now; the question comes back answered.
    label_->setVisible(false);
    ring_->setVisible(true);
    scheduleOnce([this](float) { endWait(); }, kStoreWaitSeconds, kWaitKey);
    OrinaxNative::payment(pack(index_)->productId, "");
}

void buyPop::endWait() {
    if (state_ != State::Waiting) return;
    eng::logLine("store: no answer in %.0f s; the purchase ends as cancelled", static_cast<double>(kStoreWaitSeconds));
    state_ = State::Answered;
    showAnswered();
    message_ = strings_->getString(kStringFailed);
    paymentErr();
}

void buyPop::showAnswered() {
    ring_->setVisible(false);
    label_->setVisible(true);
    buy_->setVisible(false);
    ok_->setVisible(true);
}

void buyPop::receiveBuy(eng::Ref* object) {
    const auto* data = dynamic_cast<const OrinaxNativeData*>(object);
    // One answer per request: a repeated or unasked-for answer changes nothing.
    if (!data || state_ != State::Waiting) return;
    state_ = State::Answered;
    unschedule(kWaitKey);
    showAnswered();
    message_.clear();
    if (data->type == 0 && data->status == 1) {
        scheduleOnce([this](float) { paymentResult(); }, kAnswerDelay, kAnswerKey);
        return;
    }
    // A record of another type says nothing the dialog understands; it ends as a failure rather
    // than leaving the player before a dialog that no longer listens.
    const bool hostText = data->type == 0 && data->status == 0 && !data->message.empty();
    message_ = hostText ? data->message : std::string(strings_->getString(kStringFailed));
    scheduleOnce([this](float) { paymentErr(); }, kAnswerDelay, kAnswerKey);
}

void buyPop::paymentResult() {
    state_ = State::Result;
    buy_->setEnabled(true);
    const StarPack& bought = *pack(index_);
    label_->setString(Util::replaceAll(strings_->getString(bought.success), "|n", "\n"));
    myInfo_->addStar(bought.stars);
    historyText_ = clipUtf8(Util::format(strings_->getString(kStringHistory), bought.stars), kHistoryBytes);
    // Logged before the save, which writes the history with the record: the entry is kept with the stars.
    Singleton<HistoryData>::instance()->addHistory(historyText_.c_str(), kHistoryKind, bought.stars);
    myInfo_->saveMyInfo();
    if (index_ == 0 && NativeUtils::isSignedIn()) NativeUtils::unlockAchievement(kAchievementFirstPack);
}

void buyPop::paymentErr() {
    state_ = State::Result;
    buy_->setEnabled(true);
    label_->setString(message_);
}

void buyPop::clickOK(eng::Ref*) {
    if (!LayerExit::isOpen() && state_ == State::Result) close();
}

void buyPop::clickClose(eng::Ref*) {
    // While the store has not answered the player may give up waiting; an answer after that finds
    // no dialog and pays nothing.
    if (!LayerExit::isOpen() && state_ != State::Answered) close();
}

void buyPop::close() {
    Sound::playEffect("fx/fx_touch.mp3");
    // The shop turns this into the star refresh of the screen under it, once the dialog is gone.
    eng::RefPtr<buyPop> self(this);
    removeFromParent();
    eng::Director::get().getNotificationCenter().postNotification(kBuyNotification, nullptr);
}
