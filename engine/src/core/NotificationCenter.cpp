// NotificationCenter: named broadcasts delivered synchronously to observers on the main thread.
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace eng {

void NotificationCenter::addObserver(const void* target, const std::string& name, Handler fn) {
    for (const auto& o : observers_)
        if (!o->removed && o->target == target && o->name == name) return; // one per target and name
    observers_.push_back(std::make_shared<Observer>(Observer{target, name, std::move(fn)}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (auto& o : observers_)
        if (!o->removed && o->target == target && o->name == name) o->removed = true;
    compact();
}

int NotificationCenter::removeAllObservers(const void* target) {
    int n = 0;
    for (auto& o : observers_)
        if (!o->removed && o->target == target) {
            o->removed = true;
            ++n;
        }
    compact();
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A snapshot of shared handles: observers may add or remove others (or themselves)
    // while we walk, and a removed one must not hear the rest of this post.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_)
        if (!o->removed && o->name == name) snapshot.push_back(o);
    RefPtr<Ref> holdObject(object);
    ++posting_;
    for (const auto& o : snapshot)
        if (!o->removed) o->fn(object);
    --posting_;
    compact();
}

size_t NotificationCenter::observerCount() const {
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(), [](const auto& o) { return !o->removed; }));
}

void NotificationCenter::compact() {
    if (posting_ > 0) return;
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const auto& o) { return o->removed; }), observers_.end());
}

} // namespace eng
