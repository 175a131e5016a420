// Armature: skeletal animations described by an animation file, and the manager that registers them.
#include "engine/Armature.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace eng {

namespace {

// A long stall (a debugger pause, a phone waking up) must not replay hundreds of loop events.
constexpr int kMaxLoopEventsPerFrame = 16;
constexpr double kFramesPerSecond = 60.0;

using Json = rapidjson::Value;

// Reads one animation file into ArmatureData, keeping the first problem as a readable message
// such as `movements[1].keys[0].opacity must be a whole number from 0 to 255`.
class FileReader {
public:
    std::string error;

    bool read(const std::string& text, ArmatureData& out) {
        // A leading byte order mark, which some desktop exporters write, is skipped by the parser.
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) {
            const size_t offset = std::min(doc.GetErrorOffset(), text.size());
            const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
            return fail(std::string("not valid JSON at line ") + std::to_string(line) + ": " + rapidjson::GetParseError_En(doc.GetParseError()));
        }
        if (!doc.IsObject()) return fail("the top level must be an object");

        if (!readString(doc, "name", "name", out.name, true)) return false;
        if (out.name.empty()) return fail("name must not be empty");
        if (!pair(doc, "size", "size", out.size.width, out.size.height, true)) return false;

        if (doc.HasMember("parts")) {
            const Json& parts = doc["parts"];
            if (!parts.IsArray()) return fail("parts must be an array");
            for (rapidjson::SizeType i = 0; i < parts.Size(); ++i)
                if (!part(parts[i], "parts[" + std::to_string(i) + "]", out.parts.emplace_back())) return false;
        }

        if (!doc.HasMember("movements")) return fail("movements is missing");
        const Json& movements = doc["movements"];
        if (!movements.IsArray()) return fail("movements must be an array");
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < movements.Size(); ++i) {
            const std::string where = "movements[" + std::to_string(i) + "]";
            ArmatureMovement& m = out.movements.emplace_back();
            if (!movement(movements[i], where, m)) return false;
            if (!seen.insert(m.name).second) return fail(where + ": the movement \"" + m.name + "\" appears twice");
        }
        return true;
    }

private:
    bool fail(std::string msg) {
        if (error.empty()) error = std::move(msg);
        return false;
    }

    bool readString(const Json& obj, const char* key, const std::string& where, std::string& out, bool required) {
        if (!obj.HasMember(key)) return required ? fail(where + " is missing") : true;
        const Json& v = obj[key];
        if (!v.IsString()) return fail(where + " must be a string");
        out.assign(v.GetString(), v.GetStringLength());
        return true;
    }

    bool number(const Json& obj, const char* key, const std::string& where, double& out, double min, double max,
                const char* range) {
        if (!obj.HasMember(key)) return true;
        const Json& v = obj[key];
        if (!v.IsNumber() || v.GetDouble() < min || v.GetDouble() > max) return fail(where + " must be " + range);
        out = v.GetDouble();
        return true;
    }

    bool pair(const Json& obj, const char* key, const std::string& where, float& a, float& b, bool nonNegative) {
        if (!obj.HasMember(key)) return true;
        const Json& v = obj[key];
        const char* what = nonNegative ? " must be [width, height] with numbers of 0 or more" : " must be [x, y]";
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return fail(where + what);
        if (nonNegative && (v[0].GetDouble() < 0 || v[1].GetDouble() < 0)) return fail(where + what);
        a = static_cast<float>(v[0].GetDouble());
        b = static_cast<float>(v[1].GetDouble());
        return true;
    }

    bool part(const Json& v, const std::string& where, ArmaturePart& p) {
        if (!v.IsObject()) return fail(where + " must be an object");
        if (!readString(v, "name", where + ".name", p.name, false)) return false;
        if (!readString(v, "picture", where + ".picture", p.picture, false)) return false;
        if (!pair(v, "offset", where + ".offset", p.offset.x, p.offset.y, false)) return false;
        if (!pair(v, "size", where + ".size", p.size.width, p.size.height, true)) return false;
        if (v.HasMember("color")) {
            const Json& c = v["color"];
            bool ok = c.IsArray() && c.Size() == 3;
            for (rapidjson::SizeType i = 0; ok && i < 3; ++i) ok = c[i].IsInt() && c[i].GetInt() >= 0 && c[i].GetInt() <= 255;
            if (!ok) return fail(where + ".color must be [r, g, b] with whole numbers from 0 to 255");
            p.color = {static_cast<uint8_t>(c[0].GetInt()), static_cast<uint8_t>(c[1].GetInt()), static_cast<uint8_t>(c[2].GetInt())};
        }
        return true;
    }

    bool movement(const Json& v, const std::string& where, ArmatureMovement& m) {
        if (!v.IsObject()) return fail(where + " must be an object");
        if (!readString(v, "name", where + ".name", m.name, true)) return false;
        if (m.name.empty()) return fail(where + ".name must not be empty");
        if (v.HasMember("loop")) {
            if (!v["loop"].IsBool()) return fail(where + ".loop must be true or false");
            m.loop = v["loop"].GetBool();
        }
        if (v.HasMember("keys")) {
            const Json& keys = v["keys"];
            if (!keys.IsArray()) return fail(where + ".keys must be an array");
            for (rapidjson::SizeType i = 0; i < keys.Size(); ++i)
                if (!key(keys[i], where + ".keys[" + std::to_string(i) + "]", m.keys.emplace_back())) return false;
            // Exporters do not promise any order; interpolation needs one.
            std::stable_sort(m.keys.begin(), m.keys.end(), [](const ArmatureKey& a, const ArmatureKey& b) { return a.time < b.time; });
        }
        // Without a duration the movement lasts until its last key (or a second when it has none).
        m.duration = !m.keys.empty() && m.keys.back().time > 0 ? m.keys.back().time : 1.0;
        return number(v, "duration", where + ".duration", m.duration, 0, 1e9, "a number of seconds, 0 or more");
    }

    bool key(const Json& v, const std::string& where, ArmatureKey& k) {
        if (!v.IsObject()) return fail(where + " must be an object");
        double rotation = k.rotation, scale = k.scale;
        if (!number(v, "time", where + ".time", k.time, 0, 1e9, "a number of seconds, 0 or more")) return false;
        if (!pair(v, "offset", where + ".offset", k.offset.x, k.offset.y, false)) return false;
        if (!number(v, "rotation", where + ".rotation", rotation, -1e9, 1e9, "a number of degrees")) return false;
        if (!number(v, "scale", where + ".scale", scale, -1e9, 1e9, "a number")) return false;
        if (v.HasMember("opacity")) {
            const Json& o = v["opacity"];
            if (!o.IsInt() || o.GetInt() < 0 || o.GetInt() > 255) return fail(where + ".opacity must be a whole number from 0 to 255");
            k.opacity = static_cast<uint8_t>(o.GetInt());
        }
        k.rotation = static_cast<float>(rotation);
        k.scale = static_cast<float>(scale);
        return true;
    }
};

float lerp(float a, float b, float f) { return a + (b - a) * f; }

ArmatureKey blend(const ArmatureKey& a, const ArmatureKey& b, float f) {
    ArmatureKey k;
    k.offset = {lerp(a.offset.x, b.offset.x, f), lerp(a.offset.y, b.offset.y, f)};
    k.rotation = lerp(a.rotation, b.rotation, f);
    k.scale = lerp(a.scale, b.scale, f);
    k.opacity = static_cast<uint8_t>(std::clamp(std::lround(lerp(a.opacity, b.opacity, f)), 0L, 255L));
    return k;
}

ArmatureKey poseAt(const ArmatureMovement& m, double t) {
    ArmatureKey k;
    if (!m.keys.empty()) {
        // Before the first key and after the last, the nearest key holds.
        auto next = std::find_if(m.keys.begin(), m.keys.end(), [t](const ArmatureKey& key) { return key.time > t; });
        if (next == m.keys.begin()) k = m.keys.front();
        else if (next == m.keys.end()) k = m.keys.back();
        else {
            const ArmatureKey& prev = *(next - 1);
            k = blend(prev, *next, static_cast<float>((t - prev.time) / (next->time - prev.time)));
        }
    }
    k.time = t;
    return k;
}

std::string withoutSpaces(std::string s) {
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

// Whole loops of length d (above 0) behind time t. A loop far shorter than a frame can count
// more of them than 64 bits hold; past 2^63 the count only has to stay a count.
uint64_t loopsBehind(double t, double d) {
    const double loops = std::floor((t + kTimeEpsilon) / d);
    return loops < 0x1p63 ? static_cast<uint64_t>(loops) : uint64_t{1} << 63;
}

uint64_t frameNow() {
    Director* d = Director::current();
    return d ? d->getFrameIndex() : 0;
}

} // namespace

// --- data ---------------------------------------------------------------------------------

const ArmatureMovement* ArmatureData::findMovement(const std::string& name) const {
    for (const ArmatureMovement& m : movements)
        if (m.name == name) return &m;
    return nullptr;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    auto known = fileToName_.find(file);
    if (known != fileToName_.end() && armatures_.count(known->second)) return true;

    FileUtils& files = Director::get().getFileUtils();
    // Checked first so that a missing file gives our line alone, not the reader's as well.
    if (files.fullPathForFilename(file).empty()) {
        logLine("armature file \"%s\": not found in the search paths", file.c_str());
        return false;
    }
    const std::string text = files.getStringFromFile(file);
    if (text.empty()) {
        logLine("armature file \"%s\": the file is empty or unreadable", file.c_str());
        return false;
    }
    FileReader reader;
    ArmatureData data;
    if (!reader.read(text, data)) {
        logLine("armature file \"%s\": %s", file.c_str(), reader.error.c_str());
        return false;
    }
    registerData(std::move(data), &file);
    return true;
}

bool ArmatureDataManager::addArmatureFromText(const std::string& text, const std::string& sourceName) {
    FileReader reader;
    ArmatureData data;
    if (!reader.read(text, data)) {
        logLine("armature file \"%s\": %s", sourceName.c_str(), reader.error.c_str());
        return false;
    }
    registerData(std::move(data), nullptr);
    return true;
}

void ArmatureDataManager::registerData(ArmatureData data, const std::string* file) {
    const std::string name = data.name;
    for (auto it = fileToName_.begin(); it != fileToName_.end();)
        it = it->second == name ? fileToName_.erase(it) : std::next(it);
    armatures_[name] = std::make_shared<const ArmatureData>(std::move(data));
    if (file) fileToName_[*file] = name;
}

const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::shareArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& file) {
    auto it = fileToName_.find(file);
    if (it == fileToName_.end()) return;
    armatures_.erase(it->second);
    fileToName_.erase(it);
}

void ArmatureDataManager::clear() {
    armatures_.clear();
    fileToName_.clear();
}

// --- animation ----------------------------------------------------------------------------

void ArmatureAnimation::play(const std::string& movement, int durationTo, int loop) {
    const ArmatureData* data = owner_ ? owner_->getData() : nullptr;
    const ArmatureMovement* m = data ? data->findMovement(movement) : nullptr;
    if (!m) {
        stop();
        logLine("armature \"%s\" has no movement \"%s\"", owner_ ? owner_->getArmatureName().c_str() : "", movement.c_str());
        return;
    }
    const bool blendIn = movement_ != nullptr && durationTo > 0;
    if (blendIn) blendFrom_ = currentPose();
    blendTime_ = blendIn ? durationTo / kFramesPerSecond : 0;

    const uint64_t serial = ++playSerial_;
    movement_ = m;
    current_ = m->name;
    loop_ = loop < 0 ? m->loop : loop > 0;
    elapsed_ = 0;
    loopsDone_ = 0;
    playing_ = true;
    paused_ = false;
    startFrame_ = frameNow();
    emit(MovementEventType::Start, serial);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    const ArmatureData* data = owner_ ? owner_->getData() : nullptr;
    if (!data || index < 0 || static_cast<size_t>(index) >= data->movements.size()) {
        stop();
        logLine("armature \"%s\" has no movement number %d (it has %d)", owner_ ? owner_->getArmatureName().c_str() : "",
                index, getMovementCount());
        return;
    }
    play(data->movements[static_cast<size_t>(index)].name, durationTo, loop);
}

void ArmatureAnimation::stop() {
    // The pose stays where it is; only the clock and the events end.
    ++playSerial_;
    playing_ = false;
    paused_ = false;
}

void ArmatureAnimation::gotoAndPause(int frame) {
    if (!movement_) return;
    ++playSerial_;
    const double d = movement_->duration;
    double t = std::max(0, frame) / kFramesPerSecond;
    if (!loop_) t = std::min(t, d);
    elapsed_ = t;
    // The loops already behind the pose are not reported again on resume.
    loopsDone_ = loop_ && d > 0 ? loopsBehind(t, d) : 0;
    blendTime_ = 0;
    playing_ = false;
    paused_ = true;
}

void ArmatureAnimation::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void ArmatureAnimation::resume() {
    if (!paused_ || !movement_) return;
    paused_ = false;
    playing_ = true;
    startFrame_ = frameNow();
}

int ArmatureAnimation::getMovementCount() const {
    const ArmatureData* data = owner_ ? owner_->getData() : nullptr;
    return data ? static_cast<int>(data->movements.size()) : 0;
}

double ArmatureAnimation::getMovementTime() const {
    if (!movement_) return 0;
    const double d = movement_->duration;
    if (!loop_) return std::clamp(elapsed_, 0.0, d);
    if (d <= 0) return 0;
    return std::clamp(elapsed_ - static_cast<double>(loopsDone_) * d, 0.0, d);
}

ArmatureKey ArmatureAnimation::currentPose() const {
    if (!movement_) return ArmatureKey{};
    ArmatureKey k = poseAt(*movement_, getMovementTime());
    if (blendTime_ > 0 && elapsed_ < blendTime_) {
        const double t = k.time;
        k = blend(blendFrom_, k, static_cast<float>(elapsed_ / blendTime_));
        k.time = t;
    }
    return k;
}

bool ArmatureAnimation::emit(MovementEventType type, uint64_t serial) {
    if (!callback_) return true;
    // The call-back may drop the last other reference to the armature, replace itself, or
    // play something else; each of these must leave the pieces we still use intact.
    RefPtr<Armature> hold(owner_);
    MovementCallback cb = callback_;
    const std::string id = current_;
    cb(owner_, type, id);
    return serial == playSerial_ && playing_ && owner_->isTicking();
}

void ArmatureAnimation::advance(double dt) {
    if (!playing_ || !movement_) return;
    // A play from earlier in this frame counts from the next one, as timers and actions do.
    if (frameNow() <= startFrame_) return;
    const double step = dt * speed_;
    if (!(step > 0)) return;
    elapsed_ += step;

    const uint64_t serial = playSerial_;
    const double d = movement_->duration;
    if (!loop_) {
        if (elapsed_ + kTimeEpsilon < d) return;
        elapsed_ = d;
        playing_ = false;
        emit(MovementEventType::Complete, serial);
        return;
    }
    if (d <= 0) {
        // A zero-length loop would complete without end; once a frame is what it can show.
        emit(MovementEventType::LoopComplete, serial);
        return;
    }
    for (int fired = 0; elapsed_ + kTimeEpsilon >= static_cast<double>(loopsDone_ + 1) * d; ++fired) {
        if (fired == kMaxLoopEventsPerFrame) {
            loopsDone_ = loopsBehind(elapsed_, d);
            return;
        }
        ++loopsDone_;
        if (!emit(MovementEventType::LoopComplete, serial)) return;
    }
}

// --- node ---------------------------------------------------------------------------------

RefPtr<Armature> Armature::create(const std::string& name) {
    RefPtr<Armature> a(new Armature());
    a->name_ = name;
    a->animation_.owner_ = a.get();
    a->dataHold_ = Director::get().getArmatureDataManager().shareArmatureData(name);
    if (!a->dataHold_) {
        logLine("armature \"%s\" is not registered", name.c_str());
        a->setContentSize({0, 0});
        return a;
    }
    a->data_ = a->dataHold_.get();
    a->setContentSize(a->data_->size);
    return a;
}

std::string Armature::describe() const {
    if (!animation_.isPlaying()) return withoutSpaces(name_);
    return withoutSpaces(name_) + ":" + withoutSpaces(animation_.getCurrentMovementID());
}

ArmatureKey Armature::currentPose() const { return animation_.currentPose(); }

void Armature::update(float dt) { animation_.advance(dt); }

void Armature::onEnter() {
    Node::onEnter();
    // Here rather than in create: a removal with cleanup drops the update, a re-add restores it.
    scheduleUpdate();
}

} // namespace eng
