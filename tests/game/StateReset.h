// StateReset: every singleton and global of the layers a test program links, back to its first-use state.
#pragma once

// Each test starts from the state of a new process. A test program links only the layers it
// tests, so this resets those and no more; the program of the application resets through the
// application's own resetGameState() (app/GameReset.h), which knows every layer.
void resetTestState();
