// SheetPacker: lays the frames of one sprite sheet out on a texture and writes its frame list.
#pragma once

#include "Image.h"

#include <string>
#include <vector>

namespace art {

struct Frame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

class SheetPacker {
public:
    void add(const std::string& name, const Image& picture);

    // Rows of frames, tallest first, two transparent pixels apart so no frame bleeds into the next
    // when drawn scaled. Pictures with the same pixels share one place. The texture's width is the
    // power of two (up to 4096) that leaves the least of it empty.
    bool pack(Image& texture, std::vector<Frame>& frames, std::string& error) const;

    // The sheet description the engine reads: {"texture": ..., "frames": {name: [x, y, w, h]}}, names sorted.
    static std::string describe(const std::string& texture, std::vector<Frame> frames);

private:
    struct Entry {
        std::string name;
        Image picture;
    };
    std::vector<Entry> entries_;
};

} // namespace art
