// The widget factory: each description made into its widget and added to its parent.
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
#include <optional>
#include <utility>
#include <vector>

namespace {

// The title plate "labb_center_subject.png" is 320 wide with hazard stripes over its last 33 on
// each side: a title has the rest, less a little air.
constexpr float kPlateTitleWidth = 240;
constexpr const char* kBoldFont = "fonts/NanumGothicExtraBold.ttf";
constexpr const char* kPlateTitleFont = kBoldFont;
constexpr float kPlateTitleSize = 25;
constexpr float kSmallestTitleSize = 16;
// A button's caption keeps this far from each of its sides, and shrinks to no less than this
// share of its size.
constexpr float kButtonTitleMargin = 8;
constexpr float kSmallestButtonTitle = 0.6f;
// A count in the digit strips is read down to this share of its scale; smaller, it goes by units.
constexpr float kSmallestCountShare = 0.6f;
constexpr float kSmallestDigit = 8;
constexpr char kCountUnits[] = " KMBTQ";
constexpr int kCountUnitTag = 1;

// Lowers a font size from `size` a point at a time, no lower than `smallest`, until `fits`;
// whole points, as the fonts are drawn at whole pixel sizes. False when even the smallest does not.
bool shrinkUntil(float size, float smallest, const std::function<void(float)>& setSize, const std::function<bool()>& fits) {
    for (; size > smallest; size -= 1) {
        if (fits()) return true;
        setSize(size - 1);
    }
    return fits();
}

// The unit letter takes the colour the strip's digits have in the middle.
eng::Color3B countColour(const std::string& strip) {
    if (strip.find("coin_number") != std::string::npos) return {255, 214, 64};
    if (strip.find("star_number") != std::string::npos) return {255, 244, 160};
    if (strip.find("drill_number") != std::string::npos) return {190, 244, 255};
    return eng::colors::white;
}

template <class T>
T* attach(eng::Node* parent, const eng::RefPtr<T>& w, int tag, std::optional<int> z) {
    if (parent) parent->addChild(w.get(), z.value_or(tag), tag);
    else {
        w->setTag(tag);
        w->setLocalZOrder(z.value_or(tag));
    }
    return w.get(); // the parent owns it from here
}

template <class T>
void place(T& w, eng::Vec2 at, eng::Vec2 anchor) {
    w.setPosition(at.x, at.y);
    w.setAnchorPoint(anchor);
}

template <class T>
T* showPicture(eng::Node* parent, const eng::RefPtr<T>& w, const UtilImage::Picture& p) {
    place(*w, p.at, p.anchor);
    w->setRotation(p.rotation);
    w->setVisible(p.visible);
    w->setScale(p.scale);
    return attach(parent, w, p.tag, p.z);
}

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
    eng::Director::get().getAnimationCache().addAnimation(anim.get(), std::to_string(tag));
    return anim;
}

eng::Sprite* runFrameAnimation(eng::Node* parent, const UtilImage::Frames& f) {
    auto sprite = eng::Sprite::createWithSpriteFrameName(f.base + "00.png");
    auto anim = frameAnimation(f.base, f.frames, f.delay, f.tag);
    eng::RefPtr<eng::Action> play = eng::Animate::create(anim.get());
    // -1 repeats for ever; 0 and 1 both play the frames once, since "no times" would show nothing.
    if (f.loops < 0) play = eng::RepeatForever::create(play);
    else if (f.loops > 1) play = eng::Repeat::create(play, static_cast<unsigned>(f.loops));
    play->setTag(f.tag);
    sprite->setPosition(f.at.x, f.at.y);
    sprite->setVisible(f.visible);
    sprite->setScale(f.scale);
    sprite->runAction(play.get());
    return attach(parent, sprite, f.tag, f.z);
}

} // namespace

eng::ImageView* UtilImage::createUIImage(eng::Node* parent, const Picture& p) {
    return showPicture(parent, eng::ImageView::create(p.picture, p.fromSheet), p);
}

eng::Sprite* UtilImage::createUISprite(eng::Node* parent, const Picture& p) {
    return showPicture(parent, spriteFor(p.picture, p.fromSheet), p);
}

eng::Sprite* UtilImage::createImage(eng::Node* parent, Picture p) {
    p.fromSheet = false;
    return createUISprite(parent, p);
}

eng::Sprite* UtilImage::createImageByCache(eng::Node* parent, Picture p) {
    p.fromSheet = true;
    return createUISprite(parent, p);
}

eng::Sprite* UtilImage::addChildImageByCache(eng::Node* parent, Picture p) {
    return createImageByCache(parent, std::move(p));
}

eng::Scale9Sprite* UtilImage::createUI9Image(eng::Node* parent, const Patch& p) {
    auto s = eng::Scale9Sprite::create(p.picture, p.fromSheet);
    s->setPreferredSize(p.size);
    s->setPosition(p.at.x, p.at.y);
    s->setRotation(p.rotation);
    s->setVisible(p.visible);
    return attach(parent, s, p.tag, p.z);
}

eng::RefPtr<eng::Sprite> UtilImage::getImageByCache(const std::string& picture) {
    return eng::Sprite::createWithSpriteFrameName(picture);
}

eng::Button* UtilImage::createUIButton(eng::Node* parent, const ButtonLook& look) {
    auto b = eng::Button::create(look.normal, look.pressed, look.disabled, look.fromSheet);
    b->setPressedActionEnabled(true);
    b->setPosition(look.at.x, look.at.y);
    b->setRotation(look.rotation);
    return attach(parent, b, look.tag, look.z);
}

eng::Button* UtilImage::createUIButtonWithText(eng::Node* parent, const Caption& caption, const ButtonLook& look) {
    eng::Button* b = createUIButton(parent, look);
    b->setTitleText(caption.text);
    b->setTitleFontName(caption.font);
    b->setTitleFontSize(caption.size);
    // A caption longer in one language than the button was drawn for is written smaller, inside
    // its rim, rather than across it.
    const float room = b->getContentSize().width - 2 * kButtonTitleMargin;
    shrinkUntil(caption.size, caption.size * kSmallestButtonTitle, [b](float size) { b->setTitleFontSize(size); },
                [b, room] {
                    return eng::Director::get().measureText(b->getTitleText(), b->getTitleFontName(), b->getTitleFontSize())
                               .width <= room;
                });
    return b;
}

void UtilImage::changeImageUIButton(eng::Button* button, const std::string& normal, const std::string& pressed,
                                    bool fromSheet) {
    if (!button) return;
    button->loadTextureNormal(normal, fromSheet);
    button->loadTexturePressed(pressed, fromSheet);
}

eng::Text* UtilImage::createUILabelTTF(eng::Node* parent, const Label& l) {
    auto t = eng::Text::create(l.text, l.font, l.size);
    t->setTextColor(l.colour);
    place(*t, l.at, l.anchor);
    // Without an area the text keeps to one line per line break, as wide as it is.
    if (l.area.width > 0 || l.area.height > 0) {
        t->setTextAreaSize(l.area);
        t->setTextHorizontalAlignment(eng::TextHAlignment::Left);
        t->setTextVerticalAlignment(eng::TextVAlignment::Top);
    }
    return attach(parent, t, l.tag, l.z);
}

eng::TextAtlas* UtilImage::createAtlas(eng::Node* parent, const Number& n) {
    auto a = eng::TextAtlas::create(n.text, n.digits, n.cellWidth, n.cellHeight, '0');
    place(*a, n.at, n.anchor);
    a->setScale(n.scale);
    return attach(parent, a, n.tag, n.z);
}

eng::TextAtlas* UtilImage::createAtlasInWidget(eng::Node* parent, const Number& n) { return createAtlas(parent, n); }

eng::Layout* UtilImage::createLayout(eng::Node* group, const Area& a) {
    auto l = eng::Layout::create();
    place(*l, a.at, {0, 0});
    l->setSize(a.size);
    l->setClippingEnabled(true);
    l->setTouchEnabled(a.touchEnabled);
    l->setVisible(a.visible);
    return attach(group, l, a.tag, a.z);
}

eng::Node* UtilImage::getChildByTag(const eng::Node* parent, int tag) { return parent ? parent->getChildByTag(tag) : nullptr; }

eng::ImageView* UtilImage::getUIImage(const eng::Node* parent, int tag) {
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
    return eng::Director::get().getSpriteFrameCache().addSpriteFramesWithFile(sheet + ".plist");
}

eng::Sprite* UtilImage::createAnimation(eng::Node* parent, const Frames& f) { return runFrameAnimation(parent, f); }

eng::Sprite* UtilImage::createUIAnimation(eng::Node* parent, const Frames& f) { return runFrameAnimation(parent, f); }

std::string UtilImage::resourcePicture(int id) {
    char name[40];
    if (id <= 11) std::snprintf(name, sizeof name, "mineral_mineral%02d.png", id + 1);
    else std::snprintf(name, sizeof name, "mineral_ooparts%02d.png", id - 11);
    return name;
}

eng::Layout* UtilImage::createShadeBoard(eng::Node* parent, int tag, uint8_t opacity) {
    eng::Layout* board = createLayout(parent, {.tag = tag, .touchEnabled = true});
    board->setBackGroundColorType(eng::Layout::Background::Solid);
    board->setBackGroundColor(eng::colors::black);
    board->setBackGroundColorOpacity(opacity);
    return board;
}

void UtilImage::createBoardFrame(eng::Node* board, const std::string& title, const BoardFrame& f) {
    createUI9Image(board,
                   {.picture = "labb_popup.png", .tag = f.frameTag, .z = f.frameZ, .at = {477, 292}, .size = {868, 556}});
    createUIImage(board, {.picture = "labb_center_subject.png", .tag = f.subjectTag, .z = f.subjectZ, .at = f.subjectAt});
    setPlateTitle(createUILabelTTF(board, {.font = kPlateTitleFont, .size = kPlateTitleSize, .tag = f.titleTag,
                                           .z = f.titleZ, .at = f.titleAt}),
                  title);
}

void UtilImage::setPlateTitle(eng::Text* title, const std::string& text) {
    title->setFontSize(kPlateTitleSize);
    title->setString(text);
    fitTextWidth(title, kPlateTitleWidth, kSmallestTitleSize);
}

eng::Size UtilImage::drawnTextSize(const eng::Text* label) {
    const eng::Size area = label->getTextAreaSize();
    const eng::Director& d = eng::Director::get();
    if (area.width > 0 && area.height > 0)
        return d.measureWrappedText(label->getString(), label->getFontName(), label->getFontSize(), area.width);
    return d.measureText(label->getString(), label->getFontName(), label->getFontSize());
}

bool UtilImage::fitTextWidth(eng::Text* label, float width, float smallest) {
    return shrinkUntil(label->getFontSize(), smallest, [label](float size) { label->setFontSize(size); },
                       [label, width] { return drawnTextSize(label).width <= width; });
}

void UtilImage::fitTextOrCut(eng::Text* label, float width, float smallest) {
    if (fitTextWidth(label, width, smallest)) return;
    std::string text = label->getString();
    while (!text.empty()) {
        // Back to the start of the last character, never into the middle of one.
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        label->setString(text + "...");
        if (drawnTextSize(label).width <= width) return;
    }
}

bool UtilImage::fitTextInArea(eng::Text* label, float smallest) {
    const float height = label->getTextAreaSize().height;
    return shrinkUntil(label->getFontSize(), smallest, [label](float size) { label->setFontSize(size); },
                       [label, height] { return drawnTextSize(label).height <= height; });
}

void UtilImage::fitNumber(eng::Node* number, float width, float scale) {
    const float natural = number->getContentSize().width;
    number->setScale(natural * scale > width && natural > 0 ? width / natural : scale);
}

void UtilImage::writeCount(eng::TextAtlas* number, int64_t value, float width, float scale) {
    number->removeChildByTag(kCountUnitTag);
    const float cell = static_cast<float>(number->getItemWidth());
    // Smaller than its own share of the scale, or than a few pixels a digit, it cannot be read.
    const float smallest = std::min(scale, std::max(scale * kSmallestCountShare, kSmallestDigit / cell));
    std::string digits = std::to_string(value);
    // Whole, or in the first unit whose digits and letter can be read in the room.
    int unit = 0;
    while (unit + 1 < static_cast<int>(std::strlen(kCountUnits)) &&
           cell * static_cast<float>(digits.size() + (unit > 0 ? 1 : 0)) * smallest > width && value >= 1000) {
        value /= 1000;
        digits = std::to_string(value);
        ++unit;
    }
    number->setString(digits);
    if (unit > 0) {
        // The letter stands in the cell after the digits, as tall as they are, in their colour.
        const float height = static_cast<float>(number->getItemHeight());
        eng::Text* letter = createUILabelTTF(number, {.text = std::string(1, kCountUnits[unit]),
                                                      .font = kBoldFont,
                                                      .size = height * 0.8f,
                                                      .tag = kCountUnitTag,
                                                      .at = {number->getContentSize().width + cell / 2, height / 2}});
        letter->setTextColor(countColour(number->getCharMap()));
        number->setContentSize({number->getContentSize().width + cell, height});
    }
    fitNumber(number, width, scale);
}

std::string UtilImage::countShown(const eng::TextAtlas* number) {
    std::string shown = number->getString();
    if (const auto* letter = dynamic_cast<const eng::Text*>(number->getChildByTag(kCountUnitTag))) shown += letter->getString();
    return shown;
}

eng::Layout* UtilImage::createCornerClose(eng::Node* owner, int groupTag, int buttonTag) {
    auto group = eng::TouchGroup::create();
    owner->addChild(group, groupTag, groupTag);
    eng::Layout* close =
        createLayout(group.get(), {.tag = buttonTag, .at = {870.5f, 590}, .size = {46, 46}, .touchEnabled = true});
    createUIImage(close, {.picture = "game_ui_exit.png", .tag = 1, .at = {23, 23}});
    return close;
}
