// ActionList: the actions a node runs, the first of them kept inside the node itself.
#include "engine/ActionList.h"

#include "engine/Action.h"

#include <utility>

namespace eng {

ActionList::ActionList(ActionList&& o) noexcept { takeFrom(o); }

ActionList::~ActionList() { clear(); }

void ActionList::push_back(RefPtr<Action> a) {
    if (size_ == capacity_) {
        const uint32_t grown = capacity_ * 2;
        auto* bigger = new RefPtr<Action>[grown];
        for (uint32_t i = 0; i < size_; ++i) bigger[i] = std::move(data_[i]);
        if (onHeap()) delete[] data_;
        data_ = bigger;
        capacity_ = grown;
    }
    data_[size_++] = std::move(a);
}

void ActionList::removeEmpty() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < size_; ++i)
        if (data_[i]) {
            if (kept != i) data_[kept] = std::move(data_[i]);
            ++kept;
        }
    size_ = kept; // the slots past it were moved from, so hold nothing
}

void ActionList::clear() {
    while (size_ > 0) data_[--size_].reset();
    if (onHeap()) {
        delete[] data_;
        data_ = inline_;
        capacity_ = 1;
    }
}

void ActionList::takeFrom(ActionList& o) noexcept {
    if (o.onHeap()) {
        data_ = o.data_;
        capacity_ = o.capacity_;
        o.data_ = o.inline_;
        o.capacity_ = 1;
    } else {
        for (uint32_t i = 0; i < o.size_; ++i) inline_[i] = std::move(o.inline_[i]);
    }
    size_ = o.size_;
    o.size_ = 0;
}

} // namespace eng
