// TextAtlas: a number label drawn from a strip of equal character cells in one picture.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class TextAtlas : public Widget {
public:
    static RefPtr<TextAtlas> create();
    // The strip's first cell shows `startChar`; the next cells the following characters.
    static RefPtr<TextAtlas> create(const std::string& text, const std::string& charMap, int itemWidth, int itemHeight,
                                    char startChar = '0');
    const char* kind() const override { return "TextAtlas"; }
    std::string describe() const override { return charMap_; }

    void setProperty(const std::string& text, const std::string& charMap, int itemWidth, int itemHeight, char startChar);
    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    const std::string& getCharMap() const { return charMap_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    char getStartChar() const { return startChar_; }
    // Cell index of a character in the strip; -1 for characters the strip does not hold.
    int cellIndex(char c) const;

protected:
    TextAtlas();

private:
    std::string text_, charMap_;
    int itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = '0';
};

} // namespace eng
