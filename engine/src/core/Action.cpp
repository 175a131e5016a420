// Action: a timed change applied to a node, and the building blocks every animated effect is made of.
#include "engine/Action.h"

#include "engine/Node.h"
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <limits>

namespace eng {

// --- Action -----------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    target_ = target;
    // The clock goes back to zero on each start, so one action object can be run again, as the
    // repeating actions below do with their body.
    elapsed_ = 0;
}

// A null target is the sign that an action has been stopped. The container actions test it after
// each child's step to learn that a call-back or a removal ended them meanwhile.
void Action::stop() { target_ = nullptr; }

// --- ActionInterval ---------------------------------------------------------------------

void ActionInterval::startWithTarget(Node* target) { Action::startWithTarget(target); }

// --- ActionInstant ----------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Cleared on each start, so an instant action inside a repeat fires once per cycle rather than
    // once in its life.
    fired_ = false;
}

void ActionInstant::advanceTo(double) {
    if (fired_ || !target_) return;
    // Set before fire(), so an advance reached from inside the call-back cannot fire it a second
    // time.
    fired_ = true;
    fire();
}

// --- CallFunc ---------------------------------------------------------------------------

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    RefPtr<CallFunc> a(new CallFunc());
    a->fn_ = std::move(fn);
    return a;
}

RefPtr<CallFunc> CallFunc::create(std::function<void(Node*)> fn) {
    RefPtr<CallFunc> a(new CallFunc());
    a->fnNode_ = std::move(fn);
    return a;
}

void CallFunc::fire() {
    if (fn_) fn_();
    else if (fnNode_) fnNode_(target_);
}

// --- Sequence ---------------------------------------------------------------------------

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<Action>> actions) {
    return create(std::vector<RefPtr<Action>>(actions));
}

RefPtr<Sequence> Sequence::create(const std::vector<RefPtr<Action>>& actions) {
    RefPtr<Sequence> s(new Sequence());
    // Starts false and is or-ed with each part's flag, so the sequence may run code only if some
    // part may.
    s->mayRunCode_ = false;
    s->isSequence_ = true;
    s->parts_.reserve(actions.size()); // one block, laid next to the parts' own
    double start = 0;
    for (const auto& a : actions) {
        if (!a) continue;
        // Parts lie end to end on the sequence's clock: lengths 0.5, 0 and 1 give 0 to 0.5, 0.5 to
        // 0.5 and 0.5 to 1.5, for a duration of 1.5. Null entries take no time.
        const double end = start + a->getDuration();
        s->parts_.push_back({a, start, end});
        s->mayRunCode_ |= a->mayRunCode_;
        start = end;
    }
    s->duration_ = start;
    return s;
}

// Caches the part at `index` without starting it. The start waits for advanceTo, so that a part
// such as MoveTo reads its starting value after the earlier parts have finished changing the node.
void Sequence::enterPart(uint32_t index) {
    currentIndex_ = index;
    currentStarted_ = false;
    currentReady_ = false;
    if (index < parts_.size()) {
        const Part& part = parts_[index];
        current_ = {part.action.get(), part.start, part.end};
    } else {
        // Past the last part the action is null, which ends the loop in advanceTo and leaves
        // stop() nothing to stop.
        current_ = {nullptr, duration_, duration_};
    }
    currentPlain_ = current_.action && current_.action->plainInterval_;
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    enterPart(0);
}

void Sequence::stop() {
    // Only a part that has begun is stopped; finished ones were already stopped in advanceTo.
    if (current_.action && currentStarted_) current_.action->stop();
    currentStarted_ = false;
    currentReady_ = false;
    Action::stop();
}

void Sequence::advanceTo(double elapsed) {
    // Each part runs on its own clock from its start, so an overshoot carries into the next
    // part and what follows an action runs on the same frame the action ends.
    while (target_ && current_.action) {
        Action* a = current_.action;
        if (elapsed + kTimeEpsilon < current_.start) return;
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
            // Marks the part as both started and plain, the condition under which
            // RepeatForever::mirrorBody may point straight at it.
            currentReady_ = currentPlain_;
        }
        const bool within = elapsed + kTimeEpsilon < current_.end;
        // A part that is over gets exactly its full length. With parts of 0.5 and 1, an elapsed
        // time of 0.6 gives the first 0.5, stops it, then starts the second and gives it 0.1 in
        // the same call.
        const double local = (within ? elapsed : current_.end) - current_.start;
        if (currentPlain_) static_cast<ActionInterval*>(a)->advanceInterval(local);
        else a->advanceTo(local);
        if (within) return;
        // stop() has already dealt with the current part, so going on would stop it twice and
        // enter a part of a sequence that is no longer running.
        if (!target_) return; // stopped from inside (a call-back or a removal)
        a->stop();
        enterPart(currentIndex_ + 1);
    }
}

// --- Spawn ------------------------------------------------------------------------------

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<Action>> actions) {
    RefPtr<Spawn> s(new Spawn());
    s->mayRunCode_ = false;
    for (const RefPtr<Action>& a : actions) {
        if (!a) continue;
        s->mayRunCode_ = s->mayRunCode_ || a->mayRunCode();
        s->actions_.push_back(a);
        // Parts run side by side, so the longest sets the duration.
        s->duration_ = std::max(s->duration_, a->getDuration());
    }
    s->finished_.assign(s->actions_.size(), false);
    return s;
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (size_t i = 0; i < actions_.size(); ++i) {
        // All parts start together, so each takes its starting value before any of them has moved
        // the node.
        actions_[i]->startWithTarget(target);
        finished_[i] = false;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    Action::stop();
}

void Spawn::advanceTo(double elapsed) {
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        Action* a = actions_[i].get();
        const double d = a->getDuration();
        // Each part is held at its own length: at 0.7, parts of 0.5 and 1 get 0.5 and 0.7, and the
        // first is then stopped and skipped from the next frame on.
        a->advanceTo(std::min(elapsed, d));
        if (!target_) return;
        if (elapsed + kTimeEpsilon >= d) {
            finished_[i] = true;
            a->stop();
        }
    }
}

// --- Repeat -----------------------------------------------------------------------------

RefPtr<Repeat> Repeat::create(RefPtr<Action> inner, unsigned times) {
    RefPtr<Repeat> r(new Repeat());
    r->inner_ = inner;
    r->times_ = times;
    r->mayRunCode_ = !inner || inner->mayRunCode();
    return r;
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last repeat, or with zero times, the body is not running and must not be stopped.
    if (done_ < times_) inner_->stop();
    Action::stop();
}

// Finishes as many repeats as the elapsed time covers. With a body of 0.5 repeated three times, a
// first call at 1.2 completes two and leaves the third at 0.2. A zero-length body runs all its
// remaining repeats in one call.
void Repeat::advanceTo(double elapsed) {
    const double d = inner_->getDuration();
    while (target_ && done_ < times_) {
        const double cycleStart = d * done_;
        if (d > 0 && elapsed + kTimeEpsilon < cycleStart + d) {
            inner_->advanceTo(elapsed - cycleStart);
            return;
        }
        inner_->advanceTo(d);
        if (!target_) return;
        inner_->stop();
        ++done_;
        if (done_ < times_) inner_->startWithTarget(target_);
    }
}

// --- RepeatForever ----------------------------------------------------------------------

RefPtr<RepeatForever> RepeatForever::create(RefPtr<Action> inner) {
    RefPtr<RepeatForever> r(new RepeatForever());
    r->inner_ = inner;
    r->innerDuration_ = inner ? inner->getDuration() : 0;
    // These two flags let advanceInner pick a direct call through a static cast, so they must
    // match the body's real type.
    r->bodyIsSequence_ = inner && inner->isSequence_;
    r->bodyIsPlain_ = inner && inner->plainInterval_;
    r->isRepeatForever_ = true;
    r->mayRunCode_ = !inner || inner->mayRunCode();
    r->endless_ = true;
    return r;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    cycles_ = 0;
    cycleStart_ = 0;
    inner_->startWithTarget(target);
    // A plain body is mirrored at once. A sequence has not started its first part yet, so its
    // mirror stays empty until the first general advance.
    mirrorBody();
}

void RepeatForever::stop() {
    clearMirror();
    inner_->stop();
    Action::stop();
}

inline void RepeatForever::advanceInner(double elapsed) {
    if (bodyIsSequence_) static_cast<Sequence*>(inner_.get())->advanceTo(elapsed); // Sequence is final: a direct call
    else if (bodyIsPlain_) static_cast<ActionInterval*>(inner_.get())->advanceInterval(elapsed);
    else inner_->advanceTo(elapsed);
}

void RepeatForever::clearMirror() {
    leaf_ = nullptr;
    // Minus infinity puts any finite time past the cycle's end, so no time counts as inside a
    // cleared mirror.
    cycleEnd_ = -std::numeric_limits<double>::infinity();
}

// Copies out the running effect, its time bounds and what follows it. The copy goes stale when the
// body changes part or restarts, so it is rebuilt after each general advance.
void RepeatForever::mirrorBody() {
    clearMirror();
    if (!target_ || !(innerDuration_ > 0)) return;
    if (bodyIsPlain_) {
        // The body is the effect, on the cycle's own clock: no part to stay inside.
        leaf_ = static_cast<ActionInterval*>(inner_.get());
        cycleEnd_ = cycleStart_ + innerDuration_;
        // The bounds are open-ended because only the end of the cycle can end a plain body.
        partStart_ = 0;
        partEnd_ = std::numeric_limits<double>::infinity();
        nextPart_ = nullptr;
        nextAction_ = inner_.get();
        return;
    }
    if (!bodyIsSequence_) return;
    const auto* body = static_cast<const Sequence*>(inner_.get());
    // A part not started yet, or not one of the engine's effects, takes the general advance.
    if (!body->target_ || !body->currentReady_) return;
    leaf_ = static_cast<ActionInterval*>(body->current_.action);
    // cycleEnd_ is on this action's clock, the part bounds on the cycle's. In the second cycle of
    // a 1.5 long body, cycleEnd_ is 3, while a part from 0.5 to 1.5 keeps those bounds.
    cycleEnd_ = cycleStart_ + innerDuration_;
    partStart_ = body->current_.start;
    partEnd_ = body->current_.end;
    // After the last part the next cycle starts again from the first.
    const size_t next = body->currentIndex_ + 1 < body->parts_.size() ? body->currentIndex_ + 1 : 0;
    // Points into the sequence's vector, so the parts must not be added to or removed while the
    // mirror is in use.
    nextPart_ = &body->parts_[next];
    nextAction_ = body->parts_[next].action.get();
}

void RepeatForever::advanceAcross(double elapsed) {
    const double d = innerDuration_;
    if (d <= 0) {
        // A zero-length body would loop without end; run it once per frame instead.
        advanceInner(0);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        return;
    }
    while (target_) {
        const double cycleStart = cycleStart_;
        if (elapsed + kTimeEpsilon < cycleStart + d) {
            advanceInner(elapsed - cycleStart);
            // Leaves the loop rather than the method, so that the mirror is rebuilt below.
            break;
        }
        advanceInner(d);
        if (!target_) break;
        inner_->stop();
        ++cycles_;
        cycleStart_ = d * static_cast<double>(cycles_); // a product, as before: no drift from sums
        // The body reads its starting values afresh, so a repeated MoveBy carries on from where
        // the last cycle left the node.
        inner_->startWithTarget(target_);
    }
    // Stopped from inside (a call-back or a removal) leaves no mirror: stop() cleared it.
    if (target_) mirrorBody();
}

// --- interval actions -------------------------------------------------------------------

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveTo::update(float t) { target_->setPosition(from_ + (to_ - from_) * t); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}
// Computed from the starting position, not added to the current one, so two moves running on one
// node at once overwrite each other instead of adding up.
void MoveBy::update(float t) { target_->setPosition(from_ + delta_ * t); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(float t) { target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    const float o = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    // The cast drops the fraction, so adding 0.5 rounds to nearest: halfway from 255 to 0 is
    // 127.5, stored as 128. The clamp keeps 255 + 0.5 within a byte.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(o + 0.5f, 0.0f, 255.0f)));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateBy::update(float t) { target_->setRotation(from_ + delta_ * t); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<ProgressTimer*>(target);
    // On a node that is not a ProgressTimer the action still takes its time but changes nothing.
    from_ = p ? p->getPercentage() : 0;
}
void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

// --- instant actions --------------------------------------------------------------------

void Show::fire() { target_->setVisible(true); }
void Hide::fire() { target_->setVisible(false); }

void RemoveSelf::fire() {
    // A local copy, because the removal can stop this action and clear target_ while the call is
    // still running.
    Node* t = target_;
    // Removal stops this action (and its sequence) through the node's cleanup.
    t->removeFromParent(cleanup_);
}

} // namespace eng
