// StripPainter: draws the cells '0'..'9' of one digit strip from a font file.
#pragma once

#include "StripManifest.h"

#include <string>
#include <vector>

namespace digits {

// The text labels index cells from '0'; ten cells in one row is all a number needs.
constexpr char kFirstChar = '0';
constexpr int kCells = 10;

// Straight (not premultiplied) alpha, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class StripPainter {
public:
    explicit StripPainter(std::string fontDir) : fontDir_(std::move(fontDir)) {}

    // False with `error` naming the strip when the font is missing or the digits cannot fit.
    // TTF_Init must have been called.
    bool paint(const StripSpec& spec, Picture& out, std::string& error);

    // What the last paint settled on, for the log.
    int pointSize() const { return pointSize_; }
    int digitHeight() const { return digitHeight_; }

private:
    std::string fontDir_;
    int pointSize_ = 0;
    int digitHeight_ = 0;
};

} // namespace digits
