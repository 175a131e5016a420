// The mineral stock of one planet, by resource id.
#pragma once

#include "core/IntMap.h"
#include "player/MyResource.h"

#include "engine/Ref.h"

#include <cstdint>

class MyPlanetResource : public eng::Ref {
public:
    ~MyPlanetResource() override;

    // Every mineral's qt added up, in 64 bits: the storage in use.
    int64_t totalQt() const;
    // The id holding the most; a later id must hold strictly more to win, so ties and an empty
    // stock give the lowest id (0 when there is nothing at all).
    int maxResourceID() const;

    IntMap<MyResource> resources;
};
