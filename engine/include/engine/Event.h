// Event: the input records handed to listeners (touches, keys, accelerometer readings).
#pragma once

#include "engine/Geometry.h"

namespace eng {

struct Touch {
    int id = 0;
    Vec2 location;         // design space
    Vec2 previousLocation;
    Vec2 startLocation;
};

enum class KeyCode { Back, Menu, Other };

struct Acceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

enum class TouchEventType { Began, Moved, Ended, Canceled };

} // namespace eng
