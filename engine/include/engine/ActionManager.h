// ActionManager: steps the actions of every node that has any, once per frame.
#pragma once

#include "engine/Node.h"

#include <cstdint>
#include <vector>

namespace eng {

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Called by Node::runAction: the node is held until it has no actions left.
    void track(Node* target);
    // Actions started during `frame` are not stepped in it: they start counting from its time.
    void update(double dt, uint64_t frame);
    void clear();
    size_t trackedCount() const { return targets_.size(); }

private:
    void prefetchAhead(size_t i) const;
    std::vector<RefPtr<Node>> targets_;
    bool inUpdate_ = false;
};

} // namespace eng
