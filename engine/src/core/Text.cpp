// Text: a TrueType text label (font file, size, alignment, optional text area, colour).
#include "engine/ui/Text.h"

#include "engine/Director.h"

#include <algorithm>

namespace eng {

RefPtr<Text> Text::create() { return RefPtr<Text>(new Text()); }

// Fills the fields directly rather than through the setters, so the three new values cost one
// relayout together instead of one each.
RefPtr<Text> Text::create(const std::string& text, const std::string& font, float size) {
    RefPtr<Text> t(new Text());
    t->text_ = text;
    t->font_ = font;
    t->size_ = size;
    t->relayout();
    return t;
}

Text::Text() { relayout(); }

void Text::setString(const std::string& s) {
    text_ = s;
    relayout();
}

void Text::setFontName(const std::string& f) {
    font_ = f;
    relayout();
}

void Text::setFontSize(float s) {
    size_ = s;
    relayout();
}

void Text::setTextAreaSize(Size s) {
    area_ = s;
    relayout();
}

void Text::relayout() {
    // Both sides must be positive for the area to fix the size; with only one set, the area is
    // ignored and the text is measured.
    if (area_.width > 0 && area_.height > 0) {
        setContentSize(area_);
        return;
    }
    const Director& d = Director::get();
    float width = 0, lineHeight = 0;
    size_t lines = 0;
    size_t start = 0;
    // Runs once even for empty text, and a trailing newline counts: "a\n" measures "a" and then an
    // empty second line.
    while (true) {
        const size_t end = text_.find('\n', start);
        const Size s = d.measureText(text_.substr(start, end == std::string::npos ? std::string::npos : end - start), font_, size_);
        width = std::max(width, s.width);
        lineHeight = std::max(lineHeight, s.height);
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Each line gets the tallest line's height, so heights 20 and 24 give 48, not 44.
    setContentSize({width, lineHeight * static_cast<float>(lines)});
}

} // namespace eng
