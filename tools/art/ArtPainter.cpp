// ArtPainter: draws one manifest entry into a picture: shapes with the house outline, highlight and shadow, text, stars, craters.
#include "ArtPainter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

namespace art {

namespace {

// Premultiplied, 0..1.
struct Col {
    // The zero defaults mean full transparency, so a new Canvas starts as an empty picture. Colour
    // channels stay at or below a; grainStep() and paint() count on that.
    float r = 0, g = 0, b = 0, a = 0;
};

// Turns straight 8-bit colour into the form put() blends. #ff000080 has a = 128/255 = 0.502 and so
// becomes r = 0.502, g = 0, b = 0.
Col premultiply(const Rgba& c) {
    const float a = c.a / 255.0f;
    return {c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a};
}

// Scaling all four channels keeps the hue and lowers the opacity, which is how the steps apply
// edge coverage and fades before put().
Col scaled(const Col& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

// Pixels are stored row by row. at() does no range check, so callers limit their loops with span()
// first or, as imageStep() does, test each pixel.
struct Canvas {
    int w = 0, h = 0;
    std::vector<Col> px;
    // Widening before the multiplication keeps the product from overflowing int.
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
    Col& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
};

// Over adds to the picture, Inside recolours what is already there without changing its alpha, and
// Erase takes away by the alpha of the source, whose hue then has no effect.
enum class Mode { Over, Inside, Erase };

// Both colours must be premultiplied, or the sums come out too bright. With Over, a source alpha
// of 0.5 on a destination alpha of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
void put(Col& dst, const Col& src, Mode mode) {
    switch (mode) {
    case Mode::Over:
        dst = {src.r + dst.r * (1 - src.a), src.g + dst.g * (1 - src.a), src.b + dst.b * (1 - src.a),
               src.a + dst.a * (1 - src.a)};
        break;
    case Mode::Inside: {
        // Source atop: the picture keeps its own transparency.
        const float k = dst.a;
        dst = {src.r * k + dst.r * (1 - src.a), src.g * k + dst.g * (1 - src.a), src.b * k + dst.b * (1 - src.a), dst.a};
        break;
    }
    case Mode::Erase:
        // Colour and alpha shrink by the same factor, so what is left is still premultiplied and
        // keeps its hue.
        dst = scaled(dst, 1 - src.a);
        break;
    }
}

struct Vec {
    float x = 0, y = 0;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float length(Vec a) { return std::sqrt(dot(a, a)); }

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
};

// Turns a signed distance at a pixel's centre into the share of the pixel that is covered: 1 from
// half a pixel inside, 0 from half a pixel outside, with a straight ramp between. A distance of
// 0.25 gives 0.25. This is the antialiasing of the shapes.
float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// An S-curve from 0 at e0 to 1 at e1, flat at both ends. Between -4 and 4, x = 0 gives t = 0.5 and
// the result 0.5.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// --- words ------------------------------------------------------------------------------------

bool number(const std::string& s, float& out) {
    // strtof on an empty string stops at the terminator and yields 0, which would pass the test
    // below as a valid number.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail.
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    // The whole word must be used up, so "12px" fails. strtof also accepts "inf" and "nan", hence
    // the isfinite test. On failure out keeps its old value, which lets callers hold a default
    // there.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Empty parts are kept and there is at least one part: "1,,2" gives three, and an empty string
// gives one empty part. Callers compare the count, so a stray comma shows up as an error instead
// of being skipped.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Accepts #rrggbb and #rrggbbaa. The digits are checked one by one because strtoul would also take
// a sign or a 0x prefix, and would stop quietly at the first bad character.
bool colour(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    const unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    // Six digits mean an opaque colour. With eight, the alpha is the lowest byte: #ff800040 gives
    // 255, 128, 0, 64.
    if (s.size() == 7) out = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    else out = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return true;
}

// What fill= describes: one colour, or a gradient of two or more stops spread evenly over a box.
// fx and fy place the centre of a radial gradient as fractions of that box. stops must not be
// empty when at() is called.
struct Paint {
    enum class Kind { Flat, Vertical, Horizontal, Diagonal, Radial } kind = Kind::Flat;
    std::vector<Rgba> stops;
    float fx = 0.5f, fy = 0.5f;

    // Straight colours are mixed, then premultiplied, so a fade to transparent keeps its hue.
    Col at(float x, float y, const Box& box) const {
        if (stops.size() == 1 || kind == Kind::Flat) return premultiply(stops.front());
        float t = 0;
        // A polygon whose points lie on one line has a box with no width or no height; the lower
        // bound avoids a division by zero there.
        const float w = std::max(box.w(), 1e-3f), h = std::max(box.h(), 1e-3f);
        switch (kind) {
        case Kind::Vertical: t = (y - box.y0) / h; break;
        case Kind::Horizontal: t = (x - box.x0) / w; break;
        case Kind::Diagonal: t = ((x - box.x0) / w + (y - box.y0) / h) / 2; break;
        case Kind::Radial: {
            const float cx = box.x0 + fx * w, cy = box.y0 + fy * h;
            // Each radius reaches the farther side of the box, so the last stop falls on that side
            // and the corners beyond are clamped to it. With fx = 0.25 and a width of 100, rx is
            // 75. The larger of fx and 1 - fx is at least 0.5, so the radius cannot be 0.
            const float rx = std::max(fx, 1 - fx) * w, ry = std::max(fy, 1 - fy) * h;
            t = std::sqrt(((x - cx) * (x - cx)) / (rx * rx) + ((y - cy) * (y - cy)) / (ry * ry));
            break;
        }
        case Kind::Flat: break;
        }
        // From here t counts in stops: its whole part picks the pair and its fraction the mix.
        // With three stops, 0.75 becomes 1.5, halfway between the second and the third.
        t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(stops.size() - 1);
        // At t = 1 the index would land on the last stop, which has no successor. Holding it one
        // lower gives the last pair with f = 1, which is the same colour.
        const size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
        const float f = t - static_cast<float>(i);
        const Rgba &p = stops[i], &q = stops[i + 1];
        const auto mix = [f](uint8_t u, uint8_t v) { return u + (v - u) * f; };
        const float a = mix(p.a, q.a) / 255.0f;
        return {mix(p.r, q.r) / 255.0f * a, mix(p.g, q.g) / 255.0f * a, mix(p.b, q.b) / 255.0f * a, a};
    }
};

// Reads a plain colour, or a letter with stops in brackets such as v(#ffffff,#000000). On false,
// out may be half filled, so callers give up on the step.
bool paint(const std::string& s, Paint& out) {
    out = Paint{};
    Rgba c;
    if (colour(s, c)) {
        out.stops = {c};
        return true;
    }
    if (s.size() < 4 || s[1] != '(' || s.back() != ')') return false;
    switch (s[0]) {
    case 'v': out.kind = Paint::Kind::Vertical; break;
    case 'h': out.kind = Paint::Kind::Horizontal; break;
    case 'd': out.kind = Paint::Kind::Diagonal; break;
    case 'r': out.kind = Paint::Kind::Radial; break;
    default: return false;
    }
    // Drops the letter and the opening bracket in front and the closing bracket behind, which is
    // three characters in all.
    std::vector<std::string> parts = split(s.substr(2, s.size() - 3), ',');
    size_t i = 0;
    // A radial gradient may start with its centre, as in r(0.3,0.2,#ffffff,#000000); a first part
    // without # marks that form. Indexing an empty first part is defined and reads the terminator,
    // and number() then refuses it.
    if (out.kind == Paint::Kind::Radial && parts.size() > 2 && parts[0][0] != '#') {
        if (!number(parts[0], out.fx) || !number(parts[1], out.fy)) return false;
        i = 2;
    }
    for (; i < parts.size(); ++i) {
        if (!colour(parts[i], c)) return false;
        out.stops.push_back(c);
    }
    // A gradient needs two stops, because Paint::at() mixes neighbouring pairs. One colour has to
    // be written without brackets.
    return out.stops.size() >= 2;
}

// --- shapes -----------------------------------------------------------------------------------

using Sdf = std::function<float(float, float)>;

// The sdf decides each pixel; the box limits which pixels shapeStep() visits and is the default
// area of a gradient. A box that is too small would cut the shape off.
struct Shape {
    Sdf sdf;   // signed distance in pixels, negative inside
    Box box;   // where it can be inside
};

// Symmetry folds the point into one quarter, where it is measured against the rectangle shrunk by
// r and then grown back by r. For a box from 0,0 to 10,10 with r = 2, the centre gives qx = qy =
// -3 and the result -5, the distance to the nearest side.
float sdRoundRect(float px, float py, const Box& b, float r) {
    const float hw = b.w() / 2, hh = b.h() / 2;
    // A radius beyond half the shorter side is cut to it, so a large r= gives a pill instead of a
    // broken outline.
    r = std::clamp(r, 0.0f, std::min(hw, hh));
    const float qx = std::fabs(px - (b.x0 + hw)) - (hw - r), qy = std::fabs(py - (b.y0 + hh)) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// An estimate: how far the point is from the rim in the ellipse's own scale, divided by the
// steepness there. It is exact on the axes: rx = 10, ry = 5 and a point 12 to the right give k0 =
// 1.2, k1 = 0.12 and 1.2 * 0.2 / 0.12 = 2.
float sdEllipse(float px, float py, float cx, float cy, float rx, float ry) {
    const float x = px - cx, y = py - cy;
    const float k0 = std::sqrt(x * x / (rx * rx) + y * y / (ry * ry));
    const float k1 = std::sqrt(x * x / (rx * rx * rx * rx) + y * y / (ry * ry * ry * ry));
    // At the centre both k0 and k1 are 0 and the formula would be 0 / 0; the nearest rim is the
    // shorter radius away.
    if (k1 < 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1) / k1;
}

// Keeps the smallest squared distance to an edge and flips the sign at each edge a horizontal ray
// from the point crosses, so where an outline overlaps itself the even-odd rule can leave a hole.
// Starting j at the last point closes the outline without repeating the first. v must not be
// empty.
float sdPolygon(float px, float py, const std::vector<Vec>& v) {
    const Vec p{px, py};
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec e = v[j] - v[i], w = p - v[i];
        // The lower bound is for two equal points in a row: the edge has no length, t becomes 0
        // and the distance is taken to the point itself.
        const float t = std::clamp(dot(w, e) / std::max(dot(e, e), 1e-9f), 0.0f, 1.0f);
        const Vec b{w.x - e.x * t, w.y - e.y * t};
        d = std::min(d, dot(b, b));
        // One end of the edge counts and the other does not, so a ray passing exactly through a
        // shared corner is not counted twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// The distance to the nearest segment less half the width, which rounds off the ends and the
// joints of the line. A point 3 pixels away from a line of w=4 is 1 pixel outside. v must hold at
// least one point.
float sdPolyline(float px, float py, const std::vector<Vec>& v, float halfWidth) {
    const Vec p{px, py};
    float best = length(p - v[0]);
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        const Vec e = v[i + 1] - v[i], w = p - v[i];
        const float t = std::clamp(dot(w, e) / std::max(dot(e, e), 1e-9f), 0.0f, 1.0f);
        best = std::min(best, length({w.x - e.x * t, w.y - e.y * t}));
    }
    return best - halfWidth;
}

// Needs at least one point. grow widens the box on each side; lines pass half their width, since
// they are thicker than their points.
Box boxOf(const std::vector<Vec>& v, float grow) {
    Box b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const Vec& p : v) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return {b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow};
}

constexpr float kPi = std::numbers::pi_v<float>;
float radians(float degrees) { return degrees * kPi / 180.0f; }

// Points around a centre; angle 0 points up, as a star or a gear stands.
Vec around(float cx, float cy, float r, float angle) { return {cx + r * std::sin(angle), cy - r * std::cos(angle)}; }

// --- deterministic randomness (the picture must come out the same everywhere) ------------------

struct Random {
    uint64_t s;
    // The multiplication spreads small neighbouring seeds apart, and the addition gives seed 0 a
    // state other than 0. A state of 0 would stay 0 through all the shifts below.
    explicit Random(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // A xorshift step with a multiplied output, of which the better-mixed upper half is used. It
    // is written out because the standard library's distributions may give different numbers from
    // one implementation to another.
    uint32_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return static_cast<uint32_t>((s * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // The upper 24 bits fit a float exactly, so the result runs from 0 up to but not including 1
    // and cannot be rounded up to 1.
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float between(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

// Gives a grid point a fixed value from 0 to 1, both included. The arithmetic is unsigned on
// purpose: overflow and negative coordinates wrap in a defined way, so the same point and seed
// repeat their value.
float lattice(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

// Blends the values of the four surrounding grid points, with S-curves so the grid does not show
// as creases. floor, unlike a plain cast, also picks the right cell left of or above 0. On a whole
// y the lower row has no weight, which grainStep() uses for its wrap.
float valueNoise(float x, float y, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// --- one step ---------------------------------------------------------------------------------

class Step {
public:
    Step(const Op& op, Canvas& canvas, const std::string& fontDir, const std::string& pictureDir)
        : op_(op), c_(canvas), fontDir_(fontDir), pictureDir_(pictureDir) {}

    // Empty when drawn; otherwise what is wrong with the step.
    std::string run() {
        // The steps below check all their words before they touch the canvas, so one that returns
        // a message has drawn nothing itself.
        const std::string& v = op_.verb;
        if (v == "rect" || v == "ellipse" || v == "poly" || v == "line" || v == "arc" || v == "star" || v == "gear")
            return shapeStep();
        if (v == "text") return textStep();
        if (v == "stars") return starsStep();
        if (v == "craters") return cratersStep();
        if (v == "grain") return grainStep();
        if (v == "image") return imageStep();
        return "unknown step \"" + v + "\" (rect, ellipse, poly, line, arc, star, gear, text, stars, craters, grain, image)";
    }

private:
    // These are references, not copies: the op, the canvas and both folder names must outlive the
    // Step. paint() makes one Step for an op and runs it at once.
    const Op& op_;
    Canvas& c_;
    const std::string& fontDir_;
    const std::string& pictureDir_;

    // Refuses a key the verb does not know, so a mistyped name is reported instead of being
    // ignored.
    std::string keysAllowed(std::initializer_list<const char*> allowed) const {
        const std::set<std::string> ok(allowed.begin(), allowed.end());
        for (const auto& [key, value] : op_.keys)
            if (!ok.count(key)) return op_.verb + " takes no " + key + "=";
        return {};
    }

    // False for a wrong count as well as for a word that is not a number. The caller words the
    // message, so the method also serves to try out two counts, as for an ellipse.
    bool args(size_t count, std::vector<float>& out) const {
        if (op_.args.size() != count) return false;
        out.clear();
        for (const std::string& a : op_.args) {
            float v = 0;
            if (!number(a, v)) return false;
            out.push_back(v);
        }
        return true;
    }

    // Reads each word as X,Y. With atLeast above 0, success also guarantees the non-empty list
    // that sdPolygon(), sdPolyline() and boxOf() need.
    bool points(std::vector<Vec>& out, size_t atLeast) const {
        out.clear();
        for (const std::string& a : op_.args) {
            const std::vector<std::string> xy = split(a, ',');
            Vec p;
            if (xy.size() != 2 || !number(xy[0], p.x) || !number(xy[1], p.y)) return false;
            out.push_back(p);
        }
        return out.size() >= atLeast;
    }

    // A missing key leaves out as it was; textStep() relies on this to keep its default font.
    bool key(const char* name, std::string& out) const {
        auto it = op_.keys.find(name);
        if (it == op_.keys.end()) return false;
        out = it->second;
        return true;
    }

    // "COLOUR,NUMBER" as outline=, hi=, lo=, glow= write it.
    std::string colourAndNumber(const char* name, bool& given, Rgba& c, float& n) const {
        std::string s;
        // given tells a missing key, which is no error and leaves c and n alone, from one that was
        // written. shapeStep() uses that: without outline= its width stays 0 and the inner edge is
        // the shape's own edge.
        given = key(name, s);
        if (!given) return {};
        const std::vector<std::string> parts = split(s, ',');
        if (parts.size() != 2 || !colour(parts[0], c) || !number(parts[1], n) || n < 0)
            return std::string(name) + " wants #colour,width, not \"" + s + "\"";
        return {};
    }

    std::string number0(const char* name, float& out, float lo, float hi) const {
        std::string s;
        // A missing key is fine and keeps the default the caller put into out.
        if (!key(name, s)) return {};
        if (!number(s, out) || out < lo || out > hi)
            return std::string(name) + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                   ", not \"" + s + "\"";
        return {};
    }

    // Turns the verb's words into a distance function and a box. The lambdas capture by value
    // because the points and numbers are locals here, while the function is used after this method
    // has returned.
    std::string buildShape(Shape& s) const {
        const std::string& v = op_.verb;
        std::vector<float> a;
        float rot = 0;
        if (std::string why = number0("rot", rot, -360, 360); !why.empty()) return why;
        if (v == "rect") {
            if (!args(4, a) || a[2] <= 0 || a[3] <= 0) return "rect wants X Y WIDTH HEIGHT";
            float r = 0;
            if (std::string why = number0("r", r, 0, 4096); !why.empty()) return why;
            const Box b{a[0], a[1], a[0] + a[2], a[1] + a[3]};
            s.sdf = [b, r](float x, float y) { return sdRoundRect(x, y, b, r); };
            s.box = b;
            return {};
        }
        if (v == "ellipse") {
            // The count is tried as three, then four; args() clears the list before filling it, so
            // a.size() then tells whether RY was given.
            if (!(args(3, a) || args(4, a)) || a[2] <= 0 || (a.size() == 4 && a[3] <= 0)) return "ellipse wants CX CY RX [RY]";
            const float cx = a[0], cy = a[1], rx = a[2], ry = a.size() == 4 ? a[3] : a[2];
            // Equal radii take the exact circle distance, since sdEllipse() is an estimate and
            // also needs a special case at its centre.
            if (std::fabs(rx - ry) < 1e-4f) s.sdf = [cx, cy, rx](float x, float y) { return std::hypot(x - cx, y - cy) - rx; };
            else s.sdf = [cx, cy, rx, ry](float x, float y) { return sdEllipse(x, y, cx, cy, rx, ry); };
            s.box = {cx - rx, cy - ry, cx + rx, cy + ry};
            return {};
        }
        if (v == "poly") {
            std::vector<Vec> pts;
            if (!points(pts, 3)) return "poly wants three or more X,Y points";
            s.sdf = [pts](float x, float y) { return sdPolygon(x, y, pts); };
            s.box = boxOf(pts, 0);
            return {};
        }
        // The default of 0 makes a line or an arc without w= fail the tests below.
        float w = 0;
        if (std::string why = number0("w", w, 0, 4096); !why.empty()) return why;
        if (v == "line") {
            std::vector<Vec> pts;
            if (!points(pts, 2) || w <= 0) return "line wants two or more X,Y points and w=WIDTH";
            s.sdf = [pts, w](float x, float y) { return sdPolyline(x, y, pts, w / 2); };
            s.box = boxOf(pts, w / 2);
            return {};
        }
        if (v == "arc") {
            if (!args(5, a) || a[2] <= 0 || w <= 0) return "arc wants CX CY R FROM TO (degrees) and w=WIDTH";
            std::vector<Vec> pts;
            // An arc is a polyline with a segment for about each 3 degrees and at least two
            // segments. A quarter circle gives 90 / 3 + 1 = 31 steps of about 2.9 degrees.
            const int steps = std::max(2, static_cast<int>(std::fabs(a[4] - a[3]) / 3) + 1);
            for (int i = 0; i <= steps; ++i) {
                const float t = radians(a[3] + (a[4] - a[3]) * static_cast<float>(i) / static_cast<float>(steps));
                // y grows downwards, so subtracting the sine makes angles run anticlockwise from
                // the right, with 90 at the top. around() differs: it starts at the top and runs
                // clockwise.
                pts.push_back({a[0] + a[2] * std::cos(t), a[1] - a[2] * std::sin(t)});
            }
            s.sdf = [pts, w](float x, float y) { return sdPolyline(x, y, pts, w / 2); };
            s.box = boxOf(pts, w / 2);
            return {};
        }
        if (v == "star" || v == "gear") {
            // COUNT is read as a float, so its range and wholeness are checked before the cast to
            // int.
            if (!args(5, a) || a[2] <= 0 || a[3] <= 0 || a[4] < 2 || a[4] > 64 || a[4] != std::floor(a[4]))
                return v + " wants CX CY R1 R2 COUNT (2-64)";
            const int n = static_cast<int>(a[4]);
            std::vector<Vec> pts;
            const float step = 2 * kPi / n, r0 = radians(rot);
            for (int i = 0; i < n; ++i) {
                const float t = r0 + step * i;
                // R1 is the radius of the tips and R2 of the notches, which sit half a step
                // further on. Five tips are 72 degrees apart with notches at 36, which makes ten
                // points.
                if (v == "star") {
                    pts.push_back(around(a[0], a[1], a[2], t));
                    pts.push_back(around(a[0], a[1], a[3], t + step / 2));
                } else {
                    // A tooth takes half its share of the rim, a little narrower at its tip.
                    pts.push_back(around(a[0], a[1], a[3], t - step * 0.28f));
                    // R1 is the rim and R2 the root. With 8 teeth a step is 45 degrees, so a tooth
                    // spans 25.2 degrees at its root and 16.2 at its tip. The four points must
                    // stay in order of angle, or the outline crosses itself.
                    pts.push_back(around(a[0], a[1], a[2], t - step * 0.18f));
                    pts.push_back(around(a[0], a[1], a[2], t + step * 0.18f));
                    pts.push_back(around(a[0], a[1], a[3], t + step * 0.28f));
                }
            }
            s.sdf = [pts](float x, float y) { return sdPolygon(x, y, pts); };
            s.box = boxOf(pts, 0);
            return {};
        }
        return "unknown shape";
    }

    std::string modeOf(Mode& mode) const {
        std::string s;
        mode = Mode::Over;
        if (!key("op", s)) return {};
        if (s == "over") mode = Mode::Over;
        else if (s == "inside") mode = Mode::Inside;
        else if (s == "erase") mode = Mode::Erase;
        else return "op wants over, inside or erase, not \"" + s + "\"";
        return {};
    }

    // Changes the area a gradient is spread over, not the shape, so several shapes with the same
    // box= can share one continuous gradient. Without the key the shape's own box stays.
    std::string boxOverride(Box& box) const {
        std::string s;
        if (!key("box", s)) return {};
        const std::vector<std::string> p = split(s, ',');
        float v[4];
        if (p.size() != 4) return "box wants X,Y,W,H";
        for (int i = 0; i < 4; ++i)
            if (!number(p[i], v[i])) return "box wants X,Y,W,H";
        if (v[2] <= 0 || v[3] <= 0) return "box wants X,Y,W,H";
        box = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
        return {};
    }

    struct Shadow {
        bool given = false;
        float dx = 0, dy = 0, blur = 0;
        // Used when shadow= names no colour.
        Rgba colour{13, 19, 34, 140};
    };

    std::string shadowOf(Shadow& sh) const {
        std::string s;
        if (!key("shadow", s)) return {};
        const std::vector<std::string> p = split(s, ',');
        if ((p.size() != 3 && p.size() != 4) || !number(p[0], sh.dx) || !number(p[1], sh.dy) || !number(p[2], sh.blur) ||
            sh.blur < 0 || (p.size() == 4 && !colour(p[3], sh.colour)))
            return "shadow wants DX,DY,BLUR[,#colour], not \"" + s + "\"";
        // Set after the whole value has been accepted, so given implies usable numbers and a blur
        // of 0 or more.
        sh.given = true;
        return {};
    }

    // Clamped to the canvas, in whole pixels.
    void span(const Box& b, float grow, int& x0, int& y0, int& x1, int& y1) const {
        // x1 and y1 are exclusive. A box from 3.2 to 7.5 with grow 2 gives columns 1 to 10, so x1
        // = 11. An area wholly off the canvas gives an end at or before the start, and the
        // caller's loop does not run.
        x0 = std::max(0, static_cast<int>(std::floor(b.x0 - grow)));
        y0 = std::max(0, static_cast<int>(std::floor(b.y0 - grow)));
        x1 = std::min(c_.w, static_cast<int>(std::ceil(b.x1 + grow)) + 1);
        y1 = std::min(c_.h, static_cast<int>(std::ceil(b.y1 + grow)) + 1);
    }

    // Reads and checks all styles, then visits each pixel of the grown box once and stacks the
    // layers there from the bottom up: shadow, glow, fill, highlight and lowlight, outline.
    // Reordering the layers changes which one covers the others.
    std::string shapeStep() {
        if (std::string why = keysAllowed({"fill", "outline", "hi", "lo", "shadow", "glow", "op", "box", "r", "w", "rot"});
            !why.empty())
            return why;
        Shape shape;
        if (std::string why = buildShape(shape); !why.empty()) return why;
        Mode mode;
        if (std::string why = modeOf(mode); !why.empty()) return why;

        Paint fill;
        std::string fillText;
        const bool hasFill = key("fill", fillText);
        if (hasFill && !paint(fillText, fill)) return "fill wants #colour or v(...), h(...), d(...), r(...), not \"" + fillText + "\"";
        bool hasOutline = false, hasHi = false, hasLo = false, hasGlow = false;
        Rgba outline, hi, lo, glow;
        float ow = 0, hh = 0, lh = 0, gr = 0;
        if (std::string why = colourAndNumber("outline", hasOutline, outline, ow); !why.empty()) return why;
        if (std::string why = colourAndNumber("hi", hasHi, hi, hh); !why.empty()) return why;
        if (std::string why = colourAndNumber("lo", hasLo, lo, lh); !why.empty()) return why;
        if (std::string why = colourAndNumber("glow", hasGlow, glow, gr); !why.empty()) return why;
        Shadow shadow;
        if (std::string why = shadowOf(shadow); !why.empty()) return why;
        if (!hasFill && !hasOutline && !hasHi && !hasLo && !hasGlow && !shadow.given)
            return op_.verb + " draws nothing: give it fill=, outline=, hi=, lo=, glow= or shadow=";
        // Erasing looks at nothing but the source's alpha, so fill= sets how much is cut away: an
        // opaque colour clears the pixel, and #00000080 takes about half of it.
        if (mode == Mode::Erase && (hasOutline || hasHi || hasLo || shadow.given || hasGlow))
            return "op=erase cuts the shape out; it takes fill= only";
        Box paintBox = shape.box;
        if (std::string why = boxOverride(paintBox); !why.empty()) return why;

        const Col outlineC = premultiply(outline), hiC = premultiply(hi), loC = premultiply(lo), glowC = premultiply(glow);
        const Col shadowC = premultiply(shadow.colour);
        // The loop has to reach all that falls outside the shape: 2 pixels for the soft edge, the
        // larger shadow offset plus its blur, and the glow. shadow=3,5,4 with a glow of 6 gives 2
        // + 5 + 4 + 6 = 17.
        const float grow = 2 + (shadow.given ? std::max(std::fabs(shadow.dx), std::fabs(shadow.dy)) + shadow.blur : 0) +
                           (hasGlow ? gr : 0);
        int x0, y0, x1, y1;
        span(shape.box, grow, x0, y0, x1, y1);
        const Sdf& sdf = shape.sdf;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Distances are measured from the middle of the pixel, as coverage() expects.
                const float px = x + 0.5f, py = y + 0.5f;
                Col& dst = c_.at(x, y);
                if (shadow.given) {
                    // Moving the sample point back by the offset is the same as moving the shape
                    // forward by it.
                    const float ds = sdf(px - shadow.dx, py - shadow.dy);
                    // A blurred shadow fades from full at blur pixels inside the edge to nothing
                    // at blur pixels outside, and is at half on the edge. Without blur the
                    // smoothstep range would be empty, so the plain edge is used.
                    const float k = shadow.blur > 0 ? 1 - smoothstep(-shadow.blur, shadow.blur, ds) : coverage(ds);
                    if (k > 0) put(dst, scaled(shadowC, k), mode);
                }
                const float d = sdf(px, py);
                if (hasGlow && d < gr + 1) {
                    // Under the shape the glow has its full strength, so a shape without fill=
                    // shows it as a solid body. Outside, k is squared for a faster fall: halfway
                    // out, 0.5 becomes 0.25.
                    const float k = d <= 0 ? 1 : 1 - smoothstep(0, gr, d);
                    if (k > 0) put(dst, scaled(glowC, k * k), mode);
                }
                const float inside = coverage(d);
                // Shadow and glow reach beyond the edge and are done by now; the remaining layers
                // stay within the shape.
                if (inside <= 0) continue;
                if (hasFill) put(dst, scaled(fill.at(px, py, paintBox), inside), mode);
                if (hasHi || hasLo) {
                    // Coverage of the body inside the outline band, so that highlight and lowlight
                    // do not run under the outline.
                    const float within = coverage(d + ow);
                    if (hasHi && within > 0) {
                        // What the body covers but a copy of it moved down by hh does not is a
                        // strip along the upper edge that follows its curve. With the top at y =
                        // 10, an outline of 2 and hh = 3, the strip runs from 12 to 15. lo= does
                        // the same with a copy moved up.
                        const float k = within * (1 - coverage(sdf(px, py - hh) + ow));
                        if (k > 0) put(dst, scaled(hiC, k), mode);
                    }
                    if (hasLo && within > 0) {
                        const float k = within * (1 - coverage(sdf(px, py + lh) + ow));
                        if (k > 0) put(dst, scaled(loC, k), mode);
                    }
                }
                if (hasOutline) {
                    // The outline is the band between the edge and ow pixels further in, so it
                    // does not make the shape larger. A width of 0 gives an empty band.
                    const float k = inside - coverage(d + ow);
                    if (k > 0) put(dst, scaled(outlineC, k), mode);
                }
            }
        return {};
    }

    // Lets unique_ptr close the font on each way out of textStep(), the error returns included.
    struct FontCloser {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };

    // SDL_ttf draws the words once as a mask, and the outline, shadow and gradient are then made
    // from that mask here. Since op= is not among the keys, text is drawn over the picture.
    std::string textStep() {
        if (std::string why = keysAllowed({"size", "font", "fill", "outline", "shadow"}); !why.empty()) return why;
        if (op_.args.size() != 3 || op_.args[0].size() < 3 || op_.args[0].front() != '"' || op_.args[0].back() != '"')
            return "text wants \"WORDS\" CX CY";
        const std::string words = op_.args[0].substr(1, op_.args[0].size() - 2);
        float cx = 0, cy = 0, size = 0;
        if (!number(op_.args[1], cx) || !number(op_.args[2], cy)) return "text wants \"WORDS\" CX CY";
        std::string s;
        if (!key("size", s) || !number(s, size) || size < 4 || size > 400) return "text wants size=PIXELS (4-400)";
        std::string fontFile = "NanumGothicExtraBold.ttf";
        key("font", fontFile);
        if (fontFile.find('/') != std::string::npos) return "font wants a file name in the fonts folder";
        Paint fill;
        if (!key("fill", s) || !paint(s, fill)) return "text wants fill=PAINT";
        bool hasOutline = false;
        Rgba outline;
        float ow = 0;
        if (std::string why = colourAndNumber("outline", hasOutline, outline, ow); !why.empty()) return why;
        Shadow shadow;
        if (std::string why = shadowOf(shadow); !why.empty()) return why;

        const std::string path = fontDir_ + "/" + fontFile;
        // SDL_ttf must be initialised before this call. The size is rounded because the function
        // takes a whole number.
        std::unique_ptr<TTF_Font, FontCloser> font(TTF_OpenFont(path.c_str(), static_cast<int>(std::lround(size))));
        if (!font) return "cannot open the font " + path + " (" + TTF_GetError() + ")";
        // Fixed, so a change of library default cannot redraw the pictures.
        TTF_SetFontHinting(font.get(), TTF_HINTING_NORMAL);
        TTF_SetFontKerning(font.get(), 1);
        // The colour does not matter, as nothing but the alpha is read back; the fill comes later
        // from Paint.
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font.get(), words.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) return "cannot draw \"" + words + "\" (" + TTF_GetError() + ")";
        // RGBA32 has its bytes in the order R, G, B, A on any machine, so byte 3 of a pixel is its
        // alpha below.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) return "cannot draw \"" + words + "\"";
        const int mw = rgba->w, mh = rgba->h;
        std::vector<float> mask(static_cast<size_t>(mw) * mh);
        // Starts inside out, so the first pixel with ink sets all four sides. Words without ink,
        // such as blanks alone, leave ix1 at 0 and end in the error below.
        int ix0 = mw, iy0 = mh, ix1 = 0, iy1 = 0;
        for (int y = 0; y < mh; ++y) {
            // Rows are stepped by pitch because a surface may pad them beyond 4 * w bytes.
            const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < mw; ++x) {
                const float v = row[4 * x + 3] / 255.0f;
                mask[static_cast<size_t>(y) * mw + x] = v;
                if (v > 0) {
                    ix0 = std::min(ix0, x);
                    iy0 = std::min(iy0, y);
                    ix1 = std::max(ix1, x + 1);
                    iy1 = std::max(iy1, y + 1);
                }
            }
        }
        SDL_FreeSurface(rgba);
        if (ix1 <= ix0) return "\"" + words + "\" has no ink";
        // The ink's middle on the point given, on whole pixels so the letters stay crisp.
        const int ox = static_cast<int>(std::lround(cx - (ix0 + ix1) / 2.0f));
        const int oy = static_cast<int>(std::lround(cy - (iy0 + iy1) / 2.0f));
        // Takes canvas coordinates and answers 0 outside the mask, so grownAt() and the shadow may
        // look past its edges.
        const auto inkAt = [&](int x, int y) {
            const int mx = x - ox, my = y - oy;
            return mx < 0 || my < 0 || mx >= mw || my >= mh ? 0.0f : mask[static_cast<size_t>(my) * mw + mx];
        };
        const int reach = static_cast<int>(std::ceil(ow));
        // The letters grown by the outline width, falling off over the last pixel.
        const auto grownAt = [&](int x, int y) {
            if (!hasOutline || ow <= 0) return inkAt(x, y);
            // Takes the strongest ink nearby, weighted by distance. For ow = 2, ink up to 2 pixels
            // away counts in full, at 2.5 by half and at 3 not at all. Each pixel costs (2 * reach
            // + 1) squared lookups, 25 in this case, so wide outlines are slow.
            float best = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const float k = std::clamp(ow + 1.0f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    if (k > 0) best = std::max(best, k * inkAt(x + dx, y + dy));
                }
            return best;
        };
        // The fill's gradient runs over the ink itself, not over the outline or the empty margins
        // of the font's line.
        const Box ink{float(ix0 + ox), float(iy0 + oy), float(ix1 + ox), float(iy1 + oy)};
        // The offset is rounded because the mask is read in whole pixels.
        const int sx = shadow.given ? static_cast<int>(std::lround(shadow.dx)) : 0;
        const int sy = shadow.given ? static_cast<int>(std::lround(shadow.dy)) : 0;
        int x0, y0, x1, y1;
        span(ink, static_cast<float>(reach + 2 + std::max(std::abs(sx), std::abs(sy))), x0, y0, x1, y1);
        const Col outlineC = premultiply(outline), shadowC = premultiply(shadow.colour);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Col& dst = c_.at(x, y);
                if (shadow.given) {
                    // The shadow is cast by the letters with their outline, so it is not hidden
                    // behind a wide outline.
                    const float k = grownAt(x - sx, y - sy);
                    if (k > 0) put(dst, scaled(shadowC, k), Mode::Over);
                }
                if (hasOutline) {
                    const float k = grownAt(x, y);
                    if (k > 0) put(dst, scaled(outlineC, k), Mode::Over);
                }
                // The letters go on last, over an outline that also lies beneath them. Unlike a
                // shape's outline, this one therefore grows outwards and leaves the strokes at
                // their full width.
                const float k = inkAt(x, y);
                if (k > 0) put(dst, scaled(fill.at(x + 0.5f, y + 0.5f, ink), k), Mode::Over);
            }
        return {};
    }

    std::string area(Box& b) const {
        std::vector<float> a;
        if (!args(4, a) || a[2] <= 0 || a[3] <= 0) return op_.verb + " wants X Y WIDTH HEIGHT";
        b = {a[0], a[1], a[0] + a[2], a[1] + a[3]};
        return {};
    }

    // Both keys are required, so a picture's random pattern is fixed by its manifest line. The
    // values are checked as floats before they are cast.
    std::string countAndSeed(int& n, uint32_t& seed) const {
        std::string s;
        float v = 0;
        if (!key("n", s) || !number(s, v) || v < 1 || v > 100000 || v != std::floor(v)) return op_.verb + " wants n=COUNT";
        n = static_cast<int>(v);
        if (!key("seed", s) || !number(s, v) || v < 0 || v != std::floor(v)) return op_.verb + " wants seed=NUMBER";
        seed = static_cast<uint32_t>(v);
        return {};
    }

    // A dot of radius r with a smooth rim.
    void dot(float cx, float cy, float r, const Col& c) {
        int x0, y0, x1, y1;
        span({cx - r, cy - r, cx + r, cy + r}, 1, x0, y0, x1, y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The same ramp as coverage(), taken from the distance to the centre. A dot
                // smaller than a pixel gets fainter instead of vanishing: with r = 0.3 the
                // strongest possible value is 0.8.
                const float k = std::clamp(r + 0.5f - std::hypot(x + 0.5f - cx, y + 0.5f - cy), 0.0f, 1.0f);
                if (k > 0) put(c_.at(x, y), scaled(c, k), Mode::Over);
            }
    }

    std::string starsStep() {
        if (std::string why = keysAllowed({"n", "seed", "fill", "sparkle"}); !why.empty()) return why;
        Box b;
        if (std::string why = area(b); !why.empty()) return why;
        int n = 0;
        uint32_t seed = 0;
        if (std::string why = countAndSeed(n, seed); !why.empty()) return why;
        Rgba tint{235, 240, 255, 255};
        std::string s;
        if (key("fill", s) && !colour(s, tint)) return "stars wants fill=#colour";
        float sparkle = 0;
        // The upper limit is n, since bright stars are taken out of the count and not added to it.
        if (std::string why = number0("sparkle", sparkle, 0, n); !why.empty()) return why;
        Random rnd(seed);
        const Col base = premultiply(tint);
        for (int i = 0; i < n; ++i) {
            const float x = rnd.between(b.x0, b.x1), y = rnd.between(b.y0, b.y1);
            // These two are drawn for bright stars as well, though they go unused there. That
            // keeps four random numbers to a star, so changing sparkle= leaves all positions where
            // they were. One more draw in this loop would move the stars after it.
            const float r = rnd.between(0.3f, 0.9f), a = rnd.between(0.25f, 0.9f);
            if (i < sparkle) {
                // A brighter star: a faint halo and a small cross.
                dot(x, y, 2.5f, scaled(base, 0.12f));
                for (int k = -3; k <= 3; ++k) {
                    // The arms fade from 0.5 at the middle to 0.125 three pixels out.
                    const float f = 0.5f * (1 - std::fabs(float(k)) / 4);
                    dot(x + k, y, 0.45f, scaled(base, f));
                    dot(x, y + k, 0.45f, scaled(base, f));
                }
                // Drawn after the arms so that the core covers the place where they cross.
                dot(x, y, 1.0f, base);
            } else {
                dot(x, y, r, scaled(base, a));
            }
        }
        return {};
    }

    std::string cratersStep() {
        if (std::string why = keysAllowed({"n", "seed", "size", "squash", "shade", "light"}); !why.empty()) return why;
        Box b;
        if (std::string why = area(b); !why.empty()) return why;
        int n = 0;
        uint32_t seed = 0;
        if (std::string why = countAndSeed(n, seed); !why.empty()) return why;
        std::string s;
        float lo = 0, hi = 0;
        std::vector<std::string> p;
        // p is filled inside the condition, so the order of the tests matters: its two parts are
        // read after their count is known to be 2.
        if (!key("size", s) || (p = split(s, ',')).size() != 2 || !number(p[0], lo) || !number(p[1], hi) || lo <= 0 || hi < lo)
            return "craters wants size=MIN,MAX (radii, MIN above 0)";
        float squash = 1;
        if (std::string why = number0("squash", squash, 0.05f, 1); !why.empty()) return why;
        Rgba shade{0, 0, 0, 110}, light{255, 255, 255, 70};
        if (key("shade", s) && !colour(s, shade)) return "craters wants shade=#colour";
        if (key("light", s) && !colour(s, light)) return "craters wants light=#colour";
        const Col shadeC = premultiply(shade), lightC = premultiply(light);
        // Together with the sum of qx and qy this projects a point onto the diagonal of length 1
        // that points to the upper left.
        const float diag = std::sqrt(0.5f);
        Random rnd(seed);
        for (int i = 0; i < n; ++i) {
            const float cx = rnd.between(b.x0, b.x1), cy = rnd.between(b.y0, b.y1);
            // Craters are flattened in height by one common factor, without another random number,
            // so squash= does not change where they lie or how wide they are.
            const float rx = rnd.between(lo, hi), ry = rx * squash;
            int x0, y0, x1, y1;
            // The lit rim ends at 1.25 radii, so a margin of 0.3 radii and a pixel takes it in.
            span({cx - rx, cy - ry, cx + rx, cy + ry}, rx * 0.3f + 1, x0, y0, x1, y1);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // Scaled by the radii, so k is 0 in the middle and 1 on the crater's edge,
                    // whatever its size or squash.
                    const float qx = (x + 0.5f - cx) / rx, qy = (y + 0.5f - cy) / ry;
                    const float k = std::hypot(qx, qy);
                    // Light from the top left: the bowl's upper-left wall is in shade, the far wall lit,
                    // and the rim catches the light on the upper left.
                    const float towardsLight = -(qx + qy) * diag;
                    Col& dst = c_.at(x, y);
                    if (k < 1) {
                        // Fades the bowl out over roughly its last pixel, for a smooth edge.
                        const float edge = std::clamp((1 - k) * rx, 0.0f, 1.0f);
                        // The bowl has at least 0.35 of the shade, rising to 1 at the upper-left
                        // edge. At k = 0.8 straight towards the light it is 0.35 + 0.65 * 0.8 =
                        // 0.87.
                        const float dark = (0.35f + 0.65f * std::max(0.0f, towardsLight)) * edge;
                        // Inside keeps the crater to what is already drawn: one that hangs over
                        // the edge of a planet leaves the empty pixels around it empty.
                        put(dst, scaled(shadeC, dark), Mode::Inside);
                        const float lit = 0.8f * std::max(0.0f, -towardsLight) * k * edge;
                        if (lit > 0) put(dst, scaled(lightC, lit), Mode::Inside);
                    } else if (k < 1.25f) {
                        // Falls from full at the edge to nothing at 1.25 radii; at k = 1.1 the
                        // second factor is 0.6.
                        const float rim = std::max(0.0f, towardsLight) * (1 - (k - 1) / 0.25f);
                        if (rim > 0) put(dst, scaled(lightC, 0.7f * rim), Mode::Inside);
                    }
                }
        }
        return {};
    }

    std::string grainStep() {
        if (std::string why = keysAllowed({"amount", "scale", "seed", "wrap"}); !why.empty()) return why;
        Box b;
        if (std::string why = area(b); !why.empty()) return why;
        float amount = 0, scale = 0, seedValue = 0;
        std::string s;
        if (!key("amount", s) || !number(s, amount) || amount < 0 || amount > 1) return "grain wants amount=0..1";
        if (!key("scale", s) || !number(s, scale) || scale <= 0) return "grain wants scale=PIXELS";
        if (!key("seed", s) || !number(s, seedValue) || seedValue < 0 || seedValue != std::floor(seedValue))
            return "grain wants seed=NUMBER";
        const uint32_t seed = static_cast<uint32_t>(seedValue);
        // wrap=y repeats the grain over the area's height, for pictures the game lays end to end.
        int period = 0;
        if (key("wrap", s)) {
            if (s != "y") return "grain wants wrap=y";
            // The height must hold a whole number of cells to repeat, so scale is adjusted to fit.
            // A height of 100 with scale=30 gives 3 cells of 33.3 pixels; the width uses the same
            // new scale.
            period = std::max(1, static_cast<int>(std::lround(b.h() / scale)));
            scale = b.h() / static_cast<float>(period);
        }
        const auto noise = [&](float x, float y, uint32_t sd, int p) {
            if (p <= 0) return valueNoise(x, y, sd);
            // Lattice rows taken modulo the period: the last row of the area meets the first.
            const int iy = static_cast<int>(std::floor(y));
            const float fy = y - iy;
            // % keeps the sign of a negative number in C++; adding p and reducing again brings any
            // row into 0 to p - 1.
            const auto row = [&](int r) { return ((r % p) + p) % p; };
            // With a whole row number valueNoise() blends along x alone. The blend between the two
            // wrapped rows is then made here, with the same curve it uses itself.
            const float top = valueNoise(x, static_cast<float>(row(iy)), sd);
            const float bottom = valueNoise(x, static_cast<float>(row(iy + 1)), sd);
            const float sy = fy * fy * (3 - 2 * fy);
            return top + (bottom - top) * sy;
        };
        int x0, y0, x1, y1;
        span(b, 0, x0, y0, x1, y1);
        // span() leaves room for a soft edge, which grain does not have. For an area ending at 10
        // it gives 11; cutting back to 10 keeps the grain off the neighbouring column.
        x1 = std::min(x1, static_cast<int>(std::ceil(b.x1)));
        y1 = std::min(y1, static_cast<int>(std::ceil(b.y1)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Col& dst = c_.at(x, y);
                // An empty pixel has no colour to vary, and grain does not add any paint.
                if (dst.a <= 0) continue;
                // Counted from the top of the area, so that its height covers exactly the lattice
                // rows of one period.
                const float gy = (y + 0.5f - b.y0) / scale;
                // Coarse noise plus a finer layer at twice the frequency, which therefore needs
                // twice the period to wrap. The next seed keeps the layers from being copies of
                // each other, and the weights add up to 1, so n stays within 0 to 1.
                const float n = 0.65f * noise((x + 0.5f) / scale, gy, seed, period) +
                                0.35f * noise((x + 0.5f) * 2 / scale, gy * 2, seed + 1, period * 2);
                // n = 0.5 leaves the pixel as it is. With amount=0.2 the brightness varies between
                // 0.8 and 1.2.
                const float k = 1 + amount * (2 * n - 1);
                // A premultiplied channel must not exceed its alpha, so brightening stops there;
                // the alpha itself is left alone.
                dst.r = std::min(dst.a, dst.r * k);
                dst.g = std::min(dst.a, dst.g * k);
                dst.b = std::min(dst.a, dst.b * k);
            }
        return {};
    }

    // Copies a picture file pixel for pixel without scaling, which is why X and Y must be whole.
    std::string imageStep() {
        if (std::string why = keysAllowed({}); !why.empty()) return why;
        float x = 0, y = 0;
        if (op_.args.size() != 3 || !number(op_.args[1], x) || !number(op_.args[2], y) || x != std::floor(x) ||
            y != std::floor(y))
            return "image wants FILE X Y (whole pixels)";
        const std::string& file = op_.args[0];
        // Two dots in a row are refused anywhere in the name, so a file called a..b.png is turned
        // down as well.
        if (file.find("..") != std::string::npos || file.empty() || file[0] == '/')
            return "image wants a file inside the pictures folder, not \"" + file + "\"";
        const std::string path = pictureDir_ + "/" + file;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return "cannot read the picture " + path + " (" + IMG_GetError() + ")";
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return "cannot read the picture " + path;
        const int ox = static_cast<int>(x), oy = static_cast<int>(y);
        for (int py = 0; py < rgba->h; ++py) {
            const auto* row = static_cast<const Uint8*>(rgba->pixels) + py * rgba->pitch;
            for (int px = 0; px < rgba->w; ++px) {
                const int cx = ox + px, cy = oy + py;
                // Pixels that fall off the canvas are skipped, so a picture may be placed partly
                // outside it, negative X and Y included.
                if (cx < 0 || cy < 0 || cx >= c_.w || cy >= c_.h) continue;
                // The file's colours are straight, while put() expects them premultiplied.
                put(c_.at(cx, cy), premultiply({row[4 * px], row[4 * px + 1], row[4 * px + 2], row[4 * px + 3]}), Mode::Over);
            }
        }
        SDL_FreeSurface(rgba);
        return {};
    }
};

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 and so 128.
uint8_t byteOf(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

// Runs the picture's ops in the order of the manifest on one canvas, each over the result of those
// before it. On the first failing step it returns false with out untouched, since out is assigned
// after the last step. The sheet and colours of the entry are not used here.
bool ArtPainter::paint(const PictureSpec& picture, Image& out, std::string& error) const {
    Canvas canvas(picture.width, picture.height);
    for (const Op& op : picture.ops) {
        if (std::string why = Step(op, canvas, fontDir_, pictureDir_).run(); !why.empty()) {
            error = picture.file + ":" + std::to_string(op.line) + ": " + picture.name + ": " + why;
            return false;
        }
    }
    out = Image(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Col& c = canvas.at(x, y);
            // An alpha that rounds to 0 also ends the pixel before the divisions below, which
            // would otherwise divide by 0 on an empty pixel.
            const uint8_t a = byteOf(c.a);
            // Nothing is kept under full transparency: it would only cost bytes in the file.
            if (a == 0) continue;
            // Divides the alpha out again, because the image holds straight colours: a
            // premultiplied 0.25 at alpha 0.5 becomes 0.5, stored as 128.
            out.ref(x, y) = {byteOf(c.r / c.a), byteOf(c.g / c.a), byteOf(c.b / c.a), a};
        }
    return true;
}

} // namespace art
