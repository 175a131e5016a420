// isGShake: the mining screen's one-shake-per-event flag, shared by the event layer and the drill panel's cube.
#pragma once

// Set by the first shake answered during an event (and by touching the cube), cleared whenever an
// event ends, so that one event takes at most one shake. Its own header, so that the cube can set
// it without the drill panel knowing the event layer.
extern unsigned char isGShake;
