// SpriteFrameCache: named rectangles of sprite sheets, loaded from a sheet description file.
#pragma once

#include "engine/Geometry.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace eng {

struct SpriteFrame {
    std::string texture;  // picture file of the sheet
    Rect rect;            // in the picture's pixels, origin top-left
    bool exists = false;  // false: no sheet had it; drawn as a placeholder
};

// Sheet description ("NAME.plist"), a JSON object:
//   { "texture": "NAME.png", "frames": { "frame.png": [x, y, w, h], ... } }
class SpriteFrameCache {
public:
    // Loads a sheet; a missing or malformed file logs one line and adds nothing.
    bool addSpriteFramesWithFile(const std::string& sheetFile);
    void addSpriteFrame(const std::string& name, const SpriteFrame& frame);
    // nullptr when no loaded sheet has the frame.
    const SpriteFrame* getSpriteFrame(const std::string& name) const;
    bool isSheetLoaded(const std::string& sheetFile) const;
    void removeAll();
    size_t size() const { return frames_.size(); }
    // Moves on every change, so that what was found here can tell when to look again.
    uint64_t version() const { return version_; }

private:
    uint64_t version_ = 0;
    std::unordered_map<std::string, SpriteFrame> frames_;
    std::unordered_map<std::string, bool> sheets_;
};

} // namespace eng
