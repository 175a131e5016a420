// ScrollView: a clipping layout whose inner container the player drags, with bounce and scroll events.
#pragma once

#include "engine/ui/Layout.h"

#include <functional>

namespace eng {

enum class ScrollDirection { None, Vertical, Horizontal, Both };

enum class ScrollEventType {
    ScrollToTop, ScrollToBottom, ScrollToLeft, ScrollToRight, Scrolling,
    BounceTop, BounceBottom, BounceLeft, BounceRight
};

class ScrollView : public Layout {
public:
    using ScrollCallback = std::function<void(Ref* sender, ScrollEventType type)>;

    static RefPtr<ScrollView> create();
    const char* kind() const override { return "ScrollView"; }

    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection getDirection() const { return direction_; }
    void setBounceEnabled(bool b) { bounce_ = b; }
    bool isBounceEnabled() const { return bounce_; }

    // Never smaller than the view itself.
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const;
    Layout* getInnerContainer() const { return inner_.get(); }
    // The inner container's position; at the top of a vertical list y = height - inner height.
    Vec2 getInnerContainerPosition() const;
    void setInnerContainerPosition(Vec2 p);

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Scrolls over `seconds` (linearly).
    void scrollToTop(float seconds);
    void scrollToBottom(float seconds);

    void addEventListener(ScrollCallback cb) { scrollCallback_ = std::move(cb); }

    // Children of a scroll view live in its inner container.
    void addScrollChild(Node* child, int z, int tag);
    void removeAllScrollChildren();

    // Drag handling, driven by the touch group.
    void beginDrag(Vec2 world);
    void drag(Vec2 world);
    void endDrag(Vec2 world);
    bool isDragging() const { return dragging_; }
    // A timed scroll, a fling's inertia or a bounce back is under way.
    bool isAutoScrolling() const { return autoScrolling_; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // The view's own size; the inner container grows with it when smaller.
    void setContentSize(Size s) override;

protected:
    ScrollView();

private:
    enum class AutoKind { Timed, Inertia, BounceBack };
    // The scheduler's step: update() while a finger drags or the list moves on its own, asleep
    // otherwise, which is nearly always.
    static bool stepFrame(Node* view, float dt, uint64_t frame);
    bool isBusy() const { return dragging_ || autoScrolling_; }
    // Everything that starts a drag or a motion calls this, so that the sleeping update wakes.
    void startedMoving();

    RefPtr<Layout> inner_;
    Size innerRequested_;
    ScrollDirection direction_ = ScrollDirection::Vertical;
    bool bounce_ = false;
    bool dragging_ = false;
    Vec2 lastDrag_;
    Vec2 velocity_;
    Vec2 dragSinceFrame_;   // finger travel since the last velocity sample
    // Automatic motion: a timed scroll, inertia after a fling, or a bounce back inside.
    bool autoScrolling_ = false;
    AutoKind autoKind_ = AutoKind::Timed;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0, autoDuration_ = 0;
    Vec2 inertiaVelocity_, inertiaDecel_;
    ScrollCallback scrollCallback_;

    bool allowsX() const;
    bool allowsY() const;
    Vec2 minOffset() const;
    Vec2 maxOffset() const;
    Vec2 clampOffset(Vec2 p) const;
    Vec2 clampOvershoot(Vec2 p) const;
    void layoutInner(float topGap);
    // False when a scroll call-back took the view out of its scene: the caller stops.
    bool moveInnerTo(Vec2 p, bool allowOvershoot);
    void startAutoScroll(Vec2 to, float seconds);
    void startInertia(Vec2 velocity);
    bool startBounceBack();
    void stepInertia(float dt);
    void sampleVelocity(float dt);
    bool emit(ScrollEventType t);
};

} // namespace eng
