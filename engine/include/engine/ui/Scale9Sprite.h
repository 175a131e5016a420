// Scale9Sprite: a picture stretched to a size with its corners kept and its edges and centre stretched.
#pragma once

#include "engine/Node.h"

#include <string>

namespace eng {

class Scale9Sprite : public Node {
public:
    static RefPtr<Scale9Sprite> create(const std::string& picture, bool fromSheet = false);
    const char* kind() const override { return "Scale9Sprite"; }
    std::string describe() const override { return picture_; }

    void setPreferredSize(Size s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    // Insets in the picture's pixels; zero means a third of each side.
    void setCapInsets(Rect r) { insets_ = r; }
    Rect getCapInsets() const { return insets_; }
    const std::string& getPicture() const { return picture_; }
    bool isFromSheet() const { return fromSheet_; }
    Size getOriginalSize() const { return original_; }

protected:
    Scale9Sprite() = default;

private:
    std::string picture_;
    bool fromSheet_ = false;
    Rect insets_;
    Size original_;
};

} // namespace eng
