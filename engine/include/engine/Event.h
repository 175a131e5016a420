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

// Told of every input the director hands to the running scene, in the order it comes, whoever sent
// it (the window, a script, a tool): what a session recorder needs to play it again.
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void touch(TouchEventType type, int id, Vec2 design) = 0;
    virtual void key(KeyCode key, bool pressed) = 0;
    virtual void acceleration(const Acceleration& a) = 0;
};

} // namespace eng
