// One place that puts every game singleton and process-wide global back to its first-use state.
#include "app/GameReset.h"

#include "core/CoreReset.h"
#include "data/TableReset.h"
#include "game/ShakeFlag.h"
#include "player/RecordReset.h"
#include "widgets/LayerExit.h"

void resetGameState() {
    resetTables();
    resetRecords();
    resetCoreState();
    ISEXIT = false;
    isGShake = 0;
}
