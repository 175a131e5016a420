// The player's side of one quest of the chain: where it stands and what has been counted for it.
#include "player/MyQuest.h"

// Out of line so the record's virtual destructor is emitted in one place.
MyQuest::~MyQuest() = default;
