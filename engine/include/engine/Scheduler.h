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
    // A timer fires once per whole interval of frame time: the part of a frame left over after a
    // firing counts towards the next one, so an interval that is not a whole number of frames, or
    // is shorter than a frame, keeps its average rate (0.005 s fires 2000 times in 10 s of 1/60 s
    // frames). A long frame fires a timer once for every interval it covered, up to this many
    // times. Beyond the cap the missed firings are dropped, not owed to later frames: the timer
    // goes on at its own rhythm from the next whole interval after the long frame, and a timer
    // with a repeat count still makes all its calls, later. An interval of 0 fires once per frame.
    static constexpr int kMaxCatchUpFirings = 64;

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
