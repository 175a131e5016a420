// ActionList: the actions a node runs, the first of them kept inside the node itself.
#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <cstdint>

namespace eng {

class Action;

// Nearly every node runs one action at a time. Keeping that one inside the node spares the frame
// loop a pointer hop (and a cache miss once thousands of nodes run), and the node an allocation.
class ActionList {
public:
    ActionList() = default;
    ActionList(ActionList&& o) noexcept;
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;
    ActionList& operator=(ActionList&&) = delete;
    ~ActionList();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    RefPtr<Action>& operator[](size_t i) { return data_[i]; }
    const RefPtr<Action>& operator[](size_t i) const { return data_[i]; }
    // Holds nothing when the list is empty: every slot past the end is empty.
    const RefPtr<Action>& front() const { return data_[0]; }
    RefPtr<Action>* begin() { return data_; }
    RefPtr<Action>* end() { return data_ + size_; }
    const RefPtr<Action>* begin() const { return data_; }
    const RefPtr<Action>* end() const { return data_ + size_; }

    void push_back(RefPtr<Action> a);
    // Drops the slots emptied during a frame, keeping the order of the rest.
    void removeEmpty();
    void clear();

private:
    void takeFrom(ActionList& o) noexcept;
    bool onHeap() const { return data_ != inline_; }

    RefPtr<Action>* data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = 1;
    RefPtr<Action> inline_[1];
};

} // namespace eng
