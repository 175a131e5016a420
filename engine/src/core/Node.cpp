// Node: one element of the scene graph, with its transform, look, children, timers and actions.
#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/Director.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

// Keeps a tree in which a parent owns its children through counted references and each child
// points back with a plain parent_. Entering and leaving pass down from parent to child, while
// transforms, visibility and opacity are worked out on request by walking up parent_. Changes to
// the child order only set childrenDirty_, and getChildren() sorts when asked. Timers and
// listeners live with the director, keyed by the node, so cleanup() and the destructor drop them
// there. Actions are held in actions_, and the action manager is told of the node when one starts.
RefPtr<Node> Node::create() { return RefPtr<Node>(new Node()); }

Node::Node() = default;

Node::~Node() {
    // Timers and listeners refer to nodes without owning them, so they must go with the node.
    if (Director* d = Director::current()) {
        d->getScheduler().unscheduleAll(this);
        d->getEventDispatcher().removeEventListenersForNode(this);
    }
    // Other code may still hold a child, which then outlives this node; without this its parent_
    // would dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0, child ? child->tag_ : -1); }
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int zOrder, int tag) {
    // A child that already has a parent is ignored, not moved: remove it from the old one first.
    if (!child || child == this || child->parent_) return;
    child->z_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = ++arrivalCounter_;
    child->parent_ = this;
    children_.push_back(RefPtr<Node>(child));
    childrenDirty_ = true;
    // The child is in the list with its parent set before its handlers run. Under a parent that is
    // not running it enters later, with that parent's onEnter().
    if (isRunning()) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Looks at direct children only, hidden ones included. With duplicate tags the first in the list's
// current order wins, and that order may not be sorted yet.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Equal z falls back to the order of adding: children added with z 1, 0, 1 come out as second,
    // first, third.
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// This is the live list, not a copy: adding or removing a child while walking it can invalidate
// the walk.
const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::setLocalZOrder(int z) {
    if (z == z_) return;
    z_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

// Each turn reads the size anew, since exit handling may change the list.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    // Keep the child alive until it is fully detached: its exit handling may run game code.
    RefPtr<Node> child = children_[index];
    // The child still has its parent and its place in the list while the exit handlers and cleanup
    // run. Without cleanup it keeps its actions, timers and listeners, ready to be added again.
    if (isRunning()) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The exit handling may have changed the list; find the child again.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child.get()) {
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    child->parent_ = nullptr;
}

AffineTransform Node::nodeToParentTransform() const {
    // Scale about the anchor, rotate (clockwise, as on screen), then move to the position.
    const float rad = -rotation_ * static_cast<float>(std::numbers::pi) / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // The anchor point must land on the position. With size 100 by 40, anchor (0.5, 0.5), scale 2,
    // no rotation and position (10, 20), the anchor is (50, 20) and the offset is (10 - 100, 20 -
    // 40) = (-90, -20).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

// The box is in the parent's space. Rotation can make any corner the outermost, so all four are
// tried: 100 by 40 turned a quarter becomes 40 by 100.
Rect Node::getBoundingBox() const {
    const AffineTransform t = nodeToParentTransform();
    const Vec2 pts[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                         t.apply({0, contentSize_.height}), t.apply({contentSize_.width, contentSize_.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Vec2& p : pts) {
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    // Integer division rounds down at each level: 128 under a parent of 128 gives 64, and under a
    // second such parent 32.
    for (const Node* p = parent_; p; p = p->parent_) o = o * p->opacity_ / 255;
    return static_cast<uint8_t>(o);
}

void Node::onEnter() {
    // Set before the children are told, so that a child added by an enter handler is entered by
    // addChild(), as the snapshot does not hold it.
    life_ |= kRunning;
    // A child may remove a sibling while entering; walk a snapshot.
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this && !c->isRunning()) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared first, so a child added by an exit handler is not entered.
    life_ &= static_cast<uint8_t>(~kRunning);
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this && c->isRunning()) c->onExit();
}

void Node::cleanup() {
    // Actions stop before the timers are dropped, so a timer that an action's stop sets on this
    // node goes too.
    stopAllActions();
    unscheduleAllCallbacks();
    if (Director* d = Director::current()) d->getEventDispatcher().removeEventListenersForNode(this);
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot) c->cleanup();
}

void Node::scheduleUpdate() { scheduleUpdate(nullptr); }

void Node::scheduleUpdate(Scheduler::FrameStep step) {
    // A second call changes nothing, not even the step: call unscheduleUpdate() first to replace
    // it. With a null step the scheduler calls update() instead.
    if (updateScheduled_) return;
    updateScheduled_ = true;
    updateAsleep_ = false;
    Director::get().getScheduler().scheduleUpdate(this, step);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    updateAsleep_ = false;
    if (Director* d = Director::current()) d->getScheduler().unscheduleUpdate(this);
}

// The scheduler puts an entry to sleep when its step returns false; this lets it run again without
// a new entry.
void Node::wakeScheduledUpdate() {
    updateAsleep_ = false;
    if (Director* d = Director::current()) d->getScheduler().wakeUpdate(this);
}

void Node::update(float) {}

// A live timer with the same key on this node is replaced. Repeat counts the firings after the
// first, so 2 means three in all; without a delay the first comes after one interval.
void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::get().getScheduler().schedule(this, key, std::move(fn), interval, repeat, delay);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, kRepeatForever, 0, key);
}

// Keeps the timer's function but makes it repeat forever from now on, whatever its earlier count.
// Returns false when no live timer has the key.
bool Node::rearm(const std::string& key, float interval) {
    return Director::get().getScheduler().rearm(this, key, interval);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    schedule(std::move(fn), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (Director* d = Director::current()) d->getScheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    // The scheduler's unscheduleAll() drops the frame update as well as the timers, so both flags
    // must follow.
    updateScheduled_ = false;
    updateAsleep_ = false;
    if (Director* d = Director::current()) d->getScheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    Director* d = Director::current();
    return d && d->getScheduler().isScheduled(this, key);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director& d = Director::get();
    action->startFrame = static_cast<uint32_t>(d.getFrameIndex());
    action->startWithTarget(this);
    actions_.push_back(RefPtr<Action>(action));
    if (!inActionList_) d.getActionManager().track(this);
    return action;
}

void Node::stopAllActions() {
    if (actions_.empty()) return;
    // Moved out first: an action's stop may run code that touches this list again.
    ActionList old(std::move(actions_));
    for (auto& a : old)
        if (a) a->stop();
    actionsDirty_ = true;
}

void Node::stopAction(Action* action) {
    for (auto& a : actions_)
        if (a.get() == action) {
            // The slot is emptied rather than erased, so other walks over the list must skip
            // nulls. The extra reference keeps the action alive through its own stop().
            RefPtr<Action> hold = a;
            a.reset();
            actionsDirty_ = true;
            hold->stop();
            return;
        }
}

// Goes on to the end of the list, so several actions sharing the tag are all stopped.
void Node::stopActionByTag(int tag) {
    for (auto& a : actions_)
        if (a && a->getTag() == tag) {
            RefPtr<Action> hold = a;
            a.reset();
            actionsDirty_ = true;
            hold->stop();
        }
}

Action* Node::getActionByTag(int tag) const {
    for (const auto& a : actions_)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

// Slots emptied by a stop do not count, so this can be less than the list's length.
size_t Node::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& a : actions_)
        if (a) ++n;
    return n;
}

// Changes this node's own flag only; the children keep theirs.
void Node::pause() { life_ |= kPaused; }
void Node::resume() { life_ &= static_cast<uint8_t>(~kPaused); }

} // namespace eng
