// ActionManager: steps the actions of every node that has any, once per frame.
#include "engine/ActionManager.h"

#include "engine/Action.h"

#include <algorithm>

namespace eng {

void ActionManager::track(Node* target) {
    target->inActionList_ = true;
    targets_.emplace_back(target);
}

namespace {

// What a frame reads of a node or an effect is its first 64 bytes, which need not start a cache
// line. Always inlined, as is prefetchAhead: a function that does nothing but fetch looks to the
// compiler as if it did nothing at all, and it drops the calls.
[[gnu::always_inline]] inline void fetch(const void* p) {
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 63);
}

// What a frame reads of a node's first action, a repeat or a sequence, is bytes 24 to 80 (its
// clock and its mirror or current part), never its first line's vtable and count.
[[gnu::always_inline]] inline void fetchComposite(const void* p) {
    __builtin_prefetch(static_cast<const char*>(p) + 24);
    __builtin_prefetch(static_cast<const char*>(p) + 79);
}

} // namespace

// Every node's actions are a chain of pointers (the node, its action, the effect the action
// advances now), and with thousands of nodes each link is a cache miss. Each stage below fetches
// one link for a node further ahead, reading only what an earlier stage brought in, so that the
// misses of several nodes overlap instead of queueing one after another. What a stage finds is
// kept in the ring for the next one, so that no stage walks the chain again from the node.
// The caller keeps i + kAhead below the count of nodes, and empties the ring whenever code ran
// (code may stop, and so destroy, an action the ring points at).
[[gnu::always_inline]] inline void ActionManager::prefetchAhead(size_t i, FetchRing& ring, double dt) const {
    constexpr size_t kMask = FetchRing::kSize - 1;
    const RefPtr<Node>* nodes = targets_.data(); // the list may grow during a frame: read it anew
    fetch(nodes[i + 3 * kStage].get());
    // An empty list's first slot holds nothing, so it needs no test of the size.
    const Action* outer = nodes[i + 2 * kStage]->actions_.front().get();
    ring.outer[(i + 2 * kStage) & kMask] = outer;
    if (outer) fetchComposite(outer);
    const Action* mid = ring.outer[(i + kStage) & kMask];
    if (!mid) return;
    if (const Action* in = mid->nextInside()) fetch(in);
    // A change of part reads the body, where it keeps its parts, and the next part's action:
    // nothing of them is in the cache when the part is short and the scene is large.
    if (mid->isRepeatForever_) {
        const auto* r = static_cast<const RepeatForever*>(mid);
        if (r->mayLeavePart(dt)) {
            fetch(r->inner_.get());
            if (r->nextPart_) __builtin_prefetch(r->nextPart_);
            if (r->nextAction_) fetch(r->nextAction_);
        }
    }
}

// An action that may run code may remove the node (or its parent) from the scene, or stop
// itself: those are held across their step. The engine's own effects are not, and neither is any
// action in its usual frame, which spares two reference-count round trips per action per frame.
// The caller has moved the action's clock and found the frame not the usual one. Returns false
// when the node stopped ticking, so that its remaining actions wait.
inline bool ActionManager::advanceGeneral(Node* t, size_t j, Action* a, RefPtr<Node>& holdNode) {
    RefPtr<Action> hold;
    if (a->mayRunCode()) {
        if (!holdNode) holdNode = t;
        hold = a;
    }
    // What remains of step() once the clock has moved.
    if (a->isRepeatForever_) static_cast<RepeatForever*>(a)->advanceAcross(a->elapsed_);
    else a->advanceTo(a->elapsed_);
    // Nothing but the node's look changed: the node, its list and the action stay put, and an
    // endless one has nothing more to check.
    if (!hold && a->endless_) return true;
    if (!a->getTarget() || a->isDone()) {
        if (!hold) hold = a; // dropping it from the list below must not destroy it yet
        ActionList& acts = t->actions_;
        // The action may already be gone from the list (stopped from inside).
        if (j < acts.size() && acts[j].get() == a) {
            acts[j].reset();
            t->actionsDirty_ = true;
        }
        if (a->getTarget()) a->stop();
    }
    return t->isTicking();
}

inline void ActionManager::tidy(Node* t, bool& anyEmpty) {
    if (t->actionsDirty_) {
        t->actions_.removeEmpty();
        t->actionsDirty_ = false;
    }
    anyEmpty |= t->actions_.empty();
}

// Returns whether an action that may run code stepped.
inline bool ActionManager::stepActions(Node* t, double dt, uint32_t frame, bool& anyEmpty) {
    RefPtr<Node> holdNode;
    ActionList& acts = t->actions_;
    for (size_t j = 0; j < acts.size(); ++j) {
        Action* a = acts[j].get();
        if (!a || a->startFrame == frame) continue;
        a->elapsed_ += dt;
        if (a->advanceUsual()) continue;
        if (!advanceGeneral(t, j, a, holdNode)) break;
    }
    tidy(t, anyEmpty);
    return holdNode.get() != nullptr;
}

void ActionManager::update(double dt, uint64_t frame) {
    inUpdate_ = true;
    const size_t count = targets_.size(); // nodes tracked during this frame wait for the next
    const auto thisFrame = static_cast<uint32_t>(frame);
    bool anyEmpty = false;
    const size_t fetchUntil = count >= kFetchAheadFrom ? count - kAhead : 0;
    FetchRing ring;
    if (fetchUntil) ring.clear();
    for (size_t i = 0; i < count; ++i) {
        if (i < fetchUntil) prefetchAhead(i, ring, dt);
        Node* t = targets_[i].get();
        if (!t->isTicking()) {
            anyEmpty |= t->actions_.empty();
            continue;
        }
        bool ranCode;
        ActionList& acts = t->actions_;
        // Most nodes run one action (an emptied slot would have marked the list dirty), and its
        // frame is the usual one: then there is nothing to hold, tidy or check afterwards.
        if (acts.size() == 1 && !t->actionsDirty_ && acts.front()->startFrame != thisFrame) {
            Action* a = acts.front().get();
            a->elapsed_ += dt;
            if (a->advanceUsual()) continue;
            RefPtr<Node> holdNode;
            advanceGeneral(t, 0, a, holdNode);
            tidy(t, anyEmpty);
            ranCode = holdNode.get() != nullptr;
        } else {
            ranCode = stepActions(t, dt, thisFrame, anyEmpty);
        }
        if (ranCode && i < fetchUntil) ring.clear();
    }
    inUpdate_ = false;
    if (anyEmpty) {
        // Compacted in place, so that nodes running out of actions cost no allocation. Dropping
        // the last reference here may destroy a node, which is fine between steps.
        size_t kept = 0;
        for (size_t i = 0; i < targets_.size(); ++i) {
            Node* n = targets_[i].get();
            if (n->actionsDirty_) {
                n->actions_.removeEmpty();
                n->actionsDirty_ = false;
            }
            if (n->actions_.empty()) n->inActionList_ = false;
            else if (kept != i) targets_[kept++] = std::move(targets_[i]);
            else ++kept;
        }
        while (targets_.size() > kept) targets_.pop_back();
    }
}

void ActionManager::clear() {
    std::vector<RefPtr<Node>> old;
    old.swap(targets_);
    for (auto& n : old) {
        n->stopAllActions();
        n->actions_.clear();
        n->inActionList_ = false;
    }
}

} // namespace eng
