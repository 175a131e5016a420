// Scale9Sprite: a picture stretched to a size with its corners kept and its edges and centre stretched.
#include "engine/ui/Scale9Sprite.h"

#include "engine/ui/Widget.h"

namespace eng {

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& picture, bool fromSheet) {
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    s->picture_ = picture;
    s->fromSheet_ = fromSheet;
    s->original_ = pictureSize(picture, fromSheet);
    s->setContentSize(s->original_);
    return s;
}

} // namespace eng
