// The host application as the desktop runner plays it: a games-service sign-in switch, a stand-in video-ad network and a stand-in store.
#include "app/DesktopHost.h"

#include "bridge/NativeUtils.h"
#include "bridge/OrinaxNative.h"
#include "core/UtilImage.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchGroup.h"

#include <string_view>

namespace {

// Answers the calls the game makes on two host classes, without any real service behind them.
// callStatic picks the class first and then the method; sign-in queries and score reports are
// settled on the spot, while purchases and ads are split off to helpers. Those helpers return at
// once and leave a one-shot timer that later calls OrinaxNative's receive functions, so the game
// sees the answer arrive after its request has returned. The timers all hang on one node owned by
// this object, and that node must be running before they can fire.
constexpr const char* kLoadKey = "desktop-ad-load";
constexpr const char* kPlayKey = "desktop-ad-play";
constexpr const char* kStoreKey = "desktop-store";
constexpr const char* kBuySignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

}  // namespace

DesktopHost::DesktopHost() : timers_(eng::Node::create()) {}

DesktopHost::~DesktopHost() {
    // The pending play timer captures this object, so it has to be dropped before the members go.
    // The director is asked for through current() and tested, since it may no longer exist at this
    // point.
    if (eng::Director* director = eng::Director::current()) director->getScheduler().unscheduleAll(timers_.get());
    // Balances the onEnter of startTimers, which never ran if no purchase or ad call needed a
    // timer.
    if (timers_->isRunning()) timers_->onExit();
    // The scene holds its own reference to the ad, so releasing ours alone would leave it on
    // screen.
    if (adScreen_) adScreen_->removeFromParent();
}

// On unknown text `out` keeps its old value, so a caller's default survives a false result.
bool DesktopHost::parseAds(const std::string& text, Ads* out) {
    if (text == "ready") *out = Ads::Ready;
    else if (text == "none") *out = Ads::None;
    else if (text == "fail") *out = Ads::Fail;
    else return false;
    return true;
}

bool DesktopHost::parseStore(const std::string& text, Store* out) {
    if (text == "ok") *out = Store::Ok;
    else if (text == "fail") *out = Store::Fail;
    else if (text == "cancel") *out = Store::Cancel;
    else if (text == "none") *out = Store::None;
    else return false;
    return true;
}

// True means the call was answered, false that this host has no such method. Name and signature
// must both match for the games-service class. `returned` may be null and is written only by
// isSignedIn.
bool DesktopHost::callStatic(const HostCall& call, bool* returned) {
    if (call.classPath == OrinaxNative::kHostClass)
        return call.method == "nativeBuyItem" ? answerPurchase(call) : answerAdCall(call);
    if (call.classPath != NativeUtils::kHostClass) return false;
    const std::string_view method = call.method;
    const std::string_view signature = call.signature;
    if (method == "isSignedIn" && signature == "()Z") {
        if (returned) *returned = signedIn_;
        return true;
    }
    if (method == "unlockAchievement" && signature == "(Ljava/lang/String;)V") {
        eng::traceLine("games service: unlock %s", call.text.c_str());
        return true;
    }
    if (method == "incrementAchievement" && signature == "(Ljava/lang/String;I)V") {
        eng::traceLine("games service: increment %s by %lld", call.text.c_str(), static_cast<long long>(call.number));
        return true;
    }
    if (method == "submitScore" && signature == "(Ljava/lang/String;J)V") {
        eng::traceLine("games service: score %s %lld", call.text.c_str(), static_cast<long long>(call.number));
        return true;
    }
    // Present but without effect here: the sign-in state is the runner's, and there are no screens.
    if (signature == "()V" && (method == "gameServicesSignIn" || method == "gameServicesSignOut" ||
                               method == "showAchievements" || method == "showLeaderboards"))
        return true;
    return method == "showLeaderboard" && signature == "(Ljava/lang/String;)V";
}

void DesktopHost::startTimers() {
    // Timers tick only on a running node; this one runs outside every scene, from the first call.
    if (!timers_->isRunning()) timers_->onEnter();
}

bool DesktopHost::answerPurchase(const HostCall& call) {
    // A different parameter list counts as a different method, and the caller is told there is
    // none.
    if (call.signature != kBuySignature) return false;
    // The text is the product id, the store key and the extra, one a line; the key is never logged.
    const std::string product = call.text.substr(0, call.text.find('\n'));
    eng::traceLine("store: purchase of %s requested", product.c_str());
    // Still true: the method exists, but no timer is set, so the game waits without a result.
    if (store_ == Store::None) return true;
    startTimers();
    int status = 1;
    std::string message;
    if (store_ == Store::Fail) {
        status = 0;
        message = kStoreRefusal;
    } else if (store_ == Store::Cancel) {
        status = kStoreCancelled;
    }
    // Status and message are captured by value because the locals are gone when the timer fires.
    // With Store::Cancel, for example, the game gets type 0, status 2 and an empty message after
    // kStoreSeconds.
    eng::Director::get().getScheduler().schedule(
        timers_.get(), kStoreKey,
        [status, message](float) {
            eng::traceLine("store: answered status %d", status);
            OrinaxNative::receivePaymentMessage(0, status, message);
        },
        0, 0, kStoreSeconds);
    return true;
}

bool DesktopHost::answerAdCall(const HostCall& call) {
    if (call.signature != "()V") return false;
    startTimers();
    eng::Scheduler& scheduler = eng::Director::get().getScheduler();
    if (call.method == "nativeGetVad") {
        eng::traceLine("ads: load requested");
        // Only Ads::None fails here. Ads::Fail reports a loaded ad, so that its failure shows up
        // at the play request instead.
        const int answer = ads_ == Ads::None ? OrinaxNative::kAdNotReady : OrinaxNative::kAdReady;
        scheduler.schedule(
            timers_.get(), kLoadKey, [answer](float) { OrinaxNative::receiveVunAdComplet(answer, 0, ""); }, 0, 0,
            kLoadSeconds);
        return true;
    }
    if (call.method == "nativeShowVad") {
        eng::traceLine("ads: play requested");
        if (ads_ != Ads::Ready) {
            // Both texts are literals, so the bare pointer captured below stays valid until the
            // timer fires.
            const char* why = ads_ == Ads::None ? "No video is loaded." : "The video could not be played.";
            scheduler.schedule(
                timers_.get(), kPlayKey,
                [why](float) { OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdFailed, 0, why); }, 0, 0, kLoadSeconds);
            return true;
        }
        playAd();
        // Set even when playAd found no scene to draw on, so the game still gets its answer.
        scheduler.schedule(timers_.get(), kPlayKey, [this](float) { endAd(); }, 0, 0, kPlaySeconds);
        return true;
    }
    return false;
}

void DesktopHost::playAd() {
    eng::Scene* scene = eng::Director::get().getRunningScene();
    if (!scene) return;
    // A second play request while an ad is up replaces the screen rather than stacking another
    // that endAd could not reach.
    if (adScreen_) adScreen_->removeFromParent();
    adScreen_ = eng::Layer::create();
    auto group = eng::TouchGroup::create();
    adScreen_->addChild(group, 0, 0);
    // Touch-enabled: nothing of the game can be touched while the video plays.
    eng::Layout* screen = UtilImage::createLayout(group.get(), 0, 0, 0, 0, 960, 640, true, true);
    screen->setBackGroundColorType(eng::Layout::Background::Solid);
    screen->setBackGroundColor({20, 24, 48});
    screen->setBackGroundColorOpacity(255);
    UtilImage::createUILabelTTF(screen, "VIDEO AD", "fonts/NanumGothicExtraBold.ttf", 48, 1, 1, 480, 350);
    UtilImage::createUILabelTTF(screen, "a stand-in video of the desktop build", "fonts/NanumGothic.ttf", 22, 2, 2, 480,
                                290);
    scene->addChild(adScreen_, kAdZ, kAdZ);
}

void DesktopHost::endAd() {
    // The screen goes before the game hears the result, so whatever the game does in response
    // happens without the ad on top.
    if (adScreen_) adScreen_->removeFromParent();
    adScreen_ = nullptr;
    eng::traceLine("ads: watched to the end");
    OrinaxNative::receiveVunAdComplet(OrinaxNative::kAdWatched, 0, "");
}
