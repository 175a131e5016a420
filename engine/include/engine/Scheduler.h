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

    // How an entry advances its node each frame in place of the node's virtual update(), for
    // the engine's own nodes whose frame runs outside code only through events they hold the
    // node for themselves: the entry then takes no reference and makes no virtual call. Returns
    // whether the node wants the next frame too; an entry told no sleeps, at the cost of one
    // test a frame, until the node wakes it (Node::wakeUpdate).
    using FrameStep = bool (*)(Node* target, float dt, uint64_t frame);
    void scheduleUpdate(Node* target, FrameStep step = nullptr);
    void unscheduleUpdate(Node* target);
    // A sleeping entry runs again from its next turn, in its place in the order.
    void wakeUpdate(Node* target);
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
    // The live timer with the key and target, armed again from this frame to repeat for ever
    // every `interval` with the function it has: the same firings, and the same place at the end
    // of the order, as scheduling it again with that function, without taking the function apart
    // (a call-back re-arming its own timer goes on running from it). False without such a timer.
    bool rearm(Node* target, const std::string& key, float interval);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    // Runs per-frame updates, then due timers. Timers and updates added during this call
    // start counting from this frame, so they first run on a later one.
    void update(double dt, uint64_t frame);

    // Marks the frame in which new entries are created (set by the director).
    void setCurrentFrame(uint64_t frame) { currentFrame_ = frame; }

private:
    struct Timer;
    // A timer object from the ended ones, or a new one.
    std::unique_ptr<Timer> takeSpare();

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
        static constexpr uint8_t kRemoved = 1, kAsleep = 2;
        // An entry asleep or removed also starts at no frame, so that the walk skips it, and an
        // entry not yet started, with the one test.
        static constexpr uint64_t kNever = ~uint64_t{0};
        Node* target = nullptr;
        FrameStep step = nullptr;
        uint64_t startFrame = 0;
        uint8_t state = 0;
    };

    std::vector<std::unique_ptr<Timer>> timers_;
    // Timers that ended, kept for reuse: a timer re-armed on every firing costs no allocation.
    std::vector<std::unique_ptr<Timer>> spare_;
    std::vector<Updater> updaters_;
    uint64_t currentFrame_ = 0;
    bool inUpdate_ = false;
    bool needsCompact_ = false;    // a timer was removed
    bool updatersRemoved_ = false; // an update entry was: the two lists are compacted apart

    void compact();
};

} // namespace eng
