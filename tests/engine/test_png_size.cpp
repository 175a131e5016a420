// The size a picture file claims in its header, read without trusting it.
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The 24 bytes of a PNG's signature and header chunk that give its size.
std::vector<unsigned char> pngHeader(uint32_t width, uint32_t height) {
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
    return b;
}

TEST(PngSizeTest, HeadersOfEverySizeReadWithoutOverflow) {
    struct Case {
        uint32_t width, height;
        bool ok;
    };
    const Case cases[] = {{64, 32, true}, {0x7fffffff, 1, true}, {0x80000000u, 1, false}, {1, 0xffffffffu, false}, {0, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        int width = -1, height = -1;
        EXPECT_EQ(eng::TextureCache::readPngSize(pngHeader(c.width, c.height), &width, &height), c.ok);
        if (c.ok) {
            EXPECT_EQ(width, static_cast<int>(c.width));
            EXPECT_EQ(height, static_cast<int>(c.height));
        }
    }
}

}  // namespace
