// SpriteFrameCache: named rectangles of sprite sheets, loaded from a sheet description file.
#include "engine/SpriteFrameCache.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <rapidjson/document.h>

#include <cmath>

namespace eng {

namespace {

// [x, y, w, h] of numbers 0 or more that stay finite as floats: anything else names no part of a
// picture, and would reach the renderer's pixel arithmetic as a negative size or an infinity.
bool readRect(const rapidjson::Value& v, Rect* out) {
    if (!v.IsArray() || v.Size() != 4) return false;
    float n[4];
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!v[i].IsNumber()) return false;
        n[i] = static_cast<float>(v[i].GetDouble());
        if (!std::isfinite(n[i]) || n[i] < 0) return false;
    }
    *out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

} // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetFile) {
    if (sheets_.count(sheetFile)) return sheets_[sheetFile];
    const std::string text = Director::get().getFileUtils().getStringFromFile(sheetFile);
    if (text.empty()) {
        logLine("sprite sheet \"%s\" not found; its frames draw as placeholders", sheetFile.c_str());
        sheets_[sheetFile] = false;
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("texture") || !doc["texture"].IsString() ||
        !doc.HasMember("frames") || !doc["frames"].IsObject()) {
        logLine("sprite sheet \"%s\" is malformed (expected texture and frames)", sheetFile.c_str());
        sheets_[sheetFile] = false;
        return false;
    }
    const std::string texture(doc["texture"].GetString(), doc["texture"].GetStringLength());
    int skipped = 0;
    std::string firstSkipped;
    const rapidjson::Value& frames = doc["frames"];
    for (auto it = frames.MemberBegin(); it != frames.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        SpriteFrame f;
        if (!readRect(it->value, &f.rect)) {
            if (skipped++ == 0) firstSkipped = name;
            continue;
        }
        f.texture = texture;
        f.exists = true;
        frames_[name] = f;
    }
    // The rest of the sheet is still good; the skipped frames draw as placeholders.
    if (skipped > 0)
        logLine("sprite sheet \"%s\": %d frame(s) skipped, the first \"%s\" (expected [x, y, w, h] of numbers 0 or more)",
                sheetFile.c_str(), skipped, firstSkipped.c_str());
    sheets_[sheetFile] = true;
    return true;
}

void SpriteFrameCache::addSpriteFrame(const std::string& name, const SpriteFrame& frame) { frames_[name] = frame; }

const SpriteFrame* SpriteFrameCache::getSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : &it->second;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheetFile) const {
    auto it = sheets_.find(sheetFile);
    return it != sheets_.end() && it->second;
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    sheets_.clear();
}

} // namespace eng
