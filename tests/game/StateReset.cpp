// StateReset: every singleton and global of the layers a test program links, back to its first-use state.
#include "StateReset.h"

// The build says which layers the program links (tests/CMakeLists.txt), one flag each.
#if BEDROCKLY_TESTS_REACH_APP
#include "app/GameReset.h"
#else
#include "core/CoreReset.h"
#if BEDROCKLY_TESTS_REACH_DATA
#include "data/TableReset.h"
#endif
#if BEDROCKLY_TESTS_REACH_PLAYER
#include "player/RecordReset.h"
#endif
#if BEDROCKLY_TESTS_REACH_WIDGETS
#include "widgets/LayerExit.h"
#endif
#if BEDROCKLY_TESTS_REACH_GAME
#include "game/ShakeFlag.h"
#endif
#endif

// Each layer's reset, from the top down: the records' slots leave the save set, which the core's
// reset drops after them.
void resetTestState() {
#if BEDROCKLY_TESTS_REACH_APP
    resetGameState();
#else
#if BEDROCKLY_TESTS_REACH_DATA
    resetTables();
#endif
#if BEDROCKLY_TESTS_REACH_PLAYER
    resetRecords();
#endif
    resetCoreState();
#if BEDROCKLY_TESTS_REACH_WIDGETS
    ISEXIT = false;
#endif
#if BEDROCKLY_TESTS_REACH_GAME
    isGShake = 0;
#endif
#endif
}
