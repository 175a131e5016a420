// PngFile: writes a picture as a small PNG: a palette when it has 256 colours or fewer, else full colour.
#pragma once

#include "Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

class PngFile {
public:
    // Indexed (1, 2, 4 or 8 bits) with a transparency table when the colours fit in a palette,
    // otherwise RGB or RGBA; the bytes depend on nothing but the pixels.
    static bool encode(const Image& image, std::vector<uint8_t>& out, std::string& error);
    static bool write(const Image& image, const std::string& path, std::string& error);
};

} // namespace art
