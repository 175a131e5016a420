// Widgets under the finger: which one a touch reaches, the event sequences it sees, handlers that
// tear down their own screen, scroll views, menus with their own priorities, and label sizes.
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/SceneQuery.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace eng;

namespace {

// A button that reports its own destruction, to prove a handler really let go of it.
struct TrackedButton : Button {
    // Points at a flag owned by the test, which must outlive the button because the destructor
    // writes through it.
    bool* gone;
    // "btn.png" has no planned size, so the button takes the 64x64 that WidgetSizes expects of a
    // missing file. Centred on {480, 320} it spans x 448..512, which holds both {480, 320} and
    // {485, 320}.
    explicit TrackedButton(bool* g) : gone(g) { loadTextures("btn.png", "", "", false); }
    ~TrackedButton() override { *gone = true; }
};

// The base of the scene tests below: a running scene with one touch group in it, and a listener of
// last resort. Touches are fed straight to the director and time passes only through frames(), so
// nothing depends on the clock.
struct WidgetScene : ::testing::Test {
    // Declared first and so destroyed last: the references below are dropped while the director
    // still exists.
    Director director;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<TouchGroup> group = TouchGroup::create();
    // Hears whatever no widget claimed: fixed priority after the scene graph.
    RefPtr<EventListenerTouchOneByOne> fallback = EventListenerTouchOneByOne::create();
    // Counts touches that got past the widgets and menus. Tests reset it to 0 before the touch
    // they judge.
    int fallbackBegans = 0;

    void SetUp() override {
        director.runWithScene(scene);
        scene->addChild(group);
        // Returning false means the fallback counts a touch but does not claim it, so it hears no
        // moves or end for it.
        fallback->onTouchBegan = [this](Touch*) { ++fallbackBegans; return false; };
        director.getEventDispatcher().addEventListenerWithFixedPriority(fallback, 100);
    }
    // A frame is a sixtieth of a second as far as the timed tests go: a 1.0 s action is done after
    // 60 frames and a 0.5 s scroll after 30.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.stepFrame();
    }
    // The position is the middle of the button: {100, 60} at {200, 200} spans x 150..250 and y
    // 170..230. The size is planned under the picture's name before the button is created, so no
    // image file is needed to measure it.
    RefPtr<Button> button(const std::string& picture, Size size, Vec2 pos) {
        director.getTextureCache().setPlaceholderSize(picture, size);
        RefPtr<Button> b = Button::create(picture);
        b->setPosition(pos);
        return b;
    }
};

using Events = std::vector<TouchEventType>;

// The listener keeps a reference to `out`, so the vector must live as long as the widget can still
// be touched. Callers pass a member of the fixture.
void record(Widget* w, Events& out) {
    w->addTouchEventListener([&out](Ref*, TouchEventType t) { out.push_back(t); });
}

// --- which widget a touch reaches ---------------------------------------------------------

struct RoutingScene : WidgetScene {
    // Tags in the order the events came in, so a touch heard by two widgets shows up as two
    // entries.
    std::vector<int> began, ended;

    // The tag is captured and also set on the widget; comparing the two proves that the sender
    // handed to the listener is the widget touched. Moved and Canceled are not recorded.
    void listen(Widget* w, int tag) {
        w->setTag(tag);
        w->addTouchEventListener([this, tag](Ref* sender, TouchEventType t) {
            EXPECT_EQ(static_cast<Widget*>(sender)->getTag(), tag);
            if (t == TouchEventType::Began) began.push_back(tag);
            if (t == TouchEventType::Ended) ended.push_back(tag);
        });
    }

    void SetUp() override {
        // The base must run first: it puts the group into the running scene and registers the
        // fallback that the -1 cases count on.
        WidgetScene::SetUp();
        // Higher z wins over arrival: the front button is added first.
        auto front = button("front.png", {100, 60}, {260, 200});
        listen(front, 2);
        group->addChild(front, 5);
        auto back = button("back.png", {100, 60}, {200, 200});
        listen(back, 1);
        // The back button spans x 150..250 and the front one 210..310, so they share 210..250,
        // where the case at {230, 200} lands.
        group->addChild(back, 0);
        // A picture over the back button: not touch-enabled, so it must not block it.
        director.getTextureCache().setPlaceholderSize("deco.png", {40, 40});
        auto deco = ImageView::create("deco.png");
        deco->setPosition(170, 200);
        // Drawn highest of the three at z 20 and covering x 150..190, so {170, 200} is on the
        // picture and the back button but clear of the front one.
        group->addChild(deco, 20);

        auto disabled = button("dis.png", {100, 60}, {200, 320});
        listen(disabled, 3);
        // Same place and size as the button under it, and higher in z, so only its being disabled
        // can let the touch through to tag 4.
        disabled->setEnabled(false);
        group->addChild(disabled, 10);
        auto under = button("under.png", {100, 60}, {200, 320});
        listen(under, 4);
        group->addChild(under, 0);

        auto hidden = button("hidden.png", {100, 60}, {500, 200});
        listen(hidden, 5);
        hidden->setVisible(false);
        group->addChild(hidden);

        auto off = Layout::create();
        off->setSize({120, 120});
        off->setPosition(500, 400);
        // The layout is centred on its position and spans x 440..560, y 340..460. The button
        // inside stays enabled, and its {60, 60} comes out at {500, 400}, so only the parent's
        // state can keep the touch from it.
        off->setEnabled(false);
        group->addChild(off);
        auto inOff = button("inoff.png", {100, 60}, {60, 60});
        listen(inOff, 6);
        off->addChild(inOff);

        // Scaled 2x and turned a quarter: the 40x20 button covers x 780..820, y 260..340.
        auto turned = Node::create();
        turned->setPosition(800, 300);
        turned->setScale(2);
        turned->setRotation(90);
        group->addChild(turned);
        auto inTurned = button("turned.png", {40, 20}, {0, 0});
        listen(inTurned, 7);
        turned->addChild(inTurned);

        // Clip x 40..160; the button inside spans x 120..200.
        auto clip = Layout::create();
        // With the anchor in the corner, the position is the lower left of the clip rather than
        // its middle, and a child's coordinates are simply added to it: 40 + 120 puts the button's
        // centre at x 160.
        clip->setAnchorPoint({0, 0});
        clip->setPosition(40, 450);
        clip->setSize({120, 100});
        clip->setClippingEnabled(true);
        listen(clip, 8);
        group->addChild(clip);
        auto clipped = button("clipped.png", {80, 40}, {120, 50});
        listen(clipped, 9);
        clip->addChild(clipped);

        // A touchable panel (x 650..750) with a child behind it and one in front.
        auto panel = Layout::create();
        panel->setSize({100, 60});
        panel->setPosition(700, 550);
        // The panel must take touches itself, or the case at {670, 550} could not tell a parent in
        // front of its child from a parent that ignores the finger.
        panel->setTouchEnabled(true);
        listen(panel, 10);
        group->addChild(panel);
        auto behind = button("behind.png", {60, 40}, {0, 30});
        listen(behind, 11);
        // A negative z puts the child behind its own parent. It spans x 620..680, so 620..650
        // sticks out past the panel, and in 650..680 the panel is on top.
        panel->addChild(behind, -1);
        auto inFront = button("infront.png", {40, 20}, {90, 30});
        listen(inFront, 12);
        // Spans x 720..760, so {745, 550} is on both the panel and this child, and the child must
        // win.
        panel->addChild(inFront, 1);
    }
};

// One tap per case against the screen built in SetUp. The widgets are left in place between cases,
// since a tap changes nothing but the records.
TEST_F(RoutingScene, TouchReachesTheTopmostActiveWidgetOnly) {
    struct Case { const char* name; Vec2 point; int expected; };
    // An expected tag of -1 means no widget may answer. The two turned cases are a pair: {800,
    // 335} would miss the button if the rotation were ignored (y 280..320), and {835, 300} would
    // hit it (x 760..840).
    const Case cases[] = {
        {"overlap goes to the higher z though it arrived first", {230, 200}, 2},
        {"a picture on top does not block the button below", {170, 200}, 1},
        {"a disabled button does not block the one below", {200, 320}, 4},
        {"a hidden button is not touchable", {500, 200}, -1},
        {"a button in a disabled layout is not touchable", {500, 400}, -1},
        {"inside the turned, scaled footprint", {800, 335}, 7},
        {"outside the turned footprint though inside the unturned one", {835, 300}, -1},
        {"clipped button inside its clip", {140, 500}, 9},
        {"clipped button outside its clip", {180, 500}, -1},
        {"a child behind its parent where it sticks out", {630, 550}, 11},
        {"a parent in front of its child behind", {670, 550}, 10},
        {"a child in front of its parent", {745, 550}, 12},
        {"empty space", {900, 50}, -1},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        began.clear();
        ended.clear();
        fallbackBegans = 0;
        // A new id per case makes it a new touch, and the end below must carry the same id to
        // belong to it.
        director.touchBegan(++id, c.point);
        director.touchEnded(id, c.point);
        if (c.expected < 0) {
            EXPECT_TRUE(began.empty());
            EXPECT_EQ(fallbackBegans, 1) << "an unclaimed touch must go on to others";
        } else {
            // The whole vector is compared, not just its first entry, so a second widget hearing
            // the same touch fails the case too.
            EXPECT_EQ(began, std::vector<int>{c.expected});
            EXPECT_EQ(ended, std::vector<int>{c.expected});
            EXPECT_EQ(fallbackBegans, 0) << "a claimed touch is swallowed";
        }
    }
}

// --- the events one button sees --------------------------------------------------------------

struct OneButton : WidgetScene {
    RefPtr<Button> btn;
    Events events;
    // Runs parallel to `events`: entry i is the highlight seen from inside the handler of event i.
    std::vector<bool> highlightAtCall;
    void SetUp() override {
        WidgetScene::SetUp();
        btn = button("b.png", {100, 60}, {480, 320}); // x 430..530, y 290..350
        btn->addTouchEventListener([this](Ref*, TouchEventType t) {
            events.push_back(t);
            // Sampled inside the handler, because the order matters: a tap expects {true, false},
            // so the highlight is already on when Began arrives and already off when Ended does.
            highlightAtCall.push_back(btn->isHighlighted());
        });
        group->addChild(btn);
    }
};

TEST_F(OneButton, EventSequencesFollowTheFinger) {
    using T = TouchEventType;
    // `out` is at y 420, above the button's upper edge at 350. `in` and `in2` are both inside.
    const Vec2 in{480, 320}, in2{500, 330}, out{480, 420};
    struct Step { char phase; Vec2 at; };
    struct Case { const char* name; std::vector<Step> steps; Events expected; std::vector<bool> highlighted; };
    // Leaving the button does not end its touch: moves outside still arrive as Moved, with the
    // highlight off. What counts is where the finger lifts, inside for Ended and outside for
    // Canceled, so "off and back on" is still a tap.
    const Case cases[] = {
        {"tap", {{'b', in}, {'e', in}}, {T::Began, T::Ended}, {true, false}},
        {"move inside", {{'b', in}, {'m', in2}, {'e', in2}}, {T::Began, T::Moved, T::Ended}, {true, true, false}},
        {"move off and release", {{'b', in}, {'m', out}, {'e', out}}, {T::Began, T::Moved, T::Canceled}, {true, false, false}},
        {"off and back on", {{'b', in}, {'m', out}, {'m', in2}, {'e', in2}},
         {T::Began, T::Moved, T::Moved, T::Ended}, {true, false, true, false}},
        {"cancelled by the system", {{'b', in}, {'c', in}}, {T::Began, T::Canceled}, {true, false}},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        highlightAtCall.clear();
        ++id;
        for (const Step& s : c.steps) {
            switch (s.phase) {
            case 'b': director.touchBegan(id, s.at); break;
            case 'm': director.touchMoved(id, s.at); break;
            case 'e': director.touchEnded(id, s.at); break;
            case 'c': director.touchCancelled(id, s.at); break;
            }
        }
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(highlightAtCall, c.highlighted);
        // However the touch ended, the button must not stay lit for the next case.
        EXPECT_FALSE(btn->isHighlighted());
    }
}

// A button follows one finger at a time. The second touch is passed on like an unclaimed one, and
// its end, which comes first here, must not be taken for the end of the first.
TEST_F(OneButton, SecondFingerIsNotTakenWhileTheFirstIsDown) {
    director.touchBegan(1, {480, 320});
    director.touchBegan(2, {490, 320});
    EXPECT_EQ(fallbackBegans, 1);
    director.touchEnded(2, {490, 320});
    director.touchEnded(1, {480, 320});
    EXPECT_EQ(events, (Events{TouchEventType::Began, TouchEventType::Ended}));
}

// The shrinking of a pressed button is a factor applied when drawing, separate from the node's
// scale. If the press wrote to the scale instead, it would fight with an action running on it.
TEST_F(OneButton, PressedButtonDrawsSmallerWithoutTouchingItsScale) {
    btn->loadTexturePressed("b_pressed.png", false);
    btn->runAction(ScaleTo::create(1.0, 2.0f));
    // Half of the one-second action; the press comes in the middle and the other half runs with
    // the finger still down.
    frames(30);
    director.touchBegan(1, {480, 320});
    EXPECT_FLOAT_EQ(btn->drawScaleFactor(), 0.9f);
    EXPECT_EQ(btn->currentPicture(), "b_pressed.png");
    frames(30);
    // The action ran to its end undisturbed by the press.
    EXPECT_FLOAT_EQ(btn->getScale(), 2.0f);
    director.touchEnded(1, {480, 320});
    EXPECT_FLOAT_EQ(btn->drawScaleFactor(), 1.0f);
    EXPECT_EQ(btn->currentPicture(), "b.png");

    // With the pressed action off, the draw factor stays 1 even while the finger is down.
    btn->setPressedActionEnabled(false);
    director.touchBegan(2, {480, 320});
    EXPECT_FLOAT_EQ(btn->drawScaleFactor(), 1.0f);
    director.touchEnded(2, {480, 320});
}

TEST(ButtonLook, CurrentPictureFallsBackToNormal) {
    Director d;
    struct Case { const char* pressed; const char* disabled; bool bright; bool highlighted; const char* expected; };
    // Not being bright beats being highlighted, and a state without a picture of its own shows the
    // normal one. So "p.png" without a disabled picture gives "n.png" when not bright, not
    // "p.png".
    const Case cases[] = {
        {"p.png", "d.png", true, false, "n.png"},
        {"p.png", "d.png", true, true, "p.png"},
        {"", "d.png", true, true, "n.png"},
        {"p.png", "d.png", false, false, "d.png"},
        {"p.png", "d.png", false, true, "d.png"},
        {"p.png", "", false, false, "n.png"},
    };
    for (const Case& c : cases) {
        auto b = Button::create("n.png", c.pressed, c.disabled);
        b->setBright(c.bright);
        b->setHighlighted(c.highlighted);
        EXPECT_EQ(b->currentPicture(), c.expected) << c.pressed << "|" << c.disabled << " bright=" << c.bright
                                                   << " highlighted=" << c.highlighted;
    }
}

// --- handlers that take their own screen apart ----------------------------------------------

TEST_F(WidgetScene, HandlerMayRemoveItsButtonItsLayerOrItsScene) {
    using T = TouchEventType;
    enum class Act { RemoveButton, RemoveLayer, ReplaceScene, RemoveOnNextFrame };
    // `last` is the last event the button may see.
    struct Case { const char* name; T when; Act act; T last; };
    // The timer case ends on Moved although it acts on Began: the callback needs a frame, and the
    // loop below sends its move before it steps any.
    const Case cases[] = {
        {"button removes itself on Ended", T::Ended, Act::RemoveButton, T::Ended},
        {"button removes its whole layer on Ended", T::Ended, Act::RemoveLayer, T::Ended},
        {"button replaces the scene on Ended", T::Ended, Act::ReplaceScene, T::Ended},
        {"button removes itself on Began", T::Began, Act::RemoveButton, T::Began},
        {"button removes its whole layer on Began", T::Began, Act::RemoveLayer, T::Began},
        {"button removes itself on Moved", T::Moved, Act::RemoveButton, T::Moved},
        {"a timer removes the button while it is held", T::Began, Act::RemoveOnNextFrame, T::Moved},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the scene graph holds the screen, as in the game.
        {
            auto sc = Scene::create();
            director.replaceScene(sc);
        }
        // A frame runs before getRunningScene() is asked, so a replacement that waits for the next
        // frame has been made by then.
        frames(1);
        // Both records live outside the inner block, because the handler and the destructor write
        // to them after that block has ended.
        bool gone = false;
        Events seen;
        {
            auto layer = TouchGroup::create();
            director.getRunningScene()->addChild(layer);
            // The local handles go at the end of this block. From then on the scene graph owns the
            // button, and `gone` can tell whether removing it really frees it.
            RefPtr<TrackedButton> b(new TrackedButton(&gone));
            b->setPosition(480, 320);
            layer->addChild(b);
            // Plain pointers on purpose: a RefPtr to the button kept in the button's own listener
            // would hold it alive for good, and `gone` would stay false.
            Widget* raw = b.get();
            Node* rawLayer = layer.get();
            // The raw pointers and the case are captured by value, since the handler runs after
            // the inner block has closed. The rest is reached by reference and outlasts the
            // touches.
            b->addTouchEventListener([&, raw, rawLayer, c](Ref*, T t) {
                seen.push_back(t);
                // Every event is recorded, but only the chosen one acts.
                if (t != c.when) return;
                switch (c.act) {
                case Act::RemoveButton: raw->removeFromParent(); break;
                case Act::RemoveLayer: rawLayer->removeFromParent(); break;
                case Act::ReplaceScene: {
                    auto next = Scene::create();
                    director.replaceScene(next);
                    break;
                }
                case Act::RemoveOnNextFrame:
                    // A delay of 0 still waits for a frame, so the button is removed between
                    // events, while it holds the touch, and not from inside its own handler.
                    rawLayer->scheduleOnce([raw](float) { raw->removeFromParent(); }, 0, "drop");
                    break;
                }
            });
        }
        fallbackBegans = 0;
        director.touchBegan(++id, {480, 320});
        EXPECT_EQ(fallbackBegans, 0) << "the touch was aimed at the button even if it left";
        // Only 5 units, still on the button, so a button that is still there hears Moved.
        director.touchMoved(id, {485, 320});
        frames(2);
        director.touchEnded(id, {485, 320});
        // One more frame lets work put off until the frame's step finish, such as dropping a
        // replaced scene, before the button is checked.
        frames(1);
        EXPECT_TRUE(gone) << "nothing may keep the removed button alive";
        EXPECT_EQ(seen.back(), c.last) << "nothing reaches the button after it left";
        // The next touch there finds nothing.
        director.touchBegan(++id, {480, 320});
        director.touchEnded(id, {480, 320});
        // The count was 0 after the first touch, so this 1 comes from the second one alone.
        EXPECT_EQ(fallbackBegans, 1);
    }
}

// --- scroll views ----------------------------------------------------------------------------

// A 200x300 view at (100,100) over a 200x900 list of 100-unit rows.
struct ScrollScene : WidgetScene {
    // The offset of the inner list is the state under test. It is -600 with the list's top in view
    // (300 - 900) and 0 with its bottom in view, and it grows as the finger moves up.
    RefPtr<ScrollView> sv = ScrollView::create();
    std::map<ScrollEventType, int> counts;
    RefPtr<Button> row0;
    Events rowEvents;

    void SetUp() override {
        WidgetScene::SetUp();
        // With the anchor in the corner, the view covers x 100..300 and y 100..400.
        sv->setAnchorPoint({0, 0});
        sv->setPosition(100, 100);
        sv->setSize({200, 300});
        sv->setInnerContainerSize({200, 900});
        for (int i = 0; i < 9; ++i) {
            // Row 0 is at the top of the list with its centre at 850, and row 8 at the bottom at
            // 50. Rows are 80 high and 100 apart, which leaves gaps of 20 between them. At offset
            // -600, row 0 is centred on 100 - 600 + 850 = 350.
            auto row = button("row.png", {180, 80}, {100, 850.0f - 100.0f * static_cast<float>(i)});
            sv->addScrollChild(row, 0, i);
            if (i == 0) row0 = row;
        }
        record(row0, rowEvents); // row 0 spans y 310..390 while the list shows its top
        sv->addEventListener([this](Ref*, ScrollEventType t) { ++counts[t]; });
        group->addChild(sv);
    }
    float offsetY() const { return sv->getInnerContainerPosition().y; }
    // One move per frame, then the finger rests before it lifts.
    void dragBy(Vec2 from, Vec2 by, int steps, int restFrames, int id = 1) {
        director.touchBegan(id, from);
        for (int i = 1; i <= steps; ++i) {
            // The point is worked out from the start and not added up step by step, so the last
            // move lands on from + by and the release adds no distance.
            director.touchMoved(id, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            frames(1);
        }
        // With restFrames at 0 the finger lifts at full speed and the list is flung. A few idle
        // frames first let that speed die.
        frames(restFrames);
        director.touchEnded(id, from + by);
    }
};

TEST_F(ScrollScene, StartsAtTheTopAndKeepsTheInnerAtLeastTheView) {
    EXPECT_EQ(sv->getInnerContainerSize(), Size(200, 900));
    // View height minus list height: the offset that lines up the upper edges.
    EXPECT_FLOAT_EQ(offsetY(), 300 - 900);
    EXPECT_TRUE(sv->isClippingEnabled());

    sv->jumpToBottom();
    EXPECT_FLOAT_EQ(offsetY(), 0);
    EXPECT_EQ(counts[ScrollEventType::ScrollToBottom], 1);
    sv->jumpToTop();
    EXPECT_FLOAT_EQ(offsetY(), -600);
    EXPECT_EQ(counts[ScrollEventType::ScrollToTop], 1);

    sv->setInnerContainerSize({100, 100});
    // A list smaller than the view is grown to the view's size, which leaves a single possible
    // offset of 0.
    EXPECT_EQ(sv->getInnerContainerSize(), Size(200, 300));
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));

    sv->setDirection(ScrollDirection::Horizontal);
    sv->setInnerContainerSize({500, 200});
    // The rule holds per axis: the width of 500 is kept and the height of 200 is raised to the
    // view's 300.
    EXPECT_EQ(sv->getInnerContainerSize(), Size(500, 300));
    sv->jumpToRight();
    // The horizontal twin of the top offset: view width minus list width, -300, shows the right
    // end, and 0 shows the left one.
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().x, 200 - 500);
    EXPECT_EQ(counts[ScrollEventType::ScrollToRight], 1);
    sv->jumpToLeft();
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().x, 0);
    EXPECT_EQ(counts[ScrollEventType::ScrollToLeft], 1);
}

TEST_F(ScrollScene, DragIsClampedOrBouncesBack) {
    using E = ScrollEventType;
    // Finger up moves the list up: the offset grows toward 0 (the bottom of the list).
    struct Case {
        // `fingerDy` is the whole drag. `whileHeld` is the offset after its last move with the
        // finger still down, and `atRest` the one after any spring back.
        const char* name; bool bounce; bool fromBottom; float fingerDy;
        float whileHeld; std::map<E, int> edgeEvents; float atRest;
    };
    // Worked from the start offset: -600 + 800 would be 200 and is held at 0. With bounce, -600 -
    // 200 would be -800, but the overshoot stops at a quarter of the view, 300 / 4 = 75, hence
    // -675. From the bottom, 50 is within that limit and is kept whole.
    const Case cases[] = {
        {"no bounce: pulling past the top does nothing", false, false, -150, -600, {}, -600},
        {"no bounce: a drag inside moves 1:1", false, false, 150, -450, {}, -450},
        {"no bounce: the bottom edge stops it", false, false, 800, 0, {{E::ScrollToBottom, 1}}, 0},
        {"no bounce: pulling past the bottom does nothing", false, true, 150, 0, {}, 0},
        {"bounce: overshoots the top by a quarter view at most", true, false, -200, -675, {{E::BounceTop, 1}}, -600},
        {"bounce: overshoots the bottom", true, true, 50, 50, {{E::BounceBottom, 1}}, 0},
        {"bounce: a drag inside needs no bounce", true, false, 150, -450, {}, -450},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sv->setBounceEnabled(c.bounce);
        // Either end leaves a gap between rows at y 300, where the finger goes down, because the
        // offsets differ by 600 and the rows are 100 apart.
        if (c.fromBottom) sv->jumpToBottom();
        else sv->jumpToTop();
        // Cleared after the jump, since jumping reports ScrollToTop or ScrollToBottom by itself
        // and would spoil the counts.
        counts.clear();
        // Dragged from the gap between rows 0 and 1, which is the view itself.
        director.touchBegan(++id, {200, 300});
        for (int i = 1; i <= 10; ++i) {
            director.touchMoved(id, {200, 300 + c.fingerDy * static_cast<float>(i) / 10});
            frames(1);
        }
        EXPECT_TRUE(sv->isDragging());
        EXPECT_FLOAT_EQ(offsetY(), c.whileHeld);
        frames(8); // the finger rests: no fling
        director.touchEnded(id, {200, 300 + c.fingerDy});
        EXPECT_FALSE(sv->isDragging());
        // Only an overshoot has a way back to travel. Nine frames in, the list must be somewhere
        // between the two ends, which rules out a snap in one step.
        if (c.bounce && c.whileHeld != c.atRest) {
            frames(9);
            const float mid = offsetY();
            EXPECT_TRUE(mid != c.whileHeld && mid != c.atRest) << "springs back over time, got " << mid;
        }
        frames(60);
        EXPECT_FLOAT_EQ(offsetY(), c.atRest);
        EXPECT_FALSE(sv->isAutoScrolling());
        // Scrolling is expected only if the drag changed the offset: a pull against an edge
        // without bounce must stay silent.
        const bool moved = c.whileHeld != (c.fromBottom ? 0.0f : -600.0f);
        EXPECT_EQ(counts[E::Scrolling] > 0, moved);
        for (E e : {E::ScrollToTop, E::ScrollToBottom, E::BounceTop, E::BounceBottom}) {
            const auto it = c.edgeEvents.find(e);
            // An edge missing from the case's map is expected to count 0, so an event too many
            // fails as well as one too few.
            EXPECT_EQ(counts[e], it == c.edgeEvents.end() ? 0 : it->second) << "event " << static_cast<int>(e);
        }
    }
}

TEST_F(ScrollScene, FlingCarriesOnThenRests) {
    struct Case { const char* name; bool bounce; int steps; float perStep; float minAfter; float maxAfter; bool bounced; };
    // The first drag is 5 x 20 = 100 units, so the list is let go at -500 and must coast at least
    // 40 more. The others cover 400 and are let go at -200, with enough speed left to reach the
    // edge at 0.
    const Case cases[] = {
        // 100 units in 5 frames, released at once: inertia carries it well past the finger.
        {"fling inside the list", false, 5, 20, -500 + 40, 0, false},
        {"fling into the bottom edge without bounce stops at it", false, 5, 80, 0, 0, false},
        {"fling into the bottom edge with bounce springs back to it", true, 5, 80, 0, 0, true},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sv->setBounceEnabled(c.bounce);
        sv->jumpToTop();
        counts.clear();
        const float start = offsetY();
        // No resting frames: the speed of the last moves is what drives the fling.
        dragBy({200, 300}, {0, c.perStep * static_cast<float>(c.steps)}, c.steps, 0, ++id);
        const float released = offsetY();
        // Follows the furthest point after the release, because the resting offset alone cannot
        // tell a bounce from a plain stop at the edge.
        float highest = released;
        bool movedAfterRelease = false;
        for (int f = 0; f < 60; ++f) {
            const float before = offsetY();
            frames(1);
            movedAfterRelease |= offsetY() != before;
            highest = std::max(highest, offsetY());
        }
        EXPECT_TRUE(movedAfterRelease || released == 0.0f);
        EXPECT_FALSE(sv->isAutoScrolling()) << "at rest within a second";
        const float rest = offsetY();
        frames(10);
        // Ten more frames without a change show that the list has truly stopped.
        EXPECT_FLOAT_EQ(offsetY(), rest);
        EXPECT_GE(rest, c.minAfter);
        EXPECT_LE(rest, c.maxAfter);
        EXPECT_GT(rest, start);
        EXPECT_EQ(counts[ScrollEventType::BounceBottom] == 1, c.bounced);
        if (c.bounced) {
            EXPECT_GT(highest, 0) << "went past the edge before springing back";
        } else {
            // Without a bounce the offset may not pass 0 even for a single frame.
            EXPECT_LE(highest, 0);
        }
    }
}

TEST_F(ScrollScene, ARowKeepsSmallMovesAndLosesTheTouchToAScroll) {
    using T = TouchEventType;
    // Under 10 units the row keeps the touch and the list stays.
    director.touchBegan(1, {200, 350});
    // The row spans y 310..390, so in this test the finger is over the row throughout and only the
    // distance decides who gets the touch.
    director.touchMoved(1, {200, 356});
    director.touchEnded(1, {200, 356});
    EXPECT_EQ(rowEvents, (Events{T::Began, T::Moved, T::Ended}));
    EXPECT_FLOAT_EQ(offsetY(), -600);

    // Past 10 units the row is cancelled once and the list follows the finger from where it began.
    rowEvents.clear();
    director.touchBegan(2, {200, 350});
    director.touchMoved(2, {200, 380});
    frames(1);
    director.touchMoved(2, {200, 390});
    frames(8);
    director.touchEnded(2, {200, 390});
    // Canceled comes in place of the first Moved, and the second move adds nothing: the row is out
    // of it once the list takes over.
    EXPECT_EQ(rowEvents, (Events{T::Began, T::Canceled}));
    EXPECT_FALSE(row0->isHighlighted());
    // The finger went from 350 to 390, and the list moved the full 40: the 10 units it took to
    // recognise a scroll are not lost.
    EXPECT_FLOAT_EQ(offsetY(), -600 + 40);

    // A list that does not scroll leaves the row its whole touch.
    rowEvents.clear();
    // The list still sits 40 units up, so row 0 spans y 350..430 and both points are on it. The
    // move of 20 would be a scroll in any other direction setting that allows it.
    sv->setDirection(ScrollDirection::None);
    director.touchBegan(3, {200, 390});
    director.touchMoved(3, {200, 370});
    director.touchEnded(3, {200, 370});
    EXPECT_EQ(rowEvents, (Events{T::Began, T::Moved, T::Ended}));
    EXPECT_FLOAT_EQ(offsetY(), -600 + 40);
}

TEST_F(ScrollScene, TimedScrollMovesEvenlyAndReportsTheEdge) {
    sv->jumpToBottom();
    // The jump to the bottom has reported events of its own; only those of the timed scroll should
    // be counted.
    counts.clear();
    sv->scrollToTop(0.5f);
    frames(15);
    // 15 of 30 frames cover half of the 600 units. The tolerance allows for rounding in the summed
    // frame times.
    EXPECT_NEAR(offsetY(), -300, 1e-2);
    EXPECT_EQ(counts[ScrollEventType::ScrollToTop], 0);
    frames(15);
    EXPECT_FLOAT_EQ(offsetY(), -600);
    EXPECT_EQ(counts[ScrollEventType::ScrollToTop], 1);
    EXPECT_FALSE(sv->isAutoScrolling());
    // One report per frame moved, 30 in all, the last one included.
    EXPECT_EQ(counts[ScrollEventType::Scrolling], 30);
}

struct TrackedScroll : ScrollView {
    bool* gone;
    explicit TrackedScroll(bool* g) : gone(g) {}
    ~TrackedScroll() override { *gone = true; }
};

// The view is removed from inside its own drag, on the first Scrolling event, while the touch is
// still down. It has to last until that call is over, then be freed, and the moves and the lift
// that follow must find nobody.
TEST_F(ScrollScene, ScrollHandlerMayRemoveTheViewMidDrag) {
    bool gone = false;
    {
        RefPtr<TrackedScroll> tracked(new TrackedScroll(&gone));
        tracked->setAnchorPoint({0, 0});
        // Covers x 400..600, clear of the fixture's own view, which ends at x 300.
        tracked->setPosition(400, 100);
        tracked->setSize({200, 300});
        tracked->setInnerContainerSize({200, 900});
        tracked->setBounceEnabled(true);
        // A plain pointer, so that the listener does not keep its own view alive.
        ScrollView* raw = tracked.get();
        tracked->addEventListener([raw](Ref*, ScrollEventType t) {
            if (t == ScrollEventType::Scrolling) raw->removeFromParent();
        });
        group->addChild(tracked);
    }
    director.touchBegan(1, {500, 200});
    // 60 units is well past the 10 that start a scroll, so this move fires the handler. The next
    // one arrives after the view has left.
    director.touchMoved(1, {500, 260});
    director.touchMoved(1, {500, 300});
    frames(2);
    director.touchEnded(1, {500, 300});
    frames(30);
    EXPECT_TRUE(gone);
}

// --- menus beside touch groups --------------------------------------------------------------

struct TrackedMenu : Menu {
    bool* gone;
    explicit TrackedMenu(bool* g) : gone(g) {}
    ~TrackedMenu() override { *gone = true; }
};

// Puts a menu item and a button of the touch group at the same spot, so that one tap shows which
// of them hears it.
struct MenuScene : WidgetScene {
    RefPtr<Button> btn;
    Events btnEvents;
    int activations = 0;
    RefPtr<MenuItemSprite> item;

    void SetUp() override {
        WidgetScene::SetUp();
        btn = button("b.png", {100, 60}, {480, 320});
        record(btn, btnEvents);
        group->addChild(btn);
        director.getTextureCache().setPlaceholderSize("item.png", {120, 80}); // x 420..540, y 280..360
        auto normal = Sprite::create("item.png");
        // No size is planned for this picture. The item keeps the 120x80 of its normal one, as a
        // later test checks.
        auto selected = Sprite::create("item_on.png");
        item = MenuItemSprite::create(normal, selected, [this](Ref* sender) {
            ++activations;
            EXPECT_EQ(sender, item.get());
        });
        item->setPosition(480, 320);
    }
    // The same item goes into a new menu on each call, so an earlier menu must have let go of it
    // first. The loop below takes its menu out of the scene and drops the handle before the next
    // pass.
    RefPtr<Menu> makeMenu(int priority, bool swallow) {
        auto m = Menu::create({item.get()});
        m->setTouchPriority(priority);
        m->setSwallowTouches(swallow);
        return m;
    }
};

TEST_F(MenuScene, PriorityAndSwallowingDecideWhoHearsTheTouch) {
    struct Case { const char* name; int priority; bool swallow; bool groupOnTop; bool menuActs; bool buttonActs; };
    // A negative priority is heard before the scene graph, whatever is drawn on top. Priority 0
    // takes its turn by drawing order, so there the z set below decides.
    const Case cases[] = {
        {"negative priority beats a group drawn above", -10, true, true, true, false},
        {"negative priority beats a group drawn below", -10, true, false, true, false},
        {"a non-swallowing menu lets the group have it too", -10, false, true, true, true},
        {"scene-graph menu under the group loses", 0, true, true, false, true},
        {"scene-graph menu over the group wins", 0, true, false, true, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = makeMenu(c.priority, c.swallow);
        group->setLocalZOrder(c.groupOnTop ? 1 : 0);
        scene->addChild(menu, c.groupOnTop ? 0 : 1);
        activations = 0;
        btnEvents.clear();
        director.touchBegan(++id, {480, 320});
        director.touchEnded(id, {480, 320});
        EXPECT_EQ(activations, c.menuActs ? 1 : 0);
        // The button counts as acting only if it saw exactly Began and Ended. The check below then
        // rules out half a sequence for a button that should have heard nothing.
        EXPECT_EQ(btnEvents == (Events{TouchEventType::Began, TouchEventType::Ended}), c.buttonActs);
        if (!c.buttonActs) {
            EXPECT_TRUE(btnEvents.empty());
        }
        // A menu left in the scene would go on hearing touches and change the outcome of the next
        // case.
        menu->removeFromParent();
    }
}

TEST_F(MenuScene, ItemFollowsTheFingerAndActsOnlyWhenReleasedOverIt) {
    // The button shares the item's place, and removing its group leaves the item as the only thing
    // there to touch.
    group->removeFromParent();
    scene->addChild(makeMenu(-1, true));
    director.touchBegan(1, {480, 320});
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->currentImage(), item->getSelectedImage());
    // The item ends at y 360, so 500 is off it: it is deselected, but the menu keeps the touch and
    // selects it again when the finger returns.
    director.touchMoved(1, {480, 500});
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->currentImage(), item->getNormalImage());
    director.touchMoved(1, {500, 330});
    EXPECT_TRUE(item->isSelected());
    director.touchMoved(1, {480, 500});
    director.touchEnded(1, {480, 500});
    // Only the release decides: lifted outside, nothing is activated, although the item was
    // selected twice on the way.
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(item->isSelected());

    director.touchBegan(2, {480, 320});
    director.touchMoved(2, {480, 500});
    director.touchMoved(2, {500, 330});
    director.touchEnded(2, {500, 330});
    EXPECT_EQ(activations, 1);

    // A disabled item does not take the touch at all.
    item->setEnabled(false);
    fallbackBegans = 0;
    director.touchBegan(3, {480, 320});
    director.touchEnded(3, {480, 320});
    EXPECT_EQ(activations, 1);
    // The menu refuses a touch that finds no enabled item, so the touch goes on to the fallback.
    EXPECT_EQ(fallbackBegans, 1);
    EXPECT_EQ(item->getContentSize(), Size(120, 80));
}

TEST_F(MenuScene, ItemHandlerMayRemoveItsFixedPriorityMenu) {
    bool gone = false;
    {
        RefPtr<TrackedMenu> menu(new TrackedMenu(&gone));
        Node* raw = menu.get();
        auto look = Sprite::create("item.png");
        // The item is created without a selected picture, and its handler removes the menu that is
        // delivering the touch at that moment.
        auto closer = MenuItemSprite::create(look, nullptr, [raw](Ref*) { raw->removeFromParent(); });
        closer->setPosition(100, 100);
        menu->addChild(closer);
        menu->setTouchPriority(-5);
        scene->addChild(menu);
    }
    // Taken with the menu's listener already registered, so exactly one fewer is expected once the
    // menu is gone.
    const size_t listeners = director.getEventDispatcher().listenerCount();
    director.touchBegan(1, {100, 100});
    director.touchEnded(1, {100, 100});
    // No frame has been stepped: the menu is freed by the time touchEnded returns.
    EXPECT_TRUE(gone);
    EXPECT_EQ(director.getEventDispatcher().listenerCount(), listeners - 1);
    fallbackBegans = 0;
    director.touchBegan(2, {100, 100});
    director.touchEnded(2, {100, 100});
    EXPECT_EQ(fallbackBegans, 1);
}

// --- sizes from pictures and text ------------------------------------------------------------

TEST(WidgetSizes, PicturesGiveTheirSize) {
    Director d;
    // The size comes from the frame's rectangle, 90x44, not from the sheet it lies in.
    d.getSpriteFrameCache().addSpriteFrame("ok.png", SpriteFrame{"sheet.png", Rect(10, 20, 90, 44), true});
    d.getTextureCache().setPlaceholderSize("later.png", {30, 30});
    struct Case { const char* picture; bool fromSheet; Size expected; };
    const Case cases[] = {
        {"ok.png", true, {90, 44}},
        {"later.png", true, {30, 30}},     // unknown frame with a planned size
        {"unknown.png", true, {64, 64}},   // unknown frame
        {"missing.png", false, {64, 64}},  // missing file
        {"later.png", false, {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + std::string(c.fromSheet ? " (sheet)" : " (file)"));
        EXPECT_EQ(Button::create(c.picture, "", "", c.fromSheet)->getContentSize(), c.expected);
        EXPECT_EQ(ImageView::create(c.picture, c.fromSheet)->getContentSize(), c.expected);
        auto s9 = Scale9Sprite::create(c.picture, c.fromSheet);
        EXPECT_EQ(s9->getOriginalSize(), c.expected);
        EXPECT_EQ(s9->getContentSize(), c.expected);
        // The preferred size changes only what the sprite covers; the size of its picture stays
        // readable beside it.
        s9->setPreferredSize({300, 120});
        EXPECT_EQ(s9->getContentSize(), Size(300, 120));
        EXPECT_EQ(s9->getOriginalSize(), c.expected);
    }
    EXPECT_TRUE(Button::create()->isTouchEnabled());
    EXPECT_FALSE(ImageView::create()->isTouchEnabled());
}

TEST(WidgetSizes, NineSliceImageKeepsTheSizeItWasGiven) {
    Director d;
    d.getTextureCache().setPlaceholderSize("panel.png", {40, 40});
    d.getTextureCache().setPlaceholderSize("panel2.png", {50, 20});
    auto img = ImageView::create("panel.png");
    img->setScale9Enabled(true);
    img->setSize({300, 100});
    img->loadTexture("panel2.png");
    // While nine-slice is on, a new picture is stretched to the size already set. Switching it off
    // falls back to the picture loaded last, 50x20, not to the first one's 40x40.
    EXPECT_EQ(img->getContentSize(), Size(300, 100));
    img->setScale9Enabled(false);
    EXPECT_EQ(img->getContentSize(), Size(50, 20));
}

TEST(WidgetSizes, TextMeasuresLinesOrTakesItsArea) {
    Director d;
    // Built-in measure: 0.6 x size per character, 1.2 x size per line.
    struct Case { const char* text; float size; Size area; Size expected; };
    // The widest line sets the width and the number of lines the height: "ab\nabcd" at 20 gives 4
    // x 12 = 48 by 2 x 24 = 48. A newline at the end opens one more line, so "abcd\nab\n" at 10 is
    // 3 x 12 = 36 high, and an empty text still has one.
    const Case cases[] = {
        {"abc", 20, {}, {36, 24}},
        {"ab\nabcd", 20, {}, {48, 48}},
        {"abcd\nab\n", 10, {}, {24, 36}},
        {"", 20, {}, {0, 24}},
        {"a long line that would not fit", 20, {100, 50}, {100, 50}},
        {"abc", 20, {100, 0}, {36, 24}}, // an area without height is no area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = Text::create(c.text, "fonts/ui.ttf", c.size);
        t->setTextAreaSize(c.area);
        EXPECT_EQ(t->getContentSize(), c.expected);
    }
    auto t = Text::create("ab", "fonts/ui.ttf", 10);
    EXPECT_EQ(t->getContentSize(), Size(12, 12));
    t->setString("abcd");
    // The label measures itself again after each change: 4 x 6 = 24 wide here, and 4 x 12 = 48
    // once the font size doubles.
    EXPECT_EQ(t->getContentSize(), Size(24, 12));
    t->setFontSize(20);
    EXPECT_EQ(t->getContentSize(), Size(48, 24));
    // The font backend decides widths; the label uses whatever it says.
    d.setTextMeasurer([](const std::string& s, const std::string& font, float) {
        // The answer depends on the font's name, so 40 for "abcd" proves that the new name was
        // passed on. Any other font would give a width of 1.
        return Size(font == "wide.ttf" ? 10.0f * static_cast<float>(s.size()) : 1, 7);
    });
    t->setFontName("wide.ttf");
    EXPECT_EQ(t->getContentSize(), Size(40, 7));
    t->setTextAreaSize({200, 80});
    t->setString("changed");
    EXPECT_EQ(t->getContentSize(), Size(200, 80));
    t->setTextAreaSize({});
    // Without its area the label goes back to measuring, and does so with the text set in the
    // meantime: "changed" has 7 letters, 7 x 10 = 70.
    EXPECT_EQ(t->getContentSize(), Size(70, 7));
}

// A label shows whatever its table or the player's data held; its dump line must say so whole and
// stay one line, whatever a terminal or the reader of the runner's output would stop at or hide.
TEST(WidgetDump, LabelTextsAreEscapedAsTheRunnersErrorLinesQuoteInput) {
    Director d;
    struct Case { std::string text; std::string shown; };
    // The first text is built with its length, since a plain literal would end at the zero byte.
    // Quotes and backslashes are escaped as well, so the closing quote in a dump line cannot be
    // mistaken for part of the text.
    const Case cases[] = {
        {std::string("ab\0cd", 5), "\"ab\\x00cd\""},
        {"say \"hi\" \\ bye", "\"say \\x22hi\\x22 \\x5C bye\""},
        {"two\r\nlines", "\"two\\x0D\\x0Alines\""},
        {"\xEB\x93\x9C\xEB\xA6\xB4 \xE2\x80\xAEkcab", "\"\xEB\x93\x9C\xEB\xA6\xB4 \\xE2\\x80\\xAEkcab\""},
        {"\xFF stray", "\"\\xFF stray\""},
    };
    auto scene = Scene::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        auto label = Text::create(c.text, "fonts/ui.ttf", 20);
        const std::string line = describeNode(label.get());
        // Matching from " text=" through " size=" pins both ends of the quoted text: a text cut
        // short would not be followed by the next field.
        EXPECT_NE(line.find(" text=" + c.shown + " size="), std::string::npos) << line;
        scene->addChild(label);
    }
    // Labels after the one with a NUL are still in the dump: nothing in it ends the text early.
    const std::string tree = dumpTree(scene.get());
    EXPECT_EQ(tree.find('\0'), std::string::npos);
    EXPECT_NE(tree.find("\\xFF stray"), std::string::npos) << tree;
    // One line for the scene and one for each label, 6 in all. A raw newline from "two\r\nlines"
    // would make it 7.
    EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), 1 + static_cast<long>(std::size(cases)));
}

// A PNG header is all the engine reads of a picture to size it.
void writePngHeader(const std::string& path, int width, int height) {
    // Bytes not listed are zero. The width goes in at 16 and the height at 20, right after the
    // chunk's name.
    unsigned char b[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Highest byte first, as PNG stores its numbers: 160 becomes 0, 0, 0, 160.
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        b[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read as soon as the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b), sizeof b);
}

TEST(WidgetSizes, TextAtlasCellsComeFromTheStrip) {
    Director d;
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("atlas_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    writePngHeader((dir / "digits.png").string(), 160, 24); // ten 16-wide cells
    d.getFileUtils().setSearchPaths({dir.string()});

    auto a = TextAtlas::create("1234", "digits.png", 16, 24, '0');
    EXPECT_EQ(a->getContentSize(), Size(64, 24));
    a->setString("");
    // No characters means no width, but the height of a cell remains.
    EXPECT_EQ(a->getContentSize(), Size(0, 24));
    a->setString("99999");
    EXPECT_EQ(a->getContentSize(), Size(80, 24));

    auto missing = TextAtlas::create("12", "nowhere.png", 20, 30, '0');
    // The cell size is given by the caller, so a missing strip does not change the label's size: 2
    // x 20 by 30.
    EXPECT_EQ(missing->getContentSize(), Size(40, 30));
    auto fromDot = TextAtlas::create("1", "digits.png", 16, 24, '.');

    struct Case { const TextAtlas* atlas; char c; int expected; };
    // An index is the character's distance from the start character. The strip has 160 / 16 = 10
    // cells, so from '0' it ends at '9', and from '.' at '7' (55 - 46 = 9), leaving '8' out. With
    // no picture there is no such end: '~' gives 126 - 48 = 78. Bytes from 0x80 up are refused
    // even then.
    const Case cases[] = {
        {a.get(), '0', 0}, {a.get(), '9', 9}, {a.get(), ':', -1}, {a.get(), '/', -1}, {a.get(), ' ', -1},
        {missing.get(), ':', 10}, {missing.get(), '~', 78}, {missing.get(), '\x7f', 79},
        {missing.get(), static_cast<char>(0x80), -1}, {missing.get(), '/', -1},
        {fromDot.get(), '.', 0}, {fromDot.get(), '7', 9}, {fromDot.get(), '8', -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.atlas->cellIndex(c.c), c.expected) << c.atlas->getCharMap() << " start '" << c.atlas->getStartChar()
                                                        << "' char " << static_cast<int>(static_cast<unsigned char>(c.c));
    fs::remove_all(dir);
}

} // namespace
