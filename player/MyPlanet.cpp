// How deep the drill has gone on one planet.
#include "player/MyPlanet.h"

// Out of line so the record's virtual destructor is emitted in one place.
MyPlanet::~MyPlanet() = default;
