// ImageView: a widget showing one picture, optionally stretched as a nine-slice.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class ImageView : public Widget {
public:
    static RefPtr<ImageView> create();
    static RefPtr<ImageView> create(const std::string& picture, bool fromSheet = false);
    const char* kind() const override { return "ImageView"; }
    std::string describe() const override { return picture_; }

    void loadTexture(const std::string& picture, bool fromSheet = false);
    const std::string& getPicture() const { return picture_; }
    bool isFromSheet() const { return fromSheet_; }
    // Turning it off gives the picture its own size back.
    void setScale9Enabled(bool e);
    bool isScale9Enabled() const { return scale9_; }

protected:
    ImageView();

private:
    std::string picture_;
    bool fromSheet_ = false;
    bool scale9_ = false;
};

} // namespace eng
