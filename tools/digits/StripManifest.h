// StripManifest: reads the list of digit strips to draw, one strip a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace digits {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// How one strip looks. Every length is in the strip's own pixels.
struct StripSpec {
    std::string file;       // written under the output folder, e.g. "coin_number.png"
    int cellWidth = 0;
    int cellHeight = 0;
    std::string font;       // a file in the fonts folder
    int pointSize = 0;      // 0: the largest size whose digits, outline and shadow fit the cell
    Rgba fillTop, fillBottom; // a vertical gradient over the digits' ink; equal for a flat fill
    Rgba outline;
    float outlineWidth = 0;
    Rgba shadow;
    int shadowX = 0, shadowY = 0; // y grows downwards, as in the picture; (0, 0) is no shadow
    int line = 0;           // where the manifest says so, for messages
};

class StripManifest {
public:
    // False with `error` set as "FILE:LINE: what" on the first bad line.
    bool load(const std::string& path, std::string& error);
    // The same from text already in memory; `name` stands for the file in messages.
    bool parse(const std::string& text, const std::string& name, std::string& error);

    const std::vector<StripSpec>& strips() const { return strips_; }

private:
    std::vector<StripSpec> strips_;
};

} // namespace digits
