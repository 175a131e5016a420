// ScrollView: a clipping layout whose inner container the player drags, with bounce and scroll events.
#include "engine/ui/ScrollView.h"

#include "engine/Director.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kBounceBackSeconds = 0.3f;
// A fling slows at a constant rate and rests after this long, whatever its speed.
constexpr float kInertiaSeconds = 0.8f;
// Below this a release is a drop, not a fling (design units per second).
constexpr float kMinFlingSpeed = 50.0f;
// Past an edge a fling is braked hard, so it overshoots a little and then springs back.
constexpr float kOvershootBrake = 20.0f;
constexpr float kEdgeEpsilon = 1e-3f;

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
} // namespace

RefPtr<ScrollView> ScrollView::create() { return RefPtr<ScrollView>(new ScrollView()); }

ScrollView::ScrollView() {
    setClippingEnabled(true);
    // Touching the gaps between the rows still scrolls the list.
    setTouchEnabled(true);
    inner_ = Layout::create();
    inner_->setAnchorPoint({0, 0});
    addChild(inner_);
}

bool ScrollView::allowsX() const { return direction_ == ScrollDirection::Horizontal || direction_ == ScrollDirection::Both; }
bool ScrollView::allowsY() const { return direction_ == ScrollDirection::Vertical || direction_ == ScrollDirection::Both; }

Vec2 ScrollView::minOffset() const {
    const Size view = getContentSize(), in = inner_->getContentSize();
    return {std::min(0.0f, view.width - in.width), std::min(0.0f, view.height - in.height)};
}

Vec2 ScrollView::maxOffset() const { return {0, 0}; }

Vec2 ScrollView::clampOffset(Vec2 p) const {
    const Vec2 lo = minOffset(), hi = maxOffset();
    return {clampf(p.x, lo.x, hi.x), clampf(p.y, lo.y, hi.y)};
}

Vec2 ScrollView::clampOvershoot(Vec2 p) const {
    const Size view = getContentSize();
    const Vec2 lo = minOffset(), hi = maxOffset();
    const float qx = view.width / 4, qy = view.height / 4;
    return {clampf(p.x, lo.x - qx, hi.x + qx), clampf(p.y, lo.y - qy, hi.y + qy)};
}

void ScrollView::setContentSize(Size s) {
    if (!inner_) {
        Layout::setContentSize(s);
        return;
    }
    // Resizing the view keeps the list where the player sees it: same distance from the top.
    const float topGap = getContentSize().height - (inner_->getPositionY() + inner_->getContentSize().height);
    Layout::setContentSize(s);
    layoutInner(topGap);
}

void ScrollView::setInnerContainerSize(Size s) {
    const float topGap = getContentSize().height - (inner_->getPositionY() + inner_->getContentSize().height);
    innerRequested_ = s;
    layoutInner(topGap);
}

void ScrollView::layoutInner(float topGap) {
    const Size view = getContentSize();
    const Size in{std::max(innerRequested_.width, view.width), std::max(innerRequested_.height, view.height)};
    inner_->setContentSize(in);
    // A layout change is not a scroll: no events.
    inner_->setPosition(clampOffset({inner_->getPositionX(), view.height - in.height - topGap}));
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

void ScrollView::setInnerContainerPosition(Vec2 p) {
    autoScrolling_ = false;
    moveInnerTo(p, false);
}

void ScrollView::jumpToTop() {
    autoScrolling_ = false;
    moveInnerTo({inner_->getPositionX(), minOffset().y}, false);
}

void ScrollView::jumpToBottom() {
    autoScrolling_ = false;
    moveInnerTo({inner_->getPositionX(), maxOffset().y}, false);
}

void ScrollView::jumpToLeft() {
    autoScrolling_ = false;
    moveInnerTo({maxOffset().x, inner_->getPositionY()}, false);
}

void ScrollView::jumpToRight() {
    autoScrolling_ = false;
    moveInnerTo({minOffset().x, inner_->getPositionY()}, false);
}

void ScrollView::scrollToTop(float seconds) { startAutoScroll({inner_->getPositionX(), minOffset().y}, seconds); }

void ScrollView::scrollToBottom(float seconds) { startAutoScroll({inner_->getPositionX(), maxOffset().y}, seconds); }

void ScrollView::addScrollChild(Node* child, int z, int tag) { inner_->addChild(child, z, tag); }

void ScrollView::removeAllScrollChildren() { inner_->removeAllChildren(); }

bool ScrollView::emit(ScrollEventType t) {
    if (!scrollCallback_) return true;
    RefPtr<ScrollView> self(this);
    const bool wasRunning = isRunning();
    ScrollCallback cb = scrollCallback_;
    cb(this, t);
    if (wasRunning && !isRunning()) {
        dragging_ = false;
        autoScrolling_ = false;
        return false;
    }
    return true;
}

bool ScrollView::moveInnerTo(Vec2 p, bool allowOvershoot) {
    p = allowOvershoot ? clampOvershoot(p) : clampOffset(p);
    const Vec2 old = inner_->getPosition();
    if (p == old) return true;
    inner_->setPosition(p);
    RefPtr<ScrollView> self(this);
    if (!emit(ScrollEventType::Scrolling)) return false;

    // Edge events fire when an edge is reached, not on every move while it stays reached.
    const Vec2 lo = minOffset(), hi = maxOffset();
    struct Edge { bool axis; bool now; bool before; ScrollEventType type; };
    const Edge edges[] = {
        {allowsY(), p.y <= lo.y + kEdgeEpsilon, old.y <= lo.y + kEdgeEpsilon, ScrollEventType::ScrollToTop},
        {allowsY(), p.y >= hi.y - kEdgeEpsilon, old.y >= hi.y - kEdgeEpsilon, ScrollEventType::ScrollToBottom},
        {allowsX(), p.x >= hi.x - kEdgeEpsilon, old.x >= hi.x - kEdgeEpsilon, ScrollEventType::ScrollToLeft},
        {allowsX(), p.x <= lo.x + kEdgeEpsilon, old.x <= lo.x + kEdgeEpsilon, ScrollEventType::ScrollToRight},
    };
    for (const Edge& e : edges) {
        if (!e.axis || !e.now || e.before) continue;
        if (!emit(e.type)) return false;
        // A handler that moved the list itself has reported its own events.
        if (!(inner_->getPosition() == p)) return true;
    }
    return true;
}

void ScrollView::startAutoScroll(Vec2 to, float seconds) {
    if (seconds <= 0) {
        autoScrolling_ = false;
        moveInnerTo(to, false);
        return;
    }
    autoKind_ = AutoKind::Timed;
    autoFrom_ = inner_->getPosition();
    autoTo_ = clampOffset(to);
    autoTime_ = 0;
    autoDuration_ = seconds;
    autoScrolling_ = true;
    startedMoving();
}

void ScrollView::startInertia(Vec2 velocity) {
    if (!allowsX()) velocity.x = 0;
    if (!allowsY()) velocity.y = 0;
    autoKind_ = AutoKind::Inertia;
    inertiaVelocity_ = velocity;
    inertiaDecel_ = {std::fabs(velocity.x) / kInertiaSeconds, std::fabs(velocity.y) / kInertiaSeconds};
    autoScrolling_ = true;
    startedMoving();
}

bool ScrollView::startBounceBack() {
    const Vec2 p = inner_->getPosition();
    const Vec2 to = clampOffset(p);
    if (to == p) {
        autoScrolling_ = false;
        return true;
    }
    autoKind_ = AutoKind::BounceBack;
    autoFrom_ = p;
    autoTo_ = to;
    autoTime_ = 0;
    autoDuration_ = kBounceBackSeconds;
    autoScrolling_ = true;
    startedMoving();
    // Past the top edge the list has been pulled down (offset below its lowest value).
    const bool bounces[] = {p.y < to.y, p.y > to.y, p.x > to.x, p.x < to.x};
    const ScrollEventType types[] = {ScrollEventType::BounceTop, ScrollEventType::BounceBottom,
                                     ScrollEventType::BounceLeft, ScrollEventType::BounceRight};
    RefPtr<ScrollView> self(this);
    for (int i = 0; i < 4; ++i)
        if (bounces[i] && !emit(types[i])) return false;
    return true;
}

void ScrollView::beginDrag(Vec2 world) {
    dragging_ = true;
    autoScrolling_ = false;
    startedMoving();
    lastDrag_ = world;
    velocity_ = {};
    dragSinceFrame_ = {};
}

void ScrollView::drag(Vec2 world) {
    if (!dragging_) return;
    Vec2 d = world - lastDrag_;
    lastDrag_ = world;
    if (!allowsX()) d.x = 0;
    if (!allowsY()) d.y = 0;
    dragSinceFrame_ = dragSinceFrame_ + d;
    moveInnerTo(inner_->getPosition() + d, bounce_);
}

void ScrollView::endDrag(Vec2 world) {
    if (!dragging_) return;
    RefPtr<ScrollView> self(this);
    drag(world);
    if (!dragging_) return; // a handler took the view away
    dragging_ = false;
    // Movement since the last frame happened within at most one frame.
    if (dragSinceFrame_.x != 0 || dragSinceFrame_.y != 0) sampleVelocity(static_cast<float>(Director::get().getAnimationInterval()));
    dragSinceFrame_ = {};
    const Vec2 p = inner_->getPosition();
    if (!(clampOffset(p) == p)) {
        startBounceBack();
        return;
    }
    if (velocity_.length() >= kMinFlingSpeed) startInertia(velocity_);
}

void ScrollView::sampleVelocity(float dt) {
    const Vec2 sample = dragSinceFrame_ * (1.0f / dt);
    // Averaged with the previous sample: touch reports do not arrive exactly once a frame.
    velocity_ = (velocity_ + sample) * 0.5f;
    dragSinceFrame_ = {};
}

void ScrollView::stepInertia(float dt) {
    const Vec2 p = inner_->getPosition();
    const Vec2 lo = minOffset(), hi = maxOffset();
    float pos[2] = {p.x, p.y};
    float v[2] = {inertiaVelocity_.x, inertiaVelocity_.y};
    const float decel[2] = {inertiaDecel_.x, inertiaDecel_.y};
    const float los[2] = {lo.x, lo.y}, his[2] = {hi.x, hi.y};
    const Size view = getContentSize();
    const float quarter[2] = {view.width / 4, view.height / 4};
    for (int a = 0; a < 2; ++a) {
        if (v[a] == 0) continue;
        float speed = std::max(0.0f, std::fabs(v[a]) - decel[a] * dt);
        const bool outside = pos[a] < los[a] || pos[a] > his[a];
        if (outside) {
            speed *= std::max(0.0f, 1 - kOvershootBrake * dt);
            if (speed < kMinFlingSpeed / 10) speed = 0;
        }
        const float nv = std::copysign(speed, v[a]);
        pos[a] += (v[a] + nv) * 0.5f * dt;
        v[a] = nv;
        const float minA = bounce_ ? los[a] - quarter[a] : los[a];
        const float maxA = bounce_ ? his[a] + quarter[a] : his[a];
        if (pos[a] < minA || pos[a] > maxA) {
            pos[a] = clampf(pos[a], minA, maxA);
            v[a] = 0;
        }
    }
    inertiaVelocity_ = {v[0], v[1]};
    const bool resting = v[0] == 0 && v[1] == 0;
    if (resting) autoScrolling_ = false;
    RefPtr<ScrollView> self(this);
    if (!moveInnerTo({pos[0], pos[1]}, bounce_)) return;
    // The handler may have started another motion; only a fling that came to rest bounces.
    if (resting && !autoScrolling_ && bounce_) startBounceBack();
}

void ScrollView::update(float dt) {
    if (dt <= 0) return;
    if (dragging_) {
        sampleVelocity(dt);
        return;
    }
    if (!autoScrolling_) return;
    RefPtr<ScrollView> self(this);
    if (autoKind_ == AutoKind::Inertia) {
        stepInertia(dt);
        return;
    }
    autoTime_ += dt;
    // Frame steps summed in float fall a hair short of the duration; that still ends on time.
    const float t = autoTime_ + 1e-5f >= autoDuration_ ? 1.0f : autoTime_ / autoDuration_;
    // A bounce eases out like a spring settling; a timed scroll moves evenly.
    const float eased = autoKind_ == AutoKind::BounceBack ? 1 - (1 - t) * (1 - t) : t;
    Vec2 p = autoFrom_ + (autoTo_ - autoFrom_) * eased;
    if (t >= 1) {
        p = autoTo_;
        autoScrolling_ = false;
    }
    moveInnerTo(p, true);
}

void ScrollView::startedMoving() { wakeUpdate(); }

bool ScrollView::stepFrame(Node* node, float dt, uint64_t) {
    auto* view = static_cast<ScrollView*>(node);
    if (!view->isBusy()) return false;
    // A scroll call-back may take the view out of its scene.
    RefPtr<ScrollView> hold(view);
    view->update(dt);
    return view->isBusy();
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate(&ScrollView::stepFrame);
}

void ScrollView::onExit() {
    // A drag or a fling does not carry over to wherever the view is shown next.
    dragging_ = false;
    autoScrolling_ = false;
    Layout::onExit();
}

} // namespace eng
