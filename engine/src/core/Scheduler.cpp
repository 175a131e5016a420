// Scheduler: per-frame updates and repeating timers, advanced once per frame by the director.
#include "engine/Scheduler.h"

#include "engine/Action.h"
#include "engine/Armature.h"
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

void Scheduler::scheduleUpdate(Node* target, FrameStep step) {
    for (auto& u : updaters_)
        if (u.target == target && !(u.state & Updater::kRemoved)) return;
    updaters_.push_back({target, step, currentFrame_, 0});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target) {
            u.state = Updater::kRemoved;
            u.startFrame = Updater::kNever;
            updatersRemoved_ = true;
        }
}

void Scheduler::wakeUpdate(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target && u.state == Updater::kAsleep) {
            u.state = 0;
            // It ran before it fell asleep, so any frame after its first is its own again.
            u.startFrame = 0;
        }
}

std::unique_ptr<Scheduler::Timer> Scheduler::takeSpare() {
    if (spare_.empty()) return std::make_unique<Timer>();
    std::unique_ptr<Timer> t = std::move(spare_.back());
    spare_.pop_back();
    t->elapsed = 0;
    t->removed = false;
    return t;
}

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> fn,
                         float interval, unsigned repeat, float delay) {
    unschedule(target, key);
    std::unique_ptr<Timer> t = takeSpare();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval < 0 ? 0 : interval;
    t->nextFire = delay > 0 ? delay : t->interval;
    t->remaining = repeat;
    t->startFrame = currentFrame_;
    timers_.push_back(std::move(t));
}

bool Scheduler::rearm(Node* target, const std::string& key, float interval) {
    // A key is live at most once, and a timer re-armed at every firing is usually the last one:
    // searching from the end finds it at once.
    for (size_t i = timers_.size(); i-- > 0;) {
        if (timers_[i]->removed || timers_[i]->target != target || timers_[i]->key != key) continue;
        Timer* t = timers_[i].get();
        if (i + 1 != timers_.size()) {
            // Its place goes to an ended timer, swept by the next compaction, and the object moves
            // to the end of the order; it stays the same object, so the loop that fires it can go
            // on. The last one is at the end already and stays where it is.
            std::unique_ptr<Timer> hole = takeSpare();
            hole->removed = true;
            hole->target = nullptr;
            std::unique_ptr<Timer> moved = std::exchange(timers_[i], std::move(hole));
            needsCompact_ = true;
            timers_.push_back(std::move(moved));
        }
        t->interval = interval < 0 ? 0 : interval;
        t->nextFire = t->interval;
        t->elapsed = 0;
        t->remaining = Node::kRepeatForever;
        t->startFrame = currentFrame_;
        return true;
    }
    return false;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) {
            t->removed = true;
            needsCompact_ = true;
        }
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& t : timers_)
        if (t->target == target && !t->removed) {
            t->removed = true;
            needsCompact_ = true;
        }
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) return true;
    return false;
}

void Scheduler::update(double dt, uint64_t frame) {
    inUpdate_ = true;
    // Index loops: call-backs may append entries (which wait for the next frame) and
    // removals only mark entries, so nothing moves under our feet.
    const float frameDt = static_cast<float>(dt);
    // Entries added during the frame wait for the next one, so the count is fixed here; the
    // list itself may move when one is added, so it is read anew after every call.
    const size_t count = updaters_.size();
    Updater* list = updaters_.data();
    for (size_t i = 0; i < count; ++i) {
        const Updater& u = list[i];
        if (u.startFrame >= frame) continue; // not yet started, asleep or removed
        Node* target = u.target;
        if (!target->isTicking()) continue;
        if (FrameStep step = u.step) {
            // The step may unschedule, or let its node go, whose entry is then marked removed.
            // Armatures are most of a scene's entries: their usual frame is inlined here.
            const bool more = step == &Armature::stepFrame ? Armature::stepFrame(target, frameDt, frame)
                                                           : step(target, frameDt, frame);
            list = updaters_.data();
            if (!more && !list[i].state) {
                list[i].state = Updater::kAsleep;
                list[i].startFrame = Updater::kNever;
                target->updateAsleep_ = true;
            }
            continue;
        }
        RefPtr<Node> hold(target);
        target->update(frameDt);
        list = updaters_.data();
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        if (t->removed || t->startFrame >= frame || !t->target->isTicking()) continue;
        t->elapsed += dt;
        int firings = 0;
        // A timer armed again from its own call-back waits for the next frame, as a new one would.
        while (!t->removed && t->startFrame < frame && t->elapsed + kTimeEpsilon >= t->nextFire) {
            if (firings == kMaxCatchUpFirings) {
                // A long stall (a debugger pause, a phone waking up) must not fire one timer
                // thousands of times, in this frame or spread over the next ones: drop what is
                // left and resume at the next whole interval, keeping the timer's own rhythm.
                const double behind = t->elapsed + kTimeEpsilon - t->nextFire;
                t->nextFire += (std::floor(behind / t->interval) + 1) * t->interval;
                break;
            }
            ++firings;
            const bool last = t->remaining == 0;
            if (!last && t->remaining != Node::kRepeatForever) --t->remaining;
            if (last) {
                t->removed = true;
                needsCompact_ = true;
            }
            // An every-frame timer is due again on the next frame.
            t->nextFire = t->interval > 0 ? t->nextFire + t->interval : t->elapsed;
            // The call-back may unschedule, re-arm or destroy its node; the guard keeps the
            // node alive and the timer object stays until compaction, so neither dangles.
            RefPtr<Node> hold(t->target);
            const float arg = t->interval > 0 ? static_cast<float>(t->interval) : static_cast<float>(dt);
            // Re-scheduling the same key makes a new timer and only marks this one, so its
            // function is never destroyed while it runs.
            t->fn(arg);
            if (t->interval <= 0) break; // an every-frame timer fires once per frame
        }
    }
    inUpdate_ = false;
    if (needsCompact_ || updatersRemoved_) compact();
}

void Scheduler::compact() {
    if (updatersRemoved_) {
        updatersRemoved_ = false;
        updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(),
                                       [](const Updater& u) { return (u.state & Updater::kRemoved) != 0; }),
                        updaters_.end());
    }
    if (!needsCompact_) return;
    needsCompact_ = false;
    size_t kept = 0;
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i]->removed) {
            // Dropping the function here releases what it captured; the timer object waits for reuse.
            timers_[i]->fn = nullptr;
            if (spare_.size() < 256) spare_.push_back(std::move(timers_[i]));
            else timers_[i].reset();
        } else {
            if (kept != i) timers_[kept] = std::move(timers_[i]);
            ++kept;
        }
    }
    timers_.resize(kept);
}

} // namespace eng
