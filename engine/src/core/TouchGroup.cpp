// TouchGroup: a layer of widgets that hands each touch to the topmost enabled widget under it.
#include "engine/ui/TouchGroup.h"

#include "engine/Director.h"
#include "engine/ui/ScrollView.h"

namespace eng {

namespace {
// How far a finger may wander on a list row before the press turns into a scroll.
constexpr float kDragThreshold = 10.0f;

Widget* findByTag(const Node* n, int tag) {
    for (const auto& c : n->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->getTag() == tag) return w;
        if (Widget* w = findByTag(c.get(), tag)) return w;
    }
    return nullptr;
}

// Reverse drawing order: children in front of the node (z >= 0) from the last drawn, then the
// node itself, then the children behind it. Hidden nodes and disabled widgets hide their subtree.
Widget* topmostAt(Node* n, Vec2 world) {
    if (!n->isVisible()) return nullptr;
    auto* self = dynamic_cast<Widget*>(n);
    if (self && !self->isEnabled()) return nullptr;
    const auto& kids = n->getChildren();
    size_t i = kids.size();
    for (; i > 0 && kids[i - 1]->getLocalZOrder() >= 0; --i)
        if (Widget* w = topmostAt(kids[i - 1].get(), world)) return w;
    if (self && self->isTouchEnabled() && self->isActiveInTree() && self->hitTest(world)) return self;
    for (; i > 0; --i)
        if (Widget* w = topmostAt(kids[i - 1].get(), world)) return w;
    return nullptr;
}
} // namespace

RefPtr<TouchGroup> TouchGroup::create() { return RefPtr<TouchGroup>(new TouchGroup()); }

TouchGroup::TouchGroup() {
    setAnchorPoint({0, 0});
    if (Director* d = Director::current()) setContentSize(d->getDesignResolution());
}

Widget* TouchGroup::getWidgetByTag(int tag) const { return findByTag(this, tag); }

void TouchGroup::removeWidgetByTag(int tag) {
    if (Widget* w = getWidgetByTag(tag)) w->removeFromParent();
}

Widget* TouchGroup::widgetAt(Vec2 world) const { return topmostAt(const_cast<TouchGroup*>(this), world); }

void TouchGroup::onEnter() {
    Node::onEnter();
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = [this](Touch* t) { return began(t); };
        listener_->onTouchMoved = [this](Touch* t) { moved(t); };
        listener_->onTouchEnded = [this](Touch* t) { ended(t, false); };
        listener_->onTouchCancelled = [this](Touch* t) { ended(t, true); };
    }
    Director::get().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void TouchGroup::onExit() {
    if (Director* d = Director::current()) d->getEventDispatcher().removeEventListener(listener_);
    // The touch will never end here; the pressed look must not stay on.
    RefPtr<Widget> target = std::move(target_);
    scroll_.reset();
    dragging_ = false;
    touchId_ = -1;
    if (target) target->setHighlighted(false);
    Node::onExit();
}

bool TouchGroup::began(Touch* t) {
    // One finger at a time works the widgets; a second one is left to whoever wants it.
    if (touchId_ != -1) return false;
    RefPtr<TouchGroup> self(this);
    RefPtr<Widget> target(widgetAt(t->location));
    if (!target) return false;
    touchId_ = t->id;
    target_ = target;
    dragging_ = false;
    scroll_ = findAncestor<ScrollView>(target.get());
    if (scroll_ && scroll_->getDirection() == ScrollDirection::None) scroll_.reset();
    if (scroll_ && scroll_.get() == target.get()) {
        // Pressed on the list itself rather than on a row: every move scrolls it.
        dragging_ = true;
        scroll_->beginDrag(t->location);
    }
    target->deliverTouch(TouchEventType::Began, t->location);
    // Claimed even if the handler took its widget away: the touch was aimed at it, and
    // must not fall through to what lies underneath.
    if (target_ && !target_->isRunning()) target_.reset();
    return true;
}

void TouchGroup::moved(Touch* t) {
    if (t->id != touchId_) return;
    RefPtr<TouchGroup> self(this);
    RefPtr<Widget> target = target_;
    RefPtr<ScrollView> scroll = scroll_;
    if (scroll && !scroll->isRunning()) {
        // The list went away under the finger; what is left of the touch goes nowhere.
        scroll_.reset();
        scroll.reset();
        if (dragging_) {
            dragging_ = false;
            return;
        }
    }
    if (!dragging_ && scroll && (t->location - t->startLocation).length() > kDragThreshold) {
        dragging_ = true;
        if (target && target.get() != scroll.get()) {
            target_.reset();
            target->deliverTouch(TouchEventType::Canceled, t->location);
            if (touchId_ != t->id || !scroll->isRunning()) return;
        }
        scroll->beginDrag(t->startLocation);
    }
    if (dragging_) {
        scroll->drag(t->location);
        // The list itself was pressed: it hears the moves too.
        if (target && target.get() == scroll.get() && touchId_ == t->id && target->isRunning())
            target->deliverTouch(TouchEventType::Moved, t->location);
        return;
    }
    if (!target) return;
    target->deliverTouch(TouchEventType::Moved, t->location);
    if (target_.get() == target.get() && !target->isRunning()) target_.reset();
}

void TouchGroup::ended(Touch* t, bool cancelled) {
    if (t->id != touchId_) return;
    RefPtr<TouchGroup> self(this);
    // The state is cleared first so that a handler may start over (or go away) freely.
    RefPtr<Widget> target = std::move(target_);
    RefPtr<ScrollView> scroll = std::move(scroll_);
    const bool dragged = dragging_;
    dragging_ = false;
    touchId_ = -1;
    if (dragged && scroll && scroll->isRunning()) scroll->endDrag(t->location);
    if (!target || !target->isRunning()) return;
    if (dragged && target.get() != scroll.get()) return;
    const bool stillOver = !cancelled && target->isActiveInTree() && target->hitTest(t->location);
    target->deliverTouch(stillOver ? TouchEventType::Ended : TouchEventType::Canceled, t->location);
}

} // namespace eng
