// Action: a timed change applied to a node, and the building blocks every animated effect is made of.
#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace eng {

class Node;

// Time is kept in double seconds and compared with a small tolerance, so that an action of
// duration d reaches its end on the frame whose time reaches d even after float frame steps.
inline constexpr double kTimeEpsilon = 1e-5;

class Action : public Ref {
public:
    // Binds the action to its node and resets its progress (also when a repeat restarts it).
    virtual void startWithTarget(Node* target);
    // Detaches from the node; an action that was stopped never touches it again.
    virtual void stop();
    // Advances by dt seconds of frame time.
    void step(double dt) {
        elapsed_ += dt;
        advanceTo(elapsed_);
    }
    bool isDone() const { return !endless_ && (target_ == nullptr || elapsed_ + kTimeEpsilon >= getDuration()); }

    // Moves the action to `elapsed` seconds since its start, applying everything that
    // falls in between (instant effects included) exactly once.
    virtual void advanceTo(double elapsed) = 0;
    virtual double getDuration() const { return 0; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Whether a step may run code beyond the engine's own effects (a call-back, a removal, a
    // subclass the engine does not know): only then must the frame loop hold the node and the
    // action across the step.
    bool mayRunCode() const { return mayRunCode_; }
    // The action this one steps next inside it (a repeat's current effect, a sequence's current
    // part), so that the frame loop can fetch it from memory ahead of time.
    inline const Action* nextInside() const;
    // The usual frame of a running composite: its clock already moved on to `elapsed_`, it stays
    // inside the current part of its body, and that part is one of the engine's effects. Then
    // no code runs, the action goes on, and only the effect is touched. Returns false, having
    // done nothing, for any other frame, which the general advance then takes.
    inline bool advanceUsual();

protected:
    Action() = default;
    // The fields are ordered, and the flags packed into one byte, so that an effect, a sequence
    // or a repeat keeps everything a frame reads in its first 64 bytes: with thousands of nodes
    // each cache line a frame touches is a miss.
    int tag_ = -1;
    Node* target_ = nullptr;
    double elapsed_ = 0;

public:
    // The frame the node started it in, which does not step it. Only compared for equality with
    // the current frame, so 32 bits suffice: they wrap after two years of frames.
    uint32_t startFrame = 0;

protected:
    bool mayRunCode_ : 1 = true; // cleared only by the effects known to touch nothing but their node
    bool endless_ : 1 = false;
    // Set by the effects whose advance is ActionInterval's own, so that a sequence can call it
    // without going through the vtable.
    bool plainInterval_ : 1 = false;
    bool isSequence_ : 1 = false;
    bool isRepeatForever_ : 1 = false;

    friend class Sequence;
    friend class RepeatForever;
    friend class ActionManager;
};

using ActionPtr = RefPtr<Action>;

// Linear interpolation over a duration: subclasses implement update(t) with t in 0..1.
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    void advanceTo(double elapsed) override { advanceInterval(elapsed); }
    // The body of advanceTo, callable without the vtable.
    void advanceInterval(double elapsed) {
        if (!target_) return;
        float t = 1.0f;
        if (duration_ > 0 && elapsed + kTimeEpsilon < duration_) t = elapsed > 0 ? static_cast<float>(elapsed / duration_) : 0.0f;
        update(t);
    }
    double getDuration() const override { return duration_; }

protected:
    explicit ActionInterval(double duration) : duration_(duration < 0 ? 0 : duration) {}
    void markPlainEffect() {
        mayRunCode_ = false;
        plainInterval_ = true;
    }
    virtual void update(float t) = 0;
    double duration_;
};

// An effect with no duration, applied once.
class ActionInstant : public Action {
public:
    void startWithTarget(Node* target) override;
    void advanceTo(double elapsed) override;

protected:
    virtual void fire() = 0;
    bool fired_ = false;
};

class DelayTime final : public ActionInterval {
public:
    static RefPtr<DelayTime> create(double d) { return RefPtr<DelayTime>(new DelayTime(d)); }
private:
    explicit DelayTime(double d) : ActionInterval(d) { markPlainEffect(); }
    void update(float) override {}
};

class CallFunc final : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    // The call-back receives the node running the action.
    static RefPtr<CallFunc> create(std::function<void(Node*)> fn);
private:
    std::function<void()> fn_;
    std::function<void(Node*)> fnNode_;
    void fire() override;
};

class Sequence final : public Action {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<Action>> actions);
    static RefPtr<Sequence> create(const std::vector<RefPtr<Action>>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double elapsed) override;
    double getDuration() const override { return duration_; }
private:
    friend class Action;
    friend class RepeatForever;
    // The usual frame: inside the current part, already started, one of the engine's effects.
    // Returns false, having done nothing, for anything else.
    bool advanceWithinPart(double elapsed) {
        if (!target_ || !currentReady_) return false;
        if (elapsed + kTimeEpsilon < current_.start || !(elapsed + kTimeEpsilon < current_.end)) return false;
        static_cast<ActionInterval*>(current_.action)->advanceInterval(elapsed - current_.start);
        return true;
    }
    // One array, so that the current part's action and its times come in one load.
    struct Part {
        RefPtr<Action> action;
        double start, end; // durations are fixed once built, so kept here
    };
    // In the base's last bytes, beside the current part: one cache line for a frame's reads.
    bool currentStarted_ = false;
    bool currentPlain_ = false; // advanced through ActionInterval directly
    bool currentReady_ = false; // started and plain: what advanceWithinPart needs, in one test
    // The current part, copied out of parts_ so that a frame inside it reads nothing but this
    // object and the part's action. parts_ holds the action for the sequence's whole life, so
    // the copy needs no reference of its own: a change of part touches no reference count.
    struct Current {
        Action* action;
        double start, end;
    };
    Current current_{nullptr, 0, 0};
    std::vector<Part> parts_;
    double duration_ = 0;
    uint32_t currentIndex_ = 0;
    void enterPart(uint32_t index);
};

class Spawn final : public Action {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<Action>> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double elapsed) override;
    double getDuration() const override { return duration_; }
private:
    std::vector<RefPtr<Action>> actions_;
    std::vector<bool> finished_;
    double duration_ = 0;
};

class Repeat final : public Action {
public:
    static RefPtr<Repeat> create(RefPtr<Action> inner, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double elapsed) override;
    double getDuration() const override { return inner_->getDuration() * times_; }
private:
    RefPtr<Action> inner_;
    unsigned times_ = 1;
    unsigned done_ = 0;
};

class RepeatForever final : public Action {
public:
    static RefPtr<RepeatForever> create(RefPtr<Action> inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double elapsed) override { if (!advanceWithinPart(elapsed)) advanceAcross(elapsed); }
private:
    friend class Action;
    friend class ActionManager;
    // The usual frame: inside the current cycle and inside the part of the body mirrored below.
    // The tests and the arithmetic are those of the general advance, so both give the same
    // effect time; a frame the mirror does not cover goes to the general advance.
    bool advanceWithinPart(double elapsed) {
        if (!(elapsed + kTimeEpsilon < cycleEnd_)) return false; // also when there is no mirror
        const double local = elapsed - cycleStart_;
        if (local + kTimeEpsilon < partStart_ || !(local + kTimeEpsilon < partEnd_)) return false;
        leaf_->advanceInterval(local - partStart_);
        return true;
    }
    // Everything else: a cycle or a part that ends, a body that is not a sequence.
    void advanceAcross(double elapsed);
    void advanceInner(double elapsed);
    // Copies the body's current part into the mirror, or clears it when the next frame is not
    // the usual one. Called after everything that moves the body, all of which goes through here.
    void mirrorBody();
    void clearMirror();
    // Whether this frame may leave the mirrored part, so that the frame loop fetches what a
    // change of part reads. A guess is enough: it decides only what is fetched.
    bool mayLeavePart(double dt) const { return elapsed_ + dt - cycleStart_ + kTimeEpsilon >= partEnd_; }

    // What a frame reads first (see Action), then what a change of part reads. The body's kind
    // is known once built, so that the usual bodies are advanced without the vtable.
    bool bodyIsSequence_ = false;
    bool bodyIsPlain_ = false; // one of the engine's interval effects
    // The mirror of the body's current part: a usual frame reads this object and the effect,
    // never the sequence between them (one cache line fewer for every running node).
    ActionInterval* leaf_ = nullptr; // the effect the usual frame advances; null: no usual frame
    double cycleStart_ = 0;
    double cycleEnd_ = -std::numeric_limits<double>::infinity(); // cycleStart_ + innerDuration_; -inf: no mirror
    double partStart_ = 0, partEnd_ = 0; // the effect's part, in the body's time
    RefPtr<Action> inner_;
    const void* nextPart_ = nullptr;     // where the body reads the part after this one
    const Action* nextAction_ = nullptr; // that part's action
    double innerDuration_ = 0;
    uint64_t cycles_ = 0;
};

class MoveTo final : public ActionInterval {
public:
    static RefPtr<MoveTo> create(double d, Vec2 to) { return RefPtr<MoveTo>(new MoveTo(d, to)); }
    void startWithTarget(Node* target) override;
private:
    MoveTo(double d, Vec2 to) : ActionInterval(d), to_(to) { markPlainEffect(); }
    void update(float t) override;
    Vec2 from_, to_;
};

class MoveBy final : public ActionInterval {
public:
    static RefPtr<MoveBy> create(double d, Vec2 delta) { return RefPtr<MoveBy>(new MoveBy(d, delta)); }
    void startWithTarget(Node* target) override;
private:
    MoveBy(double d, Vec2 delta) : ActionInterval(d), delta_(delta) { markPlainEffect(); }
    void update(float t) override;
    Vec2 from_, delta_;
};

class ScaleTo final : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(double d, float s) { return RefPtr<ScaleTo>(new ScaleTo(d, s, s)); }
    static RefPtr<ScaleTo> create(double d, float sx, float sy) { return RefPtr<ScaleTo>(new ScaleTo(d, sx, sy)); }
    void startWithTarget(Node* target) override;
private:
    ScaleTo(double d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) { markPlainEffect(); }
    void update(float t) override;
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(double d, uint8_t opacity) { return RefPtr<FadeTo>(new FadeTo(d, opacity)); }
    void startWithTarget(Node* target) override;
protected:
    FadeTo(double d, uint8_t to) : ActionInterval(d), to_(to) { markPlainEffect(); }
    void update(float t) override;
    uint8_t from_ = 255, to_;
};

class FadeIn final : public FadeTo {
public:
    static RefPtr<FadeIn> create(double d) { return RefPtr<FadeIn>(new FadeIn(d)); }
private:
    explicit FadeIn(double d) : FadeTo(d, 255) {}
};

class FadeOut final : public FadeTo {
public:
    static RefPtr<FadeOut> create(double d) { return RefPtr<FadeOut>(new FadeOut(d)); }
private:
    explicit FadeOut(double d) : FadeTo(d, 0) {}
};

class RotateBy final : public ActionInterval {
public:
    static RefPtr<RotateBy> create(double d, float degrees) { return RefPtr<RotateBy>(new RotateBy(d, degrees)); }
    void startWithTarget(Node* target) override;
private:
    RotateBy(double d, float deg) : ActionInterval(d), delta_(deg) { markPlainEffect(); }
    void update(float t) override;
    float from_ = 0, delta_;
};

class Show final : public ActionInstant {
public:
    static RefPtr<Show> create() { return RefPtr<Show>(new Show()); }
private:
    Show() { mayRunCode_ = false; }
    void fire() override;
};

class Hide final : public ActionInstant {
public:
    static RefPtr<Hide> create() { return RefPtr<Hide>(new Hide()); }
private:
    Hide() { mayRunCode_ = false; }
    void fire() override;
};

// Removes the running node from its parent. Nothing after it in a sequence runs.
class RemoveSelf final : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true) { return RefPtr<RemoveSelf>(new RemoveSelf(cleanup)); }
private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    void fire() override;
    bool cleanup_;
};

// Runs on a ProgressTimer: moves its percentage from where it is to `percent`.
class ProgressTo final : public ActionInterval {
public:
    static RefPtr<ProgressTo> create(double d, float percent) { return RefPtr<ProgressTo>(new ProgressTo(d, percent)); }
    void startWithTarget(Node* target) override;
private:
    ProgressTo(double d, float to) : ActionInterval(d), to_(to) { markPlainEffect(); }
    void update(float t) override;
    float from_ = 0, to_;
};

inline const Action* Action::nextInside() const {
    if (isRepeatForever_) {
        const auto* r = static_cast<const RepeatForever*>(this);
        return r->leaf_ ? r->leaf_ : r->inner_.get();
    }
    if (isSequence_) return static_cast<const Sequence*>(this)->current_.action;
    return nullptr;
}

inline bool Action::advanceUsual() {
    if (isRepeatForever_) return static_cast<RepeatForever*>(this)->advanceWithinPart(elapsed_);
    // Inside a part a sequence is not done: the part ends before (or where) the sequence does.
    if (isSequence_) return static_cast<Sequence*>(this)->advanceWithinPart(elapsed_);
    return false;
}

} // namespace eng
