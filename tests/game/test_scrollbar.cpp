// The scroll indicator follows the list: thumb length and position at the top, middle and bottom.
#include "core/ScrollBar.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Checks where the indicator puts its thumb for a list whose view sits at 100,50 and measures 300
// by 400. The placeholder sizes stand for the two pictures, so no image file is read. Tests that
// expect a bar set the direction and inner size and add the view to the group before they create
// it, since creation needs the view's parent. After the content moves, setBarRefresh() has to run
// before the thumb is read again.
struct ScrollBarFixture : ::testing::Test {
    Director director;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<TouchGroup> group = TouchGroup::create();
    RefPtr<ScrollView> view = ScrollView::create();
    void SetUp() override {
        director.getTextureCache().setPlaceholderSize("bar_bg.png", {12, 40});
        director.getTextureCache().setPlaceholderSize("bar_thumb.png", {10, 20});
        director.runWithScene(scene);
        scene->addChild(group);
        view->setAnchorPoint({0, 0});
        view->setPosition(100, 50);
        view->setSize({300, 400});
    }
};

TEST_F(ScrollBarFixture, NeedsAParent) {
    // The view has not been added to the group yet, so creation has no parent to attach the bar to
    // and gives null.
    EXPECT_EQ(ScrollBar::creatScrollbar(view.get(), 5, "bar_bg.png", "bar_thumb.png"), nullptr);
}

TEST_F(ScrollBarFixture, VerticalThumbTracksTheOffset) {
    view->setDirection(ScrollDirection::Vertical);
    view->setInnerContainerSize({300, 1600});
    group->addChild(view);
    view->jumpToTop();
    ScrollBar* bar = ScrollBar::creatScrollbar(view.get(), 5, "bar_bg.png", "bar_thumb.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), group.get());
    // Background: as tall as the view, right-middle anchored beside its right edge.
    EXPECT_FLOAT_EQ(bar->getBar()->getContentSize().height, 400);
    // 100 + 300 puts the view's right edge at 400, and the gap of 5 makes 405; the middle height
    // is 50 + 400/2 = 250.
    EXPECT_FLOAT_EQ(bar->getBar()->getPositionX(), 405);
    EXPECT_FLOAT_EQ(bar->getBar()->getPositionY(), 250);
    // Thumb: 400 × 400/1600 = 100 long; at the top its centre is 50 + 50 + 300.
    EXPECT_FLOAT_EQ(bar->getThumb()->getContentSize().height, 100);
    EXPECT_FLOAT_EQ(bar->getThumb()->getPositionY(), 400);
    struct Case { float innerY; float centre; };
    // Inner y runs from 400 - 1600 = -1200 at the top to 0 at the bottom, while the centre travels
    // from 50 + 50 = 100 up to 450 - 50 = 400. Halfway, -600 gives 100 + 300/2 = 250. The values
    // 200 and -5000 lie past the ends, and the thumb must stop there.
    for (const Case c : {Case{0, 100}, Case{-600, 250}, Case{-1200, 400}, Case{200, 100}, Case{-5000, 400}}) {
        view->setInnerContainerPosition({0, c.innerY});
        bar->setBarRefresh();
        EXPECT_FLOAT_EQ(bar->getThumb()->getPositionY(), c.centre) << "inner y " << c.innerY;
    }
}

TEST_F(ScrollBarFixture, ShortListKeepsAFullThumbWithoutDividingByZero) {
    view->setDirection(ScrollDirection::Vertical);
    // With the content exactly as tall as the view, the scrollable distance is 400 - 400 = 0.
    view->setInnerContainerSize({300, 400});
    group->addChild(view);
    ScrollBar* bar = ScrollBar::creatScrollbar(view.get(), 0, "bar_bg.png", "bar_thumb.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getThumb()->getContentSize().height, 400);
    EXPECT_FLOAT_EQ(bar->getThumb()->getPositionY(), 250);
}

TEST_F(ScrollBarFixture, HorizontalHasOnlyAThumbAlongTheBottom) {
    view->setDirection(ScrollDirection::Horizontal);
    view->setInnerContainerSize({1200, 400});
    group->addChild(view);
    view->jumpToLeft();
    ScrollBar* bar = ScrollBar::creatScrollbar(view.get(), -8, "bar_bg.png", "bar_thumb.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getBar(), nullptr);
    // 300 × 300/1200 = 75 long; the gap of -8 lowers it to 50 - 8 = 42.
    EXPECT_FLOAT_EQ(bar->getThumb()->getContentSize().width, 75);
    EXPECT_FLOAT_EQ(bar->getThumb()->getPositionY(), 42);
    EXPECT_FLOAT_EQ(bar->getThumb()->getPositionX(), 100 + 37.5f);
    view->jumpToRight();
    bar->setBarRefresh();
    EXPECT_FLOAT_EQ(bar->getThumb()->getPositionX(), 400 - 37.5f);
}

} // namespace
