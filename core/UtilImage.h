// The widget factory: every screen builds its pictures, buttons, labels, number strips, layouts
// and frame animations here, each described by name, and finds them again by tag.
#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <cstdint>
#include <optional>
#include <string>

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

// Every description names only what differs from the usual widget: a sheet frame, shown, upright,
// at its natural size, centred on its position, and drawn at the z-order of its tag (screens give
// most widgets one number for both). Positions are the anchor point's place in the parent.
namespace UtilImage {

// A picture: an image widget (createUIImage) or a plain sprite (createUISprite and the sprite
// forms below).
struct Picture {
    std::string picture;
    bool fromSheet = true;
    int tag = 0;
    std::optional<int> z;
    bool visible = true;
    eng::Vec2 at;
    eng::Vec2 anchor{0.5f, 0.5f};
    float rotation = 0;
    float scale = 1;
};
eng::ImageView* createUIImage(eng::Node* parent, const Picture& p);
eng::Sprite* createUISprite(eng::Node* parent, const Picture& p);
// Sprites whose source the name says, whatever `fromSheet` holds: createImage the picture file,
// the other two the sheet frame.
eng::Sprite* createImage(eng::Node* parent, Picture p);
eng::Sprite* createImageByCache(eng::Node* parent, Picture p);
eng::Sprite* addChildImageByCache(eng::Node* parent, Picture p);
eng::RefPtr<eng::Sprite> getImageByCache(const std::string& picture);

// A nine-slice picture stretched to `size`.
struct Patch {
    std::string picture;
    bool fromSheet = true;
    int tag = 0;
    std::optional<int> z;
    bool visible = true;
    eng::Vec2 at;
    eng::Size size;
    float rotation = 0;
};
eng::Scale9Sprite* createUI9Image(eng::Node* parent, const Patch& p);

// A button's pictures for its three states; an empty one shows the normal picture.
struct ButtonLook {
    std::string normal;
    std::string pressed;
    std::string disabled;
    bool fromSheet = true;
    int tag = 0;
    std::optional<int> z;
    eng::Vec2 at;
    float rotation = 0;
};
// The title written on a button.
struct Caption {
    std::string text;
    std::string font;
    float size = 0;
};
// Shrinks a little while pressed.
eng::Button* createUIButton(eng::Node* parent, const ButtonLook& look);
eng::Button* createUIButtonWithText(eng::Node* parent, const Caption& caption, const ButtonLook& look);
void changeImageUIButton(eng::Button* button, const std::string& normal, const std::string& pressed, bool fromSheet);

// Text of the font file and size, white unless `colour` says otherwise; with an `area` it is
// wrapped inside it, aligned left and top.
struct Label {
    std::string text;
    std::string font;
    float size = 0;
    int tag = 0;
    std::optional<int> z;
    eng::Vec2 at;
    eng::Vec2 anchor{0.5f, 0.5f};
    eng::Size area;
    eng::Color3B colour{255, 255, 255};
};
eng::Text* createUILabelTTF(eng::Node* parent, const Label& l);

// A number label from a digit strip whose first cell is "0".
struct Number {
    std::string text;
    std::string digits;
    int cellWidth = 0;
    int cellHeight = 0;
    int tag = 0;
    std::optional<int> z;
    eng::Vec2 at;
    float scale = 1;
    eng::Vec2 anchor{0.5f, 0.5f};
};
eng::TextAtlas* createAtlas(eng::Node* parent, const Number& n);
eng::TextAtlas* createAtlasInWidget(eng::Node* parent, const Number& n);

// A clipping layout, anchored at its bottom-left corner; the whole screen unless sized.
struct Area {
    int tag = 0;
    std::optional<int> z;
    eng::Vec2 at;
    eng::Size size{960, 640};
    bool touchEnabled = false;
    bool visible = true;
};
eng::Layout* createLayout(eng::Node* group, const Area& a);

eng::Node* getChildByTag(const eng::Node* parent, int tag);
eng::ImageView* getUIImage(const eng::Node* parent, int tag);
eng::Sprite* getUISprite(const eng::Node* parent, int tag);
eng::Widget* getWidgetByTag(const eng::TouchGroup* group, int tag);
void removeWidgetByTag(eng::TouchGroup* group, int tag);
// Loads NAME.plist with its picture NAME.png.
bool loadImageByPlist(const std::string& sheet);
// Frames base + "00.png", "01.png", ... played with `delay` each; `loops` -1 repeats for ever.
// The animation is also kept in the animation cache under the tag as decimal text, and the
// running action carries the tag.
struct Frames {
    std::string base;
    int tag = 0;
    std::optional<int> z;
    int frames = 0;
    float delay = 0;
    int loops = -1;
    eng::Vec2 at;
    float scale = 1;
    bool visible = true;
};
eng::Sprite* createAnimation(eng::Node* parent, const Frames& f);
eng::Sprite* createUIAnimation(eng::Node* parent, const Frames& f);

// The image path prefix: empty, so file names are used unchanged.
inline std::string getImagePath() { return {}; }

// What every pop-up opens with: a full-screen layout that takes every touch (nothing
// underneath can be touched while it is up) over a black shade of `opacity`.
eng::Layout* createShadeBoard(eng::Node* parent, int tag, uint8_t opacity);
// The big board the centre's screens and the shops share: its frame (868 x 556), the title
// plate on its top edge and the title on the plate, each at its own tag and z-order.
struct BoardFrame {
    int frameTag, frameZ;
    int subjectTag, subjectZ;
    int titleTag, titleZ;
    eng::Vec2 subjectAt{477, 531};
    eng::Vec2 titleAt{477, 531};
};
void createBoardFrame(eng::Node* board, const std::string& title, const BoardFrame& frame);
// Writes a title on the title plate, its size made to fit between the plate's striped ends.
void setPlateTitle(eng::Text* title, const std::string& text);

// Text and numbers made to fit the room a screen gives them by their size, never by moving
// them: a text's font shrinks, no smaller than `smallest`, until its widest line is at most
// `width` (false when even that is too wide); a text in an area shrinks until its wrapped
// lines fit the area; a number strip is scaled down from `scale` until it is at most `width`.
bool fitTextWidth(eng::Text* label, float width, float smallest);
bool fitTextInArea(eng::Text* label, float smallest);
// As fitTextWidth, and where even the smallest size is too wide, the text is cut short with "...".
void fitTextOrCut(eng::Text* label, float width, float smallest);
void fitNumber(eng::Node* number, float width, float scale);
// Writes `value` on a number strip in `width`: whole while it can be read there at no less
// than 60 % of `scale` (and 8 pixels a digit); beyond that in thousands, millions, ... with the unit's letter (K, M,
// B, T, Q) written after its digits, as many digits as can still be read.
void writeCount(eng::TextAtlas* number, int64_t value, float width, float scale);
// What writeCount left on a strip, as the player reads it: its digits, then the unit's letter.
std::string countShown(const eng::TextAtlas* number);
// The size a label's text takes as drawn: wrapped to its area's width when it has one.
eng::Size drawnTextSize(const eng::Text* label);
// The pop-ups' close button at the top right, in a touch group of its own at `groupTag` on
// `owner`, so it stays touchable above the board.
eng::Layout* createCornerClose(eng::Node* owner, int groupTag, int buttonTag);
// The picture of resource `id` as the panels, lists and shops show it: minerals 0-11 are
// "mineral_mineral01.png" to "12", ooparts 12-17 "mineral_ooparts01.png" to "06".
std::string resourcePicture(int id);

}  // namespace UtilImage
