// ActionManager: steps the actions of every node that has any, once per frame.
#include "engine/ActionManager.h"

#include "engine/Action.h"

#include <algorithm>

namespace eng {

void ActionManager::track(Node* target) {
    target->inActionList_ = true;
    targets_.emplace_back(target);
}

// Every node's actions are a chain of pointers (node, the action, the part inside it, its
// effect), and with thousands of nodes each link is a cache miss. Each stage below fetches one
// link for a node further ahead, reading only what an earlier stage brought in, so that the
// misses of several nodes overlap instead of queueing one after another. What a stage finds is
// kept in the ring for the next one, so that no stage walks the chain again from the node.
// The caller keeps i + kAhead below the count of nodes, and empties the ring whenever code ran
// (code may stop, and so destroy, an action the ring points at).
inline void ActionManager::prefetchAhead(size_t i, FetchRing& ring) const {
    constexpr size_t kMask = FetchRing::kSize - 1;
    // What a frame reads of each object is its first 64 bytes, which need not start a cache line.
    auto fetch = [](const void* p) {
        __builtin_prefetch(p);
        __builtin_prefetch(static_cast<const char*>(p) + 63);
    };
    const RefPtr<Node>* nodes = targets_.data(); // the list may grow during a frame: read it anew
    fetch(nodes[i + 4 * kStage].get());
    const ActionList& acts = nodes[i + 3 * kStage]->actions_;
    const Action* outer = acts.empty() ? nullptr : acts.front().get();
    ring.outer[(i + 3 * kStage) & kMask] = outer;
    if (outer) fetch(outer);
    const Action* mid = ring.outer[(i + 2 * kStage) & kMask];
    mid = mid ? mid->nextInside() : nullptr;
    ring.inner[(i + 2 * kStage) & kMask] = mid;
    if (mid) fetch(mid);
    if (const Action* in = ring.inner[(i + kStage) & kMask])
        if (const Action* last = in->nextInside()) fetch(last);
}

// An action that may run code may remove the node (or its parent) from the scene, or stop
// itself: those are held across their step. The engine's own effects are not, which spares two
// reference-count round trips per action per frame.
inline bool ActionManager::stepActions(Node* t, double dt, uint32_t frame, bool& anyEmpty) {
    RefPtr<Node> holdNode;
    ActionList& acts = t->actions_;
    for (size_t j = 0; j < acts.size(); ++j) {
        Action* a = acts[j].get();
        if (!a || a->startFrame == frame) continue;
        RefPtr<Action> hold;
        if (a->mayRunCode()) {
            if (!holdNode) holdNode = t;
            hold = a;
            a->step(dt);
        } else {
            // Nothing but the node's look changes: the node, its list and the action stay put,
            // and an endless one has nothing more to check.
            if (a->isRepeatForever_) static_cast<RepeatForever*>(a)->stepForever(dt);
            else a->step(dt);
            if (a->endless_) continue;
        }
        if (!a->getTarget() || a->isDone()) {
            if (!hold) hold = a; // dropping it from the list below must not destroy it yet
            // The action may already be gone from the list (stopped from inside).
            if (j < acts.size() && acts[j].get() == a) {
                acts[j].reset();
                t->actionsDirty_ = true;
            }
            if (a->getTarget()) a->stop();
        }
        if (!t->isTicking()) break;
    }
    if (t->actionsDirty_) {
        acts.removeEmpty();
        t->actionsDirty_ = false;
    }
    anyEmpty |= acts.empty();
    return holdNode.get() != nullptr;
}

void ActionManager::update(double dt, uint64_t frame) {
    inUpdate_ = true;
    const size_t count = targets_.size(); // nodes tracked during this frame wait for the next
    const auto thisFrame = static_cast<uint32_t>(frame);
    bool anyEmpty = false;
    // A scene's few dozen nodes stay in the cache, where fetching ahead is only extra work.
    constexpr size_t kFetchAheadFrom = 256;
    const size_t fetchUntil = count >= kFetchAheadFrom ? count - kAhead : 0;
    FetchRing ring;
    for (size_t i = 0; i < count; ++i) {
        if (i < fetchUntil) prefetchAhead(i, ring);
        Node* t = targets_[i].get();
        if (!t->isTicking()) {
            anyEmpty |= t->actions_.empty();
            continue;
        }
        if (stepActions(t, dt, thisFrame, anyEmpty) && i < fetchUntil) ring = FetchRing{};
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
