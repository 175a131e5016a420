// The persisted settings, tutorial and first-run flags, the save-text keys and the reward clock.
#include "core/UtilImage.h"

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>


#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <cstdint>
#include <limits>

int isFirst = 0;
int isFirstHold = 0;

int gSound = 1;
int gBGM = 1;
int gVib = 1;
int gPROG = 1;
int gINI = 1;
int gSAKQUB = 1;
int gSAKCOIN = 1;
int gSAKPOP = 1;
int gTutoMap = 1;
int gTutoPalnet = 1;
int gTutoDrill = 1;
int gTutoRes = 1;
int gTutoShake = 1;
int gTutoHelp = 1;
int gTutoEnd = 1;

int64_t CTIME = 0;
int TIME_24 = 3600;
bool ISGONJI = false;
std::string GONJITXT;
bool ISADVIEW = true;
int ADSTAR = 10;

namespace {

// The title plate "labb_center_subject.png" is 320 wide with hazard stripes over its last 33 on
// each side: a title has the rest, less a little air.
constexpr float kPlateTitleWidth = 240;
constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
constexpr const char* kPlateTitleFont = kBoldFont;
// setPlateTitle starts each title at this size and steps down to kSmallestTitleSize, so a long
// title is tried at 25, 24 and so on to 16.
constexpr float kPlateTitleSize = 25;
constexpr float kSmallestTitleSize = 16;
// A button's caption keeps this far from each of its sides, and shrinks to no less than this
// share of its size.
constexpr float kButtonTitleMargin = 8;
// A caption asked for at 30 may go down to 18.
constexpr float kSmallestButtonTitle = 0.6f;
// A count in the digit strips is read down to this share of its scale; smaller, it goes by units.
constexpr float kSmallestCountShare = 0.6f;
// In pixels of drawn cell width. For a strip with cells 20 wide this alone would allow a scale of
// 8 / 20 = 0.4.
constexpr float kSmallestDigit = 8;
// Indexed by how many times writeCount has divided by 1000: K after one, M after two. The blank at
// index 0 stands for a whole number and is not drawn. The length of this text also limits the
// divisions, so a new unit needs only its letter added at the end.
constexpr char kCountUnits[] = " KMBTQ";
// Tag and z order of the letter inside the digit strip. writeCount uses it to remove the old
// letter and countShown to read the present one, so other children of a strip must not take it.
constexpr int kCountUnitTag = 1;

// Lowers a font size from `size` a point at a time, no lower than `smallest`, until `fits`;
// whole points, as the fonts are drawn at whole pixel sizes. False when even the smallest does not.
bool shrinkUntil(float size, float smallest, const std::function<void(float)>& setSize, const std::function<bool()>& fits) {
    // The smaller size is set before the counter steps down, so the label already has the size
    // that the next fits() measures. From 25 to 16 the loop tests 25 to 17 and the return below
    // tests 16. A size that starts at or below the smallest is measured and left unchanged.
    for (; size > smallest; size -= 1) {
        if (fits()) return true;
        setSize(size - 1);
    }
    return fits();
}

// The unit letter takes the colour the strip's digits have in the middle.
eng::Color3B countColour(const std::string& strip) {
    // The strip is recognised by a part of its picture name, so a folder in front or an ending
    // behind does not matter. A strip that matches none of the three gets a white letter.
    if (strip.find("coin_number") != std::string::npos) return {255, 214, 64};
    if (strip.find("star_number") != std::string::npos) return {255, 244, 160};
    if (strip.find("drill_number") != std::string::npos) return {190, 244, 255};
    return eng::colors::white;
}

// One list for both directions, so a switch can never be loaded and forgotten by the save.
const UtilImage::Switch kConf[] = {
    {"SOUND", &gSound},      {"BGM", &gBGM},           {"VIB", &gVib},           {"PROG", &gPROG},
    {"INI", &gINI},          {"SKQUB", &gSAKQUB},      {"SKCOIN", &gSAKCOIN},    {"SKPOP", &gSAKPOP},
    {"T_MAP", &gTutoMap},    {"T_PLANET", &gTutoPalnet}, {"T_DRILL", &gTutoDrill}, {"T_RES", &gTutoRes},
    {"T_SHAKE", &gTutoShake}, {"T_HELP", &gTutoHelp},  {"T_END", &gTutoEnd},
};

eng::SettingsStore& store() { return eng::Director::get().getSettings(); }

// Until the switches are read, what they hold are the defaults, not the player's choices.
bool confLoaded = false;

}  // namespace

void UtilImage::loadConf() {
    // Each entry points at its global switch, so this loop fills the gSound to gTutoEnd variables
    // directly.
    for (const Switch& entry : kConf) *entry.value = store().getIntegerForKey(entry.key, 1);
    // From here on saveConf is allowed to write, as the switches now hold what the store gave.
    confLoaded = true;
}

bool UtilImage::isConfLoaded() { return confLoaded; }

std::span<const UtilImage::Switch> UtilImage::switches() { return kConf; }

void UtilImage::resetConf() {
    for (const Switch& entry : kConf) *entry.value = 1;
    // Closes saveConf again until the next loadConf, so the ones set above stay in memory and do
    // not replace the stored choices.
    confLoaded = false;
}

bool UtilImage::saveConf() {
    if (!confLoaded) {
        // Writing the defaults now would put them over the choices the player made last time.
        eng::logLine("SAVE CONF refused: the settings were never read in this run; the stored ones are kept");
        return false;
    }
    int failed = 0;
    const char* first = nullptr;
    for (const Switch& entry : kConf) {
        // A key that fails is counted and the loop goes on, so one bad key does not cost the
        // player the others.
        if (store().setIntegerForKey(entry.key, *entry.value)) continue;
        // Remembers the first failing key for the log. It is set whenever failed is above 0, so
        // the log line below has a name to print.
        if (!first) first = entry.key;
        ++failed;
    }
    if (failed == 0) return true;
    // The 15 is written into the text and does not follow kConf; adding a switch means changing it
    // here too.
    eng::logLine("SAVE CONF failed: the settings store did not keep %d of 15 settings (first %s); they stay as set "
                 "until the next save",
                 failed, first);
    return false;
}

// A missing flag reads as 0, the state before the starting file has been used.
void UtilImage::loadFirst() { isFirst = store().getIntegerForKey("FIRST", 0); }

void UtilImage::loadFirstHold() { isFirstHold = store().getIntegerForKey("HOLD", 0); }

bool UtilImage::isRewardClock(int64_t seconds) { return seconds >= -kRewardClockLimit && seconds <= kRewardClockLimit; }

void UtilImage::loadCTIME() {
    CTIME = store().getInt64ForKey("CTIME", 0);
    // Checked before the test for 0, because 0 means never set: a value out of range is turned
    // into 0 here and then takes the same path as a first launch.
    if (!isRewardClock(CTIME)) {
        // Taken as damaged, as a record failing its check is: the free-star wait would overflow.
        eng::logLine("CTIME: the stored reward clock %lld is not a time; it starts again as never set",
                     static_cast<long long>(CTIME));
        CTIME = 0;
    }
    if (CTIME != 0) return;
    // With now at 1000000 and TIME_24 at 3600 this gives 996400, so the full wait has just passed.
    // It uses TIME_24 as it stands at this call; a later change of the wait does not move CTIME.
    CTIME = getSecondNow() - TIME_24;
    // Not stored, the next launch sets it again from its own now, which offers the reward just the same.
    saveCTIME();
}

bool UtilImage::saveCTIME() {
    if (store().setInt64ForKey("CTIME", CTIME)) return true;
    eng::logLine("CTIME: the settings store did not keep the reward clock %lld; it stays in memory for this run",
                 static_cast<long long>(CTIME));
    return false;
}

int64_t UtilImage::getSecondNow() { return eng::Director::get().getClock().wallSeconds(); }

// --- widgets -----------------------------------------------------------------------------

namespace {

// The common last step of the widget builders: it puts the finished widget under its parent, or
// only notes tag and z order on it when there is no parent. addChild takes z before tag, the
// reverse of the parameter order here, and since both are ints a mix-up would compile.
template <class T>
T* attach(eng::Node* parent, const eng::RefPtr<T>& w, int tag, int z) {
    if (parent) parent->addChild(w.get(), z, tag);
    else {
        w->setTag(tag);
        w->setLocalZOrder(z);
    }
    return w.get(); // the parent owns it from here
}

// The same text is a frame name in a sheet or a picture file of its own, depending on fromSheet.
eng::RefPtr<eng::Sprite> spriteFor(const std::string& picture, bool fromSheet) {
    return fromSheet ? eng::Sprite::createWithSpriteFrameName(picture) : eng::Sprite::create(picture);
}

eng::RefPtr<eng::Animation> frameAnimation(const std::string& base, int frames, float delay, int tag) {
    std::vector<std::string> names;
    char index[16];
    for (int i = 0; i < frames; ++i) {
        std::snprintf(index, sizeof index, "%02d", i);
        names.push_back(base + index + ".png");
    }
    auto anim = eng::Animation::create(std::move(names), delay, 1);
    // The cache key is the tag written as text, so two different animations built with one tag
    // share one key.
    eng::Director::get().getAnimationCache().addAnimation(anim.get(), std::to_string(tag));
    return anim;
}

eng::Sprite* runFrameAnimation(eng::Node* parent, const std::string& base, int tag, int z, int frames, float delay,
                               int loops, float x, float y, float scale, bool visible) {
    // Frame 00 is the sprite's own picture, so it has something to show before the action's first
    // step.
    auto sprite = eng::Sprite::createWithSpriteFrameName(base + "00.png");
    auto anim = frameAnimation(base, frames, delay, tag);
    // Held as a plain Action so that the repeat wrappers below can take its place in the same
    // variable.
    eng::RefPtr<eng::Action> play = eng::Animate::create(anim.get());
    // -1 repeats for ever; 0 and 1 both play the frames once, since "no times" would show nothing.
    if (loops < 0) play = eng::RepeatForever::create(play);
    else if (loops > 1) play = eng::Repeat::create(play, static_cast<unsigned>(loops));
    // Set after the wrapping, so the tag lands on the outermost action and finding it by tag
    // reaches the whole repeat. One number thus serves as sprite tag, action tag and animation
    // cache key.
    play->setTag(tag);
    sprite->setPosition(x, y);
    sprite->setVisible(visible);
    sprite->setScale(scale);
    sprite->runAction(play.get());
    return attach(parent, sprite, tag, z);
}

} // namespace

eng::ImageView* UtilImage::createUIImage(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                         bool visible, float x, float y, float rotation, float scale) {
    auto img = eng::ImageView::create(picture, fromSheet);
    img->setPosition(x, y);
    img->setRotation(rotation);
    img->setVisible(visible);
    img->setScale(scale);
    return attach(parent, img, tag, z);
}

eng::ImageView* UtilImage::createUIImage(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                         bool visible, float x, float y, eng::Vec2 anchor, float rotation, float scale) {
    eng::ImageView* img = createUIImage(parent, picture, fromSheet, tag, z, visible, x, y, rotation, scale);
    // Set after the position, which stays the same: the anchor decides which point of the picture
    // lies on x, y.
    img->setAnchorPoint(anchor);
    return img;
}

eng::Sprite* UtilImage::createUISprite(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                       bool visible, float x, float y, float rotation, float scale) {
    auto s = spriteFor(picture, fromSheet);
    s->setPosition(x, y);
    s->setRotation(rotation);
    s->setVisible(visible);
    s->setScale(scale);
    return attach(parent, s, tag, z);
}

eng::Scale9Sprite* UtilImage::createUI9Image(eng::Node* parent, const std::string& picture, bool fromSheet, int tag, int z,
                                             bool visible, float x, float y, float width, float height, float rotation) {
    auto s = eng::Scale9Sprite::create(picture, fromSheet);
    // The size is given outright as width and height, so this builder takes no scale.
    s->setPreferredSize({width, height});
    s->setPosition(x, y);
    s->setRotation(rotation);
    s->setVisible(visible);
    return attach(parent, s, tag, z);
}

eng::Sprite* UtilImage::createImage(eng::Node* parent, const std::string& picture, int tag, int z, float x, float y,
                                    float scale, bool visible) {
    // The added 0.0f selects the overload with a rotation, which does the building for both forms.
    return createImage(parent, picture, tag, z, x, y, scale, 0.0f, visible);
}

eng::Sprite* UtilImage::createImage(eng::Node* parent, const std::string& picture, int tag, int z, float x, float y,
                                    float scale, float rotation, bool visible) {
    auto s = eng::Sprite::create(picture);
    s->setPosition(x, y);
    s->setScale(scale);
    s->setRotation(rotation);
    s->setVisible(visible);
    return attach(parent, s, tag, z);
}

eng::Sprite* UtilImage::createImageByCache(eng::Node* parent, const std::string& picture, int tag, int z, float x, float y,
                                           float scale, bool visible) {
    auto s = eng::Sprite::createWithSpriteFrameName(picture);
    s->setPosition(x, y);
    s->setScale(scale);
    s->setVisible(visible);
    return attach(parent, s, tag, z);
}

eng::Sprite* UtilImage::addChildImageByCache(eng::Node* parent, const std::string& picture, int tag, int z, float x,
                                             float y, float scale, bool visible) {
    return createImageByCache(parent, picture, tag, z, x, y, scale, visible);
}

eng::RefPtr<eng::Sprite> UtilImage::getImageByCache(const std::string& picture) {
    // Unlike the builders above, this hands over the reference itself: the sprite has no parent,
    // tag or position yet, and it lives as long as the caller keeps the reference or adds it to a
    // node.
    return eng::Sprite::createWithSpriteFrameName(picture);
}

eng::Button* UtilImage::createUIButton(eng::Node* parent, const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, bool fromSheet, int tag, int z, float x, float y,
                                       float rotation) {
    auto b = eng::Button::create(normal, pressed, disabled, fromSheet);
    b->setPressedActionEnabled(true);
    b->setPosition(x, y);
    b->setRotation(rotation);
    return attach(parent, b, tag, z);
}

eng::Button* UtilImage::createUIButtonWithText(eng::Node* parent, const std::string& title, const std::string& font,
                                               float fontSize, const std::string& normal, const std::string& pressed,
                                               const std::string& disabled, bool fromSheet, int tag, int z, float x,
                                               float y, float rotation) {
    eng::Button* b = createUIButton(parent, normal, pressed, disabled, fromSheet, tag, z, x, y, rotation);
    // Text, font and size have to be on the button before the fitting below, which reads all three
    // back from it to measure.
    b->setTitleText(title);
    b->setTitleFontName(font);
    b->setTitleFontSize(fontSize);
    // A caption longer in one language than the button was drawn for is written smaller, inside
    // its rim, rather than across it.
    const float room = b->getContentSize().width - 2 * kButtonTitleMargin;
    // A button 200 wide leaves 200 - 16 = 184 for the caption. The result is not used: a caption
    // still too wide at the smallest size stays at that size and is not cut.
    shrinkUntil(fontSize, fontSize * kSmallestButtonTitle, [b](float size) { b->setTitleFontSize(size); },
                [b, room] {
                    return eng::Director::get().measureText(b->getTitleText(), b->getTitleFontName(), b->getTitleFontSize())
                               .width <= room;
                });
    return b;
}

void UtilImage::changeImageUIButton(eng::Button* button, const std::string& normal, const std::string& pressed,
                                    bool fromSheet) {
    // A null button is passed over, so the result of a lookup can be handed in directly. The
    // disabled picture is left as it was.
    if (!button) return;
    button->loadTextureNormal(normal, fromSheet);
    button->loadTexturePressed(pressed, fromSheet);
}

eng::Text* UtilImage::createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y) {
    auto t = eng::Text::create(text, font, size);
    // White is the default for every label built here; the overload with a colour replaces it
    // afterwards.
    t->setTextColor(eng::colors::white);
    t->setPosition(x, y);
    return attach(parent, t, tag, z);
}

eng::Text* UtilImage::createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y, eng::Vec2 anchor) {
    eng::Text* t = createUILabelTTF(parent, text, font, size, tag, z, x, y);
    t->setAnchorPoint(anchor);
    return t;
}

eng::Text* UtilImage::createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y, eng::Vec2 anchor, eng::Size area) {
    eng::Text* t = createUILabelTTF(parent, text, font, size, tag, z, x, y, anchor);
    // An area with both sides above 0 also changes how drawnTextSize measures the label: as
    // wrapped text in this width instead of one line. fitTextInArea relies on that.
    t->setTextAreaSize(area);
    t->setTextHorizontalAlignment(eng::TextHAlignment::Left);
    t->setTextVerticalAlignment(eng::TextVAlignment::Top);
    return t;
}

eng::Text* UtilImage::createUILabelTTF(eng::Node* parent, const std::string& text, const std::string& font, float size,
                                       int tag, int z, float x, float y, eng::Vec2 anchor, eng::Color3B color) {
    eng::Text* t = createUILabelTTF(parent, text, font, size, tag, z, x, y, anchor);
    t->setTextColor(color);
    return t;
}

eng::TextAtlas* UtilImage::createAtlas(eng::Node* parent, const std::string& text, const std::string& digits,
                                       int cellWidth, int cellHeight, int tag, int z, float x, float y, float scale) {
    // The '0' names the character of the strip's first cell, so '7' is taken from the eighth. The
    // unit letter of writeCount is a separate Text child, not a cell of the strip.
    auto a = eng::TextAtlas::create(text, digits, cellWidth, cellHeight, '0');
    a->setPosition(x, y);
    a->setScale(scale);
    return attach(parent, a, tag, z);
}

eng::TextAtlas* UtilImage::createAtlasInWidget(eng::Node* parent, const std::string& text, const std::string& digits,
                                               int cellWidth, int cellHeight, int tag, int z, float x, float y,
                                               float scale) {
    return createAtlas(parent, text, digits, cellWidth, cellHeight, tag, z, x, y, scale);
}

eng::TextAtlas* UtilImage::createAtlasInWidget(eng::Node* parent, const std::string& text, const std::string& digits,
                                               int cellWidth, int cellHeight, int tag, int z, float x, float y,
                                               float scale, eng::Vec2 anchor) {
    eng::TextAtlas* a = createAtlas(parent, text, digits, cellWidth, cellHeight, tag, z, x, y, scale);
    a->setAnchorPoint(anchor);
    return a;
}

eng::Layout* UtilImage::createLayout(eng::Node* group, int tag, int z, float x, float y, float width, float height,
                                     bool touchEnabled, bool visible) {
    auto l = eng::Layout::create();
    // With the anchor at 0, 0 the position is that of the layout's corner, not its middle, which
    // lets createShadeBoard cover the screen area from 0, 0.
    l->setAnchorPoint({0, 0});
    l->setPosition(x, y);
    l->setSize({width, height});
    // Children are cut off at width and height, so a picture placed partly outside shows only in
    // part.
    l->setClippingEnabled(true);
    l->setTouchEnabled(touchEnabled);
    l->setVisible(visible);
    return attach(group, l, tag, z);
}

// Passing null through lets getUIImage and getUISprite take a missing parent without a check of
// their own.
eng::Node* UtilImage::getChildByTag(const eng::Node* parent, int tag) { return parent ? parent->getChildByTag(tag) : nullptr; }

eng::ImageView* UtilImage::getUIImage(const eng::Node* parent, int tag) {
    // Null has three causes: no parent, no child with this tag, or a child of another type.
    // Callers must test the result before using it.
    return dynamic_cast<eng::ImageView*>(getChildByTag(parent, tag));
}

eng::Sprite* UtilImage::getUISprite(const eng::Node* parent, int tag) {
    return dynamic_cast<eng::Sprite*>(getChildByTag(parent, tag));
}

eng::Widget* UtilImage::getWidgetByTag(const eng::TouchGroup* group, int tag) { return group ? group->getWidgetByTag(tag) : nullptr; }

void UtilImage::removeWidgetByTag(eng::TouchGroup* group, int tag) {
    if (group) group->removeWidgetByTag(tag);
}

bool UtilImage::loadImageByPlist(const std::string& sheet) {
    // The name comes without its ending: "ui" loads ui.plist. Load a sheet before asking for its
    // frames by name, as createImageByCache and createAnimation do.
    return eng::Director::get().getSpriteFrameCache().addSpriteFramesWithFile(sheet + ".plist");
}

eng::Sprite* UtilImage::createAnimation(eng::Node* parent, const std::string& base, int tag, int z, int frames,
                                        float delay, int loops, float x, float y, float scale, bool visible) {
    // Shares runFrameAnimation with createUIAnimation, so a change there affects both.
    return runFrameAnimation(parent, base, tag, z, frames, delay, loops, x, y, scale, visible);
}

eng::Sprite* UtilImage::createUIAnimation(eng::Node* parent, const std::string& base, int tag, int z, int frames,
                                          float delay, int loops, float x, float y, float scale, bool visible) {
    return runFrameAnimation(parent, base, tag, z, frames, delay, loops, x, y, scale, visible);
}

std::string UtilImage::resourcePicture(int id) {
    char name[40];
    // Ids 0 to 11 are the minerals and are numbered from 1 in the file names: 0 gives
    // mineral_mineral01.png and 11 gives mineral_mineral12.png. From 12 on the count starts again,
    // so 12 gives mineral_ooparts01.png.
    if (id <= 11) std::snprintf(name, sizeof name, "mineral_mineral%02d.png", id + 1);
    else std::snprintf(name, sizeof name, "mineral_ooparts%02d.png", id - 11);
    return name;
}

eng::Layout* UtilImage::createShadeBoard(eng::Node* parent, int tag, uint8_t opacity) {
    // The tag is also the z order, so a board with a higher tag lies above one with a lower tag in
    // the same parent.
    eng::Layout* board = createLayout(parent, tag, tag, 0, 0, 960, 640, true, true);
    board->setBackGroundColorType(eng::Layout::Background::Solid);
    board->setBackGroundColor(eng::colors::black);
    // 0 leaves what is behind fully visible and 255 hides it in black.
    board->setBackGroundColorOpacity(opacity);
    return board;
}

void UtilImage::createBoardFrame(eng::Node* board, const std::string& title, const BoardFrame& f) {
    // The frame's place and size are fixed for all boards; tags, z orders and the places of plate
    // and title come from f. Those tags must differ from each other and from the board's other
    // children, or a lookup by tag may find the wrong one.
    createUI9Image(board, "labb_popup.png", true, f.frameTag, f.frameZ, true, 477, 292, 868, 556, 0);
    createUIImage(board, "labb_center_subject.png", true, f.subjectTag, f.subjectZ, true, f.subjectAt.x, f.subjectAt.y, 0, 1);
    // The label is created empty and then filled by setPlateTitle, so the first title is fitted in
    // the same way as any later one.
    setPlateTitle(createUILabelTTF(board, "", kPlateTitleFont, kPlateTitleSize, f.titleTag, f.titleZ, f.titleAt.x, f.titleAt.y),
                  title);
}

void UtilImage::setPlateTitle(eng::Text* title, const std::string& text) {
    // Back to full size first, because fitTextWidth starts from the present size and can only
    // shrink: without this a short title set after a long one would stay small.
    title->setFontSize(kPlateTitleSize);
    title->setString(text);
    fitTextWidth(title, kPlateTitleWidth, kSmallestTitleSize);
}

eng::Size UtilImage::drawnTextSize(const eng::Text* label) {
    const eng::Size area = label->getTextAreaSize();
    const eng::Director& d = eng::Director::get();
    // Wrapped text is measured over all its lines, so the height may come out larger than the
    // area's own; that is what fitTextInArea tests. If either side of the area is 0, the text
    // counts as unwrapped.
    if (area.width > 0 && area.height > 0)
        return d.measureWrappedText(label->getString(), label->getFontName(), label->getFontSize(), area.width);
    return d.measureText(label->getString(), label->getFontName(), label->getFontSize());
}

bool UtilImage::fitTextWidth(eng::Text* label, float width, float smallest) {
    // Starts from the label's present size, so repeated calls never make the text larger. On false
    // the label is left at the last size tried, still too wide.
    return shrinkUntil(label->getFontSize(), smallest, [label](float size) { label->setFontSize(size); },
                       [label, width] { return drawnTextSize(label).width <= width; });
}

void UtilImage::fitTextOrCut(eng::Text* label, float width, float smallest) {
    // Shrinking comes first, and text is lost only when the smallest size is still too wide.
    if (fitTextWidth(label, width, smallest)) return;
    // The text is kept apart from the label, so the dots are added afresh each round and do not
    // pile up: "Planet" becomes "Plane...", then "Plan...". If nothing fits, the label ends as the
    // dots alone.
    std::string text = label->getString();
    while (!text.empty()) {
        // Back to the start of the last character, never into the middle of one.
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        // A Hangul syllable is three bytes in UTF-8, so the text gets shorter by 3 for it and by 1
        // for an ASCII letter.
        text.resize(cut);
        label->setString(text + "...");
        if (drawnTextSize(label).width <= width) return;
    }
}

bool UtilImage::fitTextInArea(eng::Text* label, float smallest) {
    // Only the height is tested, as wrapping takes care of the width. The label needs a text area:
    // with a height of 0 no visible text fits, and it would end at the smallest size.
    const float height = label->getTextAreaSize().height;
    return shrinkUntil(label->getFontSize(), smallest, [label](float size) { label->setFontSize(size); },
                       [label, height] { return drawnTextSize(label).height <= height; });
}

void UtilImage::fitNumber(eng::Node* number, float width, float scale) {
    const float natural = number->getContentSize().width;
    // The scale is worked out from the unscaled width, so calling again does not shrink it
    // further. A number 200 wide at scale 1 in a room of 150 gets 0.75. A width of 0 keeps the
    // asked scale and avoids dividing by 0.
    number->setScale(natural * scale > width && natural > 0 ? width / natural : scale);
}

void UtilImage::writeCount(eng::TextAtlas* number, int64_t value, float width, float scale) {
    // The old letter goes first: otherwise a strip that showed 12K would keep the K when it is
    // given 950.
    number->removeChildByTag(kCountUnitTag);
    // The cell width sets the smallest readable scale. At an asked scale of 1, cells 20 wide give
    // the larger of 0.6 and 0.4, so 0.6; cells 10 wide give the larger of 0.6 and 0.8, so 0.8. The
    // outer min keeps this limit from exceeding the asked scale.
    const float cell = static_cast<float>(number->getItemWidth());
    // Smaller than its own share of the scale, or than a few pixels a digit, it cannot be read.
    const float smallest = std::min(scale, std::max(scale * kSmallestCountShare, kSmallestDigit / cell));
    std::string digits = std::to_string(value);
    // Whole, or in the first unit whose digits and letter can be read in the room.
    int unit = 0;
    // Example with cells 20 wide, smallest scale 0.6 and a room of 65: 1234567 needs 7 * 12 = 84,
    // too much; 1234 with its K needs 5 * 12 = 60 and is taken. Values below 1000, negative ones
    // included, are not divided, nor is anything after the last letter.
    while (unit + 1 < static_cast<int>(std::strlen(kCountUnits)) &&
           cell * static_cast<float>(digits.size() + (unit > 0 ? 1 : 0)) * smallest > width && value >= 1000) {
        // Whole division drops the rest, so 1999 becomes 1K and a positive count is not shown as
        // more than it is.
        value /= 1000;
        digits = std::to_string(value);
        ++unit;
    }
    // Written before the letter is placed, as the letter's position is taken from the width of
    // these digits.
    number->setString(digits);
    if (unit > 0) {
        // The letter stands in the cell after the digits, as tall as they are, in their colour.
        const float height = static_cast<float>(number->getItemHeight());
        eng::Text* letter = createUILabelTTF(number, std::string(1, kCountUnits[unit]), kBoldFont, height * 0.8f,
                                             kCountUnitTag, kCountUnitTag, number->getContentSize().width + cell / 2,
                                             height / 2);
        letter->setTextColor(countColour(number->getCharMap()));
        // The strip's size is widened by the letter's cell, so that fitNumber counts the letter in
        // the width. This has to follow the placing of the letter, which uses the width without
        // it.
        number->setContentSize({number->getContentSize().width + cell, height});
    }
    // Last, once digits and letter are in place. It may go below the readable limit when a number
    // that cannot be divided further is still too wide.
    fitNumber(number, width, scale);
}

std::string UtilImage::countShown(const eng::TextAtlas* number) {
    std::string shown = number->getString();
    // Without a unit letter the cast gives null and the digits are returned alone; with one the
    // result is, for example, "1234K".
    if (const auto* letter = dynamic_cast<const eng::Text*>(number->getChildByTag(kCountUnitTag))) shown += letter->getString();
    return shown;
}

eng::Layout* UtilImage::createCornerClose(eng::Node* owner, int groupTag, int buttonTag) {
    auto group = eng::TouchGroup::create();
    // Both tags double as z orders. The owner holds the group from here, so it outlives the local
    // reference.
    owner->addChild(group, groupTag, groupTag);
    // The 46 by 46 square reaches from 870.5, 590 to 916.5, 636, within the 960 by 640 of a shade
    // board.
    eng::Layout* close = createLayout(group.get(), buttonTag, buttonTag, 870.5f, 590, 46, 46, true, true);
    // 23, 23 is the middle of the square. The layout, not this picture, is made touchable, and it
    // is what the caller gets back.
    createUIImage(close, "game_ui_exit.png", true, 1, 1, true, 23, 23, 0, 1);
    return close;
}
