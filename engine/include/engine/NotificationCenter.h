// NotificationCenter: named broadcasts delivered synchronously to observers on the main thread.
#pragma once

#include "engine/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `target` identifies the observer for removal; it is not retained.
    void addObserver(const void* target, const std::string& name, Handler fn);
    void removeObserver(const void* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(const void* target);
    // Observers added during a post do not hear it; removed ones stop hearing it at once.
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount() const;

private:
    struct Observer {
        const void* target;
        std::string name;
        Handler fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
    int posting_ = 0;
    void compact();
};

} // namespace eng
