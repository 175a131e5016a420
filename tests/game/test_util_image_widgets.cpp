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
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Each test runs against a live scene holding a touch group, because the factory adds what it
// builds to a given parent and hands back a raw pointer. The first test builds widgets of several
// kinds in the group and reads the arguments back through getters, tag lookup and removal. The
// second puts animated sprites straight into the scene and steps the director's frames to see when
// the tagged action ends.
struct WidgetFactory : ::testing::Test {
    // Being declared first, the director is constructed before the scene and the group and
    // destroyed after them.
    Director director;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<TouchGroup> group = TouchGroup::create();
    void SetUp() override {
        director.runWithScene(scene);
        scene->addChild(group);
    }
};

TEST_F(WidgetFactory, EveryCreateTakesTagThenZAndLandsInItsParent) {
    // Tag 12 and z-order 7 differ, so swapping these two neighbouring ints would fail the checks
    // below.
    ImageView* img = UtilImage::createUIImage(group.get(), "a.png", false, 12, 7, false, 30, 40, 90, 2);
    EXPECT_EQ(img->getParent(), group.get());
    EXPECT_EQ(img->getTag(), 12);
    EXPECT_EQ(img->getLocalZOrder(), 7);
    EXPECT_FALSE(img->isVisible());
    EXPECT_EQ(img->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(img->getRotation(), 90);
    EXPECT_FLOAT_EQ(img->getScale(), 2);
    EXPECT_EQ(UtilImage::getUIImage(group.get(), 12), img);

    Button* b = UtilImage::createUIButtonWithText(group.get(), "OK", "fonts/NanumGothic.ttf", 20, "n.png", "p.png", "d.png",
                                                  true, 5, 6, 100, 200, 0);
    EXPECT_EQ(b->getTag(), 5);
    EXPECT_EQ(b->getLocalZOrder(), 6);
    EXPECT_TRUE(b->isFromSheet());
    EXPECT_EQ(b->getTitleText(), "OK");
    EXPECT_EQ(UtilImage::getWidgetByTag(group.get(), 5), b);
    UtilImage::removeWidgetByTag(group.get(), 5);
    EXPECT_EQ(UtilImage::getWidgetByTag(group.get(), 5), nullptr);

    Text* t = UtilImage::createUILabelTTF(group.get(), "hi", "fonts/NanumGothic.ttf", 18, 8, 9, 1, 2, Vec2(0, 1), Size(200, 50));
    EXPECT_EQ(t->getColor(), colors::white);
    EXPECT_EQ(t->getTextAreaSize(), Size(200, 50));
    EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::Left);

    TextAtlas* a = UtilImage::createAtlasInWidget(group.get(), "120", "num.png", 20, 30, 3, 4, 5, 6, 1, Vec2(1, 0.5f));
    EXPECT_EQ(a->getStartChar(), '0');
    EXPECT_EQ(a->getAnchorPoint(), Vec2(1, 0.5f));

    Layout* l = UtilImage::createLayout(group.get(), 40, 41, 10, 20, 300, 100, true, true);
    EXPECT_TRUE(l->isClippingEnabled());
    EXPECT_TRUE(l->isTouchEnabled());
    EXPECT_EQ(l->getContentSize(), Size(300, 100));
}

TEST_F(WidgetFactory, FrameAnimationsUseNumberedSheetFramesAndAreCachedByTag) {
    struct Case { int loops; double seconds; bool runningAfter; };
    // One loop is 4 frames of 0.1 s, or 0.4 s. A single loop is over by 1.0 s, three loops end at
    // 1.2 s, between the 0.9 s and 1.3 s cases, and -1 is still running after 10 s.
    for (const Case c : {Case{-1, 10.0, true}, Case{1, 1.0, false}, Case{3, 0.9, true}, Case{3, 1.3, false}}) {
        Sprite* s = UtilImage::createAnimation(scene.get(), "labb_active", 77, 3, 4, 0.1f, c.loops, 10, 10, 1, true);
        EXPECT_EQ(s->getPictureName(), "labb_active00.png");
        ASSERT_NE(s->getActionByTag(77), nullptr) << "the running action carries the tag";
        // The cache key is the tag written as decimal text, so all four cases look up the same
        // entry.
        Animation* cached = director.getAnimationCache().getAnimation("77");
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->frames().back(), "labb_active03.png");
        // Seconds become steps at 60 a second: 1.0 gives 60 steps.
        for (int i = 0; i < static_cast<int>(c.seconds * 60); ++i) director.stepFrame();
        EXPECT_EQ(s->getActionByTag(77) != nullptr, c.runningAfter) << "loops " << c.loops;
        s->removeFromParent();
    }
}

} // namespace
