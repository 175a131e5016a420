// One mineral's stock on one planet, and whether the player keeps it out of sales.
#include "player/MyResource.h"

// Out of line so the record's virtual destructor is emitted in one place.
MyResource::~MyResource() = default;
