// The host application as the desktop runner plays it: a games-service sign-in switch, a stand-in video-ad network and a stand-in store.
#pragma once

#include "bridge/GameServiceHost.h"

#include "engine/Node.h"

#include <string>

// Answers for the games-service class, every method the game calls on it: the runner sets the
// switch from --signed-in, and achievements and scores become one log line each, so scripts can
// see what a device would have sent (the service's screens are not shown: there is no service).
//
// It also answers the ad calls of the game's host class as a small ad network would, after a
// delay and on the main thread, through the same entry the device host uses: a load request is
// answered about a second later, a play request shows a full-screen "ad" for about three seconds
// and then reports it watched. --ads none never has an ad; --ads fail loads one that will not
// play.
//
// Purchases are answered as a store would, about a second after the request and through the
// device host's entry: --store ok sells (type 0, status 1), fail refuses with the store's own
// text (status 0), cancel reports the player's cancelling (status 2, no text), and none never
// answers, as a host without a store.
class DesktopHost final : public GameServiceHost {
public:
    enum class Ads { Ready, None, Fail };
    enum class Store { Ok, Fail, Cancel, None };

    DesktopHost();
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }
    bool signedIn() const { return signedIn_; }
    void setAds(Ads ads) { ads_ = ads; }
    Ads ads() const { return ads_; }
    // "ready", "none" or "fail"; false for anything else.
    static bool parseAds(const std::string& text, Ads* out);
    void setStore(Store store) { store_ = store; }
    Store store() const { return store_; }
    // "ok", "fail", "cancel" or "none"; false for anything else.
    static bool parseStore(const std::string& text, Store* out);

    bool callStatic(const HostCall& call, bool* returned) override;

    static constexpr float kLoadSeconds = 1.0f;
    static constexpr float kPlaySeconds = 3.0f;
    static constexpr float kStoreSeconds = 1.0f;
    static constexpr int kStoreCancelled = 2;
    static constexpr const char* kStoreRefusal = "The store declined the payment.";
    // Above every pop-up of the game: the ad covers the whole screen, as a device's would.
    static constexpr int kAdZ = 50000;

private:
    bool answerAdCall(const HostCall& call);
    bool answerPurchase(const HostCall& call);
    void startTimers();
    void playAd();
    void endAd();

    bool signedIn_ = false;
    Ads ads_ = Ads::Ready;
    Store store_ = Store::Ok;
    // The timers' owner; never in a scene, so no scene change takes the answers away.
    eng::RefPtr<eng::Node> timers_;
    eng::RefPtr<eng::Node> adScreen_;
};
