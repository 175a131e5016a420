// LayoutCheck: what of a screen a player cannot read or reach, measured from the pixels each node draws on its own.
#include "engine/LayoutCheck.h"

#include "ImageLibrary.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace eng {

namespace {

// Anti-aliased fringes do not make text unreadable; a third of full coverage is the glyph itself.
constexpr uint8_t kInk = 85;
// What is drawn later over a pixel hides it only when next to nothing shows through.
constexpr uint8_t kOpaque = 250;
// Room around the design space on every side, for what runs off the screen, and around a list's
// rows; the surface grows to hold every list's rows wherever they are scrolled, up to a bound.
constexpr int kMargin = 480;
constexpr int kListMargin = 16;
constexpr int kLargestSide = 16384;
// Between two neighbouring pixels of a picture, a change of colour this large (summed over the
// channels, premultiplied) is an edge: a stripe, a divider, the rim of a box.
constexpr int kEdge = 96;
// How far above and below an edge must go on, and how far it may slant over that height.
constexpr int kEdgeReach = 2;
// Text needs a little room between it and an edge it is written beside, or it reads as jammed in;
// and a little air between it and another text or a picture beside it, or it reads as run into it.
constexpr int kPadding = 3;
constexpr int kAir = 3;
// A touch area this small is a button's, and the picture in it shows the button.
constexpr float kButtonAreaLimit = 960 * 640 / 8;
// Texts in a finding are cut to this many characters.
constexpr size_t kTextExcerpt = 40;

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 exclusive
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    Box meet(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
};

enum class Kind { Label, Picture, Fill };

struct Part {
    const Node* node = nullptr;
    bool title = false;
    Kind kind = Kind::Picture;
    bool button = false;
    Box box;
    std::vector<uint32_t> pixels;
    const Node* layer = nullptr;
    const ScrollView* scroll = nullptr;
    bool clipped = false;
    Box clip;
    bool hasArea = false;
    Box area;
    std::string what;

    uint32_t pixel(int x, int y) const {
        if (!box.contains(x, y)) return 0;
        return pixels[static_cast<size_t>(y - box.y0) * static_cast<size_t>(box.x1 - box.x0) + static_cast<size_t>(x - box.x0)];
    }
    uint8_t at(int x, int y) const { return static_cast<uint8_t>(pixel(x, y) >> 24); }
    // Whether the pixel counts when compared with `other`: a list's rows are compared with each
    // other wherever they are scrolled to, with anything else only where the list shows them.
    bool shows(int x, int y, const Part& other) const {
        if (at(x, y) < kInk) return false;
        if (clipped && !(scroll && scroll == other.scroll) && !clip.contains(x, y)) return false;
        return true;
    }
};

bool isLabel(const Node* n, bool title) {
    return title || dynamic_cast<const Text*>(n) || dynamic_cast<const TextAtlas*>(n);
}

bool isPicture(const Node* n) {
    return dynamic_cast<const Sprite*>(n) || dynamic_cast<const ImageView*>(n) || dynamic_cast<const Button*>(n) ||
           dynamic_cast<const Scale9Sprite*>(n) || dynamic_cast<const MenuItemSprite*>(n);
}

// A button on a touchable row is the row's own.
bool isAncestor(const Node* older, const Node* n) {
    for (const Node* p = n->getParent(); p; p = p->getParent())
        if (p == older) return true;
    return false;
}

// Whether a picture changes sharply between two neighbouring pixels.
bool edgeBetween(uint32_t p, uint32_t q) {
    const int pa = static_cast<int>(p >> 24), qa = static_cast<int>(q >> 24);
    int d = std::abs(pa - qa);
    for (int shift : {16, 8, 0})
        d += std::abs(static_cast<int>((p >> shift) & 0xff) * pa / 255 - static_cast<int>((q >> shift) & 0xff) * qa / 255);
    return d > kEdge;
}

// An edge between columns x and its neighbour n along row y that runs on above and below it (a
// rim, a stripe, even a slanted one): a speck in a picture stops nothing.
bool edgeAt(const Part& b, int x, int n, int y) {
    if (!edgeBetween(b.pixel(x, y), b.pixel(n, y))) return false;
    for (int dy : {-kEdgeReach, kEdgeReach}) {
        bool found = false;
        for (int dx = -kEdgeReach; dx <= kEdgeReach && !found; ++dx)
            found = edgeBetween(b.pixel(x + dx, y + dy), b.pixel(n + dx, y + dy));
        if (!found) return false;
    }
    return true;
}

std::string excerpt(const std::string& s) {
    std::string out;
    size_t glyphs = 0, i = 0;
    for (; i < s.size() && glyphs < kTextExcerpt; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) ++glyphs;
        if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') (out += '\\') += static_cast<char>(c);
        else out += static_cast<char>(c);
    }
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) out += s[i++];
    if (i < s.size()) out += "...";
    return out;
}

std::string describe(const Node* n, bool title) {
    std::vector<int> tags;
    for (const Node* p = n; p && p->getParent(); p = p->getParent()) tags.push_back(p->getTag());
    std::string path;
    for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += std::to_string(*it);
    }
    std::string out = (path.empty() ? "-" : path) + " " + n->kind();
    const std::string name = n->describe();
    if (!name.empty()) out += " " + name;
    if (title) {
        if (auto* b = dynamic_cast<const Button*>(n)) out += " title \"" + excerpt(b->getTitleText()) + "\"";
    } else if (auto* t = dynamic_cast<const Text*>(n)) {
        out += " \"" + excerpt(t->getString()) + "\"";
    } else if (auto* a = dynamic_cast<const TextAtlas*>(n)) {
        out += " \"" + excerpt(a->getString()) + "\"";
    }
    return out;
}

} // namespace

struct LayoutCheck::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    int designW = 0, designH = 0;
    // Where the design space's top-left corner lies on the surface.
    int originX = kMargin, originY = kMargin;

    ~Impl() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }

    // A node's rectangle on the probe surface (its content, transformed, as the smallest box).
    Box boxOf(const Node* n) const {
        const Size s = n->getContentSize();
        const AffineTransform w = n->nodeToWorldTransform();
        const Vec2 pts[4] = {w.apply({0, 0}), w.apply({s.width, 0}), w.apply({0, s.height}), w.apply({s.width, s.height})};
        float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
        for (const Vec2& p : pts) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // Design y grows upwards, the surface's downwards.
        return {originX + static_cast<int>(std::lround(x0)), originY + designH - static_cast<int>(std::lround(y1)),
                originX + static_cast<int>(std::lround(x1)), originY + designH - static_cast<int>(std::lround(y0))};
    }

    Box screen() const { return {originX, originY, originX + designW, originY + designH}; }

    // The lists on the screen, for the room their rows need.
    static void listsOf(const Node* n, std::vector<const ScrollView*>& out) {
        if (!n->isVisible()) return;
        if (auto* w = dynamic_cast<const Widget*>(n); w && !w->isEnabled()) return;
        if (auto* sv = dynamic_cast<const ScrollView*>(n)) out.push_back(sv);
        for (const auto& c : n->getChildren()) listsOf(c.get(), out);
    }

    // Places the design space on a surface large enough for the screen with its margin and for
    // every list's rows on it; false with `why` when no surface or renderer can be had.
    bool ready(Node* scene, const Size& design, std::vector<std::string>& beyond, std::string* why) {
        designW = static_cast<int>(std::lround(design.width));
        designH = static_cast<int>(std::lround(design.height));
        // In design units, y up: the screen with its margin, then each shown list's rows.
        int x0 = -kMargin, y0 = -kMargin, x1 = designW + kMargin, y1 = designH + kMargin;
        std::vector<const ScrollView*> lists;
        listsOf(scene, lists);
        originX = 0;
        originY = 0;
        for (const ScrollView* list : lists) {
            // In surface terms with the origin at 0: a list off the screen is parked, not laid out.
            const Box view = boxOf(list);
            if (view.meet({0, 0, designW, designH}).empty()) continue;
            const Box rows = boxOf(list->getInnerContainer());
            x0 = std::min(x0, rows.x0 - kListMargin);
            x1 = std::max(x1, rows.x1 + kListMargin);
            y1 = std::max(y1, designH - rows.y0 + kListMargin);
            y0 = std::min(y0, designH - rows.y1 - kListMargin);
            if (x1 - x0 > kLargestSide || y1 - y0 > kLargestSide) beyond.push_back(describe(list, false));
        }
        x0 = std::max(x0, designW / 2 - kLargestSide / 2);
        x1 = std::min(x1, x0 + kLargestSide);
        y0 = std::max(y0, designH / 2 - kLargestSide / 2);
        y1 = std::min(y1, y0 + kLargestSide);
        originX = -x0;
        originY = y1 - designH;
        const int w = x1 - x0, h = y1 - y0;
        if (surface && surface->w >= w && surface->h >= h) return true;
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        sdl = nullptr;
        surface = nullptr;
        ImageLibrary& images = ImageLibrary::shared();
        if (!images.load()) {
            *why = "layout check unavailable: " + images.error();
            return false;
        }
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) sdl = SDL_CreateSoftwareRenderer(surface);
        if (!sdl) {
            *why = std::string("layout check unavailable: no software renderer: ") + SDL_GetError();
            return false;
        }
        renderer = std::make_unique<Renderer>(sdl);
        return true;
    }

    void placeInScreen(Part& p, const Node* n) const {
        for (const Node* a = n->getParent(); a; a = a->getParent()) {
            if (!p.layer && (dynamic_cast<const Layer*>(a) || dynamic_cast<const Scene*>(a))) p.layer = a;
            if (auto* sv = dynamic_cast<const ScrollView*>(a); sv && !p.scroll) p.scroll = sv;
            if (auto* l = dynamic_cast<const Layout*>(a); l && l->isClippingEnabled()) {
                const Box b = boxOf(a);
                p.clip = p.clipped ? p.clip.meet(b) : b;
                p.clipped = true;
            }
        }
        if (p.kind != Kind::Label) return;
        // A label's own area: its text area, its button, or the picture it is put on.
        const Node* owner = nullptr;
        if (p.title) owner = n;
        else if (auto* t = dynamic_cast<const Text*>(n); t && t->getTextAreaSize().width > 0 && t->getTextAreaSize().height > 0)
            owner = n;
        else if (n->getParent() && isPicture(n->getParent()))
            owner = n->getParent();
        if (owner) {
            p.hasArea = true;
            p.area = boxOf(owner);
        }
    }

    bool isButtonPicture(const Node* n, bool title) const {
        if (title) return false;
        if (dynamic_cast<const Button*>(n) || dynamic_cast<const MenuItemSprite*>(n)) return true;
        if (auto* w = dynamic_cast<const Widget*>(n); w && w->isTouchEnabled() && isPicture(n)) return true;
        auto* area = dynamic_cast<const Layout*>(n->getParent());
        if (!area || !area->isTouchEnabled() || !isPicture(n)) return false;
        const Size s = area->getContentSize();
        return s.width * s.height < kButtonAreaLimit;
    }

    // Whether anything opaque drawn after part `i` (and before part `until`) hides this pixel.
    static bool hidden(const std::vector<Part>& parts, size_t i, size_t until, int x, int y) {
        for (size_t k = i + 1; k < until; ++k) {
            const Part& q = parts[k];
            if (q.kind == Kind::Label || !q.box.contains(x, y)) continue;
            if (q.at(x, y) >= kOpaque && (!q.clipped || q.clip.contains(x, y))) return true;
        }
        return false;
    }
};

LayoutCheck::LayoutCheck() : impl_(std::make_unique<Impl>()) {}
LayoutCheck::~LayoutCheck() = default;

std::vector<std::string> LayoutCheck::check(Node* scene) {
    Impl& m = *impl_;
    std::vector<std::string> found;
    std::string why;
    if (!scene) return found;
    std::vector<std::string> beyond;
    if (!m.ready(scene, Director::get().getDesignResolution(), beyond, &why)) return {why};
    for (const std::string& list : beyond) found.push_back("layout beyond-reach " + list + " (its rows are longer than the check reaches)");

    std::vector<Part> parts;
    m.renderer->drawEachAlone(scene, m.surface, m.originX, m.originY, [&](const Renderer::DrawnPart& d) {
        Part p;
        p.node = d.node;
        p.title = d.title;
        p.kind = isLabel(d.node, d.title) ? Kind::Label : isPicture(d.node) || !dynamic_cast<const Layout*>(d.node)
                                                              ? Kind::Picture
                                                              : Kind::Fill;
        p.button = p.kind == Kind::Picture && m.isButtonPicture(d.node, d.title);
        p.box = {d.x, d.y, d.x + d.w, d.y + d.h};
        p.pixels.assign(d.pixels, d.pixels + static_cast<size_t>(d.w) * static_cast<size_t>(d.h));
        m.placeInScreen(p, d.node);
        // Parked off the screen (a closed pop-up below it, a list out of sight): not shown at all.
        const Box seen = p.clipped ? p.clip : p.box;
        if (seen.meet(m.screen()).empty()) return;
        p.what = describe(d.node, d.title);
        parts.push_back(std::move(p));
    });

    auto line = [&](const char* what, const Part& a, const char* joint, const Part* b, long n) {
        std::string s = std::string("layout ") + what + " " + a.what;
        if (b) s += std::string(" ") + joint + " " + b->what;
        s += " (" + std::to_string(n) + " px)";
        found.push_back(std::move(s));
    };

    const Box screen = m.screen();
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& a = parts[i];
        if (a.kind != Kind::Label) continue;
        // A list's rows may lie anywhere along the way it scrolls.
        const ScrollDirection free = a.scroll ? a.scroll->getDirection() : ScrollDirection::None;
        const bool freeX = free == ScrollDirection::Horizontal || free == ScrollDirection::Both;
        const bool freeY = free == ScrollDirection::Vertical || free == ScrollDirection::Both;
        long outsideArea = 0, offScreen = 0;
        for (int y = a.box.y0; y < a.box.y1; ++y)
            for (int x = a.box.x0; x < a.box.x1; ++x) {
                if (a.at(x, y) < kInk) continue;
                if (a.hasArea && !Box{a.area.x0 - 1, a.area.y0 - 1, a.area.x1 + 1, a.area.y1 + 1}.contains(x, y)) ++outsideArea;
                const bool inX = (freeX || (x >= screen.x0 && x < screen.x1)) && (!a.clipped || freeX || (x >= a.clip.x0 && x < a.clip.x1));
                const bool inY = (freeY || (y >= screen.y0 && y < screen.y1)) && (!a.clipped || freeY || (y >= a.clip.y0 && y < a.clip.y1));
                if (!inX || !inY) ++offScreen;
            }
        if (outsideArea > 0) line("outside-area", a, "", nullptr, outsideArea);
        if (offScreen > 0) line("off-screen", a, "", nullptr, offScreen);

        // What the text is written on: the last picture of its layer under its middle. Its plain
        // stretch along that row, out to the first edge either way, is the room the text has.
        const int cx = (a.box.x0 + a.box.x1) / 2, cy = (a.box.y0 + a.box.y1) / 2;
        size_t base = i;
        for (size_t k = i; k-- > 0;)
            if (parts[k].kind == Kind::Picture && parts[k].layer == a.layer && parts[k].at(cx, cy) >= kInk) {
                base = k;
                break;
            }
        if (base != i) {
            const Part& b = parts[base];
            int left = cx, right = cx;
            while (b.at(left - 1, cy) >= kInk && !edgeAt(b, left - 1, left, cy)) --left;
            while (b.at(right + 1, cy) >= kInk && !edgeAt(b, right + 1, right, cy)) ++right;
            long beyond = 0;
            for (int y = a.box.y0; y < a.box.y1; ++y)
                for (int x = a.box.x0; x < a.box.x1; ++x)
                    if (a.at(x, y) >= kInk && (x < left + kPadding || x > right - kPadding)) ++beyond;
            if (beyond > 0) line("over-edge", a, "on", &b, beyond);
        }

        for (size_t k = 0; k < parts.size(); ++k) {
            const Part& b = parts[k];
            if (k == i || k == base || b.kind == Kind::Fill) continue;
            // Text that comes this close to something reads as run into it.
            const Box both = a.box.meet({b.box.x0 - kAir, b.box.y0 - kAir, b.box.x1 + kAir, b.box.y1 + kAir});
            if (both.empty()) continue;
            // A list's rows scroll right up to its edges, and what stands beside the list there.
            const int air = a.scroll == b.scroll ? kAir : 0;
            auto touches = [&](int x, int y, const std::function<bool(int, int)>& at) {
                for (int dy = -air; dy <= air; ++dy)
                    for (int dx = -air; dx <= air; ++dx)
                        if (at(x + dx, y + dy)) return true;
                return false;
            };
            if (b.kind == Kind::Label) {
                // Each pair once; a count's unit letter is its own.
                if (k < i || isAncestor(a.node, b.node) || isAncestor(b.node, a.node)) continue;
                auto seen = [&](int x, int y) { return b.shows(x, y, a) && !Impl::hidden(parts, k, parts.size(), x, y); };
                long meet = 0;
                for (int y = both.y0; y < both.y1; ++y)
                    for (int x = both.x0; x < both.x1; ++x)
                        if (a.shows(x, y, b) && !Impl::hidden(parts, i, parts.size(), x, y) && touches(x, y, seen)) ++meet;
                if (meet > 0) line("overlap", a, "with", &b, meet);
                continue;
            }
            if (b.layer != a.layer) continue;
            // What the text stands on is what shows of a picture below it, not what something
            // opaque drawn between them covers.
            auto under = [&](int x, int y) { return b.shows(x, y, a) && (k > i || !Impl::hidden(parts, k, i, x, y)); };
            long meet = 0;
            for (int y = both.y0; y < both.y1; ++y)
                for (int x = both.x0; x < both.x1; ++x)
                    if (a.shows(x, y, b) && touches(x, y, under)) ++meet;
            if (meet == 0) continue;
            if (k > i) {
                line("covered", a, "by", &b, meet);
                continue;
            }
            // The picture a text is a child of is its own area, which the area's rule measures.
            if (isAncestor(b.node, a.node)) continue;
            long off = 0;
            for (int y = a.box.y0; y < a.box.y1; ++y)
                for (int x = a.box.x0; x < a.box.x1; ++x)
                    if (a.shows(x, y, b) && !under(x, y)) ++off;
            if (off > 0) line("over-edge", a, "on", &b, off);
        }
    }

    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i].button) continue;
        for (size_t k = i + 1; k < parts.size(); ++k) {
            const Part &a = parts[i], &b = parts[k];
            if (!b.button || isAncestor(a.node, b.node) || isAncestor(b.node, a.node)) continue;
            const Box both = a.box.meet(b.box);
            if (both.empty()) continue;
            long meet = 0;
            for (int y = both.y0; y < both.y1; ++y)
                for (int x = both.x0; x < both.x1; ++x)
                    if (a.shows(x, y, b) && b.shows(x, y, a) && !Impl::hidden(parts, i, k, x, y)) ++meet;
            if (meet > 0) line("buttons", b, "over", &a, meet);
        }
    }
    return found;
}

} // namespace eng
