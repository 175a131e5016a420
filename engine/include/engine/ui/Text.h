// Text: a TrueType text label (font file, size, alignment, optional text area, colour).
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Text : public Widget {
public:
    static RefPtr<Text> create();
    static RefPtr<Text> create(const std::string& text, const std::string& font, float size);
    const char* kind() const override { return "Text"; }
    std::string describe() const override { return font_; }

    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& f);
    const std::string& getFontName() const { return font_; }
    void setFontSize(float s);
    float getFontSize() const { return size_; }
    void setTextHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    TextHAlignment getTextHorizontalAlignment() const { return hAlign_; }
    void setTextVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
    TextVAlignment getTextVerticalAlignment() const { return vAlign_; }
    // An area with both sides non-zero fixes the content size and wraps lines inside it.
    void setTextAreaSize(Size s);
    Size getTextAreaSize() const { return area_; }
    // The text colour; Node::setColor tints the same way.
    void setTextColor(Color3B c) { setColor(c); }

protected:
    Text();

private:
    std::string text_, font_;
    float size_ = 20;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size area_;
    void relayout();
};

} // namespace eng
