// Renderer: draws a scene graph onto an SDL renderer, fitting the design space to the output as the director's policy says.
#include "engine/Renderer.h"

#include "ImageLibrary.h"

#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/Widget.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

namespace {

// Enough for every picture of a couple of screens; beyond that the least recently drawn go.
constexpr size_t kMaxPictures = 256;
// Labels change often (scores, timers); old renderings are dropped least recently used first.
constexpr size_t kMaxTexts = 512;
// Placeholder names should stay legible without covering the box.
constexpr float kPlaceholderFontSize = 11;
// Placeholders are drawn into pictures of their size on the output; a bound keeps a huge box
// from taking a huge picture (it is stretched instead).
constexpr int kMaxPlaceholderSide = 1024;
constexpr size_t kMaxPlaceholders = 256;
// Shades smaller than this are blended in place; a plain picture of the output's size per
// colour is kept for the large ones, and pop-ups use one or two colours.
constexpr float kShadeCopyArea = 256 * 256;
constexpr size_t kMaxShades = 4;
// Stretched copies of pictures: a couple of screens' worth, bounded in number and in memory
// (16 MB of pixels), no larger than twice the output on a side.
constexpr size_t kMaxScaledCopies = 256;
constexpr size_t kMaxScaledPixels = 4u << 20;
constexpr int kMaxScaledSide = 2048;

// A font the assets do not ship is looked for under the same file name among the system's
// packaged fonts (the face the game asked for, so nothing to report); failing that anything
// readable stands in, and that substitution is logged once.
constexpr const char* kSystemFontRoot = "/usr/share/fonts/truetype";
constexpr const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The packaged font of this file name, searched one folder deep as the font packages lay them out.
std::string systemFont(const std::string& base) {
    if (base.empty()) return {};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kSystemFontRoot, ec)) {
        if (!entry.is_directory(ec)) continue;
        const std::string candidate = (entry.path() / base).string();
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}


struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void str(const std::string& s) {
        bytes(s.data(), s.size());
        const unsigned char sep = 0xff; // keeps ("ab","c") apart from ("a","bc")
        bytes(&sep, 1);
    }
    template <class T> void value(T v) { bytes(&v, sizeof v); }
};

uint64_t hashString(const std::string& s) {
    Hasher h;
    h.str(s);
    return h.h;
}

uint8_t mul8(unsigned a, unsigned b) { return static_cast<uint8_t>(a * b / 255); }

AffineTransform rotationScale(float degrees, float sx, float sy) {
    const float rad = -degrees * static_cast<float>(std::numbers::pi) / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, 0, 0};
}

AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

SDL_BlendFactor sdlFactor(BlendFactor f) {
    switch (f) {
    case BlendFactor::Zero: return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
    return SDL_BLENDFACTOR_ONE;
}

// The built-in modes every renderer has, the software one included, cover the usual pairs
// exactly; any other pair is composed, which only some accelerated renderers accept.
SDL_BlendMode exactBlendMode(BlendFunc f) {
    using F = BlendFactor;
    if (f == BlendFunc::kNormal) return SDL_BLENDMODE_BLEND;
    if (f == BlendFunc::kAdditive) return SDL_BLENDMODE_ADD;
    if (f == BlendFunc::kMultiply || f == BlendFunc{F::Zero, F::SrcColor}) return SDL_BLENDMODE_MOD;
    if (f == BlendFunc::kShade) return SDL_BLENDMODE_MUL;
    if (f == BlendFunc{F::One, F::Zero}) return SDL_BLENDMODE_NONE;
    return SDL_ComposeCustomBlendMode(sdlFactor(f.src), sdlFactor(f.dst), SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// What a pair looks most like: light if it keeps all of what is below, a filter if it scales
// what is below by the picture, otherwise a cover.
SDL_BlendMode nearestBlendMode(BlendFunc f) {
    using F = BlendFactor;
    if (f.dst == F::One) return SDL_BLENDMODE_ADD;
    const bool filters = f.src == F::DstColor || f.dst == F::SrcColor;
    if (filters) return f.dst == F::OneMinusSrcAlpha ? SDL_BLENDMODE_MUL : SDL_BLENDMODE_MOD;
    if (f == BlendFunc{F::One, F::Zero}) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

} // namespace

// Fonts are shared by every renderer and by the text measurer, which may outlive them all.
class FontLibrary {
public:
    static std::shared_ptr<FontLibrary> shared() {
        static std::weak_ptr<FontLibrary> instance;
        std::shared_ptr<FontLibrary> lib = instance.lock();
        if (!lib) {
            lib = std::shared_ptr<FontLibrary>(new FontLibrary());
            instance = lib;
        }
        return lib;
    }

    ~FontLibrary() {
        for (auto& [key, entry] : fonts_)
            if (entry.font) TTF_CloseFont(entry.font);
        if (ok_) TTF_Quit();
    }

    bool ok() const { return ok_; }

    // Font names resolve through the director's file lookup, which tests swap freely.
    void sync(Director& d) {
        FileUtils* files = &d.getFileUtils();
        if (files == files_ && &d == director_ && d.cacheGeneration() == generation_ &&
            files->searchPaths() == searchPaths_)
            return;
        paths_.clear();
        files_ = files;
        director_ = &d;
        generation_ = d.cacheGeneration();
        searchPaths_ = files->searchPaths();
    }

    // The font file to use for a font name; empty when nothing usable is installed.
    const std::string& resolve(const std::string& name) {
        auto it = paths_.find(name);
        if (it != paths_.end()) return it->second;
        std::string path;
        if (!name.empty() && files_) path = files_->fullPathForFilename(name);
        if (path.empty()) {
            const size_t slash = name.rfind('/');
            const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
            path = systemFont(base);
            if (!path.empty()) return paths_.emplace(name, std::move(path)).first->second;
            for (const char* f : kFallbackFonts)
                if (isRegularFile(f)) {
                    path = f;
                    break;
                }
            if (warned_.insert(name).second) {
                if (path.empty())
                    logLine("font \"%s\" not found and no system font is installed; its text is not drawn", name.c_str());
                else if (!name.empty())
                    logLine("font \"%s\" not found in the assets or the system fonts; drawing it with %s", name.c_str(), path.c_str());
            }
        }
        return paths_.emplace(name, std::move(path)).first->second;
    }

    TTF_Font* font(const std::string& path, int px) {
        if (!ok_ || path.empty()) return nullptr;
        Hasher h;
        h.str(path);
        h.value(px);
        auto it = fonts_.find(h.h);
        if (it != fonts_.end() && it->second.px == px && it->second.path == path) return it->second.font;
        TTF_Font* f = TTF_OpenFont(path.c_str(), px);
        if (!f && warned_.insert(path).second) logLine("cannot open font %s: %s", path.c_str(), TTF_GetError());
        if (it != fonts_.end()) {
            if (it->second.font) TTF_CloseFont(it->second.font);
            it->second = {path, px, f};
        } else {
            fonts_.emplace(h.h, FontEntry{path, px, f});
        }
        return f;
    }

    Size measure(const std::string& text, const std::string& fontName, float size) {
        if (Director* d = Director::current()) sync(*d);
        TTF_Font* f = font(resolve(fontName), std::max(1, static_cast<int>(std::lround(size))));
        if (!f) {
            // The same estimate the director makes without fonts, so layouts stay sane.
            size_t glyphs = 0;
            for (unsigned char ch : text)
                if ((ch & 0xC0) != 0x80) ++glyphs;
            return {static_cast<float>(glyphs) * size * 0.6f, size * 1.2f};
        }
        // Measured line by line, as the wrapped renderer lays lines out.
        int widest = 0, lines = 0;
        size_t start = 0;
        while (true) {
            const size_t end = text.find('\n', start);
            line_.assign(text, start, end == std::string::npos ? std::string::npos : end - start);
            int w = 0, h = 0;
            if (!line_.empty() && TTF_SizeUTF8(f, line_.c_str(), &w, &h) == 0) widest = std::max(widest, w);
            ++lines;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        const int height = TTF_FontHeight(f) + (lines - 1) * TTF_FontLineSkip(f);
        return {static_cast<float>(widest), static_cast<float>(height)};
    }

    // As the wrapped renderer lays the text out: its own breaking, its own line height.
    Size measureWrapped(const std::string& text, const std::string& fontName, float size, float width) {
        if (Director* d = Director::current()) sync(*d);
        TTF_Font* f = font(resolve(fontName), std::max(1, static_cast<int>(std::lround(size))));
        if (!f || text.empty()) return measure(text, fontName, size);
        const Uint32 wrap = width > 0 ? static_cast<Uint32>(std::max(1L, std::lround(width))) : 0;
        SDL_Surface* s = TTF_RenderUTF8_Solid_Wrapped(f, text.c_str(), {255, 255, 255, 255}, wrap);
        if (!s) return measure(text, fontName, size);
        const Size made{static_cast<float>(s->w), static_cast<float>(s->h)};
        SDL_FreeSurface(s);
        return made;
    }

private:
    FontLibrary() {
        ok_ = TTF_Init() == 0;
        if (!ok_) logLine("cannot start the font library: %s; text is not drawn", TTF_GetError());
    }

    struct FontEntry {
        std::string path;
        int px = 0;
        TTF_Font* font = nullptr;
    };

    bool ok_ = false;
    std::unordered_map<std::string, std::string> paths_;
    std::unordered_set<std::string> warned_;
    std::unordered_map<uint64_t, FontEntry> fonts_;
    FileUtils* files_ = nullptr;
    Director* director_ = nullptr;
    uint64_t generation_ = 0;
    std::vector<std::string> searchPaths_;
    std::string line_;
};

struct Renderer::Impl {
    SDL_Renderer* sdl = nullptr;
    std::shared_ptr<FontLibrary> fonts = FontLibrary::shared();

    struct Texture {
        SDL_Texture* tex = nullptr; // null: the file could not be decoded
        int w = 0, h = 0;
        uint64_t used = 0;
        // Every pixel fully opaque: drawn at full opacity with normal blending it simply replaces
        // what is below, which the software renderer copies (and stretches) without blending.
        bool opaque = false;
        // Names this decoding for the stretched copies made of it; 0 for pictures never stretched ahead.
        uint64_t id = 0;
    };
    std::unordered_map<std::string, Texture> pictures;
    uint64_t nextPictureId = 1;

    // The software renderer blends a stretched copy far slower than a copy of the same size
    // (nearest sampling and blending per pixel, against a row blender), and most pictures are
    // drawn at the same size frame after frame (the design space is stretched to the output,
    // art is drawn at its own resolution): the stretched picture is made once and then copied.
    struct ScaledCopy {
        uint64_t picture = 0;
        SDL_Rect src{};
        int w = 0, h = 0;
        SDL_Texture* tex = nullptr;
        uint64_t used = 0;
    };
    std::unordered_map<uint64_t, ScaledCopy> scaledCopies;
    size_t scaledPixels = 0;

    struct TextTexture {
        std::string font;
        std::string text;
        int px = 0, wrap = 0, align = 0;
        Color3B color;
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
    };
    std::unordered_map<uint64_t, TextTexture> texts;

    // Placeholders drawn once into a picture: the software renderer copies a picture for less
    // than it blends a fill and an outline and a label, and a screen of placeholder art is full
    // of them.
    struct PlaceholderTexture {
        std::string name;
        int w = 0, h = 0;
        SDL_Texture* tex = nullptr;
        uint64_t used = 0;
    };
    std::unordered_map<uint64_t, PlaceholderTexture> placeholders;

    Renderer::Counters counters;
    Director* director = nullptr;
    uint64_t generation = 0;
    uint64_t frame = 0;
    bool geometryWarned = false;

    // This frame's mapping from design points to output pixels.
    float sx = 1, sy = 1, designH = 640, textScale = 1;
    int outW = 0, outH = 0;
    // Where the design space lands on the output; bars around it when the aspect is kept.
    SDL_Rect viewport{0, 0, 0, 0};
    bool letterboxed = false;

    std::vector<SDL_Rect> clips;

    // Drawing each node alone for a layout check (drawEachAlone): what the node covered is
    // read back from the probe's surface and cleared before the next one.
    static constexpr int kProbeWhole = 0, kProbePicture = 1, kProbeTitle = 2;
    bool probing = false;
    int probePart = kProbeWhole;
    SDL_Surface* probeSurface = nullptr;
    const std::function<void(const DrawnPart&)>* probeEach = nullptr;
    bool probeMarked = false;
    float markX0 = 0, markY0 = 0, markX1 = 0, markY1 = 0;
    std::vector<uint32_t> probePixels;

    void mark(const SDL_FRect& r) {
        if (!probing) return;
        if (!probeMarked) {
            markX0 = r.x, markY0 = r.y, markX1 = r.x + r.w, markY1 = r.y + r.h;
            probeMarked = true;
            return;
        }
        markX0 = std::min(markX0, r.x);
        markY0 = std::min(markY0, r.y);
        markX1 = std::max(markX1, r.x + r.w);
        markY1 = std::max(markY1, r.y + r.h);
    }

    void probeSelf(Node* n, const AffineTransform& world) {
        const bool button = dynamic_cast<Button*>(n) != nullptr;
        for (int part : {kProbePicture, kProbeTitle}) {
            probePart = button ? part : kProbeWhole;
            probeMarked = false;
            drawSelf(n, world);
            probePart = kProbeWhole;
            if (probeMarked) readBackProbe(n, part == kProbeTitle && button);
            if (!button) break;
        }
    }

    // Hands over the rectangle drawn into since the last one, as 0xAARRGGBB, and makes it clear again.
    void readBackProbe(Node* n, bool title) {
        SDL_RenderFlush(sdl);
        SDL_Surface* s = probeSurface;
        // A pixel is touched by a span that reaches its centre; a whole pixel on each side is kept.
        const int x0 = std::max(0, static_cast<int>(std::floor(markX0)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(markY0)) - 1);
        const int x1 = std::min(s->w, static_cast<int>(std::ceil(markX1)) + 1);
        const int y1 = std::min(s->h, static_cast<int>(std::ceil(markY1)) + 1);
        if (x1 <= x0 || y1 <= y0) return;
        const int w = x1 - x0, h = y1 - y0;
        probePixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        SDL_LockSurface(s);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + (y0 + y) * s->pitch) + x0;
            std::memcpy(probePixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), row, static_cast<size_t>(w) * sizeof(uint32_t));
            std::memset(row, 0, static_cast<size_t>(w) * sizeof(uint32_t));
        }
        SDL_UnlockSurface(s);
        (*probeEach)(DrawnPart{n, title, x0, y0, w, h, probePixels.data()});
    }

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    std::vector<Vec2> poly;

    ~Impl() { dropCaches(); }

    void dropCaches() {
        for (auto& [path, t] : pictures)
            if (t.tex) SDL_DestroyTexture(t.tex);
        pictures.clear();
        for (auto& [key, t] : texts)
            if (t.tex) SDL_DestroyTexture(t.tex);
        texts.clear();
        for (auto& [key, t] : placeholders)
            if (t.tex) SDL_DestroyTexture(t.tex);
        placeholders.clear();
        for (Shade& s : shades)
            if (s.tex) SDL_DestroyTexture(s.tex);
        shades.clear();
        for (auto& [key, c] : scaledCopies)
            if (c.tex) SDL_DestroyTexture(c.tex);
        scaledCopies.clear();
        scaledPixels = 0;
    }

    // --- coordinates ---------------------------------------------------------------------

    // A node's world transform followed by the design-to-output mapping (y flips there).
    AffineTransform toPixels(const AffineTransform& w) const {
        return {w.a * sx, -w.b * sy, w.c * sx, -w.d * sy, viewport.x + w.tx * sx, viewport.y + (designH - w.ty) * sy};
    }

    // --- graphics-side resources -----------------------------------------------------------

    const Texture* picture(const std::string& path) {
        auto it = pictures.find(path);
        if (it == pictures.end()) {
            if (pictures.size() >= kMaxPictures) evictOldest(pictures);
            Texture t;
            ++counters.picturesDecoded;
            ImageLibrary& images = ImageLibrary::shared();
            if (SDL_Surface* decoded = images.load() ? images.loadFile(path.c_str()) : nullptr) {
                // In the output's own format, so that copies need no conversion.
                SDL_Surface* pixels = SDL_ConvertSurfaceFormat(decoded, Renderer::surfaceFormat(), 0);
                SDL_FreeSurface(decoded);
                if (pixels) {
                    t.opaque = isOpaque(pixels);
                    t.id = nextPictureId++;
                    if (t.opaque && opaqueFormat != Renderer::surfaceFormat()) {
                        if (SDL_Surface* plain = SDL_ConvertSurfaceFormat(pixels, opaqueFormat, 0)) {
                            SDL_FreeSurface(pixels);
                            pixels = plain;
                        }
                    }
                    t.tex = SDL_CreateTextureFromSurface(sdl, pixels);
                    SDL_FreeSurface(pixels);
                }
            }
            if (t.tex) {
                SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
                SDL_QueryTexture(t.tex, nullptr, nullptr, &t.w, &t.h);
            } else {
                logLine("cannot decode picture %s (%s); drawing a placeholder", path.c_str(),
                        images.error().empty() ? IMG_GetError() : images.error().c_str());
            }
            it = pictures.emplace(path, t).first;
        }
        it->second.used = frame;
        return it->second.tex ? &it->second : nullptr;
    }

    static bool isOpaque(SDL_Surface* s) {
        if (SDL_LockSurface(s) != 0) return false;
        bool opaque = true;
        for (int y = 0; y < s->h && opaque; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((row[x] & s->format->Amask) != s->format->Amask) {
                    opaque = false;
                    break;
                }
        }
        SDL_UnlockSurface(s);
        return opaque;
    }

    template <class Map> static void evictOldest(Map& m) {
        auto oldest = m.begin();
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        if (oldest == m.end()) return;
        if (oldest->second.tex) SDL_DestroyTexture(oldest->second.tex);
        m.erase(oldest);
    }

    // A rendering of `text` at the current output scale; sizes and wrap width are design units.
    const TextTexture* text(const std::string& fontName, float size, const std::string& str, Color3B color,
                            float wrapWidth, TextHAlignment align) {
        if (str.empty()) return nullptr;
        const std::string& path = fonts->resolve(fontName);
        if (path.empty()) return nullptr;
        const int px = std::max(1, static_cast<int>(std::lround(size * textScale)));
        const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(wrapWidth * textScale))) : 0;
        const int alignId = static_cast<int>(align);
        Hasher h;
        h.str(path);
        h.str(str);
        h.value(px);
        h.value(wrap);
        h.value(alignId);
        h.value(color.r);
        h.value(color.g);
        h.value(color.b);
        auto it = texts.find(h.h);
        if (it != texts.end()) {
            TextTexture& t = it->second;
            if (t.px == px && t.wrap == wrap && t.align == alignId && t.color == color && t.font == path && t.text == str) {
                t.used = frame;
                return t.tex ? &t : nullptr;
            }
            if (t.tex) SDL_DestroyTexture(t.tex);
            texts.erase(it);
        }
        if (texts.size() >= kMaxTexts) evictOldest(texts);
        TextTexture t;
        t.font = path;
        t.text = str;
        t.px = px;
        t.wrap = wrap;
        t.align = alignId;
        t.color = color;
        t.used = frame;
        if (TTF_Font* f = fonts->font(path, px)) {
            TTF_SetFontWrappedAlign(f, align == TextHAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                       : align == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_LEFT);
            const SDL_Color c{color.r, color.g, color.b, 255};
            ++counters.textsRasterised;
            if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, str.c_str(), c, static_cast<Uint32>(wrap))) {
                t.tex = SDL_CreateTextureFromSurface(sdl, s);
                t.w = s->w;
                t.h = s->h;
                SDL_FreeSurface(s);
                if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
            }
        }
        const TextTexture& made = texts.emplace(h.h, std::move(t)).first->second;
        return made.tex ? &made : nullptr;
    }

    // --- primitive drawing -----------------------------------------------------------------

    // Maps a point of a destination rectangle (local, y up) to texture coordinates of a source
    // rectangle (texture pixels, y down), flipped as asked.
    struct ImageMap {
        Rect dst, src;
        float texW = 1, texH = 1;
        bool flipX = false, flipY = false;
        // In texture pixels.
        Vec2 texel(Vec2 p) const {
            const float fx = dst.size.width > 0 ? (p.x - dst.minX()) / dst.size.width : 0;
            const float fy = dst.size.height > 0 ? (dst.maxY() - p.y) / dst.size.height : 0;
            return {flipX ? src.maxX() - fx * src.size.width : src.minX() + fx * src.size.width,
                    flipY ? src.maxY() - fy * src.size.height : src.minY() + fy * src.size.height};
        }
        SDL_FPoint uv(Vec2 p) const {
            const Vec2 t = texel(p);
            // Clipped polygons land a rounding error outside the picture, which SDL refuses.
            return {std::clamp(t.x / texW, 0.0f, 1.0f), std::clamp(t.y / texH, 0.0f, 1.0f)};
        }
    };

    // The blend of the node being drawn (placeholders always blend normally), and the built-in
    // mode closest to it for renderers that refuse composed ones.
    SDL_BlendMode blendMode = SDL_BLENDMODE_BLEND, blendFallback = SDL_BLENDMODE_BLEND;
    void setBlend(BlendFunc f) {
        blendFallback = nearestBlendMode(f);
        blendMode = exactBlendMode(f);
    }

    // Fills the polygon in `poly` (local points, fanned from the first), textured when `map` is set.
    // The vertex colour carries tint and opacity: geometry ignores the texture's colour and alpha mods.
    void fillPolygon(const AffineTransform& pix, SDL_Texture* tex, const ImageMap* map, SDL_Color color) {
        if (poly.size() < 3) return;
        verts.clear();
        indices.clear();
        for (const Vec2& p : poly) {
            const Vec2 q = pix.apply(p);
            SDL_Vertex v;
            v.position = {q.x, q.y};
            v.color = color;
            v.tex_coord = map ? map->uv(p) : SDL_FPoint{0, 0};
            verts.push_back(v);
        }
        for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i) {
            indices.push_back(0);
            indices.push_back(i);
            indices.push_back(i + 1);
        }
        if (tex) {
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            applyBlend(tex);
        } else {
            applyDrawBlend();
        }
        if (probing)
            for (const SDL_Vertex& v : verts) mark({v.position.x, v.position.y, 0, 0});
        if (SDL_RenderGeometry(sdl, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                               static_cast<int>(indices.size())) != 0 &&
            !geometryWarned) {
            geometryWarned = true;
            logLine("renderer cannot draw geometry: %s", SDL_GetError());
        }
    }

    void applyBlend(SDL_Texture* tex) {
        if (SDL_SetTextureBlendMode(tex, blendMode) != 0) SDL_SetTextureBlendMode(tex, blendFallback);
    }
    void applyDrawBlend() {
        if (SDL_SetRenderDrawBlendMode(sdl, blendMode) != 0) SDL_SetRenderDrawBlendMode(sdl, blendFallback);
    }

    // An unrotated rectangle of local space on the output: its pixel edges by the pixel-centre
    // rule that geometry follows, and whether the transform mirrors it.
    struct PixelBox {
        float left = 0, right = 0, top = 0, bottom = 0;
        bool mirrorX = false, mirrorY = false;
        SDL_FRect rounded() const {
            const float x0 = std::round(left), y0 = std::round(top);
            return {x0, y0, std::round(right) - x0, std::round(bottom) - y0};
        }
    };
    static bool axisAligned(const AffineTransform& pix, const Rect& r, PixelBox* out) {
        constexpr float kSkew = 1e-4f;
        if (std::fabs(pix.b) > kSkew || std::fabs(pix.c) > kSkew) return false;
        const float xa = pix.a * r.minX() + pix.tx, xb = pix.a * r.maxX() + pix.tx;
        const float ya = pix.d * r.maxY() + pix.ty, yb = pix.d * r.minY() + pix.ty; // local top, local bottom
        out->mirrorX = xb < xa;
        out->mirrorY = yb < ya;
        out->left = std::min(xa, xb);
        out->right = std::max(xa, xb);
        out->top = std::min(ya, yb);
        out->bottom = std::max(ya, yb);
        return true;
    }

    // Most pictures are drawn unrotated: a plain copy is many times cheaper than geometry for
    // the software renderer, which fills triangles pixel by pixel. False when the copy would
    // not show the same pixels (mirrored, or a cut through a source pixel that a whole-pixel
    // source rectangle would move by half an output pixel or more); geometry draws those.
    bool copyAxisAligned(const AffineTransform& pix, const Texture& t, const ImageMap& m, const Rect& r, SDL_Color c) {
        PixelBox box;
        if (!axisAligned(pix, r, &box)) return false;
        const Vec2 a = m.texel({r.minX(), r.maxY()}), b = m.texel({r.maxX(), r.minY()}); // local top-left, bottom-right
        // Mirrored on screen when exactly one of the transform and the picture's flip turns it.
        if ((b.x < a.x) != box.mirrorX || (b.y < a.y) != box.mirrorY) return false;
        const float u0 = std::min(a.x, b.x), u1 = std::max(a.x, b.x), v0 = std::min(a.y, b.y), v1 = std::max(a.y, b.y);
        const SDL_FRect dst = box.rounded();
        if (dst.w <= 0 || dst.h <= 0) return true; // covers no pixel centre
        const float su0 = std::round(u0), su1 = std::round(u1), sv0 = std::round(v0), sv1 = std::round(v1);
        if (su1 <= su0 || sv1 <= sv0) return false;
        const float kx = (box.right - box.left) / (u1 - u0), ky = (box.bottom - box.top) / (v1 - v0);
        const float err = std::max({std::fabs(su0 - u0) * kx, std::fabs(su1 - u1) * kx, std::fabs(sv0 - v0) * ky,
                                    std::fabs(sv1 - v1) * ky});
        if (err >= 0.5f) return false;
        const SDL_Rect src{static_cast<int>(su0), static_cast<int>(sv0), static_cast<int>(su1 - su0), static_cast<int>(sv1 - sv0)};
        if (src.x < 0 || src.y < 0 || src.x + src.w > t.w || src.y + src.h > t.h) return false;
        SDL_SetTextureColorMod(t.tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t.tex, c.a);
        const bool replaces = t.opaque && c.a == 255 && blendMode == SDL_BLENDMODE_BLEND;
        if (src.w != static_cast<int>(dst.w) || src.h != static_cast<int>(dst.h)) {
            if (const ScaledCopy* copy = scaledCopy(t, src, static_cast<int>(dst.w), static_cast<int>(dst.h))) {
                const SDL_Rect whole{0, 0, copy->w, copy->h};
                SDL_SetTextureColorMod(copy->tex, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(copy->tex, c.a);
                if (replaces) SDL_SetTextureBlendMode(copy->tex, SDL_BLENDMODE_NONE);
                else applyBlend(copy->tex);
                SDL_RenderCopyF(sdl, copy->tex, &whole, &dst);
                mark(dst);
                return true;
            }
        }
        SDL_SetTextureColorMod(t.tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t.tex, c.a);
        if (replaces) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_NONE);
        else applyBlend(t.tex);
        SDL_RenderCopyF(sdl, t.tex, &src, &dst);
        mark(dst);
        return true;
    }

    // The picture's `src` stretched to w × h, made on first use; null where stretching ahead does
    // not pay (a renderer that stretches for free, a picture larger than the bound) or fails.
    const ScaledCopy* scaledCopy(const Texture& t, const SDL_Rect& src, int w, int h) {
        if (!softwareTarget || t.id == 0 || w <= 0 || h <= 0 || w > kMaxScaledSide || h > kMaxScaledSide) return nullptr;
        Hasher key;
        key.value(t.id);
        key.value(src.x);
        key.value(src.y);
        key.value(src.w);
        key.value(src.h);
        key.value(w);
        key.value(h);
        auto it = scaledCopies.find(key.h);
        if (it != scaledCopies.end()) {
            ScaledCopy& c = it->second;
            if (c.picture == t.id && c.w == w && c.h == h && SDL_RectEquals(&c.src, &src)) {
                c.used = frame;
                return c.tex ? &c : nullptr;
            }
            dropScaledCopy(it);
        }
        const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
        while (!scaledCopies.empty() && (scaledCopies.size() >= kMaxScaledCopies || scaledPixels + pixels > kMaxScaledPixels)) {
            auto oldest = scaledCopies.begin();
            for (auto i = scaledCopies.begin(); i != scaledCopies.end(); ++i)
                if (i->second.used < oldest->second.used) oldest = i;
            dropScaledCopy(oldest);
        }
        ScaledCopy c{t.id, src, w, h, stretch(t.tex, src, w, h, t.opaque ? opaqueFormat : Renderer::surfaceFormat()), frame};
        if (c.tex) scaledPixels += pixels;
        // A failure is remembered too, so it is not retried every frame.
        const ScaledCopy& made = scaledCopies.emplace(key.h, c).first->second;
        return made.tex ? &made : nullptr;
    }

    void dropScaledCopy(std::unordered_map<uint64_t, ScaledCopy>::iterator it) {
        if (it->second.tex) {
            SDL_DestroyTexture(it->second.tex);
            scaledPixels -= static_cast<size_t>(it->second.w) * static_cast<size_t>(it->second.h);
        }
        scaledCopies.erase(it);
    }

    // Drawn by the renderer itself into a picture of its own, so the result is the pixels the
    // stretched copy would have put on the output.
    SDL_Texture* stretch(SDL_Texture* from, const SDL_Rect& src, int w, int h, uint32_t format) {
        SDL_Texture* to = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!to) return nullptr;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl);
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureColorMod(from, &r, &g, &b);
        SDL_GetTextureAlphaMod(from, &a);
        SDL_GetTextureBlendMode(from, &mode);
        bool ok = SDL_SetRenderTarget(sdl, to) == 0;
        if (ok) {
            SDL_SetTextureColorMod(from, 255, 255, 255);
            SDL_SetTextureAlphaMod(from, 255);
            SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
            ok = SDL_RenderCopy(sdl, from, &src, nullptr) == 0;
            SDL_SetTextureColorMod(from, r, g, b);
            SDL_SetTextureAlphaMod(from, a);
            SDL_SetTextureBlendMode(from, mode);
        }
        SDL_SetRenderTarget(sdl, previous);
        if (!ok) {
            SDL_DestroyTexture(to);
            return nullptr;
        }
        SDL_SetTextureBlendMode(to, SDL_BLENDMODE_BLEND);
        return to;
    }

    void setRect(const Rect& r) {
        poly.clear();
        poly.push_back({r.minX(), r.maxY()});
        poly.push_back({r.maxX(), r.maxY()});
        poly.push_back({r.maxX(), r.minY()});
        poly.push_back({r.minX(), r.minY()});
    }

    void fillRect(const AffineTransform& pix, const Rect& r, SDL_Color c) {
        if (isEmpty(r) || c.a == 0) return;
        PixelBox box;
        if (axisAligned(pix, r, &box)) {
            const SDL_FRect dst = box.rounded();
            if (dst.w <= 0 || dst.h <= 0) return;
            // The copied shade has no alpha of its own, and the probe reads alpha.
            if (blendMode == SDL_BLENDMODE_BLEND && c.a < 255 && dst.w * dst.h >= kShadeCopyArea && !probing &&
                shadeByCopy(dst, c))
                return;
            SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
            // An opaque colour blended normally replaces what is below: the software renderer
            // stores it without the per-pixel blend.
            if (c.a == 255 && blendMode == SDL_BLENDMODE_BLEND) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            else applyDrawBlend();
            SDL_RenderFillRectF(sdl, &dst);
            mark(dst);
            return;
        }
        setRect(r);
        fillPolygon(pix, nullptr, nullptr, c);
    }

    // The software renderer blends a colour into a rectangle one channel at a time, but copies
    // a picture without alpha at a fixed opacity two channels at a time: a screen-wide shade (a
    // pop-up's dimmed backdrop) is much cheaper copied from a plain picture of its colour.
    struct Shade {
        Color3B color;
        int w = 0, h = 0;
        SDL_Texture* tex = nullptr;
        uint64_t used = 0;
    };
    std::vector<Shade> shades;
    bool softwareTarget = false;
    // The format opaque pictures and their stretched copies are kept in: the output's own.
    uint32_t opaqueFormat = Renderer::surfaceFormat();

    bool shadeByCopy(SDL_FRect dst, SDL_Color c) {
        if (!softwareTarget) return false;
        // A plain colour can be cut to the output without changing a pixel.
        const float x1 = std::min(dst.x + dst.w, static_cast<float>(outW)), y1 = std::min(dst.y + dst.h, static_cast<float>(outH));
        dst.x = std::max(dst.x, 0.0f);
        dst.y = std::max(dst.y, 0.0f);
        dst.w = x1 - dst.x;
        dst.h = y1 - dst.y;
        if (dst.w <= 0 || dst.h <= 0) return true;
        const Color3B colour{c.r, c.g, c.b};
        Shade* shade = nullptr;
        for (Shade& s : shades)
            if (s.color == colour && s.w >= outW && s.h >= outH) shade = &s;
        if (!shade) {
            if (shades.size() >= kMaxShades) {
                auto oldest = std::min_element(shades.begin(), shades.end(),
                                               [](const Shade& a, const Shade& b) { return a.used < b.used; });
                if (oldest->tex) SDL_DestroyTexture(oldest->tex);
                shades.erase(oldest);
            }
            SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGB888);
            if (!plain) return false;
            SDL_FillRect(plain, nullptr, SDL_MapRGB(plain->format, c.r, c.g, c.b));
            SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, plain);
            SDL_FreeSurface(plain);
            if (!tex) return false;
            shades.push_back({colour, outW, outH, tex, 0});
            shade = &shades.back();
        }
        shade->used = frame;
        const SDL_Rect src{0, 0, static_cast<int>(dst.w), static_cast<int>(dst.h)};
        SDL_SetTextureColorMod(shade->tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(shade->tex, c.a);
        SDL_SetTextureBlendMode(shade->tex, SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(sdl, shade->tex, &src, &dst);
        mark(dst);
        return true;
    }

    // Draws `src` of a texture into `dst`, keeping only the part inside `crop` when one is given.
    void image(const AffineTransform& pix, const Texture& t, const Rect& dst, const Rect& src, SDL_Color c,
               bool flipX = false, bool flipY = false, const Rect* crop = nullptr) {
        if (isEmpty(dst) || c.a == 0) return;
        ImageMap map{dst, src, static_cast<float>(t.w), static_cast<float>(t.h), flipX, flipY};
        const Rect r = crop ? intersect(dst, *crop) : dst;
        if (isEmpty(r)) return;
        if (copyAxisAligned(pix, t, map, r, c)) return;
        setRect(r);
        fillPolygon(pix, t.tex, &map, c);
    }

    // A missing picture: a tinted box with an outline and the name, so the screen stays readable.
    void placeholder(const AffineTransform& pix, const Rect& r, const std::string& name, uint8_t opacity) {
        if (isEmpty(r) || opacity == 0) return;
        const int w = std::clamp(static_cast<int>(std::lround(r.size.width * textScale)), 1, kMaxPlaceholderSide);
        const int h = std::clamp(static_cast<int>(std::lround(r.size.height * textScale)), 1, kMaxPlaceholderSide);
        const PlaceholderTexture* p = placeholderPicture(name, w, h);
        if (!p) return;
        // It stands for the picture, it does not light or shade what is below as the picture would.
        const SDL_BlendMode mode = blendMode, fallback = blendFallback;
        blendMode = blendFallback = SDL_BLENDMODE_BLEND;
        image(pix, Texture{p->tex, w, h, 0}, r, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)),
              {255, 255, 255, opacity});
        blendMode = mode;
        blendFallback = fallback;
    }

    const PlaceholderTexture* placeholderPicture(const std::string& name, int w, int h) {
        Hasher key;
        key.str(name);
        key.value(w);
        key.value(h);
        auto it = placeholders.find(key.h);
        if (it != placeholders.end() && (it->second.w != w || it->second.h != h || it->second.name != name)) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            placeholders.erase(it);
            it = placeholders.end();
        }
        if (it == placeholders.end()) {
            if (placeholders.size() >= kMaxPlaceholders) evictOldest(placeholders);
            it = placeholders.emplace(key.h, PlaceholderTexture{name, w, h, drawPlaceholder(name, w, h), 0}).first;
        }
        it->second.used = frame;
        return it->second.tex ? &it->second : nullptr;
    }

    SDL_Texture* drawPlaceholder(const std::string& name, int w, int h) {
        ++counters.placeholdersDrawn;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, Renderer::surfaceFormat());
        if (!s) return nullptr;
        const uint64_t hash = hashString(name);
        const Color3B base{static_cast<uint8_t>(70 + (hash & 0x9f)), static_cast<uint8_t>(70 + ((hash >> 8) & 0x9f)),
                           static_cast<uint8_t>(70 + ((hash >> 16) & 0x9f))};
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, base.r, base.g, base.b, 160));
        const Uint32 edge = SDL_MapRGBA(s->format, base.r / 2, base.g / 2, base.b / 2, 255);
        const SDL_Rect sides[4] = {{0, 0, w, 1}, {0, h - 1, w, 1}, {0, 0, 1, h}, {w - 1, 0, 1, h}};
        SDL_FillRects(s, sides, 4, edge);
        const std::string& font = fonts->resolve(std::string());
        const int px = std::max(1, static_cast<int>(std::lround(kPlaceholderFontSize * textScale)));
        if (TTF_Font* f = font.empty() ? nullptr : fonts->font(font, px)) {
            TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
            if (SDL_Surface* label = TTF_RenderUTF8_Blended_Wrapped(f, name.c_str(), {255, 255, 255, 255}, static_cast<Uint32>(w))) {
                SDL_Rect at{(w - label->w) / 2, (h - label->h) / 2, label->w, label->h};
                SDL_SetSurfaceBlendMode(label, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(label, nullptr, s, &at);
                SDL_FreeSurface(label);
            }
        }
        SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, s);
        SDL_FreeSurface(s);
        if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return tex;
    }

    // Places a rendered text inside `area` by the alignments; `crop` keeps it inside the area.
    void textBlock(const AffineTransform& pix, const TextTexture& t, const Rect& area, TextHAlignment h,
                   TextVAlignment v, uint8_t opacity, bool crop) {
        const float w = static_cast<float>(t.w) / textScale, hgt = static_cast<float>(t.h) / textScale;
        float x = area.minX();
        if (h == TextHAlignment::Center) x += (area.size.width - w) / 2;
        else if (h == TextHAlignment::Right) x += area.size.width - w;
        float y = area.maxY() - hgt;
        if (v == TextVAlignment::Center) y = area.minY() + (area.size.height - hgt) / 2;
        else if (v == TextVAlignment::Bottom) y = area.minY();
        Texture tex{t.tex, t.w, t.h, 0};
        image(pix, tex, Rect(x, y, w, hgt), Rect(0, 0, static_cast<float>(t.w), static_cast<float>(t.h)),
              {255, 255, 255, opacity}, false, false, crop && !probing ? &area : nullptr);
    }

    // --- pictures by name ------------------------------------------------------------------

    struct Resolved {
        const Texture* tex = nullptr;
        Rect rect; // in the texture's pixels
    };

    // A picture file, or a sheet frame when `fromSheet`; no texture when it cannot be shown.
    Resolved resolve(const std::string& name, bool fromSheet) {
        Resolved r;
        Director& d = *director;
        if (fromSheet) {
            const SpriteFrame* f = d.getSpriteFrameCache().getSpriteFrame(name);
            if (!f) return r;
            const TextureInfo& info = d.getTextureCache().get(f->texture);
            if (!info.exists) return r;
            r.tex = picture(info.path);
            r.rect = f->rect;
        } else {
            const TextureInfo& info = d.getTextureCache().get(name);
            if (!info.exists) return r;
            r.tex = picture(info.path);
            r.rect = Rect(0, 0, static_cast<float>(info.width), static_cast<float>(info.height));
        }
        return r;
    }

    // Armature parts name either a sheet frame or a file.
    Resolved resolveAny(const std::string& name) {
        if (director->getSpriteFrameCache().getSpriteFrame(name)) return resolve(name, true);
        return resolve(name, false);
    }

    void nineSlice(const AffineTransform& pix, const Texture& t, const Rect& src, Rect insets, Size size, SDL_Color c) {
        const float W = src.size.width, H = src.size.height;
        if (insets.size.width <= 0 && insets.size.height <= 0 && insets.origin.x <= 0 && insets.origin.y <= 0)
            insets = Rect(W / 3, H / 3, W / 3, H / 3);
        float left = std::clamp(insets.minX(), 0.0f, W), top = std::clamp(insets.minY(), 0.0f, H);
        float right = std::clamp(W - insets.maxX(), 0.0f, W - left), bottom = std::clamp(H - insets.maxY(), 0.0f, H - top);
        // Corners keep their size unless the target is too small for them; then they shrink together.
        float dl = left, dr = right, dt = top, db = bottom;
        if (dl + dr > size.width && dl + dr > 0) {
            const float k = size.width / (dl + dr);
            dl *= k;
            dr *= k;
        }
        if (dt + db > size.height && dt + db > 0) {
            const float k = size.height / (dt + db);
            dt *= k;
            db *= k;
        }
        const float sxs[4] = {src.minX(), src.minX() + left, src.maxX() - right, src.maxX()};
        const float sys[4] = {src.minY(), src.minY() + top, src.maxY() - bottom, src.maxY()};
        const float dxs[4] = {0, dl, size.width - dr, size.width};
        const float dys[4] = {size.height, size.height - dt, db, 0}; // y up: the picture's top row is the highest
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const Rect dst(dxs[col], dys[row + 1], dxs[col + 1] - dxs[col], dys[row] - dys[row + 1]);
                const Rect s(sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row]);
                if (s.size.width <= 0 || s.size.height <= 0) continue;
                image(pix, t, dst, s, c);
            }
    }

    // --- node kinds ------------------------------------------------------------------------

    static SDL_Color tint(Color3B c, uint8_t opacity) { return {c.r, c.g, c.b, opacity}; }

    void drawPictureBox(const AffineTransform& pix, const std::string& name, bool fromSheet, Size size, SDL_Color c,
                        bool scale9, Rect insets) {
        if (name.empty()) return;
        const Rect dst(0, 0, size.width, size.height);
        const Resolved r = resolve(name, fromSheet);
        if (!r.tex) return placeholder(pix, dst, name, c.a);
        if (scale9) nineSlice(pix, *r.tex, r.rect, insets, size, c);
        else image(pix, *r.tex, dst, r.rect, c);
    }

    void drawSprite(const AffineTransform& pix, Sprite& s, Size size, SDL_Color c) {
        const Rect dst(0, 0, size.width, size.height);
        const SpriteFrame& f = s.getFrame();
        const Texture* t = s.isPlaceholder() || f.texture.empty() ? nullptr : picture(f.texture);
        if (!t) return placeholder(pix, dst, s.getPictureName(), c.a);
        image(pix, *t, dst, f.rect, c, s.isFlippedX(), s.isFlippedY());
    }

    void drawProgress(const AffineTransform& pix, ProgressTimer& p, uint8_t opacity) {
        Sprite* s = p.getSprite();
        if (!s) return;
        const float pct = p.getPercentage() / 100.0f;
        if (pct <= 0) return;
        const Size size = p.getContentSize();
        const Rect whole(0, 0, size.width, size.height);
        const Color3B pc = p.getColor(), sc = s->getColor();
        const SDL_Color c{mul8(pc.r, sc.r), mul8(pc.g, sc.g), mul8(pc.b, sc.b), mul8(opacity, s->getOpacity())};
        const SpriteFrame& f = s->getFrame();
        const Texture* t = s->isPlaceholder() || f.texture.empty() ? nullptr : picture(f.texture);
        const uint64_t h = hashString(s->getPictureName());
        const SDL_Color box{static_cast<uint8_t>(70 + (h & 0x9f)), static_cast<uint8_t>(70 + ((h >> 8) & 0x9f)),
                            static_cast<uint8_t>(70 + ((h >> 16) & 0x9f)), mul8(160, c.a)};
        ImageMap map;
        if (t) map = {whole, f.rect, static_cast<float>(t->w), static_cast<float>(t->h), s->isFlippedX(), s->isFlippedY()};

        if (p.getType() == ProgressTimer::Type::Bar) {
            const Vec2 rate = p.getBarChangeRate(), mid = p.getMidpoint();
            const float fx = 1 - std::clamp(rate.x, 0.0f, 1.0f) * (1 - pct);
            const float fy = 1 - std::clamp(rate.y, 0.0f, 1.0f) * (1 - pct);
            const float x0 = std::clamp(mid.x, 0.0f, 1.0f) * (1 - fx) * size.width;
            const float y0 = std::clamp(mid.y, 0.0f, 1.0f) * (1 - fy) * size.height;
            const Rect shown(x0, y0, fx * size.width, fy * size.height);
            if (t) return image(pix, *t, whole, f.rect, c, s->isFlippedX(), s->isFlippedY(), &shown);
            return fillRect(pix, shown, box);
        }

        // Radial: swept clockwise from 12 o'clock (counter-clockwise when reversed), as a fan from
        // the centre through the rectangle's corners that the sweep has passed.
        const float hw = size.width / 2, hh = size.height / 2;
        const Vec2 centre{hw, hh};
        const bool reverse = p.isReverseDirection();
        auto boundary = [&](float angle) {
            const float dx = std::sin(angle), dy = std::cos(angle);
            float k = INFINITY;
            if (std::fabs(dx) > 1e-6f) k = std::min(k, hw / std::fabs(dx));
            if (std::fabs(dy) > 1e-6f) k = std::min(k, hh / std::fabs(dy));
            Vec2 q{centre.x + dx * k, centre.y + dy * k};
            if (reverse) q.x = size.width - q.x;
            return q;
        };
        const float end = 2 * static_cast<float>(std::numbers::pi) * std::min(pct, 1.0f);
        const float corner = std::atan2(hw, hh);
        const float pi = static_cast<float>(std::numbers::pi);
        const float corners[4] = {corner, pi - corner, pi + corner, 2 * pi - corner};
        poly.clear();
        poly.push_back(centre);
        poly.push_back(boundary(0));
        for (float a : corners)
            if (a < end) poly.push_back(boundary(a));
        poly.push_back(boundary(end));
        fillPolygon(pix, t ? t->tex : nullptr, t ? &map : nullptr, t ? c : box);
    }

    void drawArmature(const AffineTransform& world, Armature& a, uint8_t opacity) {
        const ArmatureData* data = a.getData();
        const Size size = a.getContentSize();
        if (!data) {
            // Unknown armatures have no size; a box around the origin still shows where it stands.
            const Rect box = size.width > 0 && size.height > 0 ? Rect(0, 0, size.width, size.height) : Rect(-32, -32, 64, 64);
            return placeholder(toPixels(world), box, a.getArmatureName(), opacity);
        }
        // Parts are placed around the armature's origin, the point that sits at its position.
        const Vec2 anchor = a.getAnchorPoint();
        const ArmatureKey pose = a.currentPose();
        const AffineTransform body = world.concat(translation(anchor.x * size.width + pose.offset.x,
                                                              anchor.y * size.height + pose.offset.y))
                                         .concat(rotationScale(pose.rotation, pose.scale, pose.scale));
        const uint8_t alpha = mul8(opacity, pose.opacity);
        const Color3B tintColor = a.getColor();
        // Each part in its own pose, parents applied, lowest z first.
        const std::vector<ArmaturePartPose>& poses = a.partPoses();
        for (size_t i : data->drawOrder) {
            if (i >= poses.size()) continue;
            const ArmaturePart& part = data->parts[i];
            const ArmaturePartPose& p = poses[i];
            const uint8_t partAlpha = mul8(alpha, p.displayedOpacity);
            if (partAlpha == 0) continue;
            const AffineTransform partPix = toPixels(body.concat(p.transform));
            const Rect dst(-part.anchor.x * part.size.width, -part.anchor.y * part.size.height, part.size.width,
                           part.size.height);
            const std::string& shown = p.picture ? *p.picture : part.picture;
            if (shown.empty()) {
                fillRect(partPix, dst, {mul8(part.color.r, tintColor.r), mul8(part.color.g, tintColor.g),
                                        mul8(part.color.b, tintColor.b), partAlpha});
                continue;
            }
            const Resolved r = resolveAny(shown);
            if (!r.tex) placeholder(partPix, dst, shown, partAlpha);
            else image(partPix, *r.tex, dst, r.rect, tint(tintColor, partAlpha));
        }
    }

    void drawTextAtlas(const AffineTransform& pix, TextAtlas& t, SDL_Color c) {
        const Resolved r = resolve(t.getCharMap(), false);
        const Size size = t.getContentSize();
        if (!r.tex) {
            if (!t.getCharMap().empty()) placeholder(pix, Rect(0, 0, size.width, size.height), t.getCharMap(), c.a);
            return;
        }
        const float iw = static_cast<float>(t.getItemWidth()), ih = static_cast<float>(t.getItemHeight());
        if (iw <= 0 || ih <= 0) return;
        const int columns = std::max(1, static_cast<int>(r.rect.size.width / iw));
        const std::string& s = t.getString();
        for (size_t k = 0; k < s.size(); ++k) {
            const int cell = t.cellIndex(s[k]);
            if (cell < 0) continue; // an unknown character keeps its place, blank
            const Rect src(r.rect.minX() + static_cast<float>(cell % columns) * iw,
                           r.rect.minY() + static_cast<float>(cell / columns) * ih, iw, ih);
            image(pix, *r.tex, Rect(static_cast<float>(k) * iw, 0, iw, ih), src, c);
        }
    }

    void drawSelf(Node* n, const AffineTransform& world) {
        const uint8_t opacity = n->getDisplayedOpacity();
        const Size size = n->getContentSize();
        const SDL_Color c = tint(n->getColor(), opacity);
        setBlend(n->getBlendFunc());

        if (auto* s = dynamic_cast<Sprite*>(n)) return drawSprite(toPixels(world), *s, size, c);
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(n))
            return drawPictureBox(toPixels(world), s9->getPicture(), s9->isFromSheet(), size, c, true, s9->getCapInsets());
        if (auto* p = dynamic_cast<ProgressTimer*>(n)) return drawProgress(toPixels(world), *p, opacity);
        if (auto* item = dynamic_cast<MenuItemSprite*>(n)) {
            Sprite* img = item->currentImage();
            if (!img || !img->isVisible()) return;
            const Color3B ic = img->getColor();
            const SDL_Color col{mul8(ic.r, c.r), mul8(ic.g, c.g), mul8(ic.b, c.b), mul8(opacity, img->getOpacity())};
            return drawSprite(toPixels(world), *img, img->getContentSize(), col);
        }
        if (auto* a = dynamic_cast<Armature*>(n)) return drawArmature(world, *a, opacity);
        if (auto* b = dynamic_cast<Button*>(n)) {
            // The press zoom is about the anchor, so the button shrinks in place.
            const float k = b->drawScaleFactor();
            const float ax = b->getAnchorPoint().x * size.width, ay = b->getAnchorPoint().y * size.height;
            const AffineTransform pix = toPixels(
                world.concat(translation(ax, ay)).concat(rotationScale(0, k, k)).concat(translation(-ax, -ay)));
            if (probePart != kProbeTitle)
                drawPictureBox(pix, b->currentPicture(), b->isCurrentPictureFromSheet(), size, c, false, Rect());
            if (probePart == kProbePicture) return;
            if (const TextTexture* t = text(b->getTitleFontName(), b->getTitleFontSize(), b->getTitleText(),
                                            b->getTitleColor(), 0, TextHAlignment::Center))
                textBlock(pix, *t, Rect(0, 0, size.width, size.height), TextHAlignment::Center, TextVAlignment::Center,
                          opacity, false);
            return;
        }
        if (auto* iv = dynamic_cast<ImageView*>(n))
            return drawPictureBox(toPixels(world), iv->getPicture(), iv->isFromSheet(), size, c, iv->isScale9Enabled(),
                                  Rect());
        if (auto* t = dynamic_cast<Text*>(n)) {
            const Size area = t->getTextAreaSize();
            const bool fixedArea = area.width > 0 && area.height > 0;
            if (const TextTexture* tt = text(t->getFontName(), t->getFontSize(), t->getString(), t->getColor(),
                                             fixedArea ? area.width : 0, t->getTextHorizontalAlignment()))
                textBlock(toPixels(world), *tt, Rect(0, 0, size.width, size.height), t->getTextHorizontalAlignment(),
                          t->getTextVerticalAlignment(), opacity, fixedArea);
            return;
        }
        if (auto* ta = dynamic_cast<TextAtlas*>(n)) return drawTextAtlas(toPixels(world), *ta, c);
        if (auto* l = dynamic_cast<Layout*>(n)) {
            if (l->getBackGroundColorType() == Layout::Background::Solid) {
                const Color3B bg = l->getBackGroundColor();
                fillRect(toPixels(world), Rect(0, 0, size.width, size.height),
                         {bg.r, bg.g, bg.b, mul8(l->getBackGroundColorOpacity(), opacity)});
            }
            return;
        }
    }

    // The layout's rectangle on the output, as whole pixels.
    SDL_Rect pixelHull(const AffineTransform& world, Size size) const {
        const AffineTransform pix = toPixels(world);
        const Vec2 pts[4] = {pix.apply({0, 0}), pix.apply({size.width, 0}), pix.apply({0, size.height}),
                             pix.apply({size.width, size.height})};
        float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
        for (const Vec2& p : pts) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        const int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
        return {ix0, iy0, static_cast<int>(std::lround(x1)) - ix0, static_cast<int>(std::lround(y1)) - iy0};
    }

    void visit(Node* n, const AffineTransform& parentWorld) {
        if (!n->isVisible()) return;
        if (auto* w = dynamic_cast<Widget*>(n); w && !w->isEnabled()) return;
        const AffineTransform world = parentWorld.concat(n->nodeToParentTransform());

        bool clipped = false;
        if (auto* l = dynamic_cast<Layout*>(n); l && l->isClippingEnabled() && !probing) {
            SDL_Rect r = pixelHull(world, n->getContentSize());
            if (!clips.empty()) {
                SDL_Rect inner;
                if (!SDL_IntersectRect(&r, &clips.back(), &inner)) return;
                r = inner;
            }
            if (r.w <= 0 || r.h <= 0) return; // nothing inside can show
            clips.push_back(r);
            SDL_RenderSetClipRect(sdl, &clips.back());
            clipped = true;
        }

        Sprite* skip[3] = {nullptr, nullptr, nullptr};
        if (auto* item = dynamic_cast<MenuItemSprite*>(n)) {
            // Its pictures are drawn as the item itself, whether or not they were also added as children.
            skip[0] = item->getNormalImage();
            skip[1] = item->getSelectedImage();
            skip[2] = item->getDisabledImage();
        }
        const auto& children = n->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            if (!isSkipped(children[i].get(), skip)) visit(children[i].get(), world);
        if (probing) probeSelf(n, world);
        else drawSelf(n, world);
        for (; i < children.size(); ++i)
            if (!isSkipped(children[i].get(), skip)) visit(children[i].get(), world);

        if (clipped) {
            clips.pop_back();
            SDL_RenderSetClipRect(sdl, clips.empty() ? nullptr : &clips.back());
        }
    }

    static bool isSkipped(Node* c, Sprite* const (&skip)[3]) {
        return skip[0] && (c == skip[0] || c == skip[1] || c == skip[2]);
    }

    void useDirector(Director& d) {
        if (&d != director || d.cacheGeneration() != generation) {
            dropCaches();
            director = &d;
            generation = d.cacheGeneration();
        }
        ++frame;
        fonts->sync(d);
    }

    void beginFrame(Director& d) {
        useDirector(d);
        SDL_GetRendererOutputSize(sdl, &outW, &outH);
        const Size design = d.getDesignResolution();
        const Rect v = Director::viewportIn(design, {static_cast<float>(outW), static_cast<float>(outH)},
                                            d.getResolutionPolicy());
        viewport = {static_cast<int>(v.minX()), static_cast<int>(v.minY()), static_cast<int>(v.size.width),
                    static_cast<int>(v.size.height)};
        letterboxed = viewport.x > 0 || viewport.y > 0 || viewport.w < outW || viewport.h < outH;
        sx = design.width > 0 ? static_cast<float>(viewport.w) / design.width : 1;
        sy = design.height > 0 ? static_cast<float>(viewport.h) / design.height : 1;
        designH = design.height;
        // Text is rasterised at the output's scale so it stays crisp on large windows.
        textScale = std::max(0.25f, std::min(sx, sy));
        clips.clear();
        // Nothing of the scene spills onto the bars: every clip is taken inside this one.
        if (letterboxed) clips.push_back(viewport);
    }
};

Renderer::Renderer(SDL_Renderer* target) : impl_(std::make_unique<Impl>()) {
    impl_->sdl = target;
    SDL_RendererInfo info{};
    impl_->softwareTarget = target && SDL_GetRendererInfo(target, &info) == 0 && std::strcmp(info.name, "software") == 0;
    // A window's pixels are often without alpha: opaque pictures kept in that format are copied
    // onto it as they are, where any other format is converted pixel by pixel every frame.
    if (SDL_Window* window = target ? SDL_RenderGetWindow(target) : nullptr) {
        const uint32_t format = SDL_GetWindowPixelFormat(window);
        if (impl_->softwareTarget && SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_INDEXED(format))
            impl_->opaqueFormat = format;
    }
}

Renderer::~Renderer() = default;

void Renderer::draw(Node* scene) {
    Impl& m = *impl_;
    if (!m.sdl) return;
    m.beginFrame(Director::get());
    SDL_RenderSetClipRect(m.sdl, nullptr);
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_NONE);
    if (m.letterboxed) {
        SDL_SetRenderDrawColor(m.sdl, 0, 0, 0, 255);
        SDL_RenderClear(m.sdl);
        SDL_SetRenderDrawColor(m.sdl, background_.r, background_.g, background_.b, background_.a);
        SDL_RenderFillRect(m.sdl, &m.viewport);
        SDL_RenderSetClipRect(m.sdl, &m.viewport);
    } else {
        SDL_SetRenderDrawColor(m.sdl, background_.r, background_.g, background_.b, background_.a);
        SDL_RenderClear(m.sdl);
    }
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_BLEND);
    if (scene) m.visit(scene, AffineTransform{});
    SDL_RenderSetClipRect(m.sdl, nullptr);
}

void Renderer::drawEachAlone(Node* scene, SDL_Surface* surface, int originX, int originY,
                             const std::function<void(const DrawnPart&)>& each) {
    Impl& m = *impl_;
    if (!m.sdl || !scene || !surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    Director& d = Director::get();
    m.useDirector(d);
    const Size design = d.getDesignResolution();
    m.outW = surface->w;
    m.outH = surface->h;
    m.viewport = {originX, originY, static_cast<int>(std::lround(design.width)), static_cast<int>(std::lround(design.height))};
    m.letterboxed = false;
    m.sx = m.sy = m.textScale = 1;
    m.designH = design.height;
    m.clips.clear();
    SDL_RenderSetClipRect(m.sdl, nullptr);
    SDL_FillRect(surface, nullptr, 0);
    m.probing = true;
    m.probeSurface = surface;
    m.probeEach = &each;
    m.visit(scene, AffineTransform{});
    m.probing = false;
    m.probeSurface = nullptr;
    m.probeEach = nullptr;
}

uint32_t Renderer::surfaceFormat() { return SDL_PIXELFORMAT_ARGB8888; }

size_t Renderer::cachedPictureCount() const { return impl_->pictures.size(); }
size_t Renderer::cachedTextCount() const { return impl_->texts.size(); }
const Renderer::Counters& Renderer::counters() const { return impl_->counters; }

void Renderer::installTextMeasurer(Director& director) {
    std::shared_ptr<FontLibrary> fonts = FontLibrary::shared();
    if (!fonts->ok()) return; // the director's own estimate stays
    director.setTextMeasurer([fonts](const std::string& text, const std::string& font, float size) {
        return fonts->measure(text, font, size);
    });
    director.setWrappedTextMeasurer([fonts](const std::string& text, const std::string& font, float size, float width) {
        return fonts->measureWrapped(text, font, size, width);
    });
}

} // namespace eng
