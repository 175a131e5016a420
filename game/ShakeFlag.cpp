// isGShake: the mining screen's one-shake-per-event flag, shared by the event layer and the drill panel's cube.
#include "game/ShakeFlag.h"

unsigned char isGShake = 0;
