// Sprite: a node that draws one picture, from a file or from a sprite-sheet frame.
#pragma once

#include "engine/Node.h"
#include "engine/SpriteFrameCache.h"

#include <string>

namespace eng {

struct TextureInfo;

class Sprite : public Node {
public:
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);

    const char* kind() const override { return "Sprite"; }
    std::string describe() const override { return pictureName_; }

    // Shows the whole picture file; its size becomes the content size.
    void setTexture(const std::string& file);
    // Shows a sheet frame; an unknown frame shows a placeholder of the frame's name.
    void setSpriteFrame(const std::string& frameName);
    // The same with the frame already found in the sheets and what the texture cache says of its
    // picture: a frame animation finds its frames once rather than by name at every change.
    void setSpriteFrame(const std::string& frameName, const SpriteFrame& frame, const TextureInfo& picture);

    const std::string& getPictureName() const { return pictureName_; }
    // Picture file and rectangle to draw; an empty texture means "placeholder".
    const SpriteFrame& getFrame() const { return frame_; }
    bool isPlaceholder() const { return !frame_.exists; }
    bool isFromSheet() const { return fromSheet_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

protected:
    Sprite() = default;

private:
    std::string pictureName_;
    SpriteFrame frame_;
    bool fromSheet_ = false;
    bool flipX_ = false, flipY_ = false;
};

} // namespace eng
