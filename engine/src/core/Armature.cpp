// Armature: skeletal animations described by an animation file, and the manager that registers them.
#include "engine/Armature.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string_view>
#include <utility>

namespace eng {

namespace {

// A long stall (a debugger pause, a phone waking up) must not replay hundreds of loop events.
constexpr int kMaxLoopEventsPerFrame = 16;
// Turns the frame counts that play and gotoAndPause take into seconds: a durationTo of 30 is half
// a second, whatever rate the screen really runs at.
constexpr double kFramesPerSecond = 60.0;

using Json = rapidjson::Value;

// Where a value sits in the file, as a message names it (`movements[1].keys[0]`). Built on the
// stack as the reader descends and spelled out only when something is wrong: the files hold
// thousands of keys, and spelling every place out costs more than reading it.
struct Where {
    // Points at the caller's Where on the stack, so a Where may be used only while the one it was
    // made from still lives. Passing list.item(i) down as an argument keeps to that; storing one
    // beyond the call would not.
    const Where* up = nullptr;
    const char* field = nullptr; // ".field", or "field" at the top
    std::string_view name;       // ".name", a name the file chose
    int64_t index = -1;          // "[index]"

    Where at(const char* f) const { return {this, f, {}, -1}; }
    Where named(std::string_view n) const { return {this, nullptr, n, -1}; }
    Where item(int64_t i) const { return {this, nullptr, {}, i}; }

    // Spells the chain out from the outermost place inwards. The root Where adds nothing, which is
    // why a dot goes in only when something stands before it: "parts", item 3 and "offset" become
    // parts[3].offset.
    std::string str() const {
        std::string s = up ? up->str() : std::string();
        if (field) {
            if (!s.empty()) s += '.';
            s += field;
        }
        if (!name.empty()) {
            s += '.';
            s.append(name);
        }
        if (index >= 0) s += "[" + std::to_string(index) + "]";
        return s;
    }
};

// Reads one animation file into ArmatureData, keeping the first problem as a readable message
// such as `movements[1].keys[0].opacity must be a whole number from 0 to 255`.
class FileReader {
public:
    std::string error;

    // Returns false with `error` set at the first problem, and `out` may then be half filled, so
    // callers drop it. The order matters: parts are read and linked before the movements, whose
    // tracks name parts and are stored by part index. `error` is not reset here, so each file gets
    // a fresh reader.
    bool read(const std::string& text, ArmatureData& out) {
        // Parsed in place in a copy of the text: the names and pictures are then not copied
        // again, and the text itself stays whole for the line of an error. A leading byte order
        // mark, which some desktop exporters write, is skipped.
        const size_t bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        // The in-place parse rewrites this buffer, and the document's strings point into it, so it
        // must stay untouched while `doc` is in use. The readers copy every string they keep, so
        // nothing in ArmatureData refers to it afterwards.
        scratch_.assign(text, bom);
        rapidjson::Document doc;
        doc.ParseInsitu(scratch_.data());
        if (doc.HasParseError()) {
            const size_t offset = std::min(doc.GetErrorOffset() + bom, text.size());
            const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
            return fail(std::string("not valid JSON at line ") + std::to_string(line) + ": " + rapidjson::GetParseError_En(doc.GetParseError()));
        }
        if (!doc.IsObject()) return fail("the top level must be an object");

        const Where top;
        if (!readString(doc, "name", top, out.name, true)) return false;
        if (out.name.empty()) return fail("name must not be empty");
        if (!pair(doc, "size", top, out.size.width, out.size.height, true)) return false;
        if (!readString(doc, "sheet", top, out.sheet, false)) return false;

        if (const Json* parts = member(doc, "parts")) {
            if (!parts->IsArray()) return fail("parts must be an array");
            const Where list = top.at("parts");
            out.parts.reserve(parts->Size());
            for (rapidjson::SizeType i = 0; i < parts->Size(); ++i)
                if (!part((*parts)[i], list.item(i), out.parts.emplace_back())) return false;
        }
        if (!linkParts(out)) return false;

        const Json* movements = member(doc, "movements");
        if (!movements) return fail("movements is missing");
        if (!movements->IsArray()) return fail("movements must be an array");
        const Where list = top.at("movements");
        out.movements.reserve(movements->Size());
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < movements->Size(); ++i) {
            const Where where = list.item(i);
            ArmatureMovement& m = out.movements.emplace_back();
            if (!movement((*movements)[i], where, out.parts, m)) return false;
            // findMovement returns the first movement of a name, so a second one of the same name
            // could not be reached by play.
            if (!seen.insert(m.name).second) return fail(where, ": the movement \"" + m.name + "\" appears twice");
        }
        return true;
    }

private:
    std::string scratch_;

    // Returns false so that a check can report and leave in one statement. A later message does
    // not replace the first.
    bool fail(std::string msg) {
        if (error.empty()) error = std::move(msg);
        return false;
    }
    bool fail(const Where& where, const std::string& msg) { return fail(where.str() + msg); }

    // The object must have been checked to be one before this is called. When a key is repeated,
    // the first is found. A member whose value is null still counts as present, and so fails the
    // type check that follows.
    static const Json* member(const Json& obj, const char* key) {
        const auto it = obj.FindMember(key);
        return it == obj.MemberEnd() ? nullptr : &it->value;
    }

    // A missing optional string leaves `out` as it was, so the default set by the data type
    // stands.
    bool readString(const Json& obj, const char* key, const Where& in, std::string& out, bool required) {
        const Json* v = member(obj, key);
        if (!v) return required ? fail(in.at(key), " is missing") : true;
        if (!v->IsString()) return fail(in.at(key), " must be a string");
        out.assign(v->GetString(), v->GetStringLength());
        return true;
    }

    // Each check comes twice: on a value already found (keys are read member by member, since a
    // file holds thousands of them) and on a member looked up by name (everything else).
    bool numberValue(const Json& v, const Where& at, double& out, double min, double max, const char* range) {
        // The type test must come first, as GetDouble may be called only on a number. Both ends of
        // the range are allowed.
        if (!v.IsNumber() || v.GetDouble() < min || v.GetDouble() > max) return fail(at, std::string(" must be ") + range);
        out = v.GetDouble();
        return true;
    }
    bool number(const Json& obj, const char* key, const Where& in, double& out, double min, double max, const char* range) {
        const Json* v = member(obj, key);
        // A missing member counts as success and leaves `out` alone, so what the caller put there
        // beforehand is the default. The pair, scales, opacity and degrees look-ups below work the
        // same way.
        return !v || numberValue(*v, in.at(key), out, min, max, range);
    }

    bool pairValue(const Json& v, const Where& at, float& a, float& b, bool nonNegative) {
        const char* what = nonNegative ? " must be [width, height] with numbers of 0 or more" : " must be [x, y]";
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return fail(at, what);
        if (nonNegative && (v[0].GetDouble() < 0 || v[1].GetDouble() < 0)) return fail(at, what);
        a = static_cast<float>(v[0].GetDouble());
        b = static_cast<float>(v[1].GetDouble());
        return true;
    }
    bool pair(const Json& obj, const char* key, const Where& in, float& a, float& b, bool nonNegative) {
        const Json* v = member(obj, key);
        return !v || pairValue(*v, in.at(key), a, b, nonNegative);
    }

    // A number, the same scale both ways, or [x, y].
    bool scalesValue(const Json& v, const Where& at, float& x, float& y) {
        if (v.IsNumber()) {
            // Written as a negated "at most", so that a value that compares false with everything
            // is refused too. The bound also keeps the narrowing to float within range.
            if (!(std::fabs(v.GetDouble()) <= 1e9)) return fail(at, " must be a number or [x, y]");
            x = y = static_cast<float>(v.GetDouble());
            return true;
        }
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber() || !(std::fabs(v[0].GetDouble()) <= 1e9) ||
            !(std::fabs(v[1].GetDouble()) <= 1e9))
            return fail(at, " must be a number or [x, y]");
        x = static_cast<float>(v[0].GetDouble());
        y = static_cast<float>(v[1].GetDouble());
        return true;
    }
    bool scales(const Json& obj, const Where& in, float& x, float& y) {
        const Json* v = member(obj, "scale");
        return !v || scalesValue(*v, in.at("scale"), x, y);
    }

    bool opacityValue(const Json& o, const Where& at, uint8_t& out) {
        // IsInt holds only for a number written as an integer, so 128 is accepted while 128.0 and
        // 127.5 are refused.
        if (!o.IsInt() || o.GetInt() < 0 || o.GetInt() > 255) return fail(at, " must be a whole number from 0 to 255");
        out = static_cast<uint8_t>(o.GetInt());
        return true;
    }
    bool opacity(const Json& obj, const Where& in, uint8_t& out) {
        const Json* o = member(obj, "opacity");
        return !o || opacityValue(*o, in.at("opacity"), out);
    }

    bool degreesValue(const Json& v, const Where& at, float& out) {
        double d = out;
        if (!numberValue(v, at, d, -1e9, 1e9, "a number of degrees")) return false;
        out = static_cast<float>(d);
        return true;
    }

    bool degrees(const Json& obj, const Where& in, float& out) {
        const Json* v = member(obj, "rotation");
        return !v || degreesValue(*v, in.at("rotation"), out);
    }

    // Reads one part's rest pose. The parent is kept only as a name here, because it may stand
    // later in the list; linkParts turns it into an index once all parts are read.
    bool part(const Json& v, const Where& where, ArmaturePart& p) {
        if (!v.IsObject()) return fail(where, " must be an object");
        if (!readString(v, "name", where, p.name, false)) return false;
        if (!readString(v, "picture", where, p.picture, false)) return false;
        if (!readString(v, "parent", where, p.parentName, false)) return false;
        if (!pair(v, "offset", where, p.offset.x, p.offset.y, false)) return false;
        if (!pair(v, "anchor", where, p.anchor.x, p.anchor.y, false)) return false;
        if (!pair(v, "size", where, p.size.width, p.size.height, true)) return false;
        if (!degrees(v, where, p.rotation) || !scales(v, where, p.scaleX, p.scaleY) || !opacity(v, where, p.opacity))
            return false;
        // Read as a double through the common check, then narrowed. A part without z gets 0, so it
        // is drawn among the others at 0 in file order.
        double z = 0;
        if (!number(v, "z", where, z, -1e9, 1e9, "a number")) return false;
        p.z = static_cast<float>(z);
        if (const Json* c = member(v, "color")) {
            bool ok = c->IsArray() && c->Size() == 3;
            // `ok` is tested before each element, so the array is indexed only once it is known to
            // hold three, and the first bad channel ends the loop.
            for (rapidjson::SizeType i = 0; ok && i < 3; ++i) ok = (*c)[i].IsInt() && (*c)[i].GetInt() >= 0 && (*c)[i].GetInt() <= 255;
            if (!ok) return fail(where.at("color"), " must be [r, g, b] with whole numbers from 0 to 255");
            p.color = {static_cast<uint8_t>((*c)[0].GetInt()), static_cast<uint8_t>((*c)[1].GetInt()), static_cast<uint8_t>((*c)[2].GetInt())};
        }
        return true;
    }

    // The part a name means; older files may repeat names nobody refers to, so only a name
    // that something refers to has to be unique.
    bool findPart(const std::vector<ArmaturePart>& parts, std::string_view name, const Where& where, size_t& out) {
        // The list's size stands for "none found yet", and the scan goes on after a match in order
        // to notice a second one. With parts arm, leg, arm, the name leg gives 1 and arm is
        // refused. `out` is written only on success.
        size_t found = parts.size();
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].name != name) continue;
            if (found != parts.size()) return fail(where, " names \"" + std::string(name) + "\", which more than one part is called");
            found = i;
        }
        if (found == parts.size()) return fail(where, " names \"" + std::string(name) + "\", which is no part");
        out = found;
        return true;
    }

    // Resolves parents, refuses loops, and orders the parts for posing and for drawing.
    bool linkParts(ArmatureData& data) {
        std::vector<ArmaturePart>& parts = data.parts;
        const Where top;
        const Where list = top.at("parts");
        // Every parent is resolved before any chain is walked, since the walk below follows the
        // indexes of parts further down the list. The parts themselves are not reordered: parents,
        // tracks and both orders refer to them by position.
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].parentName.empty()) continue;
            const Where item = list.item(static_cast<int64_t>(i));
            const Where where = item.at("parent");
            size_t parent = 0;
            if (!findPart(parts, parts[i].parentName, where, parent)) return false;
            if (parent == i) return fail(where, " names the part itself");
            parts[i].parent = static_cast<int>(parent);
        }
        // 0 not placed yet, 1 being placed (a loop when met again), 2 placed.
        std::vector<int> state(parts.size(), 0);
        std::vector<size_t> chain;
        for (size_t i = 0; i < parts.size(); ++i) {
            chain.clear();
            // Climbs from part i until a root or a part already placed. Say hand (0) hangs from
            // arm (1) and arm from body (2): the first walk collects 0, 1, 2, and the later turns
            // of the outer loop find nothing left to do.
            for (size_t at = i; state[at] == 0;) {
                state[at] = 1;
                chain.push_back(at);
                if (parts[at].parent < 0) break;
                at = static_cast<size_t>(parts[at].parent);
                // Finished chains are marked 2 before the next walk begins, so a 1 can only belong
                // to this climb: the part has been reached from itself.
                if (state[at] == 1)
                    return fail("parts[" + std::to_string(at) + "].parent: the part \"" + parts[at].name + "\" hangs from itself through its parents");
            }
            // Walked backwards, the chain puts each parent before its children: 0, 1, 2 is stored
            // as 2, 1, 0. partPoses relies on this, as it reads the parent's finished transform
            // when it poses a child.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                state[*it] = 2;
                data.parentsFirst.push_back(*it);
            }
        }
        // Starts as file order, and the sort is stable, so parts of equal z keep that order: z
        // values 2, 0, 2 give the order 1, 0, 2.
        data.drawOrder.resize(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) data.drawOrder[i] = i;
        std::stable_sort(data.drawOrder.begin(), data.drawOrder.end(), [&](size_t a, size_t b) { return parts[a].z < parts[b].z; });
        return true;
    }

    bool movement(const Json& v, const Where& where, const std::vector<ArmaturePart>& parts, ArmatureMovement& m) {
        if (!v.IsObject()) return fail(where, " must be an object");
        if (!readString(v, "name", where, m.name, true)) return false;
        if (m.name.empty()) return fail(where.at("name"), " must not be empty");
        if (const Json* loop = member(v, "loop")) {
            if (!loop->IsBool()) return fail(where.at("loop"), " must be true or false");
            m.loop = loop->GetBool();
        }
        // Exporters do not promise any order; interpolation needs one.
        auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        double last = 0;
        if (const Json* keys = member(v, "keys")) {
            const Where list = where.at("keys");
            if (!keys->IsArray()) return fail(list, " must be an array");
            m.keys.reserve(keys->Size());
            for (rapidjson::SizeType i = 0; i < keys->Size(); ++i)
                if (!key((*keys)[i], list.item(i), m.keys.emplace_back())) return false;
            // Stable, so keys sharing a time stay in file order. That is how two keys at one
            // moment make a jump rather than a blend.
            std::stable_sort(m.keys.begin(), m.keys.end(), byTime);
            if (!m.keys.empty()) last = m.keys.back().time;
        }
        // One entry per part: the index of its track in this movement, or -1 when the movement
        // leaves the part at its rest pose.
        m.trackOfPart.assign(parts.size(), -1);
        if (const Json* tracks = member(v, "parts")) {
            const Where list = where.at("parts");
            if (!tracks->IsObject()) return fail(list, " must be an object of part names and their keys");
            m.tracks.reserve(tracks->MemberCount());
            for (auto it = tracks->MemberBegin(); it != tracks->MemberEnd(); ++it) {
                const std::string_view name(it->name.GetString(), it->name.GetStringLength());
                const Where at = list.named(name);
                size_t index = 0;
                if (!findPart(parts, name, list, index)) return false;
                // The parser keeps both members when an object repeats a key, so a repeated part
                // shows up here, as an entry that is already filled.
                if (m.trackOfPart[index] >= 0) return fail(at, " appears twice");
                if (!it->value.IsArray()) return fail(at, " must be an array of keys");
                ArmatureTrack& track = m.tracks.emplace_back();
                track.part = index;
                m.trackOfPart[index] = static_cast<int>(m.tracks.size() - 1);
                track.keys.reserve(it->value.Size());
                for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i)
                    if (!partKey(it->value[i], at.item(i), track.keys.emplace_back())) return false;
                std::stable_sort(track.keys.begin(), track.keys.end(), byTime);
                // A track with an empty key list is kept but does not lengthen the movement, and
                // applyTrack leaves the part at rest for it.
                if (!track.keys.empty()) last = std::max(last, track.keys.back().time);
            }
        }
        // Without a duration the movement lasts until its last key (or a second when it has none).
        m.duration = last > 0 ? last : 1.0;
        // A duration given in the file replaces the one derived from the keys, even when it is
        // shorter or 0. With a last key at 0.8 and no duration, the movement lasts 0.8 seconds.
        return number(v, "duration", where, m.duration, 0, 1e9, "a number of seconds, 0 or more");
    }

    // Goes through the members once instead of looking each up by name. Unknown names are skipped,
    // absent ones keep the key's defaults, and when a name is repeated the last one counts.
    bool partKey(const Json& v, const Where& where, ArmaturePartKey& k) {
        if (!v.IsObject()) return fail(where, " must be an object");
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
            const std::string_view name(m->name.GetString(), m->name.GetStringLength());
            const Json& x = m->value;
            bool ok = true;
            if (name == "time") ok = numberValue(x, where.at("time"), k.time, 0, 1e9, "a number of seconds, 0 or more");
            else if (name == "offset") ok = pairValue(x, where.at("offset"), k.offset.x, k.offset.y, false);
            else if (name == "rotation") ok = degreesValue(x, where.at("rotation"), k.rotation);
            else if (name == "scale") ok = scalesValue(x, where.at("scale"), k.scaleX, k.scaleY);
            else if (name == "opacity") ok = opacityValue(x, where.at("opacity"), k.opacity);
            else if (name == "picture") {
                if (!x.IsString()) return fail(where.at("picture"), " must be a string");
                // A flag apart from the name, so that an empty picture name still counts as a
                // change.
                k.changesPicture = true;
                k.picture.assign(x.GetString(), x.GetStringLength());
            }
            if (!ok) return false;
        }
        return true;
    }

    // A key for the armature as a whole. It is read like a part's key, but its scale is a single
    // number for both axes and it has no picture.
    bool key(const Json& v, const Where& where, ArmatureKey& k) {
        if (!v.IsObject()) return fail(where, " must be an object");
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
            const std::string_view name(m->name.GetString(), m->name.GetStringLength());
            const Json& x = m->value;
            double d = 0;
            bool ok = true;
            if (name == "time") ok = numberValue(x, where.at("time"), k.time, 0, 1e9, "a number of seconds, 0 or more");
            else if (name == "offset") ok = pairValue(x, where.at("offset"), k.offset.x, k.offset.y, false);
            else if (name == "rotation") ok = degreesValue(x, where.at("rotation"), k.rotation);
            else if (name == "scale") {
                ok = numberValue(x, where.at("scale"), d, -1e9, 1e9, "a number");
                k.scale = static_cast<float>(d);
            } else if (name == "opacity") ok = opacityValue(x, where.at("opacity"), k.opacity);
            if (!ok) return false;
        }
        return true;
    }
};

float lerp(float a, float b, float f) { return a + (b - a) * f; }

// Leaves the result's time unset, so the callers put it in afterwards. Rotation is blended as a
// plain number, not along the shorter way round: halfway from 350 to 10 is 180.
ArmatureKey blend(const ArmatureKey& a, const ArmatureKey& b, float f) {
    ArmatureKey k;
    k.offset = {lerp(a.offset.x, b.offset.x, f), lerp(a.offset.y, b.offset.y, f)};
    k.rotation = lerp(a.rotation, b.rotation, f);
    k.scale = lerp(a.scale, b.scale, f);
    // Rounded to the nearest step rather than cut off, so halfway between 100 and 201 is 151. The
    // clamp keeps the cast to eight bits in range.
    k.opacity = static_cast<uint8_t>(std::clamp(std::lround(lerp(a.opacity, b.opacity, f)), 0L, 255L));
    return k;
}

// Needs the keys sorted by time, as the reader leaves them. A movement without keys gives the
// default pose.
ArmatureKey poseAt(const ArmatureMovement& m, double t) {
    ArmatureKey k;
    if (!m.keys.empty()) {
        // Before the first key and after the last, the nearest key holds.
        auto next = std::find_if(m.keys.begin(), m.keys.end(), [t](const ArmatureKey& key) { return key.time > t; });
        if (next == m.keys.begin()) k = m.keys.front();
        else if (next == m.keys.end()) k = m.keys.back();
        else {
            // Here prev.time <= t < next->time, so the divisor is above 0 even when keys share a
            // time. Keys at 1 and 3 seconds give a factor of 0.25 at 1.5. With keys at 0, 1, 1 and
            // 2, time 1 starts from the second key at 1.
            const ArmatureKey& prev = *(next - 1);
            k = blend(prev, *next, static_cast<float>((t - prev.time) / (next->time - prev.time)));
        }
    }
    // The time asked for, not that of a key, so that a held pose still reports where the movement
    // stands.
    k.time = t;
    return k;
}

// Multiplies two opacities on the 0 to 255 scale, rounding to nearest. 255 leaves the other value
// as it is, and 128 with 128 gives (16384 + 127) / 255 = 64.
uint8_t mulOpacity(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Clockwise degrees in a y-up space, as nodes turn.
AffineTransform placeTurnScale(Vec2 at, float degrees, float sx, float sy) {
    // The usual rotation formula turns counter-clockwise when y points up, hence the minus. At 90
    // degrees the cosine is 0 and the sine -1, so the x axis ends up pointing down.
    const float rad = -degrees * static_cast<float>(std::numbers::pi) / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Scale applies first, then the turn, then the move, so `at` is not itself scaled or turned by
    // the part.
    return {cs * sx, sn * sx, -sn * sy, cs * sy, at.x, at.y};
}

// Adds what a part's keys say at time t to its rest pose in `p`.
void applyTrack(const ArmatureTrack& track, double t, ArmaturePartPose& p) {
    const std::vector<ArmaturePartKey>& keys = track.keys;
    if (keys.empty()) return;
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](double at, const ArmaturePartKey& k) { return at < k.time; });
    // Before the first key and after the last, the nearest key holds.
    const ArmaturePartKey& a = next == keys.begin() ? keys.front() : *(next - 1);
    // When a single key decides, b is made the same object as a, and the address test on the next
    // line then skips the division, whose divisor would be 0. Otherwise a.time <= t < b.time
    // holds.
    const ArmaturePartKey& b = next == keys.end() || next == keys.begin() ? a : *next;
    const float f = &a == &b ? 0.0f : static_cast<float>((t - a.time) / (b.time - a.time));
    // Offset and rotation are added to the rest pose, while scale and opacity multiply it. So a
    // key with offset 0, rotation 0, scale 1 and opacity 255 changes nothing.
    p.offset = p.offset + Vec2(lerp(a.offset.x, b.offset.x, f), lerp(a.offset.y, b.offset.y, f));
    p.rotation += lerp(a.rotation, b.rotation, f);
    p.scaleX *= lerp(a.scaleX, b.scaleX, f);
    p.scaleY *= lerp(a.scaleY, b.scaleY, f);
    p.opacity = mulOpacity(p.opacity, static_cast<unsigned>(std::clamp(std::lround(lerp(a.opacity, b.opacity, f)), 0L, 255L)));
    // A picture change is a step, not a blend: the latest one at or before t shows.
    for (auto it = next; it != keys.begin();) {
        // Starts at the last key not later than t. Before the first key the loop does not run, so
        // the rest picture stays although that key's offset and scale already hold. With pictures
        // on the keys at 0 and 2 but none on the one at 1, time 1.5 shows the picture from 0.
        --it;
        if (it->changesPicture) {
            // Points into the movement's data, so the pose may be used only while that data lives.
            p.picture = &it->picture;
            break;
        }
    }
}

std::string withoutSpaces(std::string s) {
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

// Whole loops of length d (above 0) behind time t. A loop far shorter than a frame can count
// more of them than 64 bits hold; past 2^63 the count only has to stay a count.
uint64_t loopsBehind(double t, double d) {
    // The tolerance lets a time that rounding left just short of a loop's end count as having
    // reached it. Apart from that, 2.5 seconds with loops of 1 second gives 2.
    const double loops = std::floor((t + kTimeEpsilon) / d);
    // Compared before the cast, because converting a double too large for the integer type is
    // undefined.
    return loops < 0x1p63 ? static_cast<uint64_t>(loops) : uint64_t{1} << 63;
}

uint64_t frameNow() {
    Director* d = Director::current();
    return d ? d->getFrameIndex() : 0;
}

} // namespace

// --- data ---------------------------------------------------------------------------------

const ArmatureMovement* ArmatureData::findMovement(const std::string& name) const {
    // The pointer leads into the movements vector, so it holds only while the data exists and that
    // vector is left alone.
    for (const ArmatureMovement& m : movements)
        if (m.name == name) return &m;
    return nullptr;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    auto known = fileToName_.find(file);
    // A file counts as loaded only while the name it gave is still registered; then nothing is
    // read again, even if the file has changed since.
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
    // Copied first, because the data is moved away on the next line. Registration comes only after
    // a full read, so a bad file leaves an earlier armature of the same name in place.
    const std::string sheet = data.sheet;
    registerData(std::move(data), &file);
    loadSheet(sheet);
    return true;
}

bool ArmatureDataManager::addArmatureFromText(const std::string& text, const std::string& sourceName) {
    FileReader reader;
    ArmatureData data;
    if (!reader.read(text, data)) {
        logLine("armature file \"%s\": %s", sourceName.c_str(), reader.error.c_str());
        return false;
    }
    const std::string sheet = data.sheet;
    // With no file recorded, removeArmatureFileInfo cannot find this armature, and calling again
    // with the same text reads and registers it anew.
    registerData(std::move(data), nullptr);
    loadSheet(sheet);
    return true;
}

void ArmatureDataManager::loadSheet(const std::string& sheet) {
    // A sheet that fails logs its own line; its pictures then draw as placeholders.
    if (!sheet.empty()) Director::get().getSpriteFrameCache().addSpriteFramesWithFile(sheet);
}

void ArmatureDataManager::registerData(ArmatureData data, const std::string* file) {
    // Copied because `data` is moved from below, while the name is still needed as the key.
    const std::string name = data.name;
    // The name is about to mean new data, so files that gave it before are forgotten. Without
    // this, asking for such a file again would return early and leave the newer data standing in
    // for it.
    for (auto it = fileToName_.begin(); it != fileToName_.end();)
        it = it->second == name ? fileToName_.erase(it) : std::next(it);
    // Replaces the manager's hold only. Armatures created earlier share the old data and go on
    // playing from it.
    armatures_[name] = std::make_shared<const ArmatureData>(std::move(data));
    if (file) fileToName_[*file] = name;
}

// The bare pointer is good only until the name is registered again or removed and no one else
// holds the data. Whoever keeps it longer takes shareArmatureData instead.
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
    // The name is read out of the file entry, so the armature has to go before that entry does.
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
    // Blending needs a movement to come from, but that one may be stopped or paused, since stop
    // leaves both it and its pose in place.
    const bool blendIn = movement_ != nullptr && durationTo > 0;
    if (blendIn) {
        // Taken before the movement and the clock change, as both calls read them. If a blend is
        // still running, the snapshot is the mixed pose on show, so cutting it short causes no
        // jump.
        blendFrom_ = currentPose();
        partPoses(blendFromParts_);
    }
    blendTime_ = blendIn ? durationTo / kFramesPerSecond : 0;

    // A new number for this play. An event loop further up the stack compares it with the one it
    // began with, and so learns that a call-back has started something else.
    const uint64_t serial = ++playSerial_;
    movement_ = m;
    // Below 0 the movement's own setting decides, 0 plays once, and above 0 loops.
    loop_ = loop < 0 ? m->loop : loop > 0;
    elapsed_ = 0;
    loopsDone_ = 0;
    // Comes after the movement, the loop flag and the lap count are set, since the next event time
    // is worked out from them.
    aimNextEvent();
    playing_ = true;
    paused_ = false;
    startFrame_ = frameNow();
    if (owner_) owner_->wakeUpdate();
    // Last, because the call-back may call play or stop itself: the new state must be complete by
    // then, and nothing here may overwrite what it did.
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

// Clearing paused_ as well makes a later resume do nothing. The movement is kept, so the next play
// can blend from the pose left behind.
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
    // Negative frames count as 0, and frame 90 is 1.5 seconds. Without looping, the time then
    // stops at the movement's end; with looping it may lie several laps in.
    double t = std::max(0, frame) / kFramesPerSecond;
    if (!loop_) t = std::min(t, d);
    elapsed_ = t;
    // The loops already behind the pose are not reported again on resume.
    loopsDone_ = loop_ && d > 0 ? loopsBehind(t, d) : 0;
    // For a looped movement of 1 second, frame 150 sets the clock to 2.5 with 2 laps done: the
    // pose is that of 0.5, and the next loop event is due at 3.
    aimNextEvent();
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
    // Works after pause and gotoAndPause but not after stop, which clears paused_. The clock, the
    // laps and a running blend go on from where they were.
    if (!paused_ || !movement_) return;
    paused_ = false;
    playing_ = true;
    startFrame_ = frameNow();
    if (owner_) owner_->wakeUpdate();
}

const std::string& ArmatureAnimation::getCurrentMovementID() const {
    static const std::string none;
    return movement_ ? movement_->name : none;
}

void ArmatureAnimation::setMovementEventCallFunc(MovementCallback cb) {
    // Held by shared pointer so that emit can keep its own hold while the call-back replaces
    // itself. An empty function becomes null, which leaves emit one test to make.
    callback_ = cb ? std::make_shared<const MovementCallback>(std::move(cb)) : nullptr;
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
    // elapsed_ runs on across laps, so the laps already reported are taken off. While late loop
    // events are going out, the count lags behind and the clamp shows the lap's end: at 2.5 with
    // laps of 1 second, the first event sees 1, the second 0.5.
    return std::clamp(elapsed_ - static_cast<double>(loopsDone_) * d, 0.0, d);
}

ArmatureKey ArmatureAnimation::currentPose() const {
    if (!movement_) return ArmatureKey{};
    ArmatureKey k = poseAt(*movement_, getMovementTime());
    // Measured by the clock since play began, not by the time within the movement, so a blend
    // longer than a short loop goes on across its laps. With a blend of 0.5 seconds, at 0.2 the
    // new pose has a weight of 0.4.
    if (blendTime_ > 0 && elapsed_ < blendTime_) {
        const double t = k.time;
        k = blend(blendFrom_, k, static_cast<float>(elapsed_ / blendTime_));
        k.time = t;
    }
    return k;
}

void ArmatureAnimation::partPoses(std::vector<ArmaturePartPose>& out) const {
    const ArmatureData* data = owner_ ? owner_->getData() : nullptr;
    if (!data) return;
    // Writes only as many poses as `out` has room for, so callers size it to the part count
    // beforehand. Without data it is left untouched.
    const size_t count = std::min(out.size(), data->parts.size());
    const double t = getMovementTime();
    const bool blending = movement_ && blendTime_ > 0 && elapsed_ < blendTime_ && blendFromParts_.size() == data->parts.size();
    const float f = blending ? static_cast<float>(elapsed_ / blendTime_) : 1.0f;
    // In this order out[parent] already holds the pose of this same call when a child reads it.
    // The blend works on each part's own values, before transforms are joined, so a parent's blend
    // reaches the child once, through the parent's transform.
    for (size_t i : data->parentsFirst) {
        if (i >= count) continue;
        const ArmaturePart& part = data->parts[i];
        ArmaturePartPose p;
        p.offset = part.offset;
        p.rotation = part.rotation;
        p.scaleX = part.scaleX;
        p.scaleY = part.scaleY;
        p.opacity = part.opacity;
        p.picture = &part.picture;
        if (movement_ && i < movement_->trackOfPart.size() && movement_->trackOfPart[i] >= 0)
            applyTrack(movement_->tracks[static_cast<size_t>(movement_->trackOfPart[i])], t, p);
        if (blending) {
            // Read before out[i] is written: `out` may be the blend's own starting poses.
            const ArmaturePartPose& from = blendFromParts_[i];
            p.offset = {lerp(from.offset.x, p.offset.x, f), lerp(from.offset.y, p.offset.y, f)};
            p.rotation = lerp(from.rotation, p.rotation, f);
            p.scaleX = lerp(from.scaleX, p.scaleX, f);
            p.scaleY = lerp(from.scaleY, p.scaleY, f);
            p.opacity = static_cast<uint8_t>(std::clamp(std::lround(lerp(from.opacity, p.opacity, f)), 0L, 255L));
        }
        const AffineTransform local = placeTurnScale(p.offset, p.rotation, p.scaleX, p.scaleY);
        if (part.parent >= 0 && static_cast<size_t>(part.parent) < count) {
            const ArmaturePartPose& up = out[static_cast<size_t>(part.parent)];
            p.transform = up.transform.concat(local);
            // Opacity multiplies down the chain: a full child of a parent shown at 128 shows at
            // 128. The part's own opacity stays separate, because a later blend starts from that
            // one.
            p.displayedOpacity = mulOpacity(up.displayedOpacity, p.opacity);
        } else {
            p.transform = local;
            p.displayedOpacity = p.opacity;
        }
        out[i] = p;
    }
}

bool ArmatureAnimation::emit(MovementEventType type, uint64_t serial) {
    // With no one to tell, nothing can have changed, so the caller may go on reporting.
    if (!callback_) return true;
    // The call-back may drop the last other reference to the armature, replace itself, or
    // play something else; each of these must leave the pieces we still use intact.
    RefPtr<Armature> hold(owner_);
    const std::shared_ptr<const MovementCallback> cb = callback_;
    // Names live in the data the armature holds, and `hold` keeps the armature.
    const std::string& id = movement_->name;
    (*cb)(owner_, type, id);
    // Tells the caller whether it may go on with this play: no other play, stop or jump has
    // happened, it has not been paused, and the node still ticks. `hold` is still in force here,
    // so these members can be read even if the call-back let go of the armature.
    return serial == playSerial_ && playing_ && owner_->isTicking();
}

void ArmatureAnimation::aimNextEvent() {
    const double d = movement_ ? movement_->duration : 0;
    // Played once, the event is due at the end. Looped, it is due at the end of the next lap: 3
    // laps of 0.5 seconds done gives 2.0. A loop of no length gets minus infinity, so it is due at
    // whatever time is compared. To be called again whenever the movement, the loop flag or the
    // lap count changes.
    if (!loop_) nextEventAt_ = d;
    else if (d > 0) nextEventAt_ = static_cast<double>(loopsDone_ + 1) * d; // the product the laps are counted by
    else nextEventAt_ = -std::numeric_limits<double>::infinity();
}

void ArmatureAnimation::reportEvents() {
    const uint64_t serial = playSerial_;
    const double d = movement_->duration;
    if (!loop_) {
        // The clock is set exactly to the end and playing_ cleared before the call-back runs, so
        // that it sees a finished movement and may start another without this code undoing it.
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
    for (int fired = 0; elapsed_ + kTimeEpsilon >= nextEventAt_; ++fired) {
        if (fired == kMaxLoopEventsPerFrame) {
            // Past the limit, the laps left over are counted but not reported. With laps of 0.25
            // seconds and a clock that jumped from 0 to 10, 16 events go out, the count becomes 40
            // and the next event is due at 10.25.
            loopsDone_ = loopsBehind(elapsed_, d);
            aimNextEvent();
            return;
        }
        // Counted and aimed before the call-back, so that a jump or a new play made inside it is
        // not overwritten afterwards. When emit returns false, the fields may belong to another
        // play and the loop must leave them alone.
        ++loopsDone_;
        aimNextEvent();
        if (!emit(MovementEventType::LoopComplete, serial)) return;
    }
}

// --- node ---------------------------------------------------------------------------------

RefPtr<Armature> Armature::create(const std::string& name) {
    // An unknown name still gives a node, of size 0 and without data. The animation functions test
    // for that, so playing on it logs a line instead of failing.
    RefPtr<Armature> a(new Armature());
    a->name_ = name;
    a->animation_.owner_ = a.get();
    // Shares ownership of the data, because the animation keeps pointers to movements and picture
    // names inside it. Registering the name again or removing it therefore does not pull them
    // away.
    a->dataHold_ = Director::get().getArmatureDataManager().shareArmatureData(name);
    if (!a->dataHold_) {
        logLine("armature \"%s\" is not registered", name.c_str());
        a->setContentSize({0, 0});
        return a;
    }
    a->data_ = a->dataHold_.get();
    a->setContentSize(a->data_->size);
    // Sized once here, so that posing in the frame loop never allocates.
    a->poses_.resize(a->data_->parts.size());
    // play takes its snapshot into this vector, and partPoses fills no more than the vector's
    // size. Left empty, the parts would switch to a new movement without a blend.
    a->animation_.blendFromParts_.resize(a->data_->parts.size());
    return a;
}

// Gives the name alone while nothing plays, otherwise name:movement, with spaces turned into
// underscores so that the result is a single word.
std::string Armature::describe() const {
    if (!animation_.isPlaying()) return withoutSpaces(name_);
    return withoutSpaces(name_) + ":" + withoutSpaces(animation_.getCurrentMovementID());
}

ArmatureKey Armature::currentPose() const { return animation_.currentPose(); }

// Works the poses out anew on each call and returns the node's own buffer, so the next call
// overwrites what an earlier reference shows.
const std::vector<ArmaturePartPose>& Armature::partPoses() {
    animation_.partPoses(poses_);
    return poses_;
}

void Armature::update(float dt) { animation_.advance(dt, frameNow()); }

void Armature::onEnter() {
    Node::onEnter();
    // Here rather than in create: a removal with cleanup drops the update, a re-add restores it.
    scheduleUpdate(&Armature::stepFrame);
}

} // namespace eng
