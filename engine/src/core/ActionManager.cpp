// ActionManager: steps the actions of every node that has any, once per frame.
#include "engine/ActionManager.h"

#include "engine/Action.h"

#include <algorithm>

namespace eng {

void ActionManager::track(Node* target) {
    target->inActionList_ = true;
    targets_.emplace_back(target);
}

void ActionManager::update(double dt, uint64_t frame) {
    inUpdate_ = true;
    const size_t count = targets_.size(); // nodes tracked during this frame wait for the next
    bool anyEmpty = false;
    for (size_t i = 0; i < count; ++i) {
        Node* t = targets_[i].get();
        if (!t->isTicking()) {
            anyEmpty |= t->actions_.empty();
            continue;
        }
        // Holding the node: an action may remove it (or its parent) from the scene.
        RefPtr<Node> holdNode(t);
        std::vector<RefPtr<Action>>& acts = t->actions_;
        for (size_t j = 0; j < acts.size(); ++j) {
            Action* a = acts[j].get();
            if (!a || a->startFrame >= frame) continue;
            RefPtr<Action> hold(a);
            a->step(dt);
            if (!a->getTarget() || a->isDone()) {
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
            acts.erase(std::remove_if(acts.begin(), acts.end(), [](const RefPtr<Action>& p) { return !p; }), acts.end());
            t->actionsDirty_ = false;
        }
        anyEmpty |= acts.empty();
    }
    inUpdate_ = false;
    if (anyEmpty) {
        // Compacted in place, so that nodes running out of actions cost no allocation. Dropping
        // the last reference here may destroy a node, which is fine between steps.
        size_t kept = 0;
        for (size_t i = 0; i < targets_.size(); ++i) {
            Node* n = targets_[i].get();
            if (n->actionsDirty_) {
                n->actions_.erase(std::remove_if(n->actions_.begin(), n->actions_.end(), [](const RefPtr<Action>& p) { return !p; }),
                                  n->actions_.end());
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
