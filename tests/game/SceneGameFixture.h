// A launched game (shipped content, a new player's record) in which tests build and drive the mining screen.
#pragma once

#include "ScreenFixture.h"

#include "game/SceneGame.h"
#include "widgets/LayerExit.h"
#include "widgets/LayerUI.h"

// The mining screen over a launched-game fixture: the plain one, or one that builds another screen
// as well (the centre's tests go from one to the other).
template <class Launched>
class WithMiningScreen : public Launched {
protected:
    ~WithMiningScreen() override { ISEXIT = false; }

    // Builds the screen as the map would open it and enters it.
    SceneGame* enter() { return this->template enterScene<SceneGame>(&game); }
    // Frames until the drill-ship has landed (its landing animation lasts 1.5 s); false if it never does.
    bool land() {
        for (int i = 0; i < 200; ++i) {
            this->director.stepFrame();
            if (game && game->getLayerUI() && game->getLayerUI()->getButton(SceneGame::kMapButton) &&
                game->getLayerUI()->getButton(SceneGame::kMapButton)->isVisible())
                return true;
        }
        return false;
    }

    SceneGame* game = nullptr;
};

using SceneGameTest = WithMiningScreen<ScreenTest>;
