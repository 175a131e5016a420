// Tests for the digit-strip generator: its manifest lines, and where and how it draws the digits.
#include "StripManifest.h"
#include "StripPainter.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace digits;

// Parses manifest text into strip specs and paints such specs with a real font, judging the
// results field by field and pixel by pixel. The parser tests work on strings alone, while the
// painting tests share a fixture that starts SDL_ttf once for the suite and builds a new painter
// for each test. A spec goes into the painter, which fills a Picture or an error string, and scans
// of alpha and colour channels then decide whether the picture is right.
TEST(StripManifest, ReadsEveryKeyAndDefaultsTheOptionalOnes) {
    const std::string text = "# comment\n"
                             "\n"
                             "full.png cell=16x22 font=A.ttf size=18 fill=ff0000,00ff0080 outline=102030,1.5 shadow=00000080,1,-2\n"
                             "  plain.png   font=B.ttf fill=abcdef cell=13x16\n";
    StripManifest m;
    std::string error;
    ASSERT_TRUE(m.parse(text, "strips.txt", error)) << error;
    ASSERT_EQ(m.strips().size(), 2u);

    const StripSpec& full = m.strips()[0];
    EXPECT_EQ(full.file, "full.png");
    EXPECT_EQ(full.line, 3);
    EXPECT_EQ(full.cellWidth, 16);
    EXPECT_EQ(full.cellHeight, 22);
    EXPECT_EQ(full.font, "A.ttf");
    EXPECT_EQ(full.pointSize, 18);
    // Six hex digits leave alpha at 255 and eight carry it last: 00ff0080 reads as 0, 255, 0, 128.
    EXPECT_EQ(full.fillTop, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(full.fillBottom, (Rgba{0, 255, 0, 128}));
    EXPECT_EQ(full.outline, (Rgba{0x10, 0x20, 0x30, 255}));
    EXPECT_FLOAT_EQ(full.outlineWidth, 1.5f);
    EXPECT_EQ(full.shadow, (Rgba{0, 0, 0, 128}));
    EXPECT_EQ(full.shadowX, 1);
    EXPECT_EQ(full.shadowY, -2);

    const StripSpec& plain = m.strips()[1];
    EXPECT_EQ(plain.line, 4);
    EXPECT_EQ(plain.pointSize, 0) << "no size is the largest that fits";
    // A single fill colour serves both ends of the gradient.
    EXPECT_EQ(plain.fillTop, plain.fillBottom);
    EXPECT_EQ(plain.outlineWidth, 0);
    EXPECT_EQ(plain.shadowX, 0);
    EXPECT_EQ(plain.shadowY, 0);
}

TEST(StripManifest, NamesTheLineAndTheFaultOfABadEntry) {
    const std::string ok = "a.png cell=16x22 font=A.ttf fill=ffffff";
    struct Case {
        std::string text;
        std::string expected; // part of the message
    };
    // Each text has one fault and is otherwise a full entry, so the message can come from that
    // rule alone.
    const Case cases[] = {
        {"a.png font=A.ttf fill=ffffff", "strips.txt:1: a.png has no cell="},
        {"a.png cell=16x22 fill=ffffff", "has no font="},
        {"a.png cell=16x22 font=A.ttf", "has no fill="},
        {"a.png cell=16x font=A.ttf fill=ffffff", "cell wants WIDTHxHEIGHT"},
        {"a.png cell=0x22 font=A.ttf fill=ffffff", "cell wants WIDTHxHEIGHT"},
        {"a.png cell=16x22 font=dir/A.ttf fill=ffffff", "font wants a file name"},
        {"a.png cell=16x22 font=A.ttf fill=fffff", "fill wants a colour"},
        {"a.png cell=16x22 font=A.ttf fill=ffffff,000000,ffffff", "fill wants a colour"},
        {"a.png cell=16x22 font=A.ttf fill=ffffff size=big", "size wants points"},
        {"a.png cell=16x22 font=A.ttf fill=ffffff outline=000000", "outline wants colour,width"},
        {"a.png cell=16x22 font=A.ttf fill=ffffff shadow=000000,1", "shadow wants colour,dx,dy"},
        {"a.png cell=16x22 font=A.ttf fill=ffffff colour=red", "unknown key \"colour\""},
        {"a.png cell=16x22 cell=16x22 font=A.ttf fill=ffffff", "cell is given twice"},
        {"a.png cell=16x22 font=A.ttf fill=ffffff bold", "\"bold\" is not key=value"},
        {"a.bmp cell=16x22 font=A.ttf fill=ffffff", "a .png in the output folder"},
        {"sub/a.png cell=16x22 font=A.ttf fill=ffffff", "a .png in the output folder"},
        {ok + "\n# next\n" + ok, "strips.txt:3: a.png is already listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StripManifest m;
        std::string error;
        EXPECT_FALSE(m.parse(c.text, "strips.txt", error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // A failed parse leaves no strips, even in the duplicate case, where the first entry was
        // good.
        EXPECT_TRUE(m.strips().empty());
    }
}

// Googletest builds this object anew for each test, between the suite's set-up and tear-down, so
// the painter lives wholly inside the time SDL_ttf is running.
class StripPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    // Red on top, blue at the bottom and a green outline let a pixel's channels tell which part
    // drew it. The point size is left unset, which asks for the largest that fits.
    static StripSpec spec(int w, int h, float outline, int shadow) {
        StripSpec s;
        s.file = "test.png";
        s.cellWidth = w;
        s.cellHeight = h;
        s.font = "NanumGothicExtraBold.ttf";
        s.fillTop = {255, 0, 0, 255};
        s.fillBottom = {0, 0, 255, 255};
        s.outline = {0, 255, 0, 255};
        s.outlineWidth = outline;
        s.shadow = {0, 0, 0, 128};
        s.shadowX = s.shadowY = shadow;
        return s;
    }

    StripPainter painter_{BEDROCKLY_FONTS_DIR};
};

struct Bounds {
    int x0, y0, x1, y1; // x1 == x0 when nothing is drawn
};

// The box starts inverted and grows with each inked pixel; its far edges are exclusive, so a lone
// pixel at 35,4 gives 35,4,36,5. A blank range keeps the inverted start, x1 below x0, which the
// caller's "blank" check catches.
Bounds inkIn(const Picture& p, int x0, int x1) {
    Bounds b{x1, p.height, x0, 0};
    for (int y = 0; y < p.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.at(x, y).a > 0) {
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
            }
    return b;
}

TEST_F(StripPainterTest, CentresEachDigitInItsCellAndFillsTheHeight) {
    struct Case {
        const char* name;
        StripSpec spec;
    };
    const Case cases[] = {
        {"wide cell, thick outline and shadow", spec(16, 22, 2, 1)},
        {"small cell, thin outline", spec(13, 16, 1, 0)},
        {"no outline", spec(20, 29, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        std::string error;
        ASSERT_TRUE(painter_.paint(c.spec, p, error)) << error;
        ASSERT_EQ(p.width, kCells * c.spec.cellWidth);
        ASSERT_EQ(p.height, c.spec.cellHeight);

        // Collected over all cells, because a single digit need not reach the full height.
        int top = p.height, bottom = 0;
        for (int i = 0; i < kCells; ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            const int x0 = i * c.spec.cellWidth, x1 = x0 + c.spec.cellWidth;
            const Bounds ink = inkIn(p, x0, x1);
            ASSERT_GT(ink.x1, ink.x0) << "blank";
            // An odd leftover cannot be split evenly: ink 11 wide in a cell of 16 leaves 2 and 3,
            // hence the tolerance of one.
            EXPECT_LE(std::abs((ink.x0 - x0) - (x1 - ink.x1)), 1) << "off centre";
            top = std::min(top, ink.y0);
            bottom = std::max(bottom, ink.y1);
        }
        // Rows are shared by every digit so that a number keeps one baseline.
        EXPECT_LE(std::abs(top - (p.height - bottom)), 1);
        // Integer arithmetic rounds down: a height of 22 asks for at least 16 rows of ink.
        EXPECT_GE(bottom - top, p.height * 3 / 4);

        // What --check relies on: the same manifest draws the same pixels.
        Picture again;
        // The same painter is used again, so state left by the first call would show up as
        // differing pixels.
        ASSERT_TRUE(painter_.paint(c.spec, again, error)) << error;
        EXPECT_TRUE(again.pixels == p.pixels);
    }
}

TEST_F(StripPainterTest, OutlineSurroundsAFillThatRunsFromTopToBottomColour) {
    Picture p;
    std::string error;
    ASSERT_TRUE(painter_.paint(spec(20, 29, 2, 0), p, error)) << error;
    // Whatever borders the transparent background is outline; the fill shows only inside it.
    const auto clear = [&](int x, int y) { return x < 0 || y < 0 || x >= p.width || y >= p.height || p.at(x, y).a == 0; };
    // Sums of row numbers, divided by the counts below to give the average row of each colour.
    double redRows = 0, blueRows = 0;
    int reds = 0, blues = 0, rim = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = p.at(x, y);
            if (c.a == 0) continue;
            // Neighbours outside the picture count as transparent, so ink touching its edge is rim
            // as well. Diagonal neighbours are not looked at.
            if (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)) {
                ++rim;
                EXPECT_TRUE(c.g > c.r && c.g > c.b) << "fill at the edge, " << x << "," << y;
            }
            // The limits pick nearly pure fill and pass over the middle of the gradient and pixels
            // mixed with outline.
            if (c.r > 200 && c.g < 40) redRows += y, ++reds;
            if (c.b > 200 && c.g < 40) blueRows += y, ++blues;
        }
    ASSERT_GT(rim, 0);
    // These two also keep the averages below from dividing by zero.
    ASSERT_GT(reds, 0);
    ASSERT_GT(blues, 0);
    EXPECT_LT(redRows / reds, blueRows / blues) << "the top colour is not on top";
}

TEST_F(StripPainterTest, RefusesDigitsThatCannotFitOrAFontThatIsMissing) {
    StripSpec s = spec(16, 22, 2, 1);
    Picture p;
    std::string error;
    ASSERT_TRUE(painter_.paint(s, p, error)) << error;
    // With no size asked for, the painter reports the one it chose, which gives the limit for the
    // steps below.
    const int largest = painter_.pointSize();

    s.pointSize = largest + 1;
    EXPECT_FALSE(painter_.paint(s, p, error));
    EXPECT_NE(error.find("largest size that fits is " + std::to_string(largest)), std::string::npos) << error;

    // A smaller size is kept as asked, not enlarged to fit, and the refusal before it does not
    // stick to the painter.
    s.pointSize = largest - 4;
    ASSERT_TRUE(painter_.paint(s, p, error)) << error;
    EXPECT_EQ(painter_.pointSize(), largest - 4);

    // The size still fits, so the font is the one reason left to refuse.
    s.font = "NoSuchFace.ttf";
    EXPECT_FALSE(painter_.paint(s, p, error));
    EXPECT_NE(error.find("test.png: cannot open the font"), std::string::npos) << error;
    EXPECT_NE(error.find("NoSuchFace.ttf"), std::string::npos) << error;
}

} // namespace
