// The widget factory: tag before z-order, sheet or file pictures, and numbered frame animations.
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

#include <gtest/gtest.h>

#include <functional>

using namespace eng;

namespace {

// Checks the widget factory by building widgets under a live parent and reading their properties
// back. The fixture runs a scene with a touch group in it, and the tests hand the group or the
// scene to a create call that takes a description and returns the new node. One test names nearly
// every property and also looks widgets up and removes them by tag. Another steps the director
// frame by frame to see when animations end, and the last leaves properties out to pin down their
// defaults.
struct WidgetFactory : ::testing::Test {
    Director director;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<TouchGroup> group = TouchGroup::create();
    void SetUp() override {
        director.runWithScene(scene);
        scene->addChild(group);
    }
};

TEST_F(WidgetFactory, EveryCreateTakesTagThenZAndLandsInItsParent) {
    // Tag and z-order differ in each description here, so a factory that swapped the two would
    // fail. With equal numbers the mix-up would pass unseen.
    ImageView* img = UtilImage::createUIImage(group.get(), {.picture = "a.png", .fromSheet = false, .tag = 12, .z = 7,
                                                            .visible = false, .at = {30, 40}, .rotation = 90,
                                                            .scale = 2});
    EXPECT_EQ(img->getParent(), group.get());
    EXPECT_EQ(img->getTag(), 12);
    EXPECT_EQ(img->getLocalZOrder(), 7);
    EXPECT_FALSE(img->isVisible());
    EXPECT_EQ(img->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(img->getRotation(), 90);
    EXPECT_FLOAT_EQ(img->getScale(), 2);
    // The lookup must give back the very same object, not merely one with equal properties.
    EXPECT_EQ(UtilImage::getUIImage(group.get(), 12), img);

    // A button with text takes two descriptions, the title's first and then the pictures' and
    // placement's. The second does not name a source, so the pictures must come from the sheet.
    Button* b = UtilImage::createUIButtonWithText(
        group.get(), {.text = "OK", .font = "fonts/NanumGothic.ttf", .size = 20},
        {.normal = "n.png", .pressed = "p.png", .disabled = "d.png", .tag = 5, .z = 6, .at = {100, 200}});
    EXPECT_EQ(b->getTag(), 5);
    EXPECT_EQ(b->getLocalZOrder(), 6);
    EXPECT_TRUE(b->isFromSheet());
    EXPECT_EQ(b->getTitleText(), "OK");
    EXPECT_EQ(UtilImage::getWidgetByTag(group.get(), 5), b);
    // After the removal b is not read again; only the lookup by tag is asked, and it must answer
    // null.
    UtilImage::removeWidgetByTag(group.get(), 5);
    EXPECT_EQ(UtilImage::getWidgetByTag(group.get(), 5), nullptr);

    // Colour and alignment are left out: the label must come out white and left-aligned even with
    // a text area set.
    Text* t = UtilImage::createUILabelTTF(group.get(), {.text = "hi", .font = "fonts/NanumGothic.ttf", .size = 18,
                                                        .tag = 8, .z = 9, .at = {1, 2}, .anchor = {0, 1},
                                                        .area = {200, 50}});
    EXPECT_EQ(t->getColor(), colors::white);
    EXPECT_EQ(t->getTextAreaSize(), Size(200, 50));
    EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::Left);

    // The description gives no first character, so the strip of digits must be taken to start at
    // '0'.
    TextAtlas* a = UtilImage::createAtlasInWidget(group.get(), {.text = "120", .digits = "num.png", .cellWidth = 20,
                                                                .cellHeight = 30, .tag = 3, .z = 4, .at = {5, 6},
                                                                .anchor = {1, 0.5f}});
    EXPECT_EQ(a->getStartChar(), '0');
    EXPECT_EQ(a->getAnchorPoint(), Vec2(1, 0.5f));

    // Clipping is not asked for here, yet a layout must have it on.
    Layout* l = UtilImage::createLayout(group.get(), {.tag = 40, .z = 41, .at = {10, 20}, .size = {300, 100},
                                                      .touchEnabled = true});
    EXPECT_TRUE(l->isClippingEnabled());
    EXPECT_TRUE(l->isTouchEnabled());
    EXPECT_EQ(l->getContentSize(), Size(300, 100));
}

TEST_F(WidgetFactory, FrameAnimationsUseNumberedSheetFramesAndAreCachedByTag) {
    struct Case { int loops; double seconds; bool runningAfter; };
    // One loop is 4 frames of 0.1 s, so 0.4 s. A single loop is over by 1.0 s; three take 1.2 s,
    // so they still run at 0.9 s and have ended by 1.3 s. With -1 the animation repeats without
    // end and still runs after 10 s.
    for (const Case c : {Case{-1, 10.0, true}, Case{1, 1.0, false}, Case{3, 0.9, true}, Case{3, 1.3, false}}) {
        Sprite* s = UtilImage::createAnimation(scene.get(), {.base = "labb_active", .tag = 77, .z = 3, .frames = 4,
                                                             .delay = 0.1f, .loops = c.loops, .at = {10, 10}});
        // Frame numbers have two digits and start at 00, so four frames end at 03.
        EXPECT_EQ(s->getPictureName(), "labb_active00.png");
        ASSERT_NE(s->getActionByTag(77), nullptr) << "the running action carries the tag";
        // The cache key is the tag written as decimal text.
        Animation* cached = director.getAnimationCache().getAnimation("77");
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->frames().back(), "labb_active03.png");
        // Sixty steps count as one second: 0.9 s is 54 steps and 1.3 s is 78.
        for (int i = 0; i < static_cast<int>(c.seconds * 60); ++i) director.stepFrame();
        EXPECT_EQ(s->getActionByTag(77) != nullptr, c.runningAfter) << "loops " << c.loops;
        // Every pass uses tag 77 again, so the sprite leaves the scene first, in the first pass
        // with its action still running.
        s->removeFromParent();
    }
}

// A description names only what differs; every kind of widget then comes out as the screens
// usually want it, drawn at its tag's z-order.
TEST_F(WidgetFactory, WhatADescriptionLeavesOutIsTheUsualWidget) {
    struct Case {
        const char* kind;
        // Returning Node* lets factories with different widget types share one table, as each
        // result converts to the base class.
        std::function<Node*(Node*)> create;
    };
    // Layouts are not in this table because their anchor default is the corner, not the middle;
    // they are checked at the end.
    const Case cases[] = {
        {"image", [](Node* p) { return UtilImage::createUIImage(p, {.picture = "a.png", .tag = 21}); }},
        {"sprite", [](Node* p) { return UtilImage::createUISprite(p, {.picture = "a.png", .tag = 21}); }},
        {"file sprite", [](Node* p) { return UtilImage::createImage(p, {.picture = "a.png", .tag = 21}); }},
        {"nine-slice", [](Node* p) { return UtilImage::createUI9Image(p, {.picture = "a.png", .tag = 21, .size = {9, 9}}); }},
        {"button", [](Node* p) { return UtilImage::createUIButton(p, {.normal = "a.png", .tag = 21}); }},
        {"label", [](Node* p) { return UtilImage::createUILabelTTF(p, {.text = "a", .font = "f.ttf", .size = 9, .tag = 21}); }},
        {"number", [](Node* p) {
             return UtilImage::createAtlas(p, {.text = "1", .digits = "n.png", .cellWidth = 9, .cellHeight = 9, .tag = 21});
         }},
        {"animation", [](Node* p) { return UtilImage::createAnimation(p, {.base = "a", .tag = 21, .frames = 2}); }},
    };
    for (const Case& c : cases) {
        Node* n = c.create(group.get());
        EXPECT_EQ(n->getParent(), group.get()) << c.kind;
        EXPECT_EQ(n->getTag(), 21) << c.kind;
        // Tag 21 is not zero, so a z-order that merely stayed at zero would fail here.
        EXPECT_EQ(n->getLocalZOrder(), 21) << c.kind << ": the z-order is the tag's unless named";
        EXPECT_TRUE(n->isVisible()) << c.kind;
        EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f)) << c.kind;
        EXPECT_EQ(n->getPosition(), Vec2(0, 0)) << c.kind;
        EXPECT_FLOAT_EQ(n->getRotation(), 0) << c.kind;
        EXPECT_FLOAT_EQ(n->getScale(), 1) << c.kind;
        n->removeFromParent();
    }

    EXPECT_TRUE(UtilImage::createUIImage(group.get(), {.picture = "a.png"})->isFromSheet());
    Text* plain = UtilImage::createUILabelTTF(group.get(), {.text = "a", .font = "f.ttf", .size = 9});
    EXPECT_EQ(plain->getColor(), colors::white);
    EXPECT_EQ(plain->getTextAreaSize(), Size()) << "no area: the text is not wrapped";
    Text* coloured = UtilImage::createUILabelTTF(group.get(), {.text = "a", .font = "f.ttf", .size = 9, .colour = {0, 255, 102}});
    // The extra parentheses keep the macro from splitting the braced colour at its commas.
    EXPECT_EQ(coloured->getColor(), (Color3B{0, 255, 102}));

    Layout* screen = UtilImage::createLayout(group.get(), {.tag = 22});
    EXPECT_EQ(screen->getLocalZOrder(), 22);
    EXPECT_EQ(screen->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(screen->getContentSize(), Size(960, 640)) << "a layout covers the screen unless sized";
    EXPECT_FALSE(screen->isTouchEnabled()) << "touches pass through a layout unless it asks for them";
    EXPECT_TRUE(screen->isVisible());
}

} // namespace
