// TextAtlas: a number label drawn from a strip of equal character cells in one picture.
#include "engine/ui/TextAtlas.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace eng {

RefPtr<TextAtlas> TextAtlas::create() { return RefPtr<TextAtlas>(new TextAtlas()); }

RefPtr<TextAtlas> TextAtlas::create(const std::string& text, const std::string& charMap, int itemWidth, int itemHeight,
                                    char startChar) {
    RefPtr<TextAtlas> a(new TextAtlas());
    a->setProperty(text, charMap, itemWidth, itemHeight, startChar);
    return a;
}

TextAtlas::TextAtlas() = default;

void TextAtlas::setProperty(const std::string& text, const std::string& charMap, int itemWidth, int itemHeight,
                            char startChar) {
    charMap_ = charMap;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    setString(text);
}

void TextAtlas::setString(const std::string& s) {
    text_ = s;
    setContentSize({static_cast<float>(text_.size()) * static_cast<float>(itemWidth_), static_cast<float>(itemHeight_)});
}

int TextAtlas::cellIndex(char c) const {
    const int index = static_cast<unsigned char>(c) - static_cast<unsigned char>(startChar_);
    if (index < 0) return -1;
    const TextureInfo& info = Director::get().getTextureCache().get(charMap_);
    // Without the strip we cannot count its cells; anything in the ASCII range is drawable
    // as a placeholder, so a missing picture does not also blank the digits.
    const int cells = info.exists ? (itemWidth_ > 0 ? info.width / itemWidth_ : 0)
                                  : 128 - static_cast<unsigned char>(startChar_);
    return index < cells ? index : -1;
}

} // namespace eng
