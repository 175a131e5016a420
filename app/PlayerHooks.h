// PlayerHooks: plugs the player record, the owned-level save and the history into the launch and saves.
#pragma once

#include "app/AppDelegate.h"

// Fills the launch's read steps: the player record, the owned-level save and the history.
void addPlayerHooks(AppHooks& hooks);
// Fills the three saves run at background and exit. Kept apart so that tools and tests which
// launch only to get a loaded game do not write when their application object goes.
void addPlayerSaveHooks(AppHooks& hooks);
