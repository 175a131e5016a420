// The mineral stock of one planet, by resource id.
#include "player/MyPlanetResource.h"

#include "core/Amount.h"

// Sums and ranks the minerals by scanning the map on each call, so no stored total can go stale.
MyPlanetResource::~MyPlanetResource() = default;

int64_t MyPlanetResource::totalQt() const {
    int64_t total = 0;
    for (const auto& [id, resource] : resources) total = Amount::add(total, resource->qt);
    return total;
}

int MyPlanetResource::maxResourceID() const {
    int best = 0;
    int64_t most = 0;
    bool any = false;
    for (const auto& [id, resource] : resources) {
        // `any` lets the first entry win even at zero stock, where `qt > most` alone would fail.
        if (!any || resource->qt > most) {
            best = id;
            most = resource->qt;
            any = true;
        }
    }
    return best;
}
