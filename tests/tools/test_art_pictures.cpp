// Tests for the picture generator: its manifest entries, how shapes, styles and texts are drawn, colour reduction, PNG files, sheet layout and the pixel check.
#include "ArtBuild.h"
#include "ArtManifest.h"
#include "ArtPainter.h"
#include "Palette.h"
#include "PngFile.h"
#include "SheetPacker.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using namespace art;
namespace fs = std::filesystem;

// ---- manifest ----------------------------------------------------------------------------------

TEST(ArtManifest, ReadsEntriesTheirPlaceAndTheirSteps) {
    const std::string text = "# a screen\n"
                             "\n"
                             "one.png 40x20 in=game_ui   # a frame\n"
                             "  rect 1 2 30 10 r=4 fill=v(#ff0000,#00ff0080) outline=#0d1322,2\n"
                             "  text \"km h\" 20 10 size=12 fill=#ffffff\n"
                             "images/two.png 8x9 in=file colours=16\n"
                             "\tpoly 0,0 8,0 4,9 fill=#123456\n";
    ArtManifest m;
    std::string error;
    ASSERT_TRUE(m.parse(text, "ui.txt", error)) << error;
    ASSERT_EQ(m.pictures().size(), 2u);

    const PictureSpec& one = m.pictures()[0];
    EXPECT_EQ(one.name, "one.png");
    EXPECT_EQ(one.width, 40);
    EXPECT_EQ(one.height, 20);
    EXPECT_EQ(one.sheet, "game_ui");
    // No colours= was given, and 0 stands for that. It cannot be mistaken for a real limit,
    // because the parser refuses anything outside 2-256.
    EXPECT_EQ(one.colours, 0);
    EXPECT_EQ(one.line, 3);
    ASSERT_EQ(one.ops.size(), 2u);
    EXPECT_EQ(one.ops[0].verb, "rect");
    EXPECT_EQ(one.ops[0].args, (std::vector<std::string>{"1", "2", "30", "10"}));
    EXPECT_EQ(one.ops[0].keys.at("fill"), "v(#ff0000,#00ff0080)");
    EXPECT_EQ(one.ops[0].keys.at("outline"), "#0d1322,2");
    EXPECT_EQ(one.ops[0].line, 4);
    // The quotes stay in the argument. The painter relies on them to tell words from a bare
    // argument, and refuses text km 5 5 because they are not there.
    EXPECT_EQ(one.ops[1].args[0], "\"km h\"") << "a quoted text stays one word";

    const PictureSpec& two = m.pictures()[1];
    EXPECT_EQ(two.name, "images/two.png") << "a loose picture may sit in a folder of the assets";
    EXPECT_TRUE(two.sheet.empty());
    EXPECT_EQ(two.colours, 16);
    EXPECT_EQ(two.ops[0].args.size(), 3u);
    // This compares addresses: find() must point at the entry held in pictures(), not at a copy,
    // and give null for a name that is not listed.
    EXPECT_EQ(m.find("images/two.png"), &two);
    EXPECT_EQ(m.find("three.png"), nullptr);
}

TEST(ArtManifest, NamesTheLineAndTheFaultOfABadEntry) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string ok = "a.png 4x4 in=file\n  rect 0 0 4 4 fill=#ffffff\n";
    // Many of these texts also lack drawing steps, yet the fault expected is the one in the
    // picture's own line. That line therefore has to be judged as it is read, while missing steps
    // can only be reported once the entry is over, and then under the line of the picture itself.
    const Case cases[] = {
        {"a.bmp 4x4 in=file\n", "ui.txt:1: a picture starts with its name"},
        {"dir/a.png 4x4 in=lab\n", "a frame of a sheet has no folder"},
        {"../a.png 4x4 in=file\n", "a picture starts with its name"},
        {"dir//a.png 4x4 in=file\n", "a picture starts with its name"},
        {"/a.png 4x4 in=file\n", "a picture starts with its name"},
        {"a.png in=file\n", "size wants WIDTHxHEIGHT"},
        {"a.png\n", "a.png has no size"},
        {"a.png 0x4 in=file\n", "size wants WIDTHxHEIGHT"},
        {"a.png 4x4\n  rect 0 0 4 4 fill=#fff\n", "says nowhere where it goes"},
        {"a.png 4x4 in=my-sheet\n", "in= wants a sheet name"},
        {"a.png 4x4 in=file colours=1\n", "colours wants 2-256"},
        {"a.png 4x4 in=file big\n", "\"big\" is not in=SHEET|file or colours=N"},
        {"a.png 4x4 in=file in=lab\n", "is not in=SHEET|file"},
        {"  rect 0 0 4 4 fill=#fff\n", "a drawing step before any picture"},
        {"a.png 4x4 in=file\n", "ui.txt:1: a.png has no drawing steps"},
        {"a.png 4x4 in=file\n  text \"open 1 1\n", "ui.txt:2: a text is not closed"},
        {"a.png 4x4 in=file\n  rect 0 0 4 4 fill=v(#fff,#000\n", "a \"(\" is not closed"},
        {"a.png 4x4 in=file\n  rect 0 0 4 4 fill=#fff fill=#000\n", "fill is given twice"},
        {"a.png 4x4 in=file\n  rect 0 0 fill=#fff 4 4\n", "the positions go first"},
        {ok + "# again\n" + ok, "ui.txt:4: a.png is already listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh manifest for each case, because names stay taken from one parse to the next and
        // an earlier case would otherwise disturb a later one.
        ArtManifest m;
        std::string error;
        // Only a part of the message is compared, so the cases that spell out "ui.txt:1:" or
        // "ui.txt:2:" are the ones that pin the line as well as the fault.
        EXPECT_FALSE(m.parse(c.text, "ui.txt", error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_TRUE(m.pictures().empty()) << "a failed manifest keeps nothing";
    }
    // A name may be given once across all the screens' manifests.
    ArtManifest m;
    std::string error;
    ASSERT_TRUE(m.parse(ok, "ui.txt", error)) << error;
    // The same object parses a second text here. The failure must drop only what that text
    // brought: the picture from ui.txt is still there afterwards, which is why the count is 1 and
    // not 0.
    EXPECT_FALSE(m.parse(ok, "mining.txt", error));
    EXPECT_NE(error.find("mining.txt:1: a.png is already listed"), std::string::npos) << error;
    EXPECT_EQ(m.pictures().size(), 1u);
}

// ---- painting ----------------------------------------------------------------------------------

class ArtPainterTest : public ::testing::Test {
protected:
    // SDL_ttf is started once for all tests of this fixture and stopped after the last. Each test
    // has its own painter_, built after TTF_Init and destroyed before TTF_Quit, so a font must not
    // be kept anywhere that outlives the test.
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    // One entry of the given size and steps, drawn.
    Image draw(int w, int h, const std::string& steps) {
        ArtManifest m;
        std::string error;
        EXPECT_TRUE(m.parse("t.png " + std::to_string(w) + "x" + std::to_string(h) + " in=file\n" + steps, "t.txt", error))
            << error;
        Image out;
        if (m.pictures().empty()) return out;
        EXPECT_TRUE(painter_.paint(m.pictures()[0], out, error)) << error;
        return out;
    }

    // Returns the painter's message for steps that must parse but must not draw. Parsing checks
    // only the form of a line; verbs, counts of positions and values are judged in paint(), so a
    // text that the manifest itself refuses belongs in the manifest tests instead.
    std::string refusal(const std::string& steps) {
        ArtManifest m;
        std::string error;
        EXPECT_TRUE(m.parse("t.png 20x20 in=file\n" + steps, "t.txt", error)) << error;
        Image out;
        if (m.pictures().empty()) return "not parsed";
        EXPECT_FALSE(painter_.paint(m.pictures()[0], out, error)) << steps;
        return error;
    }

    ArtPainter painter_{BEDROCKLY_FONTS_DIR};
};

TEST_F(ArtPainterTest, ARoundedRectHasItsOutlineInsideItsEdgeAndItsHighlightOnTop) {
    // The rect covers columns 5 to 34 and rows 5 to 24. From the top down, the outline takes rows
    // 5 and 6 and the highlight rows 7 and 8; from the bottom up, the outline takes rows 24 and 23
    // and the darker band rows 22 and 21. The bands thus start where the outline ends, and column
    // 35 is the first one outside.
    const Image p = draw(40, 30, "  rect 5 5 30 20 r=6 fill=#808080 outline=#000000,2 hi=#ffffff,2 lo=#ff0000,2\n");
    ASSERT_EQ(p.width, 40);
    EXPECT_EQ(p.at(2, 15).a, 0) << "outside";
    EXPECT_EQ(p.at(5, 5).a, 0) << "a rounded corner is cut";
    EXPECT_EQ(p.at(5, 15), (Rgba{0, 0, 0, 255})) << "the edge column is outline";
    EXPECT_EQ(p.at(6, 15), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(p.at(20, 5), (Rgba{0, 0, 0, 255})) << "the top row too";
    EXPECT_EQ(p.at(20, 7), (Rgba{255, 255, 255, 255})) << "then the lighter top band";
    EXPECT_EQ(p.at(20, 15), (Rgba{128, 128, 128, 255})) << "then the fill";
    EXPECT_EQ(p.at(20, 22), (Rgba{255, 0, 0, 255})) << "and the darker band at the bottom";
    EXPECT_EQ(p.at(20, 24), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(p.at(35, 15).a, 0);
}

TEST_F(ArtPainterTest, GradientsRunOverTheShapesBoxOrTheOneGiven) {
    // The colours may be off by 16 because a pixel never sits exactly on the end of a gradient:
    // the middle of row 0 in a picture 20 high is already 1/40 of the way down, about 6 levels of
    // 255. Alpha must match exactly, as both ends are opaque.
    const auto near = [](Rgba c, Rgba want) {
        return std::abs(c.r - want.r) <= 16 && std::abs(c.g - want.g) <= 16 && std::abs(c.b - want.b) <= 16 && c.a == want.a;
    };
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        const char* paint;
        int x0, y0, x1, y1; // where the first and the last colour should be
    };
    // A radial paint without a position starts in the middle of the box and reaches its last
    // colour at the corners. With 0,0 in front it starts at that point, and the last colour moves
    // to the opposite corner.
    const Case cases[] = {
        {"v(#ff0000,#0000ff)", 20, 0, 20, 19},
        {"h(#ff0000,#0000ff)", 0, 10, 39, 10},
        {"d(#ff0000,#0000ff)", 0, 0, 39, 19},
        {"r(#ff0000,#0000ff)", 20, 10, 0, 0},
        {"r(0,0,#ff0000,#0000ff)", 0, 0, 39, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paint);
        const Image p = draw(40, 20, std::string("  rect 0 0 40 20 fill=") + c.paint + "\n");
        EXPECT_TRUE(near(p.at(c.x0, c.y0), red));
        EXPECT_TRUE(near(p.at(c.x1, c.y1), blue));
    }
    // With box= the same gradient spans a larger box: halfway down the picture is its first quarter.
    const Image boxed = draw(10, 40, "  rect 0 0 10 20 fill=v(#ff0000,#0000ff) box=0,0,10,80\n");
    // Row 19 is about 24% of the way down a box 80 high, which leaves red near 193. Measured over
    // the rect's own 20 rows it would be at the very end, with red near 6, so 150 separates the
    // two clearly.
    EXPECT_GT(boxed.at(5, 19).r, 150);
    // A fade to transparency keeps its hue instead of darkening.
    const Image fade = draw(10, 40, "  rect 0 0 10 40 fill=v(#ff8000ff,#ff800000)\n");
    // Both ends have the same red and green and differ only in alpha, so colour must come out
    // exactly as written while alpha drops to roughly half, about 124. A blend towards transparent
    // black would lower red and green as well.
    EXPECT_EQ(fade.at(5, 20).r, 255);
    EXPECT_EQ(fade.at(5, 20).g, 128);
    EXPECT_LT(fade.at(5, 20).a, 160);
}

TEST_F(ArtPainterTest, InsideDrawsOnlyOverWhatIsThereAndEraseCutsItOut) {
    // The blue disc reaches from 5 to 25 both ways, the red rect covers rows 0 to 14, and the hole
    // has its centre at row 20 with radius 3. Order matters: inside looks at what has been drawn
    // up to then, so the disc has to come first. Row 16 lies below the red and above the hole and
    // is therefore still blue.
    const Image p = draw(30, 30,
                         "  ellipse 15 15 10 fill=#0000ff\n"
                         "  rect 0 0 30 15 fill=#ff0000 op=inside\n"
                         "  ellipse 15 20 3 fill=#000000 op=erase\n");
    EXPECT_EQ(p.at(2, 2).a, 0) << "inside adds nothing where the picture is empty";
    EXPECT_EQ(p.at(15, 8), (Rgba{255, 0, 0, 255})) << "and covers the shape below";
    EXPECT_EQ(p.at(15, 16), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(p.at(15, 20).a, 0) << "erased";
    EXPECT_EQ(p.at(20, 20), (Rgba{0, 0, 255, 255}));
}

TEST_F(ArtPainterTest, ShadowsAndGlowsReachOutsideTheShape) {
    // The square covers 10 to 25 and its shadow, moved by 4, covers 14 to 29, so (28, 28) is
    // shadow only and the blur of 1 barely reaches it. The dot ends 3 from its centre and the glow
    // adds 4: row 10 is 4 away and lit, row 14 is 8 away and beyond the total of 7.
    const Image p = draw(40, 40,
                         "  rect 10 10 16 16 fill=#ffffff shadow=4,4,1,#000000\n"
                         "  ellipse 34 6 3 fill=#ffffff glow=#ff0000,4\n");
    EXPECT_EQ(p.at(17, 17), (Rgba{255, 255, 255, 255})) << "the shape stays on top of its shadow";
    EXPECT_GT(p.at(28, 28).a, 200) << "the shadow lies down and to the right";
    EXPECT_EQ(p.at(28, 28).r, 0);
    EXPECT_EQ(p.at(7, 7).a, 0) << "and not up and to the left";
    EXPECT_GT(p.at(34, 10).a, 0) << "the glow shows round the dot";
    EXPECT_GT(p.at(34, 10).r, p.at(34, 10).g);
    EXPECT_EQ(p.at(34, 14).a, 0) << "and fades out within its radius";
}

TEST_F(ArtPainterTest, LinesStarsGearsAndArcsCoverWhereTheySay) {
    // The points probe the edges of each shape. The star has its outer radius 12 first and its
    // inner radius 5 second: (45, 26) is 11 below the centre, inside the outer radius but between
    // two points. The gear's pixel 11 above its centre lies beyond the body radius 8, so only a
    // tooth can cover it. Arc angles are in degrees and turn anticlockwise on the screen, although
    // y grows downwards.
    const Image p = draw(60, 60,
                         "  line 5,5 25,5 w=4 fill=#ffffff\n"
                         "  star 45 15 12 5 5 fill=#ff0000\n"
                         "  gear 15 45 12 8 8 fill=#00ff00\n"
                         "  arc 45 45 10 0 90 w=3 fill=#0000ff\n");
    EXPECT_EQ(p.at(15, 5).a, 255);
    EXPECT_EQ(p.at(15, 9).a, 0) << "a line is as wide as w";
    EXPECT_EQ(p.at(45, 4).r, 255) << "a star's first point is up";
    EXPECT_EQ(p.at(45, 26).a, 0) << "and between two points below is empty";
    EXPECT_EQ(p.at(15, 45).g, 255);
    EXPECT_EQ(p.at(15, 34).g, 255) << "a tooth straight up";
    EXPECT_EQ(p.at(55, 45).b, 255) << "the arc starts east";
    EXPECT_EQ(p.at(45, 35).b, 255) << "and turns up to north";
    EXPECT_EQ(p.at(35, 45).a, 0) << "and stops there";
}

TEST_F(ArtPainterTest, TextIsCentredOnItsPointWithItsOutlineAround) {
    const Image p = draw(80, 40, "  text \"km\" 40 20 size=22 fill=#ffffff outline=#ff0000,2\n");
    // The box starts inside out, with the low ends at the picture's size and the high ends at 0.
    // If no pixel is drawn it stays that way, and the ASSERT below stops the test before x0 is
    // used to read a pixel.
    int x0 = p.width, y0 = p.height, x1 = 0, y1 = 0, white = 0, red = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = p.at(x, y);
            if (c.a == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            // The high ends are one past the last drawn pixel, so x0 + x1 is twice the middle of
            // the text. It is compared with 80 for a centre at 40, and a difference of 2 means one
            // pixel off.
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
            if (c == Rgba{255, 255, 255, 255}) ++white;
            // White must match exactly, but red allows a little green and any transparency,
            // because smoothed edges mix the outline with its surroundings.
            if (c.r == 255 && c.g < 40) ++red;
        }
    ASSERT_GT(x1, x0);
    EXPECT_LE(std::abs((x0 + x1) - 80), 2) << x0 << ".." << x1;
    EXPECT_LE(std::abs((y0 + y1) - 40), 2) << y0 << ".." << y1;
    EXPECT_GT(x1 - x0, 24) << "two letters of 22 pixels";
    EXPECT_GT(white, 40);
    EXPECT_GT(red, 40);
    // The rim of what is drawn is the outline.
    EXPECT_EQ(p.at(x0, (y0 + y1) / 2).g < 60, p.at(x0, (y0 + y1) / 2).a > 0);
}

TEST_F(ArtPainterTest, StarsCratersAndGrainComeOutTheSameForTheSameSeed) {
    const std::string steps = "  rect 0 0 60 60 fill=#806040\n"
                              "  stars 0 0 60 30 n=20 seed=%d sparkle=2\n"
                              "  craters 0 30 60 30 n=4 size=4,8 seed=%d squash=0.5\n"
                              "  grain 0 0 60 60 amount=0.3 scale=6 seed=%d\n";
    const auto withSeed = [&](int s) {
        std::string t = steps;
        // Each pass replaces one %d, and the loop ends when none is left. The number put in holds
        // no %d itself, so the loop cannot run on. All three steps get the same seed.
        for (size_t at; (at = t.find("%d")) != std::string::npos;) t.replace(at, 2, std::to_string(s));
        return draw(60, 60, t);
    };
    const Image a = withSeed(1), b = withSeed(1), c = withSeed(2);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // Grain changes brightness, never transparency, and stays off empty pixels.
    const Image g = draw(20, 20, "  rect 0 0 10 20 fill=#808080\n  grain 0 0 20 20 amount=0.5 scale=3 seed=4\n");
    std::set<uint8_t> levels;
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(g.at(15, y).a, 0);
        EXPECT_EQ(g.at(5, y).a, 255);
        levels.insert(g.at(5, y).r);
    }
    // The rect fills only the left half, so column 5 has grey to vary and column 15 has none. More
    // than three levels of one grey show that the grain did something; the alpha checks alone
    // would also pass if it drew nothing.
    EXPECT_GT(levels.size(), 3u);
}

TEST_F(ArtPainterTest, WrappedGrainMeetsItselfWhereTheStripRepeats) {
    // A strip the game lays end to end: with wrap=y its last row leads into its first as smoothly
    // as any two rows inside it; without, the seam is a jump.
    const auto seam = [&](const std::string& wrap) {
        const Image p = draw(64, 40, "  rect 0 0 64 40 fill=#808080\n  grain 0 0 64 40 amount=1 scale=5 seed=9" + wrap + "\n");
        // inside is the largest step between two neighbouring rows, across the largest step from
        // the last row back to the first. Red alone is enough to measure, since the fill is grey
        // and grain only changes brightness.
        int inside = 0, across = 0;
        for (int x = 0; x < 64; ++x) {
            for (int y = 0; y + 1 < 40; ++y) inside = std::max(inside, std::abs(p.at(x, y + 1).r - p.at(x, y).r));
            across = std::max(across, std::abs(p.at(x, 0).r - p.at(x, 39).r));
        }
        return std::make_pair(inside, across);
    };
    const auto [inside, across] = seam(" wrap=y");
    // The seam may be at most half again as large as the roughest step within the strip: if that
    // is 10, up to 15 passes. Without wrap=y the same seed has to jump by more than double, which
    // shows that these settings can reveal a seam at all.
    EXPECT_LE(across, inside + inside / 2);
    const auto [plainInside, plainAcross] = seam("");
    EXPECT_GT(plainAcross, 2 * plainInside) << "the check above would not notice a seam";
}

TEST_F(ArtPainterTest, RefusesWhatItCannotDrawNamingTheLine) {
    struct Case {
        const char* steps;
        const char* expected;
    };
    // These steps are all well formed for the parser, so each one reaches paint(). They cover a
    // wrong verb, missing or unreadable positions, values out of range, and keys that the step
    // does not take or that do not go together, such as an outline with op=erase.
    const Case cases[] = {
        {"  blob 1 1\n", "unknown step \"blob\""},
        {"  rect 1 1 5\n", "rect wants X Y WIDTH HEIGHT"},
        {"  rect 1 1 5 x fill=#fff\n", "rect wants X Y WIDTH HEIGHT"},
        {"  rect 1 1 5 5\n", "draws nothing"},
        {"  rect 1 1 5 5 fill=red\n", "fill wants #colour"},
        {"  rect 1 1 5 5 fill=v(#ffffff)\n", "fill wants #colour"},
        {"  rect 1 1 5 5 fill=#ffffff outline=#000000\n", "outline wants #colour,width"},
        {"  rect 1 1 5 5 fill=#ffffff colour=#000000\n", "rect takes no colour="},
        {"  rect 1 1 5 5 fill=#ffffff op=under\n", "op wants over, inside or erase"},
        {"  rect 1 1 5 5 fill=#ffffff outline=#000000,1 op=erase\n", "takes fill= only"},
        {"  ellipse 5 5 fill=#ffffff\n", "ellipse wants CX CY RX [RY]"},
        {"  poly 1,1 5,5 fill=#ffffff\n", "three or more X,Y points"},
        {"  line 1,1 5,5 fill=#ffffff\n", "w=WIDTH"},
        {"  star 5 5 4 2 1 fill=#ffffff\n", "COUNT (2-64)"},
        {"  text km 5 5 size=10 fill=#ffffff\n", "text wants \"WORDS\" CX CY"},
        {"  text \"km\" 5 5 fill=#ffffff\n", "size=PIXELS"},
        {"  text \"km\" 5 5 size=10 font=NoSuchFace.ttf fill=#ffffff\n", "cannot open the font"},
        {"  stars 0 0 5 5 seed=1\n", "stars wants n=COUNT"},
        {"  craters 0 0 5 5 n=2 seed=1\n", "craters wants size=MIN,MAX"},
        {"  grain 0 0 5 5 amount=2 scale=3 seed=1\n", "grain wants amount=0..1"},
        {"  grain 0 0 5 5 amount=0.2 scale=3 seed=1 wrap=x\n", "grain wants wrap=y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string error = refusal(c.steps);
        // The step comes right after the picture's line, so the message must begin with t.txt:2
        // and then name the picture, whatever the fault is.
        EXPECT_NE(error.find("t.txt:2: t.png: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// ---- colours, files, sheets ----------------------------------------------------------------------

Image gradientPicture(int w, int h) {
    // Red runs from 0 to 255 over the columns and green over the rows, divided by w - 1 and h - 1
    // so that the last pixel gets the full 255. Both sizes must therefore be at least 2. The first
    // two columns are transparent but still carry colours of their own.
    Image p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.ref(x, y) = {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x + y) % 256), uint8_t(x < 2 ? 0 : 255)};
    return p;
}

std::set<std::tuple<int, int, int, int>> coloursOf(const Image& p) {
    std::set<std::tuple<int, int, int, int>> c;
    // Alpha is part of the key, so transparent pixels with different hidden colours count as
    // different.
    for (const Rgba& px : p.pixels) c.insert({px.r, px.g, px.b, px.a});
    return c;
}

TEST(ArtPalette, ReducesToTheColoursAskedForAndLeavesFewerAlone) {
    Image p = gradientPicture(64, 64);
    ASSERT_GT(coloursOf(p).size(), 256u);
    Image reduced = p;
    Palette::reduce(reduced, 16);
    // The two transparent columns alone hold 128 different values here, so the limit of 16 can
    // only be met if the hidden colours of transparent pixels are merged as well.
    EXPECT_LE(coloursOf(reduced).size(), 16u);
    int far = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const Rgba a = p.pixels[i], b = reduced.pixels[i];
        EXPECT_EQ(a.a == 0, b.a == 0) << "transparency is kept as it is";
        // The distance is the sum of the differences in red, green and blue. Of the 4096 pixels,
        // up to 80 may be further off than 150, which leaves room for rare colours that get no
        // entry of their own.
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 150) ++far;
    }
    EXPECT_LT(far, static_cast<int>(p.pixels.size()) / 50) << "each pixel takes a colour near its own";

    Image few(4, 1);
    // These are three different values, as the first is repeated and the empty pixel counts as
    // one. That is exactly the limit passed to reduce(), so nothing may change.
    few.pixels = {{1, 2, 3, 255}, {4, 5, 6, 255}, {1, 2, 3, 255}, {0, 0, 0, 0}};
    const Image before = few;
    Palette::reduce(few, 3);
    EXPECT_TRUE(few == before);
}

class ArtFiles : public ::testing::Test {
protected:
    // The process id keeps test runs that happen at the same time out of each other's folder.
    // Tests within one process use the same name in turn, which works because the destructor
    // removes the folder with all it holds.
    ArtFiles() : dir_(fs::temp_directory_path() / ("art_pictures_test_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~ArtFiles() override { fs::remove_all(dir_); }

    Image decode(const std::string& name) {
        Image out;
        // The file is read back with SDL_image and not with the project's own code, so a mistake
        // made alike in writing and reading could not cancel out.
        SDL_Surface* s = IMG_Load((dir_ / name).c_str());
        EXPECT_NE(s, nullptr) << IMG_GetError();
        if (!s) return out;
        // PNG files may load in different layouts, such as palette or 24 bit. After conversion to
        // RGBA32 the bytes lie in the order red, green, blue, alpha on any machine, which the copy
        // below depends on.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        out = Image(rgba->w, rgba->h);
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) {
                // Rows are stepped by pitch, because a surface may pad its rows and pitch can be
                // more than 4 * w.
                const auto* px = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + 4 * x;
                out.ref(x, y) = {px[0], px[1], px[2], px[3]};
            }
        SDL_FreeSurface(rgba);
        return out;
    }

    fs::path dir_;
};

TEST_F(ArtFiles, PngFilesDecodeToThePixelsTheyWereMadeFrom) {
    Image two(5, 3), sixteen(17, 5), opaque = gradientPicture(40, 40), clear = gradientPicture(40, 40);
    for (int i = 0; i < 15; ++i) two.pixels[i] = i % 3 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0};
    // Red and alpha both follow from i, and 16 is even, so a given red comes with the same alpha
    // each time: there are 16 colours, not 32. The odd widths are useful too: 5 pixels of 1 bit or
    // 17 of 4 bits end in the middle of a byte.
    for (size_t i = 0; i < sixteen.pixels.size(); ++i) sixteen.pixels[i] = {uint8_t(i % 16 * 16), 7, 9, uint8_t(i % 2 ? 255 : 100)};
    for (Rgba& p : opaque.pixels) p.a = 255;
    const std::pair<const char*, Image*> cases[] = {
        {"two colours (1 bit)", &two}, {"16 colours with partial transparency", &sixteen},
        {"full colour", &opaque}, {"full colour with transparency", &clear}};
    for (const auto& [what, image] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        ASSERT_TRUE(PngFile::write(*image, (dir_ / "p.png").string(), error)) << error;
        const Image back = decode("p.png");
        ASSERT_EQ(back.width, image->width);
        ASSERT_EQ(back.height, image->height);
        for (size_t i = 0; i < back.pixels.size(); ++i) {
            // The colour behind a fully transparent pixel cannot be seen and may be lost in the
            // file, so only its alpha is compared.
            if (image->pixels[i].a == 0) {
                EXPECT_EQ(back.pixels[i].a, 0);
                continue;
            }
            ASSERT_EQ(back.pixels[i], image->pixels[i]) << "pixel " << i;
        }
        std::vector<uint8_t> first, second;
        ASSERT_TRUE(PngFile::encode(*image, first, error));
        ASSERT_TRUE(PngFile::encode(*image, second, error));
        EXPECT_EQ(first, second) << "the same pixels always give the same bytes";
    }
    // A palette file is far smaller than the same few colours in full colour.
    std::vector<uint8_t> small, big;
    std::string error;
    ASSERT_TRUE(PngFile::encode(two, small, error));
    ASSERT_TRUE(PngFile::encode(opaque, big, error));
    EXPECT_LT(small.size(), big.size());
}

Image filled(int w, int h, Rgba c) {
    Image p(w, h);
    std::fill(p.pixels.begin(), p.pixels.end(), c);
    return p;
}

TEST(ArtSheetPacker, FramesLieApartInsideTheTextureAndTwinsShareOnePlace) {
    SheetPacker packer;
    packer.add("wide.png", filled(300, 20, {255, 0, 0, 255}));
    packer.add("tall.png", filled(20, 200, {0, 255, 0, 255}));
    packer.add("a.png", filled(30, 30, {0, 0, 255, 255}));
    packer.add("twin.png", filled(30, 30, {0, 0, 255, 255}));
    // Red goes from 0 to 220 in steps of 20, so the twelve frames have the same size but different
    // pixels, and none may be taken for a twin of another.
    for (int i = 0; i < 12; ++i) packer.add("s" + std::to_string(i) + ".png", filled(40, 25, {uint8_t(i * 20), 9, 9, 255}));
    Image texture;
    std::vector<Frame> frames;
    std::string error;
    ASSERT_TRUE(packer.pack(texture, frames, error)) << error;
    ASSERT_EQ(frames.size(), 16u);
    // A power of two has a single bit set, and taking 1 away clears it: 512 & 511 is 0, while 300
    // & 299 is 296.
    EXPECT_EQ(texture.width & (texture.width - 1), 0) << "a power of two wide";

    // Returns a copy of the frame, so the name asked for must be one that was added above.
    const auto find = [&](const std::string& n) { return *std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.name == n; }); };
    const Frame a = find("a.png"), twin = find("twin.png");
    EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height), std::tie(twin.x, twin.y, twin.width, twin.height));
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        ASSERT_LE(f.x + f.width, texture.width) << f.name;
        ASSERT_LE(f.y + f.height, texture.height) << f.name;
        // Each frame is one flat colour, so its first and last pixel must agree. A frame that was
        // cut short or partly overwritten would show something else in one corner.
        EXPECT_EQ(texture.at(f.x, f.y), texture.at(f.x + f.width - 1, f.y + f.height - 1)) << f.name << " is copied whole";
        for (size_t j = i + 1; j < frames.size(); ++j) {
            const Frame& g = frames[j];
            // The twins share one place and could never lie apart from each other, so neither is
            // tested as the first of a pair. Other frames that come before them are still held
            // against them.
            if (f.name == "a.png" || f.name == "twin.png") continue;
            // A gap of 2 pixels along one axis is enough: a frame 30 wide at x = 0 lets its
            // neighbour start at x = 32.
            const bool apart = f.x + f.width + 2 <= g.x || g.x + g.width + 2 <= f.x || f.y + f.height + 2 <= g.y ||
                               g.y + g.height + 2 <= f.y;
            EXPECT_TRUE(apart) << f.name << " and " << g.name;
        }
    }
    // The frames go in as b, a and come out sorted by name, so the text does not depend on the
    // order of packing. The four numbers are x, y, width and height.
    EXPECT_EQ(SheetPacker::describe("s.png", {{"b.png", 4, 0, 2, 3}, {"a.png", 0, 0, 4, 5}}),
              "{\n  \"texture\": \"s.png\",\n  \"frames\": {\n    \"a.png\": [0, 0, 4, 5],\n    \"b.png\": [4, 0, 2, 3]\n  }\n}\n");
}

TEST_F(ArtFiles, AnImageStepTakesAFinishedPictureAsItIs) {
    Image drawn(3, 2);
    // Pixels are stored row by row, so {4, 5, 6} at index 4 is (1, 1) of this 3x2 picture. Placed
    // at 2 1, it has to turn up at (3, 2).
    drawn.pixels = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 0, 0}, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}};
    std::string error;
    ASSERT_TRUE(PngFile::write(drawn, (dir_ / "drawn.png").string(), error)) << error;
    ArtManifest m;
    // All three entries parse, since the manifest does not look at the files that image steps
    // name. The refusals come from paint(), and ../drawn.png has to be refused for leaving the
    // folder, not for being absent.
    ASSERT_TRUE(m.parse("t.png 6x4 in=file\n  image drawn.png 2 1\n"
                        "u.png 6x4 in=file\n  image ../drawn.png 0 0\n"
                        "v.png 6x4 in=file\n  image missing.png 0 0\n",
                        "t.txt", error))
        << error;
    ArtPainter painter(BEDROCKLY_FONTS_DIR, dir_.string());
    Image out;
    ASSERT_TRUE(painter.paint(m.pictures()[0], out, error)) << error;
    EXPECT_EQ(out.at(2, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(out.at(3, 1), (Rgba{0, 255, 0, 128}));
    EXPECT_EQ(out.at(3, 2), (Rgba{4, 5, 6, 255}));
    EXPECT_EQ(out.at(4, 1).a, 0) << "transparent stays transparent";
    EXPECT_EQ(out.at(0, 0).a, 0);
    EXPECT_FALSE(painter.paint(m.pictures()[1], out, error));
    EXPECT_NE(error.find("inside the pictures folder"), std::string::npos) << error;
    EXPECT_FALSE(painter.paint(m.pictures()[2], out, error));
    EXPECT_NE(error.find("cannot read the picture"), std::string::npos) << error;
}

TEST_F(ArtFiles, TheCheckFindsAMissingFileAChangedPixelAndAChangedFrameList) {
    // Unlike ArtPainterTest, this fixture does not start SDL_ttf, so the test does it around the
    // building of the outputs.
    ASSERT_EQ(TTF_Init(), 0);
    ArtManifest m;
    std::string error;
    ASSERT_TRUE(m.parse("loose.png 8x8 in=file\n  rect 0 0 8 8 fill=#ff0000\n"
                        "images/deep.png 2x2 in=file\n  rect 0 0 2 2 fill=#ffffff\n"
                        "f1.png 4x4 in=ui\n  rect 0 0 4 4 fill=#00ff00\n"
                        "f2.png 6x2 in=ui\n  rect 0 0 6 2 fill=#0000ff\n",
                        "ui.txt", error))
        << error;
    ArtPainter painter(BEDROCKLY_FONTS_DIR);
    std::vector<Output> outputs;
    ASSERT_TRUE(ArtBuild(painter).build(m, outputs, error)) << error;
    TTF_Quit();
    // Two loose pictures come first, in the order of the manifest. The two frames of ui are then
    // joined into one sheet, which gives a picture and its frame list: four outputs from four
    // entries.
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].file, "loose.png");
    EXPECT_EQ(outputs[1].file, "images/deep.png") << "written into its folder, which the first write makes";
    EXPECT_EQ(outputs[2].file, "ui.png");
    EXPECT_EQ(outputs[3].file, "ui.plist");
    EXPECT_NE(outputs[3].text.find("\"f2.png\": ["), std::string::npos);

    // The three loops depend on their order: in the empty folder each output must be reported as
    // missing, then all are written, and only then may difference() return an empty text, which
    // means that the file matches.
    for (const Output& o : outputs)
        EXPECT_EQ(ArtBuild::difference(o, dir_.string()), o.isPicture ? "is missing or cannot be decoded" : "is missing");
    for (const Output& o : outputs) ASSERT_TRUE(ArtBuild::write(o, dir_.string(), error)) << error;
    for (const Output& o : outputs) EXPECT_EQ(ArtBuild::difference(o, dir_.string()), "") << o.file;

    // The change is made in a copy, so outputs[0] still holds what the manifest draws and serves
    // as the reference for the altered file.
    Image changed = outputs[0].image;
    changed.ref(3, 5) = {1, 2, 3, 255};
    ASSERT_TRUE(PngFile::write(changed, (dir_ / "loose.png").string(), error));
    EXPECT_EQ(ArtBuild::difference(outputs[0], dir_.string()), "differs from what the manifests draw in 1 pixels, the first at (3, 5)");
    // A file of another size is reported by its size, with no count of pixels, as there is no
    // matching pixel for each position.
    ASSERT_TRUE(PngFile::write(filled(4, 4, {255, 0, 0, 255}), (dir_ / "loose.png").string(), error));
    EXPECT_EQ(ArtBuild::difference(outputs[0], dir_.string()), "is 4x4, the manifests draw 8x8");
    // The stream is a temporary that closes at the end of this statement, so the new text is in
    // the file before difference() reads it.
    std::ofstream(dir_ / "ui.plist") << "{}";
    EXPECT_EQ(ArtBuild::difference(outputs[3], dir_.string()), "lists other frames than the manifests make");
}

}  // namespace
