// Sprite: a node that draws one picture, from a file or from a sprite-sheet frame.
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace eng {

RefPtr<Sprite> Sprite::create() { return RefPtr<Sprite>(new Sprite()); }

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> s(new Sprite());
    s->setTexture(file);
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<Sprite> s(new Sprite());
    s->setSpriteFrame(frameName);
    return s;
}

void Sprite::setTexture(const std::string& file) {
    const TextureInfo& info = Director::get().getTextureCache().get(file);
    pictureName_ = file;
    fromSheet_ = false;
    if (info.exists) frame_.texture = info.path;
    else frame_.texture.clear();
    frame_.rect = Rect(0, 0, static_cast<float>(info.width), static_cast<float>(info.height));
    frame_.exists = info.exists;
    setContentSize(frame_.rect.size);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    Director& d = Director::get();
    if (const SpriteFrame* f = d.getSpriteFrameCache().getSpriteFrame(frameName)) {
        setSpriteFrame(frameName, *f, d.getTextureCache().get(f->texture));
        return;
    }
    pictureName_ = frameName;
    fromSheet_ = true;
    // Not in any loaded sheet: a placeholder of the size the art will have, if known.
    Size s{TextureCache::kDefaultPlaceholderSize, TextureCache::kDefaultPlaceholderSize};
    d.getTextureCache().placeholderSize(frameName, &s);
    frame_.texture.clear();
    frame_.rect = Rect(0, 0, s.width, s.height);
    frame_.exists = false;
    setContentSize(frame_.rect.size);
}

void Sprite::setSpriteFrame(const std::string& frameName, const SpriteFrame& frame, const TextureInfo& picture) {
    // Assigning in place keeps the strings' storage: frame animations change frames every few
    // frames and must not allocate.
    pictureName_ = frameName;
    fromSheet_ = true;
    frame_.rect = frame.rect;
    if (picture.exists) frame_.texture = picture.path;
    else frame_.texture.clear();
    frame_.exists = picture.exists;
    setContentSize(frame_.rect.size);
}

} // namespace eng
