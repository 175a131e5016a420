// The persisted settings, tutorial and first-run flags, the save-text keys and the reward clock.
#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <cstdint>
#include <span>
#include <string>

// 1 once the player save has been created from its starting file.
extern int isFirst;
// 1 once the owned-level save has been created from its starting file.
extern int isFirstHold;

// The 15 switches loaded and saved together; each starts at 1 until loadConf() runs.
extern int gSound;       // "SOUND": effects on
extern int gBGM;         // "BGM": background music on
extern int gVib;         // "VIB": vibration (and, in the mining scene, shake detection) on
extern int gPROG;        // "PROG": kept and saved only
extern int gINI;         // "INI": 1 until the prologue has been shown
extern int gSAKQUB;      // "SKQUB": a shake acts on the cube event
extern int gSAKCOIN;     // "SKCOIN": a shake sells the unlocked minerals
extern int gSAKPOP;      // "SKPOP": a shake acts on the other events
extern int gTutoMap;     // "T_MAP" .. "T_END": tutorial cards still to be shown
extern int gTutoPalnet;  // "T_PLANET"
extern int gTutoDrill;   // "T_DRILL"
extern int gTutoRes;     // "T_RES"
extern int gTutoShake;   // "T_SHAKE"
extern int gTutoHelp;    // "T_HELP"
extern int gTutoEnd;     // "T_END"

// Seconds since 1970 of the last video reward ("CTIME"). 64 bits, so the clock does not run out in
// 2038; the stored text is the same number either way, so a setting written as 32 bits still reads.
extern int64_t CTIME;
// Seconds between two video rewards; the title's notice may change it for the run.
extern int TIME_24;
// The rest of what the title's notice may set for the run: a notice waiting to be shown on the
// map and its text, whether the free-star video may be offered, and the stars one video pays.
extern bool ISGONJI;
extern std::string GONJITXT;
extern bool ISADVIEW;
extern int ADSTAR;

namespace eng {
class Button;
class ImageView;
class Layout;
class Node;
class Scale9Sprite;
class Sprite;
class Text;
class TextAtlas;
class TouchGroup;
class Widget;
}

class UtilImage {
public:
    // Missing keys read as 1. Run at launch, before any screen is built.
    static void loadConf();
    static bool isConfLoaded();
    // Writes all 15 even when one fails; false (and one log line) unless every one was kept.
    // Refused, with one log line, while the switches were never read in this run.
    static bool saveConf();
    // Back to the state before launch: every switch 1, none read (tests and tools).
    static void resetConf();
    // The 15 switches with their keys, in the order they are saved.
    struct Switch {
        const char* key;
        int* value;
    };
    static std::span<const Switch> switches();

    // The first-run flags; the save slots of the two records store them (core/SaveSlot.h).
    static void loadFirst();
    static void loadFirstHold();

    // A clock that was never set becomes "one wait ago", so the first reward is offered at once;
    // so does a stored one that is not a reward clock (logged).
    static void loadCTIME();
    // Whether a value can be the reward clock: within 2^62 seconds of 1970 either way, far past
    // any real clock and far enough from the ends of 64 bits that now - CTIME cannot overflow
    // for any now within the same range.
    static bool isRewardClock(int64_t seconds);
    static constexpr int64_t kRewardClockLimit = int64_t{1} << 62;
    // False, with one log line, when the store did not keep it.
    static bool saveCTIME();
    // Seconds since 1970 from the director's clock.
    static int64_t getSecondNow();

    // --- widgets: every screen builds its pictures, buttons and labels through these ------
    // Tag first, then z-order. `fromSheet` takes a loaded sprite-sheet frame of that name,
    // otherwise the picture file. Positions are the widget's anchor point in its parent.
    static eng::ImageView* createUIImage(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                         bool visible, float x, float y, float rotation, float scale);
    static eng::ImageView* createUIImage(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                         bool visible, float x, float y, eng::Vec2 anchor, float rotation, float scale);
    static eng::Sprite* createUISprite(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                       bool visible, float x, float y, float rotation, float scale);
    static eng::Scale9Sprite* createUI9Image(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                             bool visible, float x, float y, float width, float height, float rotation);
    static eng::Sprite* createImage(eng::Node* parent, const std::string& picture, int tag, int z, float x, float y,
                                    float scale, bool visible);
    static eng::Sprite* createImage(eng::Node* parent, const std::string& picture, int tag, int z, float x, float y,
                                    float scale, float rotation, bool visible);
    static eng::Sprite* createImageByCache(eng::Node* parent, const std::string& picture, int tag, int z, float x, float y,
                                           float scale, bool visible);
    static eng::Sprite* addChildImageByCache(eng::Node* parent, const std::string& picture, int tag, int z, float x,
                                             float y, float scale, bool visible);
    static eng::RefPtr<eng::Sprite> getImageByCache(const std::string& picture);
    // Shrinks a little while pressed.
    static eng::Button* createUIButton(eng::Node* parent, const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, bool fromSheet, int tag, int z, float x, float y,
                                       float rotation);
    static eng::Button* createUIButtonWithText(eng::Node* parent, const std::string& title, const std::string& font,
                                               float fontSize, const std::string& normal, const std::string& pressed,
                                               const std::string& disabled, bool fromSheet, int tag, int z, float x,
                                               float y, float rotation);
    static void changeImageUIButton(eng::Button* button, const std::string& normal, const std::string& pressed,
                                    bool fromSheet);
    // White text of the font file and size.
    static eng::Text* createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y);
    static eng::Text* createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y, eng::Vec2 anchor);
    // Wrapped inside `area`, aligned left and top.
    static eng::Text* createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y, eng::Vec2 anchor, eng::Size area);
    static eng::Text* createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y, eng::Vec2 anchor, eng::Color3B color);
    // A number label from a digit strip whose first cell is "0".
    static eng::TextAtlas* createAtlas(eng::Node* parent, const std::string& text, const std::string& digits, int cellWidth,
                                       int cellHeight, int tag, int z, float x, float y, float scale);
    static eng::TextAtlas* createAtlasInWidget(eng::Node* parent, const std::string& text, const std::string& digits,
                                               int cellWidth, int cellHeight, int tag, int z, float x, float y, float scale);
    static eng::TextAtlas* createAtlasInWidget(eng::Node* parent, const std::string& text, const std::string& digits,
                                               int cellWidth, int cellHeight, int tag, int z, float x, float y, float scale,
                                               eng::Vec2 anchor);
    // A clipping layout, anchored at its bottom-left corner.
    static eng::Layout* createLayout(eng::Node* group, int tag, int z, float x, float y, float width, float height,
                                     bool touchEnabled, bool visible);
    static eng::Node* getChildByTag(const eng::Node* parent, int tag);
    static eng::ImageView* getUIImage(const eng::Node* parent, int tag);
    static eng::Sprite* getUISprite(const eng::Node* parent, int tag);
    static eng::Widget* getWidgetByTag(const eng::TouchGroup* group, int tag);
    static void removeWidgetByTag(eng::TouchGroup* group, int tag);
    // Loads NAME.plist with its picture NAME.png.
    static bool loadImageByPlist(const std::string& sheet);
    // Frames base + "00.png", "01.png", ... played with `delay` each; `loops` -1 repeats for ever.
    // The animation is also kept in the animation cache under the tag as decimal text, and the
    // running action carries the tag.
    static eng::Sprite* createAnimation(eng::Node* parent, const std::string& base, int tag, int z, int frames,
                                        float delay, int loops, float x, float y, float scale, bool visible);
    static eng::Sprite* createUIAnimation(eng::Node* parent, const std::string& base, int tag, int z, int frames,
                                          float delay, int loops, float x, float y, float scale, bool visible);
    // The image path prefix: empty, so file names are used unchanged.
    static std::string getImagePath() { return {}; }
    // What every pop-up opens with: a full-screen layout that takes every touch (nothing
    // underneath can be touched while it is up) over a black shade of `opacity`.
    static eng::Layout* createShadeBoard(eng::Node* parent, int tag, uint8_t opacity);
    // The big board the centre's screens and the shops share: its frame (868 x 556), the title
    // plate on its top edge and the title on the plate, each at its own tag and z-order.
    struct BoardFrame {
        int frameTag, frameZ;
        int subjectTag, subjectZ;
        int titleTag, titleZ;
        eng::Vec2 subjectAt{477, 531};
        eng::Vec2 titleAt{477, 531};
    };
    static void createBoardFrame(eng::Node* board, const std::string& title, const BoardFrame& frame);
    // Writes a title on the title plate, its size made to fit between the plate's striped ends.
    static void setPlateTitle(eng::Text* title, const std::string& text);

    // Text and numbers made to fit the room a screen gives them by their size, never by moving
    // them: a text's font shrinks, no smaller than `smallest`, until its widest line is at most
    // `width` (false when even that is too wide); a text in an area shrinks until its wrapped
    // lines fit the area; a number strip is scaled down from `scale` until it is at most `width`.
    static bool fitTextWidth(eng::Text* label, float width, float smallest);
    static bool fitTextInArea(eng::Text* label, float smallest);
    // As fitTextWidth, and where even the smallest size is too wide, the text is cut short with "...".
    static void fitTextOrCut(eng::Text* label, float width, float smallest);
    static void fitNumber(eng::Node* number, float width, float scale);
    // Writes `value` on a number strip in `width`: whole while it can be read there at no less
    // than 60 % of `scale` (and 8 pixels a digit); beyond that in thousands, millions, ... with the unit's letter (K, M,
    // B, T, Q) written after its digits, as many digits as can still be read.
    static void writeCount(eng::TextAtlas* number, int64_t value, float width, float scale);
    // What writeCount left on a strip, as the player reads it: its digits, then the unit's letter.
    static std::string countShown(const eng::TextAtlas* number);
    // The size a label's text takes as drawn: wrapped to its area's width when it has one.
    static eng::Size drawnTextSize(const eng::Text* label);
    // The pop-ups' close button at the top right, in a touch group of its own at `groupTag` on
    // `owner`, so it stays touchable above the board.
    static eng::Layout* createCornerClose(eng::Node* owner, int groupTag, int buttonTag);
    // The picture of resource `id` as the panels, lists and shops show it: minerals 0-11 are
    // "mineral_mineral01.png" to "12", ooparts 12-17 "mineral_ooparts01.png" to "06".
    static std::string resourcePicture(int id);
};
