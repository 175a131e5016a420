// TextureCache: what the engine knows of each picture file (where it is, how big it is), loaded once.
#include "engine/TextureCache.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"

#include <cstdint>
#include <cstdio>

namespace eng {

bool TextureCache::readPngSize(const std::vector<unsigned char>& b, int* width, int* height) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24) return false;
    for (int i = 0; i < 8; ++i)
        if (b[static_cast<size_t>(i)] != sig[i]) return false;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    // In unsigned arithmetic: a header claiming 2^31 pixels or more must not overflow the shift.
    auto be32 = [&](size_t o) {
        return (uint32_t{b[o]} << 24) | (uint32_t{b[o + 1]} << 16) | (uint32_t{b[o + 2]} << 8) | uint32_t{b[o + 3]};
    };
    const uint32_t w = be32(16);
    const uint32_t h = be32(20);
    // A PNG may not be wider or taller than 2^31 - 1 pixels.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

const TextureInfo& TextureCache::get(const std::string& name) {
    auto it = infos_.find(name);
    if (it != infos_.end()) return it->second;
    TextureInfo info;
    info.name = name;
    FileUtils& files = Director::get().getFileUtils();
    info.path = name.empty() ? std::string() : files.fullPathForFilename(name);
    int w = 0, h = 0;
    if (!info.path.empty() && readPngSize(files.getDataFromFile(info.path), &w, &h)) {
        info.exists = true;
        info.width = w;
        info.height = h;
    } else {
        info.path.clear();
        Size s{kDefaultPlaceholderSize, kDefaultPlaceholderSize};
        placeholderSize(name, &s);
        info.width = static_cast<int>(s.width);
        info.height = static_cast<int>(s.height);
    }
    return infos_.emplace(name, std::move(info)).first->second;
}

void TextureCache::setPlaceholderSize(const std::string& name, Size size) {
    placeholders_[name] = size;
    infos_.erase(name);
}

bool TextureCache::placeholderSize(const std::string& name, Size* out) const {
    auto it = placeholders_.find(name);
    if (it == placeholders_.end()) return false;
    *out = it->second;
    return true;
}

void TextureCache::purge() {
    infos_.clear();
    ++version_;
}

} // namespace eng
