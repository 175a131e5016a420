// The host application as the desktop runner plays it: a games-service sign-in switch and a stand-in video-ad network.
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
// play. Purchases are not answered.
class DesktopHost final : public GameServiceHost {
public:
    enum class Ads { Ready, None, Fail };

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

    bool callStatic(const HostCall& call, bool* returned) override;

    static constexpr float kLoadSeconds = 1.0f;
    static constexpr float kPlaySeconds = 3.0f;
    // Above every pop-up of the game: the ad covers the whole screen, as a device's would.
    static constexpr int kAdZ = 50000;

private:
    bool answerAdCall(const HostCall& call);
    void playAd();
    void endAd();

    bool signedIn_ = false;
    Ads ads_ = Ads::Ready;
    // The timers' owner; never in a scene, so no scene change takes the answers away.
    eng::RefPtr<eng::Node> timers_;
    eng::RefPtr<eng::Node> adScreen_;
};
