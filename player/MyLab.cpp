// The player's side of one lab research: bought or not, its step, its stack and its timers.
#include "player/MyLab.h"

// Out of line so the record's virtual destructor is emitted in one place.
MyLab::~MyLab() = default;
