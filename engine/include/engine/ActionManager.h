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
    // What the stages of fetching ahead found for the nodes between them (see prefetchAhead).
    static constexpr size_t kStage = 8;          // nodes between two stages of fetching ahead
    static constexpr size_t kAhead = 3 * kStage; // how far ahead the first stage reaches
    // Below this many nodes the loop does not fetch ahead: they stay in the cache, where it is
    // only extra work.
    static constexpr size_t kFetchAheadFrom = 1024;
    struct FetchRing {
        static constexpr size_t kSize = 32;
        static_assert(kSize >= 3 * kStage + 1 && (kSize & (kSize - 1)) == 0);
        const Action* outer[kSize]; // left unset where the loop does not fetch ahead
        void clear() {
            for (const Action*& a : outer) a = nullptr;
        }
    };
    void prefetchAhead(size_t i, FetchRing& ring, double dt) const;
    bool advanceGeneral(Node* t, size_t j, Action* a, RefPtr<Node>& holdNode);
    // Drops the emptied slots of a node's list once its actions have stepped.
    static void tidy(Node* t, bool& anyEmpty);
    // Returns whether an action that may run code stepped.
    bool stepActions(Node* t, double dt, uint32_t frame, bool& anyEmpty);
    std::vector<RefPtr<Node>> targets_;
    bool inUpdate_ = false;
};

} // namespace eng
