// Scheduler: per-frame updates and repeating timers, advanced once per frame by the director.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // Replaces a live timer with the same key and target.
    void schedule(Node* target, const std::string& key, std::function<void(float)> fn,
                  float interval, unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    // Runs per-frame updates, then due timers. Timers and updates added during this call
    // start counting from this frame, so they first run on a later one.
    void update(double dt, uint64_t frame);

    // Marks the frame in which new entries are created (set by the director).
    void setCurrentFrame(uint64_t frame) { currentFrame_ = frame; }

private:
    struct Timer {
        Node* target = nullptr;
        std::string key;
        std::function<void(float)> fn;
        double interval = 0;
        double nextFire = 0;
        double elapsed = 0;
        unsigned remaining = 0; // further firings after the next one, or kRepeatForever
        uint64_t startFrame = 0;
        bool removed = false;
    };
    struct Updater {
        Node* target = nullptr;
        uint64_t startFrame = 0;
        bool removed = false;
    };

    std::vector<std::unique_ptr<Timer>> timers_;
    // Timers that ended, kept for reuse: a timer re-armed on every firing costs no allocation.
    std::vector<std::unique_ptr<Timer>> spare_;
    std::vector<Updater> updaters_;
    uint64_t currentFrame_ = 0;
    bool inUpdate_ = false;
    bool needsCompact_ = false;

    void compact();
};

} // namespace eng
