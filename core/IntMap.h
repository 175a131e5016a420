// An integer-keyed dictionary of reference-counted records that remembers the order of insertion.
#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

// Lookups that walk the table (the depth rows, the quest board) depend on insertion order, which
// is the order of the lines in the file; that is why this is not a std::map.
template <class T>
class IntMap {
public:
    using Entry = std::pair<int, eng::RefPtr<T>>;

    // A key already present gets the new record in its old place: a repeated line changes what
    // the key holds, not where it stands in the walk.
    void set(int key, eng::RefPtr<T> value) {
        auto found = index_.find(key);
        if (found != index_.end()) {
            entries_[found->second].second = std::move(value);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
    }

    // nullptr when the key is absent.
    T* get(int key) const {
        // Most tables are keyed 0, 1, 2 ... in file order, and the frame asks them many times: a
        // key that stands at its own place is found without hashing.
        if (key >= 0 && static_cast<size_t>(key) < entries_.size() && entries_[static_cast<size_t>(key)].first == key)
            return entries_[static_cast<size_t>(key)].second.get();
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : entries_[found->second].second.get();
    }

    bool contains(int key) const { return index_.count(key) != 0; }

    bool remove(int key) {
        auto found = index_.find(key);
        if (found == index_.end()) return false;
        const size_t at = found->second;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        index_.erase(found);
        for (auto& slot : index_) {
            if (slot.second > at) --slot.second;
        }
        return true;
    }

    void clear() {
        entries_.clear();
        index_.clear();
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // In insertion order.
    const std::vector<Entry>& entries() const { return entries_; }
    typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<int, size_t> index_;
};
