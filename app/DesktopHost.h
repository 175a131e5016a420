// The games service as the desktop runner plays it: a sign-in switch and a log of what reaches it.
#pragma once

#include "bridge/GameServiceHost.h"

// Answers for the games-service class only, every method the game calls on it. The runner sets
// the switch from --signed-in; achievements and scores become one log line each, so scripts can
// see what a device would have sent. The screens are not shown: there is no service behind them.
class DesktopHost final : public GameServiceHost {
public:
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }
    bool signedIn() const { return signedIn_; }

    bool callStatic(const HostCall& call, bool* returned) override;

private:
    bool signedIn_ = false;
};
