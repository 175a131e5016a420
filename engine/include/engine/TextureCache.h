// TextureCache: what the engine knows of each picture file (where it is, how big it is), loaded once.
#pragma once

#include "engine/Geometry.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct TextureInfo {
    std::string name;   // as asked for
    std::string path;   // full path, empty when the file does not exist
    int width = 0;
    int height = 0;
    bool exists = false;
};

class TextureCache {
public:
    // Missing pictures get this size, unless a placeholder size was given for the name.
    static constexpr int kDefaultPlaceholderSize = 64;

    const TextureInfo& get(const std::string& name);
    // Lets placeholder art keep the size the real picture will have, so layouts and hit
    // areas do not change when art arrives.
    void setPlaceholderSize(const std::string& name, Size size);
    bool placeholderSize(const std::string& name, Size* out) const;
    void purge();
    size_t size() const { return infos_.size(); }
    // Moves when a purge drops what `get` returned; an entry stays in place until then.
    uint64_t version() const { return version_; }

    // Reads the width and height from a PNG header; false when the bytes are not a PNG.
    static bool readPngSize(const std::vector<unsigned char>& bytes, int* width, int* height);

private:
    uint64_t version_ = 0;
    std::unordered_map<std::string, TextureInfo> infos_;
    std::unordered_map<std::string, Size> placeholders_;
};

} // namespace eng
