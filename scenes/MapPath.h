// MapPath: the one road the title and the prologue take to the planet map.
#pragma once

#include <functional>

class MapPath {
public:
    // Asks for the map; the change happens at the next frame, through the in-between screen.
    static void request() {
        if (open) open();
    }

    // The map screen when the build has one. Until then the run ends there (the desktop runner
    // points it at the mining scene instead); tests put a stand-in here.
    static std::function<void()> open;
};
