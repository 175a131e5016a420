// The player's currencies, current parts and planet, and each planet's factory, cargo and stock.
#include "player/MyInfo.h"

// Out of line so the dictionary of stocks is built and torn down in one place.
MyInfo::MyInfo() = default;
MyInfo::~MyInfo() = default;
