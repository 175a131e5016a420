// StripPainter: draws the cells '0'..'9' of one digit strip from a font file.
#include "StripPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace digits {

namespace {

// Coverage 0..1 of one glyph or one layer, rows top to bottom.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> v;
    Mask() = default;
    Mask(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0f) {}
    float at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : v[static_cast<size_t>(y) * width + x];
    }
    float& ref(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
};

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

// The glyph as the font rasterises it, in a frame whose top is the font's ascent line, so every
// digit of one size shares a baseline without asking for metrics.
bool glyphMask(TTF_Font* font, char c, Mask& out) {
    SDL_Surface* g = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    if (!g) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(g);
    if (!rgba) return false;
    out = Mask(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) out.ref(x, y) = row[4 * x + 3] / 255.0f;
    }
    SDL_FreeSurface(rgba);
    return true;
}

// The glyph grown by `width` pixels all round. Coverage falls off over the last pixel so the
// outline's rim stays smooth instead of stepping at diagonals.
Mask dilate(const Mask& m, float width) {
    Mask out(m.width, m.height);
    const int reach = static_cast<int>(std::ceil(width));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const float k = std::clamp(width + 1.0f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    if (k > 0) best = std::max(best, k * m.at(x + dx, y + dy));
                }
            out.ref(x, y) = best;
        }
    return out;
}

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour over(const Colour& top, const Colour& under) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {};
    const auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

Colour layer(const Rgba& c, float coverage) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, coverage * c.a / 255.0f};
}

Colour lerp(const Rgba& p, const Rgba& q, float t) {
    const auto m = [t](uint8_t u, uint8_t v) { return (u + (v - u) * t) / 255.0f; };
    return {m(p.r, q.r), m(p.g, q.g), m(p.b, q.b), m(p.a, q.a)};
}

// One digit with its outline and shadow, on a canvas padded so that nothing is cut.
struct Cell {
    int width = 0, height = 0;
    std::vector<Colour> px;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0; // bounds of what is drawn; x1 == x0 when blank
    const Colour& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// The ten digits at one size. Every canvas has the same height and the same rows.
bool drawDigits(TTF_Font* font, const StripSpec& spec, std::vector<Cell>& cells, int& inkHeight) {
    std::vector<Mask> glyphs(kCells);
    for (int i = 0; i < kCells; ++i)
        if (!glyphMask(font, static_cast<char>(kFirstChar + i), glyphs[i])) return false;

    // The gradient runs over the rows any digit inks, so every digit shows the same colours.
    int top = glyphs[0].height, bottom = 0;
    for (const Mask& g : glyphs)
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.at(x, y) > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
    if (bottom <= top) return false;
    inkHeight = bottom - top;

    const int pad = static_cast<int>(std::ceil(spec.outlineWidth)) + 1 +
                    std::max(std::abs(spec.shadowX), std::abs(spec.shadowY));
    const bool shadow = spec.shadowX != 0 || spec.shadowY != 0;
    cells.assign(kCells, Cell{});
    for (int i = 0; i < kCells; ++i) {
        const Mask& g = glyphs[i];
        Mask fill(g.width + 2 * pad, g.height + 2 * pad);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) fill.ref(x + pad, y + pad) = g.at(x, y);
        const Mask edge = spec.outlineWidth > 0 ? dilate(fill, spec.outlineWidth) : fill;

        Cell& c = cells[i];
        c.width = fill.width;
        c.height = fill.height;
        c.px.assign(fill.v.size(), Colour{});
        c.x0 = c.width;
        c.y0 = c.height;
        for (int y = 0; y < c.height; ++y) {
            const float t = std::clamp((y - pad - top + 0.5f) / float(bottom - top), 0.0f, 1.0f);
            const Colour tint = lerp(spec.fillTop, spec.fillBottom, t);
            for (int x = 0; x < c.width; ++x) {
                Colour p;
                if (shadow) p = layer(spec.shadow, edge.at(x - spec.shadowX, y - spec.shadowY));
                if (spec.outlineWidth > 0) p = over(layer(spec.outline, edge.at(x, y)), p);
                p = over({tint.r, tint.g, tint.b, tint.a * fill.at(x, y)}, p);
                c.px[static_cast<size_t>(y) * c.width + x] = p;
                // Below half a step of eight bits nothing would be written to the file.
                if (p.a * 255.0f >= 0.5f) {
                    c.x0 = std::min(c.x0, x);
                    c.x1 = std::max(c.x1, x + 1);
                    c.y0 = std::min(c.y0, y);
                    c.y1 = std::max(c.y1, y + 1);
                }
            }
        }
        if (c.x1 <= c.x0) return false;
    }
    return true;
}

// Rows drawn by any digit; columns are each digit's own.
void unionRows(const std::vector<Cell>& cells, int& y0, int& y1) {
    y0 = cells[0].y0;
    y1 = cells[0].y1;
    for (const Cell& c : cells) {
        y0 = std::min(y0, c.y0);
        y1 = std::max(y1, c.y1);
    }
}

bool fits(const std::vector<Cell>& cells, const StripSpec& spec) {
    int y0 = 0, y1 = 0;
    unionRows(cells, y0, y1);
    if (y1 - y0 > spec.cellHeight) return false;
    for (const Cell& c : cells)
        if (c.x1 - c.x0 > spec.cellWidth) return false;
    return true;
}

uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

bool StripPainter::paint(const StripSpec& spec, Picture& out, std::string& error) {
    const std::string path = fontDir_ + "/" + spec.font;
    // Opened at any size: the search below sets the one it draws at.
    std::unique_ptr<TTF_Font, FontCloser> font(TTF_OpenFont(path.c_str(), 12));
    if (!font) {
        error = spec.file + ": cannot open the font " + path + " (" + TTF_GetError() + ")";
        return false;
    }
    // Fixed, so a change of library default cannot redraw every strip.
    TTF_SetFontHinting(font.get(), TTF_HINTING_NORMAL);
    TTF_SetFontKerning(font.get(), 0);

    std::vector<Cell> cells;
    int inkHeight = 0;
    const auto drawAt = [&](int size) {
        return TTF_SetFontSize(font.get(), size) == 0 && drawDigits(font.get(), spec, cells, inkHeight);
    };
    // Digits are shorter than the point size, so twice the cell height is always too big to fit.
    int largest = 0;
    for (int size = 2 * spec.cellHeight; size >= 1 && largest == 0; --size)
        if (drawAt(size) && fits(cells, spec)) largest = size;
    if (largest == 0) {
        error = spec.file + ": no size of " + spec.font + " fits its digits into " + std::to_string(spec.cellWidth) +
                "x" + std::to_string(spec.cellHeight) + " cells";
        return false;
    }
    const int size = spec.pointSize > 0 ? spec.pointSize : largest;
    if (!drawAt(size)) {
        error = spec.file + ": " + spec.font + " cannot draw the digits at " + std::to_string(size) + " points";
        return false;
    }
    if (!fits(cells, spec)) {
        error = spec.file + ": at " + std::to_string(size) + " points the digits do not fit into " +
                std::to_string(spec.cellWidth) + "x" + std::to_string(spec.cellHeight) +
                " cells; the largest size that fits is " + std::to_string(largest);
        return false;
    }
    pointSize_ = size;
    digitHeight_ = inkHeight;

    int y0 = 0, y1 = 0;
    unionRows(cells, y0, y1);
    const int top = (spec.cellHeight - (y1 - y0)) / 2;
    out.width = spec.cellWidth * kCells;
    out.height = spec.cellHeight;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, Rgba{0, 0, 0, 0});
    for (int i = 0; i < kCells; ++i) {
        const Cell& c = cells[i];
        const int left = (spec.cellWidth - (c.x1 - c.x0)) / 2;
        for (int y = y0; y < y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) {
                const Colour& p = c.at(x, y);
                const uint8_t a = byte(p.a);
                if (a == 0) continue;
                out.pixels[static_cast<size_t>(y - y0 + top) * out.width + i * spec.cellWidth + left + x - c.x0] =
                    Rgba{byte(p.r), byte(p.g), byte(p.b), a};
            }
    }
    return true;
}

} // namespace digits
