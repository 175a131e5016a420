// Palette: reduces a picture to a given number of colours, so a large backdrop fits in a palette PNG.
#pragma once

#include "Image.h"

namespace art {

class Palette {
public:
    // Median cut over the colours as they are counted in the picture, then every pixel takes the
    // nearest of them. Full transparency stays a colour of its own. A picture with no more
    // colours than that is left as it is.
    static void reduce(Image& image, int colours);
};

} // namespace art
