// The mining screen launched headless with its three upgrade pop-ups, driven through touches on their tags.
#pragma once

#include "SceneGameFixture.h"

#include "bridge/GameServiceHost.h"
#include "player/UpgradeRules.h"

#include <string>
#include <vector>

class LayerUpgrade;
class LevelInfo;

namespace eng {
class Button;
}

// Signed in, and keeps every unlock it is asked for.
class UnlockRecorder final : public GameServiceHost {
public:
    bool callStatic(const HostCall& call, bool* returned) override;
    int unlocks(const std::string& id) const;
    std::vector<std::string> unlocked;
};

class UpgradeScreenTest : public SceneGameTest {
protected:
    UpgradeScreenTest();
    ~UpgradeScreenTest() override;

    // Which pop-up a line is bought on, the touch area that opens it, and its kind there.
    struct Screen {
        int area;
        int layerTag;
        int kind;
    };
    static Screen screenOf(UpgradeRules::Line line);

    // Enters and lands, opens the line's pop-up on its tab and waits for the slide to settle.
    LayerUpgrade* open(UpgradeRules::Line line);
    LayerUpgrade* screen(UpgradeRules::Line line) const;
    LevelInfo& row(UpgradeRules::Line line, int r) const;
    // Coins and the current planet's stock exactly what the row asks, nothing more.
    void payableExactly(const LevelInfo& info) const;
    // Scrolls the row into its list's view and returns its tag-19 button.
    eng::Button* rowButton(UpgradeRules::Line line, int r) const;
    void tapRow(UpgradeRules::Line line, int r);
    void buy(UpgradeRules::Line line, int r);
    // Buys, waits for the effect to end and touches its message away.
    void buyAndWait(UpgradeRules::Line line, int r);
    // More coins and minerals than any row asks, on that planet.
    void plenty(int planet) const;
    // The text of the newest message pop-up, or "" when none is up.
    std::string message() const;
    std::string text(int stringNo) const;
    // A second launch over the same settings store and folder, as the next run of the game.
    void relaunch();

    UnlockRecorder host;
};
