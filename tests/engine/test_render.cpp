// Tests for drawing: screenshots taken through the software renderer and read back pixel by pixel,
// and the window's input turned into director events.
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlApp.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

#include "TestPng.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace eng;
namespace fs = std::filesystem;

// At this output size one design unit is one pixel, which is what lets the tests index pixels by
// design coordinates. shoot() expects each screenshot to measure exactly this.
constexpr int kW = 960, kH = 640;

// Channels are ints, not bytes, so near() can subtract them without wrapping and tests can compute
// colours. Alpha defaults to opaque, so a colour written with three numbers becomes a solid pixel
// when writePng() packs it.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

// Found by the test framework when an expectation streams a colour into its failure message. Alpha
// is left out, as near() does not compare it either.
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Compares channel by channel, with the tolerance included: {128,128,255} and {131,127,255} are
// near at 3 and not at 2. A tolerance of 0 asks for an exact match. Alpha plays no part.
bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

const Rgba kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kGreen{0, 255, 0}, kBackground{0, 0, 0};

// A pixel counts as undrawn when no channel exceeds 8. Pictures meant to be counted by drawnIn(),
// drawnOutside() or drawnBounds() therefore need at least one brighter channel, and a black
// picture would look like nothing drawn.
bool isBackground(const Rgba& c) { return near(c, kBackground, 8); }

// A rectangle of design space in whole units: x0 <= x < x1, y0 <= y < y1 (y up).
struct Box {
    int x0, y0, x1, y1;
    // Widens the box by k on all four sides: {80,90,100,110} grown by 1 is {79,89,101,111}.
    // drawnOutside() uses it to forgive an edge that lands a pixel out.
    Box grown(int k) const { return {x0 - k, y0 - k, x1 + k, y1 + k}; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A picture read back from a PNG or a surface, indexed in design space units (y up).
class Shot {
public:
    // The caller keeps ownership of `s`; only the converted copy is freed here. RGBA32 puts the
    // bytes in r, g, b, a order in memory on any machine, which the byte indexing below relies on.
    // On a failed conversion the previous picture stays as it was.
    bool fromSurface(SDL_Surface* s) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) return false;
        w_ = rgba->w;
        h_ = rgba->h;
        px_.resize(static_cast<size_t>(w_) * h_);
        for (int y = 0; y < h_; ++y) {
            // Rows are stepped by pitch, which is counted in bytes and may be larger than four
            // times the width when rows are padded.
            const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < w_; ++x)
                px_[static_cast<size_t>(y) * w_ + x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
        }
        SDL_FreeSurface(rgba);
        return true;
    }
    // The decoded surface belongs to this method, so it is freed whether or not the conversion
    // succeeded; false means the file could not be read or converted.
    bool load(const std::string& path) {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) return false;
        const bool ok = fromSurface(s);
        SDL_FreeSurface(s);
        return ok;
    }
    int width() const { return w_; }
    int height() const { return h_; }
    // The pixel covering design unit square (x, y)..(x+1, y+1) at 1:1 scale.
    Rgba at(int x, int y) const { return px_[static_cast<size_t>(h_ - 1 - y) * w_ + x]; }
    // Takes raw output columns and rows with row 0 at the top, for outputs that are not at 1:1.
    // at() is the same lookup with y turned over: in a 640-high shot, at(200, 200) reads row 439.
    // Both need coordinates inside the picture.
    Rgba pixel(int col, int row) const { return px_[static_cast<size_t>(row) * w_ + col]; }

    // Pixels inside `b` (minus a pixel of edge slop) that are not `c`.
    int mismatchesInside(const Box& b, const Rgba& c, int tolerance, Rgba* first = nullptr) const {
        // For the box {80,90,100,110} this looks at x 81 to 98 and y 91 to 108, 324 pixels; a box
        // two units across or less has no inside and gives 0. `first` receives the first mismatch
        // met, scanning up from the bottom row, and is left untouched when there is none.
        int n = 0;
        for (int y = b.y0 + 1; y < b.y1 - 1; ++y)
            for (int x = b.x0 + 1; x < b.x1 - 1; ++x)
                if (!near(at(x, y), c, tolerance) && n++ == 0 && first) *first = at(x, y);
        return n;
    }
    // Drawn pixels outside every box (each grown by a pixel of edge slop).
    int drawnOutside(const std::vector<Box>& boxes) const {
        // Partner of mismatchesInside(): that one skips the box's outermost pixels and this one
        // forgives a pixel beyond it, so together they pin a picture down to within a pixel of its
        // edge. A pixel inside any one of the boxes is accepted; with no boxes each drawn pixel
        // counts.
        int n = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                if (isBackground(at(x, y))) continue;
                bool inside = false;
                for (const Box& b : boxes) inside = inside || b.grown(1).contains(x, y);
                if (!inside) ++n;
            }
        return n;
    }
    // Cuts the box to the picture, so it may reach past the edges. Unlike the two checks above it
    // allows no slop, which is why callers compare the count with a share of the area and not with
    // the full area.
    int drawnIn(const Box& b) const {
        int n = 0;
        for (int y = std::max(0, b.y0); y < std::min(h_, b.y1); ++y)
            for (int x = std::max(0, b.x0); x < std::min(w_, b.x1); ++x)
                if (!isBackground(at(x, y))) ++n;
        return n;
    }
    // Bounding box of the drawn pixels (within `region`); x1 == x0 when nothing is drawn.
    Box drawnBounds(Box region = {0, 0, kW, kH}) const {
        // Starts inside out, with the minima at the picture's size and the maxima at 0, so the
        // first drawn pixel sets all four sides. The +1 below keeps the upper sides exclusive, as
        // in every Box: a single pixel at (5, 7) gives {5,7,6,8}.
        Box b{w_, h_, 0, 0};
        for (int y = std::max(0, region.y0); y < std::min(h_, region.y1); ++y)
            for (int x = std::max(0, region.x0); x < std::min(w_, region.x1); ++x)
                if (!isBackground(at(x, y))) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x + 1);
                    b.y1 = std::max(b.y1, y + 1);
                }
        // A drawn pixel makes x1 at least 1, so 0 can only mean none was found. The inside-out box
        // is then replaced by an empty one, and callers can test for ink with x1 > x0.
        if (b.x1 == 0) return {0, 0, 0, 0};
        return b;
    }

private:
    int w_ = 0, h_ = 0;
    // One entry per pixel, rows from the top as in the surface; the turn to y up happens in at().
    std::vector<Rgba> px_;
};

// A macro, so that a failure is reported at the line of the test using it. `shot` is evaluated
// once, so a call to shoot() can be passed directly, but `box` is evaluated several times. A Box
// written in place needs parentheses around it, or the preprocessor splits it at its commas.
#define EXPECT_FILLED(shot, box, colour)                                                                    \
    do {                                                                                                    \
        Rgba first_;                                                                                        \
        const int bad_ = (shot).mismatchesInside((box), (colour), 12, &first_);                             \
        EXPECT_EQ(bad_, 0) << "in [" << (box).x0 << "," << (box).y0 << " .. " << (box).x1 << "," << (box).y1 \
                           << ") expected " << (colour) << ", first other pixel " << first_;                \
    } while (0)

// Packs each colour as red, green, blue, alpha from the highest byte down, so kRed becomes
// 0xff0000ff. Channels must lie in 0..255, because a larger one would spill into its neighbour.
void writePng(const std::string& path, int w, int h, const std::function<Rgba(int x, int y)>& pixel) {
    writeTestPng(path, w, h, [&pixel](int x, int y) {
        const Rgba c = pixel(x, y);
        return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 | static_cast<uint32_t>(c.b) << 8 |
               static_cast<uint32_t>(c.a);
    });
}

// Gives each test its own director, application, picture folder and running, empty scene. A test
// puts nodes on the scene with add(), draws and reads back with shoot(), and empties the scene
// with clear() before the next case of a table.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        director_ = std::make_unique<Director>();
        app_ = std::make_unique<SdlApp>();
        // A frame in memory: no video driver is involved.
        ASSERT_TRUE(app_->init("render test", true)) << SDL_GetError();
        // mkdtemp() writes the folder's name over the six X's, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/render-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // Set only once the folder exists. TearDown() also runs when an ASSERT above ended SetUp()
        // early, and an empty dir_ tells it there is nothing to delete.
        dir_ = tmpl;
        director_->getFileUtils().setSearchPaths({dir_});
        // Pictures every test may use: solid colours and a two-tone one that shows orientation.
        png("red.png", 40, 20, [](int, int) { return kRed; });
        png("white.png", 40, 40, [](int, int) { return kWhite; });
        png("blue.png", 40, 20, [](int, int) { return kBlue; });
        png("square.png", 40, 40, [](int, int) { return kRed; });
        png("halves.png", 40, 20, [](int x, int) { return x < 20 ? kRed : kBlue; });
        scene_ = Scene::create();
        director_->runWithScene(scene_);
    }

    void TearDown() override {
        // Released in the reverse of the order SetUp() made them: the scene first, and the
        // director last, after the application that was used with it.
        scene_.reset();
        app_.reset();
        director_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The folder written to is the director's search path, so the bare name given here is the one
    // to pass to Sprite::create() and the rest. Writing the same name again replaces the file,
    // which the tests on caching make use of.
    void png(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& pixel) {
        writePng(dir_ + "/" + name, w, h, pixel);
    }

    // Each shot gets a file name of its own, so a screenshot that fails cannot be mistaken for an
    // earlier one still in the folder. The checks are EXPECTs because ASSERT returns without a
    // value and cannot be used in a function that returns one.
    Shot shoot() {
        Shot s;
        const std::string path = dir_ + "/shot-" + std::to_string(++shots_) + ".png";
        EXPECT_TRUE(app_->screenshot(*director_, path));
        EXPECT_TRUE(s.load(path)) << IMG_GetError();
        EXPECT_EQ(s.width(), kW);
        EXPECT_EQ(s.height(), kH);
        return s;
    }

    // A fresh screen for each case of a table.
    void clear() { scene_->removeAllChildren(); }

    // A plain colour over the whole output, to see what a picture lets through.
    void addBackdrop(Color3B colour) {
        // Anchored at its lower left corner, so that it covers 0..960 by 0..640 from the default
        // position. Add it before the pictures that should appear on top of it.
        auto backdrop = Layout::create();
        backdrop->setAnchorPoint({0, 0});
        backdrop->setSize({kW, kH});
        backdrop->setBackGroundColorType(Layout::Background::Solid);
        backdrop->setBackGroundColor(colour);
        add(backdrop);
    }

    // Returns a plain pointer for setting the node up in the same expression. It is the parent
    // that keeps the node alive, so unless the test holds a RefPtr too, the pointer must not be
    // used after clear().
    template <class T> T* add(const RefPtr<T>& n, Node* parent = nullptr) {
        (parent ? parent : scene_.get())->addChild(n);
        return n.get();
    }

    std::unique_ptr<Director> director_;
    std::unique_ptr<SdlApp> app_;
    std::string dir_;
    RefPtr<Scene> scene_;
    int shots_ = 0;
};

// --- where things land ----------------------------------------------------------------------

TEST_F(RenderTest, SpritesCoverTheirTransformedFootprint) {
    struct Case {
        const char* name;
        std::function<void(Sprite*, Node*)> place; // sprite, and the parent it sits in
        Box red, blue;
    };
    // halves.png is 40 by 20, red on the left and blue on the right, and sits by its centre: at
    // (100, 100) it covers 80..120 by 90..110 with the colours meeting at x = 100. Stretched by 2
    // and 0.5 it is 80 by 10, so around (500, 300) it covers 460..540 by 295..305.
    const Case cases[] = {
        {"plain", [](Sprite* s, Node*) { s->setPosition(100, 100); }, {80, 90, 100, 110}, {100, 90, 120, 110}},
        {"flipped", [](Sprite* s, Node*) { s->setPosition(100, 100); s->setFlippedX(true); },
         {100, 90, 120, 110}, {80, 90, 100, 110}},
        {"mirrored by a negative scale", [](Sprite* s, Node*) { s->setPosition(100, 100); s->setScaleX(-1); },
         {100, 90, 120, 110}, {80, 90, 100, 110}},
        {"negative scale and flip cancel out",
         [](Sprite* s, Node*) { s->setPosition(100, 100); s->setScaleX(-1); s->setFlippedX(true); },
         {80, 90, 100, 110}, {100, 90, 120, 110}},
        {"turned half round", [](Sprite* s, Node*) { s->setPosition(100, 100); s->setRotation(180); },
         {100, 90, 120, 110}, {80, 90, 100, 110}},
        // A quarter turn clockwise: the 40x20 picture stands 20 wide and 40 tall, its left half on top.
        {"rotated 90", [](Sprite* s, Node*) { s->setPosition(300, 300); s->setRotation(90); },
         {290, 300, 310, 320}, {290, 280, 310, 300}},
        {"stretched", [](Sprite* s, Node*) { s->setPosition(500, 300); s->setScale(2, 0.5f); },
         {460, 295, 500, 305}, {500, 295, 540, 305}},
        {"in a moved, scaled parent",
         [](Sprite* s, Node* parent) {
             // The parent's scale applies to the child's offset as well as its size: (10, 10)
             // lands at 600 + 20 and 100 + 20, and the 40 by 20 picture becomes 80 by 40, covering
             // 620..700 by 120..160.
             parent->setPosition(600, 100);
             parent->setScale(2);
             s->setAnchorPoint({0, 0});
             s->setPosition(10, 10);
         },
         {620, 120, 660, 160}, {660, 120, 700, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        Node* parent = add(Node::create());
        Sprite* s = add(Sprite::create("halves.png"), parent);
        c.place(s, parent);
        const Shot shot = shoot();
        // The two halves are checked apart because a flip, a mirroring or a half turn leaves the
        // outline of the picture where it was; only the places of the colours show whether it
        // happened.
        EXPECT_FILLED(shot, c.red, kRed);
        EXPECT_FILLED(shot, c.blue, kBlue);
        EXPECT_EQ(shot.drawnOutside({c.red, c.blue}), 0);
    }
}

// Drives a Renderer on a surface of its own, since shoot() expects the 960 by 640 output and could
// not show the stretching.
TEST_F(RenderTest, OutputStretchesTheDesignSpaceOnEachAxis) {
    // A window twice as wide and half as tall as the design: x doubles, y halves.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 320, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    add(Sprite::create("red.png"))->setPosition(100, 100); // design 80..120 x 90..110
    {
        // The block ends the Renderer's life before the SDL renderer it draws through is destroyed
        // below.
        Renderer renderer(target);
        renderer.draw(scene_);
        // SDL may queue drawing commands; presenting flushes them, so the surface holds the
        // finished frame before it is read.
        SDL_RenderPresent(target);
    }
    Shot shot;
    ASSERT_TRUE(shot.fromSurface(surface));
    int red = 0, stray = 0;
    for (int row = 0; row < shot.height(); ++row)
        for (int col = 0; col < shot.width(); ++col) {
            // Design x 80..120 doubles to 160..240. Design y 90..110 halves to 45..55 from the
            // bottom, which is rows 265..275 from the top of a 320-high output.
            const bool inside = col >= 160 && col < 240 && row >= 265 && row < 275; // rows from the top
            const bool edge = col >= 159 && col < 241 && row >= 264 && row < 276;
            const Rgba p = shot.pixel(col, row);
            if (inside && near(p, kRed, 12)) ++red;
            if (!edge && !isBackground(p)) ++stray;
        }
    // The sprite covers 80 by 10 pixels here; 78 by 8 leaves a pixel on each side for edges that
    // blend with the background.
    EXPECT_GE(red, 78 * 8);
    EXPECT_EQ(stray, 0);
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
}

TEST_F(RenderTest, AKeptAspectDrawsTheWholeDesignSpaceBetweenBars) {
    // The policy is held by the director, which is new for each test, so it does not have to be
    // put back.
    director_->setResolutionPolicy(Director::ResolutionPolicy::ShowAll);
    // Wider than 3:2 by 240 pixels at 1:1: bars of 120 on each side.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1200, 640, 32, Renderer::surfaceFormat());
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    add(Sprite::create("red.png"))->setPosition(100, 100);   // design 80..120 x 90..110
    // The sprite covers design x -30..10, so 10 units of it belong on the screen and 20 would fall
    // on the bar. The one on the right covers 945..985 and crosses x = 960 in the same way.
    add(Sprite::create("blue.png"))->setPosition(-10, 320);  // half off the design space, over the left bar
    add(Sprite::create("blue.png"))->setPosition(965, 320);  // likewise on the right
    {
        Renderer renderer(target);
        // Not black, so that the design space's empty parts can be told from the bars.
        renderer.setBackgroundColor({7, 11, 30, 255});
        renderer.draw(scene_);
        SDL_RenderPresent(target);
    }
    Shot shot;
    ASSERT_TRUE(shot.fromSurface(surface));
    int barPixels = 0, red = 0;
    for (int row = 0; row < 640; ++row)
        for (int col = 0; col < 1200; ++col) {
            const Rgba p = shot.pixel(col, row);
            // The design space takes columns 120 to 1079, 960 of them. The comparison with black
            // is exact, so a faint trace of the background colour or of the blue sprites in a bar
            // counts as a failure.
            if (col < 120 || col >= 1080) barPixels += near(p, kBackground, 0) ? 0 : 1;
            if (near(p, kRed, 12)) ++red;
        }
    EXPECT_EQ(barPixels, 0) << "the bars stay black, whatever the scene draws near them";
    EXPECT_GE(red, 38 * 18);
    // The sprite sits where it sits at 1:1, moved right by the left bar; rows count from the top.
    EXPECT_TRUE(near(shot.pixel(120 + 100, 639 - 100), kRed, 12)) << shot.pixel(220, 539);
    // Five units into the design space, within the 10 units of the left sprite that remain:
    // cutting at the bar must not drop the whole sprite.
    EXPECT_TRUE(near(shot.pixel(120 + 5, 639 - 320), kBlue, 12)) << "the part inside the design space is drawn";
    EXPECT_TRUE(near(shot.pixel(120 + 500, 639 - 500), {7, 11, 30}, 0)) << "the background fills the design space";
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
}

// --- look -----------------------------------------------------------------------------------

TEST_F(RenderTest, OpacityBlendsCascadesAndColourTints) {
    struct Case {
        const char* name;
        uint8_t own, parent;
        Color3B tint;
        Rgba expected; // over a blue backdrop
    };
    // White at opacity 128 over blue keeps 127/255 of the blue and adds 128 to each channel: {128,
    // 128, 127 + 128}. The parent's opacity multiplies the child's, so fading either one gives the
    // same result. Green at 128 adds no blue, which leaves {0, 128, 127}.
    const Case cases[] = {
        {"opaque", 255, 255, colors::white, {255, 255, 255}},
        {"half", 128, 255, colors::white, {128, 128, 255}},
        {"half through the parent", 255, 128, colors::white, {128, 128, 255}},
        {"tinted", 255, 255, {255, 0, 0}, {255, 0, 0}},
        {"tinted and half", 128, 255, {0, 255, 0}, {0, 128, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        addBackdrop({0, 0, 255});
        Node* parent = add(Node::create());
        parent->setOpacity(c.parent);
        Sprite* s = add(Sprite::create("white.png"), parent);
        s->setPosition(200, 200);
        s->setOpacity(c.own);
        s->setColor(c.tint);
        const Shot shot = shoot();
        const Rgba got = shot.at(200, 200);
        // The tolerance of 3 takes up rounding in the blending. The backdrop away from the sprite
        // must match exactly, as nothing is blended there.
        EXPECT_TRUE(near(got, c.expected, 3)) << "got " << got << " expected " << c.expected;
        EXPECT_TRUE(near(shot.at(100, 100), kBlue, 0)) << "backdrop " << shot.at(100, 100);
    }
}

TEST_F(RenderTest, BlendFuncsCombineThePictureWithWhatIsBelow) {
    const Rgba below{200, 100, 50};
    struct Case {
        const char* name;
        BlendFunc blend;
        Rgba picture; // with its alpha
        Rgba expected;
    };
    // Take red, 200 below. Normal with white at alpha 128: 255 × 128/255 + 200 × 127/255 = 228.
    // Additive keeps all 200 and adds the picture times its alpha. Multiply gives 200 × 128/255 =
    // 100. Shade multiplies what is below by the picture plus what its alpha leaves open: 200 ×
    // (64 + 127)/255 = 150, and a clear pixel changes nothing.
    const Case cases[] = {
        {"normal", BlendFunc::kNormal, {255, 255, 255, 128}, {228, 178, 153}},
        {"additive", BlendFunc::kAdditive, {0, 100, 200, 128}, {200, 150, 150}},
        {"additive saturates", BlendFunc::kAdditive, {255, 255, 255, 255}, {255, 255, 255}},
        {"multiply", BlendFunc::kMultiply, {128, 255, 64, 255}, {100, 100, 13}},
        {"multiply ignores alpha", BlendFunc::kMultiply, {128, 255, 64, 100}, {100, 100, 13}},
        {"shade where opaque", BlendFunc::kShade, {128, 128, 128, 255}, {100, 50, 25}},
        {"shade where half clear", BlendFunc::kShade, {64, 64, 64, 128}, {150, 75, 37}},
        {"shade where clear", BlendFunc::kShade, {0, 0, 0, 0}, below},
        // A pair no built-in mode draws: the software renderer refuses a composed one, and the
        // nearest look (light, since all of what is below is kept) is used.
        {"composed pair falls back", {BlendFactor::One, BlendFactor::One}, {0, 100, 200, 128}, {200, 150, 150}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // A new name for each case: a loaded picture is kept until the caches are purged, so a
        // reused name would show the previous case's colours.
        const std::string name = "blend-" + std::to_string(n++) + ".png";
        png(name, 40, 40, [&](int, int) { return c.picture; });
        addBackdrop({static_cast<uint8_t>(below.r), static_cast<uint8_t>(below.g), static_cast<uint8_t>(below.b)});
        // Drawn unrotated (the copy) and turned (geometry): both must blend alike.
        Sprite* flat = add(Sprite::create(name));
        flat->setPosition(200, 200);
        flat->setBlendFunc(c.blend);
        Sprite* turned = add(Sprite::create(name));
        turned->setPosition(500, 200);
        turned->setRotation(30);
        turned->setBlendFunc(c.blend);
        const Shot shot = shoot();
        EXPECT_TRUE(near(shot.at(200, 200), c.expected, 3)) << "unrotated " << shot.at(200, 200) << " expected " << c.expected;
        EXPECT_TRUE(near(shot.at(500, 200), c.expected, 3)) << "turned " << shot.at(500, 200) << " expected " << c.expected;
        EXPECT_TRUE(near(shot.at(100, 100), below, 0)) << "outside the picture " << shot.at(100, 100);
    }

    SCOPED_TRACE("a missing picture's placeholder is drawn normally whatever its node's blend");
    clear();
    Sprite* missing = add(Sprite::create("not-there.png"));
    missing->setPosition(300, 300);
    // The placeholder's own look is taken as the reference, so the test needs no knowledge of its
    // colour. Both shots read the same point, and the blend change in between must make no
    // difference at all.
    const Rgba normal = shoot().at(300 - 25, 300 - 25);
    missing->setBlendFunc(BlendFunc::kAdditive);
    EXPECT_TRUE(near(shoot().at(300 - 25, 300 - 25), normal, 0));
}

TEST_F(RenderTest, TranslucentShadesDarkenAlikeWhateverTheirSize) {
    // Small ones are blended in place, screen-wide ones copied from a plain picture: same result.
    struct Case {
        const char* name;
        Rect area;
        Color3B colour;
        uint8_t opacity;
        Rgba expected; // over (200, 100, 50)
    };
    // Black at opacity 125 leaves 130/255 of what is below: 200 becomes 102, 100 becomes 51 and 50
    // becomes 25. Blue at 100 leaves 155/255 and adds 100 to the blue: 50 × 155/255 + 100 = 130.
    // The point probed, (150, 150), lies inside each area.
    const Case cases[] = {
        {"a small black shade", {100, 100, 100, 100}, {0, 0, 0}, 125, {102, 51, 25}},
        {"a screen-wide black shade", {0, 0, kW, kH}, {0, 0, 0}, 125, {102, 51, 25}},
        {"a screen-wide coloured shade", {0, 0, kW, kH}, {0, 0, 255}, 100, {122, 61, 130}},
        {"larger than the screen", {-50, -50, kW + 100, kH + 100}, {0, 0, 0}, 125, {102, 51, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // The translucency is set on the layout's background colour and not on the node, so this
        // goes through a different setting from the opacity test above.
        auto layer = [&](Rect r, Color3B colour, uint8_t opacity) {
            auto l = Layout::create();
            l->setAnchorPoint({0, 0});
            l->setPosition(r.origin.x, r.origin.y);
            l->setSize(r.size);
            l->setBackGroundColorType(Layout::Background::Solid);
            l->setBackGroundColor(colour);
            l->setBackGroundColorOpacity(opacity);
            add(l);
        };
        layer({0, 0, kW, kH}, {200, 100, 50}, 255);
        layer(c.area, c.colour, c.opacity);
        const Shot shot = shoot();
        EXPECT_TRUE(near(shot.at(150, 150), c.expected, 3)) << shot.at(150, 150) << " expected " << c.expected;
        // Only the small shade leaves (300, 300) uncovered; the others have no outside to probe.
        if (c.area.size.width < kW) {
            EXPECT_TRUE(near(shot.at(300, 300), {200, 100, 50}, 0)) << "outside the shade " << shot.at(300, 300);
        }
    }
}

TEST_F(RenderTest, HiddenAndDisabledNodesDrawNothingInside) {
    struct Case {
        const char* name;
        std::function<void(Node* root)> build;
        bool drawn;
    };
    auto sprite = [](Node* parent) {
        auto s = Sprite::create("red.png");
        s->setPosition(300, 300);
        parent->addChild(s);
        return s.get();
    };
    auto button = [](Node* parent) {
        auto b = Button::create("red.png");
        b->setPosition(300, 300);
        parent->addChild(b);
        return b.get();
    };
    // A disabled button or widget is not drawn at all, and neither is what it contains, so
    // disabling acts here like hiding. Menu items differ: they have a picture for the disabled
    // state, tested further down.
    const Case cases[] = {
        {"visible sprite", [&](Node* r) { sprite(r); }, true},
        {"invisible sprite", [&](Node* r) { sprite(r)->setVisible(false); }, false},
        {"sprite in an invisible parent", [&](Node* r) { r->setVisible(false); sprite(r); }, false},
        {"enabled button", [&](Node* r) { button(r); }, true},
        {"disabled button", [&](Node* r) { button(r)->setEnabled(false); }, false},
        {"sprite inside a disabled button", [&](Node* r) {
             Button* b = button(r);
             b->setEnabled(false);
             sprite(b)->setPosition(500, 100);
         }, false},
        {"sprite inside a disabled widget", [&](Node* r) {
             auto w = Widget::create();
             w->setEnabled(false);
             r->addChild(w);
             sprite(w);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.build(add(Node::create()));
        const Shot shot = shoot();
        if (c.drawn) {
            // red.png covers 40 by 20, 800 pixels; 700 leaves room for soft edges. The hidden
            // cases allow no drawn pixel anywhere on the screen.
            EXPECT_GT(shot.drawnIn({0, 0, kW, kH}), 700);
        } else {
            EXPECT_EQ(shot.drawnIn({0, 0, kW, kH}), 0);
        }
    }
}

TEST_F(RenderTest, MissingPicturesDrawALabelledPlaceholder) {
    // Passes the header check, so the engine believes in it, but cannot be decoded.
    {
        std::ifstream in(dir_ + "/red.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A PNG's signature and header chunk take 33 bytes, so the first 40 still give the
        // picture's size but break off before any pixel data. The file passes the first look and
        // fails only when it is decoded.
        std::ofstream(dir_ + "/broken.png", std::ios::binary) << bytes.substr(0, 40);
    }
    struct Case {
        const char* name;
        // A function and not a ready node, so that each node is made inside the loop, after the
        // log capture has begun.
        std::function<RefPtr<Node>()> make;
        const char* logged; // a line that must be logged, if any
    };
    const Case cases[] = {
        {"missing file", [] { return RefPtr<Node>(Sprite::create("art/not-there.png")); }, nullptr},
        {"missing sheet frame", [] { return RefPtr<Node>(Sprite::createWithSpriteFrameName("no_frame.png")); }, nullptr},
        {"image view", [] { return RefPtr<Node>(ImageView::create("art/gone.png")); }, nullptr},
        {"undecodable file", [] { return RefPtr<Node>(Sprite::create("broken.png")); }, "cannot decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // Must exist before the node is made and drawn: the decoding error may be logged at either
        // step, and the capture has to span both.
        LogCapture log;
        RefPtr<Node> n = c.make();
        // Placeholder size unless the picture's header gave one.
        const Size size = n->getContentSize();
        ASSERT_GT(size.width, 0);
        n->setAnchorPoint({0, 0});
        n->setPosition(400, 300);
        add(n);
        const Shot shot = shoot();
        const Box box{400, 300, 400 + static_cast<int>(size.width), 300 + static_cast<int>(size.height)};
        EXPECT_EQ(shot.drawnOutside({box}), 0);
        // Filled, not just outlined...
        EXPECT_GT(shot.drawnIn(box), static_cast<int>(size.width * size.height * 0.9f));
        // ...with the name in light text over the darker fill.
        int light = 0;
        // Stays two pixels clear of the border, so a light outline would not be taken for the
        // lettering.
        for (int y = box.y0 + 2; y < box.y1 - 2; ++y)
            for (int x = box.x0 + 2; x < box.x1 - 2; ++x) {
                const Rgba p = shot.at(x, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) ++light;
            }
        EXPECT_GT(light, 5);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
}

TEST_F(RenderTest, ClippingLayoutsKeepChildrenInside) {
    auto clipper = [](Box b, bool clip) {
        auto l = Layout::create();
        l->setAnchorPoint({0, 0});
        l->setPosition(static_cast<float>(b.x0), static_cast<float>(b.y0));
        l->setSize({static_cast<float>(b.x1 - b.x0), static_cast<float>(b.y1 - b.y0)});
        l->setClippingEnabled(clip);
        return l;
    };
    // Centred on its parent's origin, the sprite reaches 600 to each side and 300 up and down. In
    // the layout at (100, 100) that is -500..700 by -200..400, which covers the whole box, so any
    // gap or overflow comes from the clipping.
    auto bigRed = [](Node* parent) {
        auto s = Sprite::create("red.png");
        s->setScale(30); // 1200 x 600, far beyond any box here
        parent->addChild(s);
    };
    const Box outer{100, 100, 300, 200};

    SCOPED_TRACE("one clipping layout");
    clear();
    auto l = clipper(outer, true);
    add(l);
    bigRed(l);
    Shot shot = shoot();
    EXPECT_FILLED(shot, outer, kRed);
    EXPECT_EQ(shot.drawnOutside({outer}), 0);

    SCOPED_TRACE("the same layout without clipping");
    // The control for the case above: the same scene now shows red on both sides of the box, which
    // proves that it was the clip that cut the sprite.
    l->setClippingEnabled(false);
    shot = shoot();
    EXPECT_TRUE(near(shot.at(50, 150), kRed, 12));
    EXPECT_TRUE(near(shot.at(500, 150), kRed, 12));

    SCOPED_TRACE("nested: the inner clip is cut by the outer one");
    clear();
    auto o = clipper(outer, true);
    add(o);
    auto inner = clipper({150, 50, 350, 150}, true); // world 250..450 x 150..250
    o->addChild(inner);
    bigRed(inner);
    // What 100..300 by 100..200 and 250..450 by 150..250 have in common. If the inner clip
    // replaced the outer one instead of being cut by it, red would run on to x = 450 and y = 250.
    const Box both{250, 150, 300, 200};
    shot = shoot();
    EXPECT_FILLED(shot, both, kRed);
    EXPECT_EQ(shot.drawnOutside({both}), 0);

    SCOPED_TRACE("a scroll view clips its content");
    clear();
    auto view = ScrollView::create();
    view->setAnchorPoint({0, 0});
    view->setPosition(400, 300);
    view->setSize({150, 100});
    view->setInnerContainerSize({150, 400});
    add(view);
    auto tall = Sprite::create("red.png");
    // Becomes 120 by 600. Centred at (75, 200) in the content it spans x 15..135, on the screen
    // 415..535, and is taller than the 400 of content, so it fills the view's height at any scroll
    // position.
    tall->setScale(3, 30);
    tall->setPosition(75, 200);
    view->addScrollChild(tall, 0, 1);
    const Box viewBox{400, 300, 550, 400};
    shot = shoot();
    EXPECT_FILLED(shot, (Box{415, 300, 535, 400}), kRed); // the 120-wide sprite, cut top and bottom
    EXPECT_EQ(shot.drawnOutside({viewBox}), 0);
    EXPECT_GT(shot.drawnIn(viewBox), 0);
}

TEST_F(RenderTest, NineSlicesKeepTheirCorners) {
    // 30x30: a red frame 10 wide around a blue centre.
    png("frame.png", 30, 30, [](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 20 ? kBlue : kRed; });
    png("thin.png", 30, 30, [](int x, int y) { return x >= 5 && x < 25 && y >= 5 && y < 25 ? kBlue : kRed; });
    struct Case {
        const char* name;
        std::function<RefPtr<Node>()> make;
        int cap; // corner size on screen
    };
    // A third of the 30-pixel picture is 10, which matches the frame in frame.png without any
    // insets being set. For thin.png the inset rectangle names the stretching middle: it starts at
    // 5 and is 20 wide, leaving 30 - 5 - 20 = 5 on the far side.
    const Case cases[] = {
        {"default insets are thirds", [] {
             auto s = Scale9Sprite::create("frame.png");
             s->setPreferredSize({90, 60});
             return RefPtr<Node>(s);
         }, 10},
        {"explicit insets", [] {
             auto s = Scale9Sprite::create("thin.png");
             s->setCapInsets(Rect(5, 5, 20, 20));
             s->setPreferredSize({90, 60});
             return RefPtr<Node>(s);
         }, 5},
        {"image view as nine-slice", [] {
             auto v = ImageView::create("frame.png");
             v->setScale9Enabled(true);
             v->setSize({90, 60});
             return RefPtr<Node>(v);
         }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        RefPtr<Node> n = c.make();
        n->setAnchorPoint({0, 0});
        n->setPosition(100, 100);
        add(n);
        const Shot shot = shoot();
        const int k = c.cap;
        // The frame keeps its width on every side; a plain stretch would make it 30 and 20 wide.
        EXPECT_FILLED(shot, (Box{100, 100, 100 + k, 160}), kRed);
        EXPECT_FILLED(shot, (Box{190 - k, 100, 190, 160}), kRed);
        EXPECT_FILLED(shot, (Box{100, 100, 190, 100 + k}), kRed);
        EXPECT_FILLED(shot, (Box{100, 160 - k, 190, 160}), kRed);
        // Only the middle stretches, in both directions: with corners of 10 it grows from 10 by 10
        // to 70 by 40. Red here would mean that the frame had been stretched into the centre.
        EXPECT_FILLED(shot, (Box{100 + k, 100 + k, 190 - k, 160 - k}), kBlue);
        EXPECT_EQ(shot.drawnOutside({{100, 100, 190, 160}}), 0);
    }
}

TEST_F(RenderTest, ProgressTimersShowTheSweptPart) {
    // The 40x40 square centred on (200, 200); probes at the middle of each quadrant and on
    // either side of the 45 degree line of the first one.
    struct Probe {
        int x, y;
    };
    const Probe tr{210, 210}, br{210, 190}, bl{190, 190}, tl{190, 210};
    // Offsets (5, 13) and (13, 5) from the centre lie about 21 and 69 degrees clockwise from the
    // top, so a sweep of 45 degrees must show the first and leave out the second.
    const Probe before45{205, 213}, after45{213, 205};
    struct Case {
        const char* name;
        ProgressTimer::Type type;
        float percent;
        bool reverse;
        Vec2 midpoint, rate;
        std::vector<Probe> shown, hidden;
    };
    // The radial sweep begins at the top and runs clockwise, so 25 percent is the upper right
    // quadrant, or the upper left when reversed. The bars grow from the midpoint along the axis
    // whose change rate is 1: a quarter from the top shows y 210..220 of the square, between the
    // probes at 215 and 207.
    const Case cases[] = {
        {"radial quarter", ProgressTimer::Type::Radial, 25, false, {0.5f, 0.5f}, {1, 1}, {tr}, {br, bl, tl}},
        {"radial eighth", ProgressTimer::Type::Radial, 12.5f, false, {0.5f, 0.5f}, {1, 1}, {before45}, {after45, br, tl}},
        {"radial three quarters", ProgressTimer::Type::Radial, 75, false, {0.5f, 0.5f}, {1, 1}, {tr, br, bl}, {tl}},
        {"radial quarter reversed", ProgressTimer::Type::Radial, 25, true, {0.5f, 0.5f}, {1, 1}, {tl}, {tr, br, bl}},
        {"radial full", ProgressTimer::Type::Radial, 100, false, {0.5f, 0.5f}, {1, 1}, {tr, br, bl, tl}, {}},
        {"radial empty", ProgressTimer::Type::Radial, 0, false, {0.5f, 0.5f}, {1, 1}, {}, {tr, br, bl, tl}},
        {"bar from the left", ProgressTimer::Type::Bar, 50, false, {0, 0}, {1, 0}, {tl, bl}, {tr, br}},
        {"bar from the top", ProgressTimer::Type::Bar, 25, false, {0, 1}, {0, 1}, {{200, 215}}, {{200, 207}, bl, br}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        auto p = ProgressTimer::create(Sprite::create("square.png"));
        p->setType(c.type);
        p->setPercentage(c.percent);
        p->setReverseDirection(c.reverse);
        p->setMidpoint(c.midpoint);
        p->setBarChangeRate(c.rate);
        p->setPosition(200, 200);
        add(p);
        const Shot shot = shoot();
        for (const Probe& q : c.shown) EXPECT_TRUE(near(shot.at(q.x, q.y), kRed, 12)) << q.x << "," << q.y;
        for (const Probe& q : c.hidden) EXPECT_TRUE(isBackground(shot.at(q.x, q.y))) << q.x << "," << q.y;
        EXPECT_EQ(shot.drawnOutside({{180, 180, 220, 220}}), 0);
    }
}

TEST_F(RenderTest, TextAtlasDrawsEachCharactersCell) {
    // Ten 10x20 cells, each its own colour.
    auto cellColour = [](int i) { return Rgba{20 + 20 * i, 0, 255 - 20 * i}; };
    png("digits.png", 100, 20, [&](int x, int) { return cellColour(x / 10); });
    // The last argument is the character of the first cell, so '3' takes the cell at x 30..40. The
    // code of 'x' lies 72 past '0', far beyond the ten cells of the strip.
    auto t = TextAtlas::create("3x1", "digits.png", 10, 20, '0');
    t->setAnchorPoint({0, 0});
    t->setPosition(100, 100);
    add(t);
    const Shot shot = shoot();
    EXPECT_FILLED(shot, (Box{100, 100, 110, 120}), cellColour(3));
    // A character the strip does not hold keeps its place, blank.
    EXPECT_EQ(shot.drawnIn({111, 101, 119, 119}), 0);
    EXPECT_FILLED(shot, (Box{120, 100, 130, 120}), cellColour(1));
    EXPECT_EQ(shot.drawnOutside({{100, 100, 130, 120}}), 0);
}

TEST_F(RenderTest, ShippedDigitStripsShowDigitsInsideTheirCells) {
    // The strips' outlines are dark and their fills light, so "light" is where a digit's body is.
    auto light = [](const Rgba& p) { return std::max({p.r, p.g, p.b}) > 160; };
    struct Case {
        const char* file;
        int cellWidth, cellHeight;
        float scale;
    };
    // Cell sizes as the game's screens ask for them; minerals shrink to 0.8 for long counts.
    const Case cases[] = {
        {"fonts/coin_number.png", 16, 22, 1},    {"fonts/star_number.png", 16, 22, 1},
        {"fonts/drill_number.png", 20, 29, 1},   {"fonts/drill_number.png", 20, 29, 0.7f},
        {"fonts/number_mineral.png", 13, 16, 1}, {"fonts/number_mineral.png", 13, 16, 0.8f},
        {"fonts/twice_number.png", 21, 23, 1},   {"fonts/lab_number.png", 19, 27, 1},
    };
    // Replaces the test's own folder with the game's assets, because the real strips are what is
    // tested here.
    director_->getFileUtils().setSearchPaths({BEDROCKLY_ASSETS_DIR});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.scale));
        const TextureInfo& info = director_->getTextureCache().get(c.file);
        ASSERT_TRUE(info.exists);
        // One row, every digit a whole cell.
        EXPECT_EQ(info.height, c.cellHeight);
        EXPECT_EQ(info.width % c.cellWidth, 0);
        EXPECT_GE(info.width / c.cellWidth, 10);

        clear();
        // Puts the two digits that are easiest to confuse side by side, then repeats the first, so
        // that the step from cell to cell is tested as well.
        auto t = TextAtlas::create("080", c.file, c.cellWidth, c.cellHeight, '0');
        t->setAnchorPoint({0, 0});
        t->setPosition(100, 100);
        t->setScale(c.scale);
        add(t);
        const Shot shot = shoot();
        const float w = c.cellWidth * c.scale, h = c.cellHeight * c.scale;
        // Rounds outwards, because a scaled cell can begin and end between pixels. At 13 × 0.8 =
        // 10.4 wide, cell 1 spans 10.4..20.8 and its box 110..121, so neighbouring boxes share a
        // pixel column.
        auto cell = [&](int k) {
            return Box{100 + static_cast<int>(std::floor(k * w)), 100, 100 + static_cast<int>(std::ceil((k + 1) * w)),
                       100 + static_cast<int>(std::ceil(h))};
        };
        EXPECT_EQ(shot.drawnOutside({{cell(0).x0, cell(0).y0, cell(2).x1, cell(2).y1}}), 0);

        std::vector<std::vector<bool>> body(3);
        for (int k = 0; k < 3; ++k) {
            const Box b = cell(k);
            const int area = (b.x1 - b.x0) * (b.y1 - b.y0);
            // A placeholder would fill the cell; a missing glyph would leave it empty.
            EXPECT_GT(shot.drawnIn(b), area / 5) << "cell " << k;
            EXPECT_LT(shot.drawnIn(b), area * 17 / 20) << "cell " << k;
            // Samples a fixed width and height, the scaled size rounded down, and not the box
            // itself. The boxes vary with rounding, 11, 11 and 12 wide at 10.4, and the
            // comparisons below need three lists of the same length.
            for (int y = b.y0; y < b.y0 + static_cast<int>(h); ++y)
                for (int x = b.x0; x < b.x0 + static_cast<int>(w); ++x) body[k].push_back(light(shot.at(x, y)));
        }
        int differing = 0;
        // Counts the positions that are light in one digit and dark in the other; more than a
        // twentieth of the cell must differ.
        for (size_t i = 0; i < body[0].size(); ++i) differing += body[0][i] != body[1][i];
        EXPECT_GT(differing, static_cast<int>(w * h) / 20) << "0 and 8 look alike";
        // At other scales the second 0 lands on another phase of the pixel grid.
        if (c.scale == 1) {
            EXPECT_EQ(body[0], body[2]) << "the two 0s differ";
        }
        // The 0 is open in the middle; the 8 crosses there.
        const int cx = static_cast<int>(w / 2), cy = static_cast<int>(h / 2);
        EXPECT_FALSE(light(shot.at(cell(0).x0 + cx, 100 + cy)));
        int crossing = 0;
        // Looks over five rows, since the crossing of the 8 need not fall exactly on the cell's
        // middle row, above all when scaled.
        for (int dy = -2; dy <= 2; ++dy) crossing += light(shot.at(cell(1).x0 + cx, 100 + cy + dy));
        EXPECT_GT(crossing, 0);
    }
}

TEST_F(RenderTest, TextIsDrawnWhereLayoutMeasuredIt) {
    const std::string font = "fonts/NanumGothic.ttf";
    struct Case {
        const char* name;
        std::string text;
        Size area; // zero: sized by measuring
        TextHAlignment h;
        TextVAlignment v;
    };
    const Case cases[] = {
        {"measured", "Hello", {}, TextHAlignment::Left, TextVAlignment::Top},
        {"right bottom in an area", "Hello", {400, 120}, TextHAlignment::Right, TextVAlignment::Bottom},
        {"left top in an area", "Hello", {400, 120}, TextHAlignment::Left, TextVAlignment::Top},
        {"centred in an area", "Hello", {400, 120}, TextHAlignment::Center, TextVAlignment::Center},
        {"each line centred", "Hi\nHello there", {400, 120}, TextHAlignment::Center, TextVAlignment::Center},
        {"wrapped in a narrow area", "one two three four five six", {150, 200}, TextHAlignment::Left, TextVAlignment::Top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        auto t = Text::create(c.text, font, 30);
        t->setTextHorizontalAlignment(c.h);
        t->setTextVerticalAlignment(c.v);
        // Without an area the label takes its size from measuring, which is the first case's
        // point; setting one fixes the size and gives the alignments room to act in.
        if (c.area.width > 0) t->setTextAreaSize(c.area);
        t->setTextColor({255, 0, 0});
        t->setAnchorPoint({0, 0});
        t->setPosition(100, 100);
        add(t);
        const Size size = t->getContentSize();
        // Rounded up, so that ink in the last, partly covered pixel still counts as inside the
        // label.
        const Box area{100, 100, 100 + static_cast<int>(std::ceil(size.width)), 100 + static_cast<int>(std::ceil(size.height))};
        const Shot shot = shoot();
        const Box ink = shot.drawnBounds();
        ASSERT_GT(ink.x1, ink.x0) << "no text drawn";
        EXPECT_EQ(shot.drawnOutside({area}), 0);
        // Red text on black has no green at full or at partial coverage, while text left white
        // would show it. The check therefore holds even where the middle of the ink falls between
        // two letters.
        const Rgba mid = shot.at((ink.x0 + ink.x1) / 2, (ink.y0 + ink.y1) / 2);
        EXPECT_LE(mid.g, 10) << "text colour " << mid;
        const int inkW = ink.x1 - ink.x0, inkH = ink.y1 - ink.y0;
        if (c.area.width <= 0) {
            // Measured with the same font it is drawn with: the ink fills the measured width.
            EXPECT_GE(inkW, size.width * 0.85f) << "ink " << inkW << " of " << size.width;
            continue;
        }
        const float cx = (ink.x0 + ink.x1) / 2.0f, cy = (ink.y0 + ink.y1) / 2.0f;
        const float ax = (area.x0 + area.x1) / 2.0f, ay = (area.y0 + area.y1) / 2.0f;
        switch (c.h) {
        case TextHAlignment::Left: EXPECT_LE(ink.x0, area.x0 + 4); break;
        case TextHAlignment::Center: {
            EXPECT_NEAR(cx, ax, 4);
            // The first line on its own, not only the block, sits in the middle.
            const Box first = shot.drawnBounds({area.x0, ink.y1 - 20, area.x1, ink.y1});
            EXPECT_NEAR((first.x0 + first.x1) / 2.0f, ax, 4);
            break;
        }
        case TextHAlignment::Right: EXPECT_GE(ink.x1, area.x1 - 4); break;
        }
        // The area is 120 high in the aligned cases, so its middle is at y = 160, and a line at
        // the top must have its centre above 190. The 30 units are far more than the letters' own
        // shape can shift the ink.
        switch (c.v) {
        case TextVAlignment::Top: EXPECT_GT(cy, ay + 30); break;
        case TextVAlignment::Center: EXPECT_NEAR(cy, ay, 8); break;
        case TextVAlignment::Bottom: EXPECT_LT(cy, ay - 30); break;
        }
        // True for the wrapped sentence by its length and for "Hi\nHello there" by its line break.
        // At font size 30 a single line stays below 45, one and a half times the size, and two
        // lines exceed it.
        if (c.text.size() > 20 || c.text.find('\n') != std::string::npos) {
            EXPECT_GT(inkH, 45) << "expected several lines";
        } else {
            EXPECT_LT(inkH, 45) << "expected one line";
        }
    }
}

TEST_F(RenderTest, LabelsAreRasterisedOnlyWhenTheirLookChanges) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, Renderer::surfaceFormat());
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    Renderer::installTextMeasurer(*director_);
    const std::string font = "fonts/NanumGothic.ttf";
    Text* label = add(Text::create("coins: 10", font, 20));
    label->setPosition(300, 300);
    Text* twin = add(Text::create("stars: 3", font, 20));
    twin->setPosition(300, 200);
    {
        // One Renderer lives through all the steps, because both the count and the rasterised
        // texts it keeps have to carry over from frame to frame.
        Renderer renderer(target);
        renderer.draw(scene_);
        ASSERT_EQ(renderer.counters().textsRasterised, 2u) << "no system font to draw with?";
        struct Step {
            const char* name;
            std::function<void()> change;
            uint64_t rasterised; // by the next frame
        };
        // The steps build on each other and their order matters. "Back to an earlier look" returns
        // to the label of the very first frame, and the twin then takes the white "coins: 11" at
        // size 20 that the step "new text" made. Neither costs anything, as both looks are still
        // kept.
        const Step steps[] = {
            {"nothing changes", [] {}, 0},
            {"moved, faded and scaled", [&] { label->setPosition(310, 290); label->setOpacity(100); label->setScale(0.9f); }, 0},
            {"the same text set again", [&] { label->setString("coins: 10"); }, 0},
            {"new text", [&] { label->setString("coins: 11"); }, 1},
            {"new colour", [&] { label->setColor({255, 210, 60}); }, 1},
            {"new size", [&] { label->setFontSize(24); }, 1},
            {"new font", [&] { label->setFontName("fonts/NanumGothicExtraBold.ttf"); }, 1},
            {"back to an earlier look", [&] {
                 // Four changes, but no frame is drawn between them, so the looks in between are
                 // not rasterised and only the final one is looked up.
                 label->setFontName(font);
                 label->setFontSize(20);
                 label->setColor(colors::white);
                 label->setString("coins: 10");
             }, 0},
            {"the other label takes a look already made", [&] { twin->setString("coins: 11"); }, 0},
            {"two labels change at once", [&] { label->setString("a"); twin->setString("b"); }, 2},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // The counter is a running total, so each step is judged by how much it added.
            const uint64_t before = renderer.counters().textsRasterised;
            step.change();
            renderer.draw(scene_);
            EXPECT_EQ(renderer.counters().textsRasterised - before, step.rasterised);
            // Still the same on the frames after.
            renderer.draw(scene_);
            renderer.draw(scene_);
            EXPECT_EQ(renderer.counters().textsRasterised - before, step.rasterised);
        }
    }
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
}

// Stretched pictures are stretched once and then copied frame after frame: each frame must still
// show the picture's current tint, opacity and pixels, as if it were stretched anew.
TEST_F(RenderTest, StretchedPicturesFollowTheirLookFromFrameToFrame) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, Renderer::surfaceFormat());
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    png("grey.png", 40, 20, [](int x, int) { return x < 20 ? kWhite : Rgba{128, 128, 128}; });
    png("glass.png", 40, 20, [](int, int) { return Rgba{255, 255, 255, 128}; });
    addBackdrop({0, 0, 255});
    Sprite* sprite = add(Sprite::create("grey.png"));
    sprite->setPosition(300, 300);
    sprite->setScale(3); // 120 × 60 around (300, 300)
    Shot shot;
    {
        Renderer renderer(target);
        struct Step {
            const char* name;
            std::function<void()> change;
            // At scale 3 the sprite spans x 240..360 and at scale 4 220..380, with the two tones
            // meeting at 300, so both probes stay well inside their halves throughout.
            Rgba left, right; // at (260, 300) and (340, 300)
        };
        // Each step starts from the look the last one left, which is why opacity and colour are
        // put back along the way. Grey 128 at opacity 128 over blue gives 64 in red and green, and
        // 64 + 127 = 191 in blue.
        const Step steps[] = {
            {"as drawn", [] {}, kWhite, {128, 128, 128}},
            {"tinted", [&] { sprite->setColor({255, 0, 0}); }, kRed, {128, 0, 0}},
            {"an opaque picture half faded still shows what is below",
             [&] { sprite->setColor(colors::white); sprite->setOpacity(128); }, {128, 128, 255}, {64, 64, 191}},
            {"stretched further", [&] { sprite->setOpacity(255); sprite->setScale(4); }, kWhite, {128, 128, 128}},
            {"a translucent picture", [&] { sprite->setTexture("glass.png"); }, {128, 128, 255}, {128, 128, 255}},
            {"the file changed and the caches dropped",
             [&] {
                 png("glass.png", 40, 20, [](int, int) { return kGreen; });
                 director_->purgeCachedData();
             },
             kGreen, kGreen},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            // The first frame after a change may have to stretch the picture anew and the later
            // ones can reuse the result, so the same colours are expected from all three.
            for (int frame = 0; frame < 3; ++frame) {
                renderer.draw(scene_);
                SDL_RenderPresent(target);
                ASSERT_TRUE(shot.fromSurface(surface));
                EXPECT_TRUE(near(shot.at(260, 300), step.left, 3)) << "frame " << frame << " left " << shot.at(260, 300);
                EXPECT_TRUE(near(shot.at(340, 300), step.right, 3)) << "frame " << frame << " right " << shot.at(340, 300);
                EXPECT_TRUE(near(shot.at(300, 100), kBlue, 0)) << "outside " << shot.at(300, 100);
            }
        }
    }
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
}

TEST_F(RenderTest, ButtonsShowTheirStateAndCentreTheirTitle) {
    png("plate.png", 100, 40, [](int, int) { return kBlue; });
    png("plate_down.png", 100, 40, [](int, int) { return kGreen; });
    auto b = Button::create("plate.png", "plate_down.png");
    b->setPosition(300, 300);
    // The zoom is added to the normal scale while pressed: 1 - 0.5 = 0.5, so the 100 by 40 plate
    // shrinks to 50 by 20 around (300, 300).
    b->setZoomScale(-0.5f);
    add(b);

    Shot shot = shoot();
    EXPECT_FILLED(shot, (Box{250, 280, 350, 320}), kBlue);
    EXPECT_EQ(shot.drawnOutside({{250, 280, 350, 320}}), 0);

    // Pressed: the pressed picture, shrunk about the anchor.
    b->setHighlighted(true);
    shot = shoot();
    EXPECT_FILLED(shot, (Box{275, 290, 325, 310}), kGreen);
    EXPECT_EQ(shot.drawnOutside({{275, 290, 325, 310}}), 0);

    b->setHighlighted(false);
    b->setTitleText("OK");
    b->setTitleFontName("fonts/NanumGothic.ttf");
    b->setTitleFontSize(24);
    b->setTitleColor({255, 255, 255});
    shot = shoot();
    // drawnBounds() would return the whole plate, so the title is found by its red channel: the
    // blue plate has none and the white letters have it in full. The bounds start inside out, as
    // they do there.
    Box title{kW, kH, 0, 0};
    for (int y = 280; y < 320; ++y)
        for (int x = 250; x < 350; ++x)
            if (shot.at(x, y).r > 128) {
                title.x0 = std::min(title.x0, x);
                title.y0 = std::min(title.y0, y);
                title.x1 = std::max(title.x1, x + 1);
                title.y1 = std::max(title.y1, y + 1);
            }
    ASSERT_GT(title.x1, title.x0) << "no title drawn";
    EXPECT_NEAR((title.x0 + title.x1) / 2.0, 300, 3);
    EXPECT_NEAR((title.y0 + title.y1) / 2.0, 300, 4);
}

TEST_F(RenderTest, MenuItemsShowTheirCurrentImage) {
    png("green.png", 40, 20, [](int, int) { return kGreen; });
    auto normal = Sprite::create("red.png"), selected = Sprite::create("blue.png"), disabled = Sprite::create("green.png");
    // Three pictures of the same size and different colours, so the colour in the box tells which
    // one is shown. No callback is needed, as the item's state is set directly and it is never
    // clicked.
    auto item = MenuItemSprite::create(normal, selected, disabled, nullptr);
    item->setPosition(480, 320);
    add(Menu::create({item.get()}));
    const Box box{460, 310, 500, 330};
    struct Step {
        const char* name;
        std::function<void()> act;
        Rgba colour;
    };
    // The steps act on one item in turn, so the selection is taken back before the item is
    // disabled.
    const Step steps[] = {
        {"normal", [] {}, kRed},
        {"selected", [&] { item->selected(); }, kBlue},
        {"disabled", [&] { item->unselected(); item->setEnabled(false); }, kGreen},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        const Shot shot = shoot();
        EXPECT_FILLED(shot, box, s.colour);
        EXPECT_EQ(shot.drawnOutside({box}), 0);
    }
}

TEST_F(RenderTest, ArmaturesDrawTheirPartsInThePose) {
    ASSERT_TRUE(director_->getArmatureDataManager().addArmatureFromText(R"({
        "name": "bot", "size": [80, 80],
        "parts": [{"name": "core", "offset": [0, 0], "size": [20, 20], "color": [0, 255, 0]},
                  {"name": "arm", "picture": "red.png", "offset": [30, 0], "size": [20, 10]},
                  {"name": "tag", "picture": "gone.png", "offset": [0, -30], "size": [30, 14]}],
        "movements": [{"name": "lift", "duration": 1, "keys": [{"time": 0, "offset": [0, 50]}, {"time": 1, "offset": [0, 50]}]}]
    })", "bot.ExportJson"));
    auto bot = Armature::create("bot");
    bot->setPosition(400, 300);
    add(bot);
    // Parts sit around the armature's origin, the point at its position.
    Shot shot = shoot();
    // An offset gives a part's centre, and its size overrides the picture's own. The arm is at 400
    // + 30 and 20 by 10, so it covers 420..440 by 295..305 although red.png is 40 by 20. The tag,
    // 30 lower and 30 by 14, covers 385..415 by 263..277.
    EXPECT_FILLED(shot, (Box{390, 290, 410, 310}), kGreen);
    EXPECT_FILLED(shot, (Box{420, 295, 440, 305}), kRed);
    EXPECT_GT(shot.drawnIn({385, 263, 415, 277}), 300); // the missing picture's placeholder
    EXPECT_EQ(shot.drawnOutside({{390, 290, 410, 310}, {420, 295, 440, 305}, {385, 263, 415, 277}}), 0);

    bot->getAnimation()->play("lift");
    // Pausing on a frame makes the pose independent of how much time passes before the screenshot.
    // Both keys hold the same offset, so the whole figure stands 50 higher.
    bot->getAnimation()->gotoAndPause(0);
    shot = shoot();
    EXPECT_FILLED(shot, (Box{390, 340, 410, 360}), kGreen);
    EXPECT_TRUE(isBackground(shot.at(400, 300)));

    SCOPED_TRACE("unknown armature");
    clear();
    // A name without data still gives a node that draws: a placeholder around its position, so the
    // gap is visible on the screen instead of silent.
    add(Armature::create("nobody"))->setPosition(600, 300);
    shot = shoot();
    EXPECT_GT(shot.drawnIn({570, 270, 630, 330}), 60 * 60 / 2);
    EXPECT_EQ(shot.drawnOutside({{568, 268, 632, 332}}), 0);
}

TEST_F(RenderTest, ArmaturePartsDrawInTheirOwnPoseOverLowerZ) {
    // The rod comes first in the file but has the higher z; it hangs from the base by its left end.
    ASSERT_TRUE(director_->getArmatureDataManager().addArmatureFromText(R"({
        "name": "lever", "size": [0, 0],
        "parts": [{"name": "rod", "parent": "base", "picture": "red.png", "offset": [10, 0], "anchor": [0, 0.5],
                   "size": [40, 20], "z": 1},
                  {"name": "base", "offset": [0, 0], "size": [40, 40], "color": [0, 255, 0]}],
        "movements": [{"name": "down", "duration": 1, "parts": {"rod": [
            {"time": 0, "rotation": 90}, {"time": 0.5, "rotation": 90, "picture": "blue.png"}, {"time": 1, "rotation": 90}]}}]
    })", "lever.ExportJson"));
    auto lever = Armature::create("lever");
    lever->setPosition(400, 300);
    add(lever);
    Shot shot = shoot();
    // The rod's anchor is the middle of its left end, placed 10 right of the base's centre, so it
    // covers 410..450. The base reaches to x = 420 but the rod, with its higher z, hides the last
    // 10, which is why green is checked only up to 410.
    EXPECT_FILLED(shot, (Box{410, 290, 450, 310}), kRed);
    EXPECT_FILLED(shot, (Box{380, 280, 410, 320}), kGreen);

    // Turned a quarter clockwise about its left end, it points down across the base.
    lever->getAnimation()->play("down");
    lever->getAnimation()->gotoAndPause(0);
    shot = shoot();
    // Turning about (410, 300) swaps length and thickness: the rod now reaches 40 down from y =
    // 300 and 10 to each side of x = 410. The base shows above it and to its left.
    EXPECT_FILLED(shot, (Box{400, 260, 420, 300}), kRed);
    EXPECT_FILLED(shot, (Box{380, 300, 420, 320}), kGreen);
    EXPECT_FILLED(shot, (Box{380, 280, 400, 300}), kGreen);
    EXPECT_EQ(shot.drawnOutside({{380, 280, 420, 320}, {400, 260, 420, 300}}), 0);

    lever->getAnimation()->gotoAndPause(40); // after the picture change
    EXPECT_FILLED(shoot(), (Box{400, 260, 420, 300}), kBlue);
}

TEST_F(RenderTest, PicturesReloadOnlyWhenCachesArePurged) {
    png("swap.png", 40, 20, [](int, int) { return kRed; });
    add(Sprite::create("swap.png"))->setPosition(300, 300);
    EXPECT_FILLED(shoot(), (Box{280, 290, 320, 310}), kRed);
    png("swap.png", 40, 20, [](int, int) { return kBlue; });
    // The picture is kept on the graphics side...
    EXPECT_FILLED(shoot(), (Box{280, 290, 320, 310}), kRed);
    // ...until the game drops its caches.
    director_->purgeCachedData();
    EXPECT_FILLED(shoot(), (Box{280, 290, 320, 310}), kBlue);
}

TEST_F(RenderTest, ScreenshotIntoAMissingFolderFailsWithOneLine) {
    LogCapture log;
    EXPECT_FALSE(app_->screenshot(*director_, dir_ + "/no/such/folder/shot.png"));
    // Exactly one line: the failure is reported, and reported once.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("screenshot"), std::string::npos) << log.lines()[0];
}

TEST(RenderHeadless, ScreenshotNeedsNoWindow) {
    // Builds its own director, folder and scene instead of using the fixture, whose SetUp()
    // initialises the application, the very step that must not be needed here.
    Director director;
    char tmpl[] = "/tmp/render-headless-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    writePng(dir + "/red.png", 40, 20, [](int, int) { return kRed; });
    director.getFileUtils().setSearchPaths({dir});
    auto scene = Scene::create();
    auto s = Sprite::create("red.png");
    s->setPosition(100, 100);
    scene->addChild(s);
    director.runWithScene(scene);
    {
        SdlApp app; // never opened
        ASSERT_TRUE(app.screenshot(director, dir + "/shot.png"));
    }
    Shot shot;
    ASSERT_TRUE(shot.load(dir + "/shot.png")) << IMG_GetError();
    EXPECT_FILLED(shot, (Box{80, 90, 120, 110}), kRed);
    EXPECT_EQ(shot.drawnOutside({{80, 90, 120, 110}}), 0);
    fs::remove_all(dir);
}

// --- input ----------------------------------------------------------------------------------

class InputTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // An ASSERT that fails in the base SetUp() returns only from that function, so without
        // this check the code below would go on with a half-built fixture.
        if (IsSkipped() || HasFatalFailure()) return;
        // SDL's event queue is shared by the whole process; events left over from initialising or
        // from an earlier test would otherwise appear in the first pump().
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        touches_ = EventListenerTouchAllAtOnce::create();
        // Makes one handler per phase, each writing phase, id and position to the same log. Tests
        // compare the whole text, so a missing, extra or reordered event fails just as a wrong
        // position does.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& ts) {
                for (Touch* t : ts) log_ << phase << " " << t->id << " " << t->location.x << "," << t->location.y << "; ";
            };
        };
        touches_->onTouchesBegan = record("began");
        touches_->onTouchesMoved = record("moved");
        touches_->onTouchesEnded = record("ended");
        touches_->onTouchesCancelled = record("cancelled");
        director_->getEventDispatcher().addEventListenerWithFixedPriority(touches_, -1);
        keys_ = EventListenerKeyboard::create();
        keys_->onKeyPressed = [this](KeyCode k) { log_ << "down " << static_cast<int>(k) << "; "; };
        keys_->onKeyReleased = [this](KeyCode k) { log_ << "up " << static_cast<int>(k) << "; "; };
        director_->getEventDispatcher().addEventListenerWithFixedPriority(keys_, -1);
        accel_ = EventListenerAcceleration::create([this](const Acceleration& a) { log_ << "accel " << a.x << "; "; });
        director_->getEventDispatcher().addEventListenerWithFixedPriority(accel_, -1);
    }

    void TearDown() override {
        // The handlers write to this fixture, so they are taken off while both it and the director
        // still exist.
        if (director_) director_->getEventDispatcher().removeAll();
        RenderTest::TearDown();
    }

    // Runs one frame's input and returns what the listeners heard.
    std::string pump(bool expectOpen = true) {
        // Cleared first, so that the result holds only this frame's events. The return value of
        // pumpEvents() says whether the application is still open, and it is checked against what
        // the test expects.
        log_.str("");
        EXPECT_EQ(app_->pumpEvents(*director_), expectOpen);
        return log_.str();
    }

    // Positions are window pixels with y counted down from the top. `state` matters only for
    // motion, where it is the mask of buttons held: a drag must pass SDL_BUTTON_LMASK, and the
    // default 0 is mere hovering.
    static void mouse(Uint32 type, int x, int y, Uint32 state = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = state;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }
    // SDL gives finger positions as fractions of the window, not pixels, again from the top left:
    // (0.25, 0.75) is a quarter across and a quarter up from the bottom.
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    // Only the scancode is filled in, so these events stand for the physical key, whatever the
    // keyboard layout.
    static void key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }

    RefPtr<EventListenerTouchAllAtOnce> touches_;
    RefPtr<EventListenerKeyboard> keys_;
    RefPtr<EventListenerAcceleration> accel_;
    std::ostringstream log_;
};

TEST_F(InputTest, MouseDragsBecomeTouchZeroInDesignSpace) {
    mouse(SDL_MOUSEMOTION, 10, 10); // no button: not a touch
    mouse(SDL_MOUSEBUTTONDOWN, 96, 64);
    mouse(SDL_MOUSEMOTION, 100, 70, SDL_BUTTON_LMASK);
    mouse(SDL_MOUSEBUTTONUP, 110, 80);
    mouse(SDL_MOUSEBUTTONUP, 120, 90); // already up: nothing
    // The window starts at the design size, so x is unchanged and y is turned over: 640 - 64 =
    // 576. All five events are handled in the one pump(), in the order they were pushed.
    EXPECT_EQ(pump(), "began 0 96,576; moved 0 100,570; ended 0 110,560; ");

    // Exact fit: a window of half the width and height halves every pixel's reach.
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 480;
    resize.window.data2 = 320;
    SDL_PushEvent(&resize);
    mouse(SDL_MOUSEBUTTONDOWN, 96, 64);
    mouse(SDL_MOUSEBUTTONUP, 96, 64);
    // In a 480 by 320 window each pixel is worth two units: 96 becomes 192, and 64 from the top
    // becomes 640 - 128 = 512.
    EXPECT_EQ(pump(), "began 0 192,512; ended 0 192,512; ");
}

TEST_F(InputTest, AKeptAspectMapsThroughTheViewportAndTheBarsTakeNoTouches) {
    director_->setResolutionPolicy(Director::ResolutionPolicy::ShowAll);
    struct Case {
        const char* name;
        int w, h;
        std::vector<std::pair<int, int>> presses; // window pixels
        std::string heard;
    };
    // Each case presses twice on the bars and once on the design space, and only the last is
    // heard. In the first, 216 - 120 = 96. In the second, 1600 - 2 × 640 = 320 leaves bars of 160,
    // so row 160 is the top edge, y = 640.
    const Case cases[] = {
        // Wider than 3:2: bars of 120 on the left and right, the design space at 1:1 between.
        {"bars at the sides", 1200, 640, {{100, 300}, {1150, 300}, {120 + 96, 64}}, "began 0 96,576; ended 0 96,576; "},
        // Taller: the design space at 1:2 in the middle, bars of 160 above and below.
        {"bars above and below", 1920, 1600, {{960, 100}, {960, 1500}, {960, 160}}, "began 0 480,640; ended 0 480,640; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director_->setFrameSize({static_cast<float>(c.w), static_cast<float>(c.h)});
        for (auto [x, y] : c.presses) {
            mouse(SDL_MOUSEBUTTONDOWN, x, y);
            mouse(SDL_MOUSEBUTTONUP, x, y);
        }
        EXPECT_EQ(pump(), c.heard);
    }

    // A drag that began on the screen goes on over a bar, as a finger slides off a phone's edge.
    director_->setFrameSize({1200, 640});
    mouse(SDL_MOUSEBUTTONDOWN, 130, 320);
    mouse(SDL_MOUSEMOTION, 20, 320, SDL_BUTTON_LMASK);
    mouse(SDL_MOUSEBUTTONUP, 20, 320);
    // Where a touch begins decides whether it counts; afterwards its positions are passed on as
    // they are, not held at the edge: 20 - 120 = -100.
    EXPECT_EQ(pump(), "began 0 10,320; moved 0 -100,320; ended 0 -100,320; ");
    // Fingers likewise: 0.05 of 1200 is on the left bar.
    finger(SDL_FINGERDOWN, 5, 0.05f, 0.5f);
    finger(SDL_FINGERUP, 5, 0.05f, 0.5f);
    finger(SDL_FINGERDOWN, 6, 0.5f, 0.5f);
    // The finger on the bar was given no id, and its release is silent too: the next finger still
    // gets 1, the first id for fingers, as 0 is the mouse.
    EXPECT_EQ(pump(), "began 1 480,320; ");
}

TEST_F(InputTest, MinimisingOrHidingIsTheBackgroundAndShowingAgainTheForeground) {
    std::string calls;
    app_->setLifecycleHandlers([&calls] { calls += "background; "; }, [&calls] { calls += "foreground; "; });
    auto window = [](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    };
    // As an X server maps a new window: hidden and shown before anything was drawn in it. Nothing is
    // drawn while it is away, but the game was never sent away either.
    window(SDL_WINDOWEVENT_HIDDEN);
    pump();
    EXPECT_TRUE(app_->isAway());
    window(SDL_WINDOWEVENT_SHOWN);
    pump();
    EXPECT_FALSE(app_->isAway());
    EXPECT_EQ(calls, "");

    // Marks the point from which the game has been on screen. The same hiding that called no
    // handler above now counts as going to the background.
    app_->render(*director_);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_HIDDEN); // still away: no second save
    pump();
    EXPECT_TRUE(app_->isAway());
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_EXPOSED);
    pump();
    EXPECT_FALSE(app_->isAway());
    window(SDL_WINDOWEVENT_HIDDEN);
    window(SDL_WINDOWEVENT_SHOWN);
    pump();
    // One call per real change: minimised and then hidden is a single departure, restored and then
    // exposed a single return, and the second pair comes from hiding and showing alone.
    EXPECT_EQ(calls, "background; foreground; background; foreground; ");
}

TEST_F(InputTest, FingersGetTheirOwnTouchIds) {
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 99, 0.25f, 0.75f);
    finger(SDL_FINGERMOTION, 99, 0.5f, 0.75f);
    finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 55, 0.1f, 0.1f); // reuses the freed id
    // The ids SDL gives, 77 and 99, are mapped to small numbers that stay with a finger until it
    // lifts. When 77 lifts, its 1 is free for finger 55, while 99 keeps 2. Positions scale as in
    // 0.1 × 960 = 96 and 640 - 64 = 576.
    EXPECT_EQ(pump(), "began 1 480,320; began 2 240,160; moved 2 480,160; ended 1 480,320; began 1 96,576; ");
}

TEST_F(InputTest, BackKeysAndShakes) {
    const int back = static_cast<int>(KeyCode::Back);
    // Three physical keys share the one meaning, so a listener needs to know only KeyCode::Back.
    // Each press and release is heard once.
    for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_AC_BACK}) {
        SCOPED_TRACE(SDL_GetScancodeName(code));
        key(SDL_KEYDOWN, code);
        key(SDL_KEYUP, code);
        EXPECT_EQ(pump(), "down " + std::to_string(back) + "; up " + std::to_string(back) + "; ");
    }
    // A key without a meaning in the game reaches no listener, neither pressed nor released.
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    key(SDL_KEYUP, SDL_SCANCODE_A);
    EXPECT_EQ(pump(), "");

    // One shake: a reading 0.5 off rest now, and rest again on the next frame.
    key(SDL_KEYDOWN, SDL_SCANCODE_S);
    key(SDL_KEYUP, SDL_SCANCODE_S);
    EXPECT_EQ(pump(), "accel 0.5; ");
    EXPECT_EQ(pump(), "accel 0; ");
    EXPECT_EQ(pump(), "");
}

TEST_F(InputTest, QuittingEndsTheLoop) {
    EXPECT_EQ(pump(true), "");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Expects pumpEvents() to return false, the signal for the caller's loop to stop.
    pump(false);
}

} // namespace
