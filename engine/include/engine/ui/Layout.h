// Layout: a rectangular widget container with an optional background colour and clipping.
#pragma once

#include "engine/ui/Widget.h"

namespace eng {

class Layout : public Widget {
public:
    static RefPtr<Layout> create();
    const char* kind() const override { return "Layout"; }

    enum class Background { None, Solid };
    void setBackGroundColorType(Background b) { background_ = b; }
    Background getBackGroundColorType() const { return background_; }
    void setBackGroundColor(Color3B c) { bgColor_ = c; }
    Color3B getBackGroundColor() const { return bgColor_; }
    void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
    // Children are drawn and touchable only inside the layout's rectangle.
    void setClippingEnabled(bool c) { clipping_ = c; }
    bool isClippingEnabled() const { return clipping_; }

protected:
    Layout();

private:
    Background background_ = Background::None;
    Color3B bgColor_{0, 0, 0};
    uint8_t bgOpacity_ = 255;
    bool clipping_ = false;
};

} // namespace eng
