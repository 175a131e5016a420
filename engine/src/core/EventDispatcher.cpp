// EventDispatcher: routes touches, keys and accelerometer readings to listeners in drawing order.
#include "engine/EventDispatcher.h"

#include "engine/Node.h"

#include <algorithm>
#include <vector>

namespace eng {

// Registration appends to one flat list and sorting waits for dispatch: ordered() builds a fresh
// snapshot for each pass, so changes in the node tree need no bookkeeping here. Handlers may
// remove listeners while a snapshot is walked; registered_ tells the walk which entries have gone
// since. Touches also carry state between calls. touches_ holds the fingers that are down, and
// claimed_ in a one-by-one listener holds the ids it accepted at Began, so a later phase for an id
// without a Began is dropped.
RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() { return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne()); }
RefPtr<EventListenerTouchAllAtOnce> EventListenerTouchAllAtOnce::create() { return RefPtr<EventListenerTouchAllAtOnce>(new EventListenerTouchAllAtOnce()); }
RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() { return RefPtr<EventListenerKeyboard>(new EventListenerKeyboard()); }
RefPtr<EventListenerAcceleration> EventListenerAcceleration::create(std::function<void(const Acceleration&)> fn) {
    RefPtr<EventListenerAcceleration> l(new EventListenerAcceleration());
    l->onAcceleration = std::move(fn);
    return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // registered_ keeps a listener in the list at most once: adding it again, even for another
    // node, does nothing until it has been removed.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    // Grows with each registration and breaks ties in ordered(), where the higher number goes
    // first.
    listener->order_ = ++nextOrder_;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_) return;
    // A null node_ is what marks a fixed listener: ordered() then places it by fixedPriority_ and
    // skips the running and scene checks.
    listener->node_ = nullptr;
    // Zero is the scene-graph band; a fixed listener asking for it goes just after.
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->registered_ = true;
    listener->order_ = ++nextOrder_;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].get() == listener) {
            // The fields are reset before the erase, which may drop the last reference. A removed
            // listener can be registered again, and a dispatch already under way skips it.
            listener->registered_ = false;
            listener->node_ = nullptr;
            listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    for (size_t i = 0; i < listeners_.size();) {
        // After an erase the next listener slides into slot i, so the index advances only when
        // nothing was removed.
        if (listeners_[i]->node_ == node) {
            listeners_[i]->registered_ = false;
            listeners_[i]->node_ = nullptr;
            listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Clearing touches_ too means a finger still down is ignored by dispatchTouch until its next
// Began.
void EventDispatcher::removeAll() {
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    listeners_.clear();
    touches_.clear();
}

namespace {
// A listener's node and its place in the drawing order (0: not reached from the scene).
struct Ranked {
    const Node* node;
    unsigned order;
};

// Drawing order of the running scene: children below zero, the node, then the rest. Only the
// listeners' nodes are ranked, looked up by address among a few dozen, so a touch costs one walk
// of the tree and no allocation per node.
void visitOrder(const Node* n, std::vector<Ranked>& ranked, unsigned& counter) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    // The split relies on getChildren() being sorted by local z-order, since this loop stops at
    // the first child that is not below zero. For a node with childless children at -1 and 0, the
    // first child gets 1, the node 2 and the second child 3.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visitOrder(kids[i].get(), ranked, counter);
    ++counter;
    auto it = std::lower_bound(ranked.begin(), ranked.end(), n, [](const Ranked& r, const Node* key) { return r.node < key; });
    if (it != ranked.end() && it->node == n) it->order = counter;
    for (; i < kids.size(); ++i) visitOrder(kids[i].get(), ranked, counter);
}
} // namespace

std::vector<RefPtr<EventListener>> EventDispatcher::ordered(EventListener::Type type, Node* root) const {
    std::vector<Ranked> ranked;
    for (const auto& l : listeners_)
        if (l->type() == type && l->enabled_ && l->node_) ranked.push_back({l->node_, 0});
    // Sorted by address for the binary searches below and in visitOrder; several listeners on one
    // node share a single entry.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.node < b.node; });
    ranked.erase(std::unique(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.node == b.node; }),
                 ranked.end());
    unsigned counter = 0;
    // Without a root every rank stays 0, so node-bound listeners drop out below and fixed ones
    // remain.
    if (root && !ranked.empty()) visitOrder(root, ranked, counter);
    struct Entry { RefPtr<EventListener> l; int band; long key; };
    std::vector<Entry> entries;
    for (const auto& l : listeners_) {
        if (l->type() != type || !l->enabled_) continue;
        if (l->node_) {
            if (!l->node_->isRunning()) continue;
            auto it = std::lower_bound(ranked.begin(), ranked.end(), l->node_,
                                       [](const Ranked& r, const Node* key) { return r.node < key; });
            if (it == ranked.end() || it->node != l->node_ || it->order == 0) continue; // not part of the running scene
            // Negated so that the node drawn last, and so on top, comes first: ranks 3 and 7 give
            // keys -3 and -7, and -7 sorts ahead.
            entries.push_back({l, 0, -static_cast<long>(it->order)});
        } else {
            // Negative priorities run before the scene listeners and positive ones after, lower
            // numbers first: -5, then the nodes, then 1, then 2.
            entries.push_back({l, l->fixedPriority_ < 0 ? -1 : 1, l->fixedPriority_});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.key != b.key) return a.key < b.key;
        return a.l->order_ > b.l->order_; // the newer of two equals hears first
    });
    // Holding references keeps a listener alive through the dispatch even if a handler removes it
    // from listeners_.
    std::vector<RefPtr<EventListener>> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(std::move(e.l));
    return out;
}

// The pointer goes into touches_, so it is good only until that vector changes.
Touch* EventDispatcher::findTouch(int id) {
    for (auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

void EventDispatcher::dispatchTouch(TouchEventType phase, int id, Vec2 location, Node* root) {
    Touch* existing = findTouch(id);
    if (phase == TouchEventType::Began) {
        if (existing) {
            // A began for a touch we think is down: the end was lost; cancel the old one first.
            dispatchTouch(TouchEventType::Canceled, id, existing->location, root);
        }
        // All three positions start equal, so a Began reports a previousLocation equal to its
        // location.
        touches_.push_back({id, location, location, location});
    } else if (!existing) {
        return;
    }
    // Handlers get this local copy, not the stored entry, because a handler that changes touches_,
    // for example through removeAll(), would leave a pointer into the vector dangling.
    Touch touch = *findTouch(id);
    touch.previousLocation = touch.location;
    touch.location = location;
    *findTouch(id) = touch;

    // One-by-one listeners first, in order; a claimed, swallowing listener stops the offer.
    bool swallowed = false;
    for (auto& base : ordered(EventListener::Type::TouchOneByOne, root)) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
        if (!l->registered_) continue;
        // Keeps the node alive until the handler returns, even if the handler takes it out of the
        // scene.
        RefPtr<Node> holdNode(l->node_);
        if (phase == TouchEventType::Began) {
            // Returning true claims the id, and later phases go only to claimants. A claim without
            // swallow_ lets the offer continue to listeners further down.
            if (l->onTouchBegan && l->onTouchBegan(&touch)) {
                l->claimed_.insert(id);
                if (l->swallow_) { swallowed = true; break; }
            }
        } else if (l->claimed_.count(id)) {
            // Ended and Canceled release the claim before the handler runs, so a nested dispatch
            // of the same id does not reach this listener again.
            if (phase != TouchEventType::Moved) l->claimed_.erase(id);
            if (phase == TouchEventType::Moved && l->onTouchMoved) l->onTouchMoved(&touch);
            else if (phase == TouchEventType::Ended && l->onTouchEnded) l->onTouchEnded(&touch);
            else if (phase == TouchEventType::Canceled && l->onTouchCancelled) l->onTouchCancelled(&touch);
            if (l->swallow_) { swallowed = true; break; }
        }
    }
    // Listeners that went away keep no claim.
    for (auto& l : listeners_)
        if (l->type() == EventListener::Type::TouchOneByOne && phase != TouchEventType::Began && phase != TouchEventType::Moved)
            static_cast<EventListenerTouchOneByOne*>(l.get())->claimed_.erase(id);

    if (!swallowed) {
        std::vector<Touch*> all{&touch};
        // Ordered afresh, so it reflects listeners added or removed by the one-by-one handlers
        // above.
        for (auto& base : ordered(EventListener::Type::TouchAllAtOnce, root)) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
            if (!l->registered_) continue;
            RefPtr<Node> holdNode(l->node_);
            switch (phase) {
            case TouchEventType::Began: if (l->onTouchesBegan) l->onTouchesBegan(all); break;
            case TouchEventType::Moved: if (l->onTouchesMoved) l->onTouchesMoved(all); break;
            case TouchEventType::Ended: if (l->onTouchesEnded) l->onTouchesEnded(all); break;
            case TouchEventType::Canceled: if (l->onTouchesCancelled) l->onTouchesCancelled(all); break;
            }
        }
    }
    // Forgotten only after delivery, swallowed or not; a further Moved or Ended for this id is
    // then ignored.
    if (phase == TouchEventType::Ended || phase == TouchEventType::Canceled) {
        touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; }), touches_.end());
    }
}

void EventDispatcher::cancelAllTouches(Node* root) {
    // Iterates over a copy because each cancel erases its entry from touches_.
    std::vector<Touch> down = touches_;
    for (const Touch& t : down) dispatchTouch(TouchEventType::Canceled, t.id, t.location, root);
}

// Keys have no claim or swallow step: one handler cannot stop the key from reaching the next
// listener.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed, Node* root) {
    for (auto& base : ordered(EventListener::Type::Keyboard, root)) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!l->registered_) continue;
        RefPtr<Node> holdNode(l->node_);
        if (pressed && l->onKeyPressed) l->onKeyPressed(key);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(key);
    }
}

void EventDispatcher::dispatchAcceleration(const Acceleration& acc, Node* root) {
    for (auto& base : ordered(EventListener::Type::Acceleration, root)) {
        auto* l = static_cast<EventListenerAcceleration*>(base.get());
        // Skips a listener that an earlier handler in this same pass removed.
        if (!l->registered_) continue;
        RefPtr<Node> holdNode(l->node_);
        if (l->onAcceleration) l->onAcceleration(acc);
    }
}

} // namespace eng
