// SpriteFrameCache: named rectangles of sprite sheets, loaded from a sheet description file.
#include "engine/SpriteFrameCache.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <rapidjson/document.h>

namespace eng {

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
    const std::string texture = doc["texture"].GetString();
    for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
        const auto& v = it->value;
        if (!v.IsArray() || v.Size() != 4) continue;
        bool numeric = true;
        for (auto& n : v.GetArray()) numeric = numeric && n.IsNumber();
        if (!numeric) continue;
        SpriteFrame f;
        f.texture = texture;
        f.rect = Rect(v[0].GetFloat(), v[1].GetFloat(), v[2].GetFloat(), v[3].GetFloat());
        f.exists = true;
        frames_[it->name.GetString()] = f;
    }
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
