// Node: one element of the scene graph, with its transform, look, children, timers and actions.
#pragma once

#include "engine/ActionList.h"
#include "engine/BlendFunc.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class Director;

class Node : public Ref {
public:
    static RefPtr<Node> create();

    // A short, stable name of the node's kind, used by the scene dump and the renderer.
    virtual const char* kind() const { return "Node"; }
    // What the node shows (picture, animation, font), without spaces; empty for plain nodes.
    virtual std::string describe() const { return {}; }

    // --- hierarchy -------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    template <class T> void addChild(const RefPtr<T>& c) { addChild(c.get()); }
    template <class T> void addChild(const RefPtr<T>& c, int z) { addChild(c.get(), z); }
    template <class T> void addChild(const RefPtr<T>& c, int z, int tag) { addChild(c.get(), z, tag); }

    Node* getChildByTag(int tag) const;
    // Children in drawing order: by z-order, then by order of arrival.
    const std::vector<RefPtr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    // `cleanup` stops the removed nodes' actions and timers, as a removal normally should.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // --- transform -------------------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // The x scale; callers that scale uniformly need no other.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise on screen.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverted().apply(world); }
    // The node's rectangle in its parent's space (axis-aligned hull).
    Rect getBoundingBox() const;

    // --- look ------------------------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and every ancestor is visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // Opacity cascades: what is drawn is the product of the node's and its ancestors'.
    uint8_t getDisplayedOpacity() const;
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // How the pictures this node draws itself combine with what is below; not inherited.
    void setBlendFunc(BlendFunc f) { blend_ = f; }
    BlendFunc getBlendFunc() const { return blend_; }

    // --- life cycle ------------------------------------------------------------------
    bool isRunning() const { return (life_ & kRunning) != 0; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and timers of this node and its subtree.
    virtual void cleanup();

    // --- timers ----------------------------------------------------------------------
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    // Calls update(dt) every frame while the node runs.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // A node scheduled with a frame step of its own that went to sleep wants frames again.
    void wakeUpdate() {
        if (updateAsleep_) wakeScheduledUpdate();
    }
    // Calls `fn` after `delay` (or after `interval` when delay is 0), then every `interval`,
    // `repeat` more times. Scheduling a key again replaces the earlier timer.
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    // Arms the repeating timer `key` again from now with a new interval and the function it has,
    // as scheduling it again with that function would; false, changing nothing, without one.
    bool rearm(const std::string& key, float interval);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- actions ---------------------------------------------------------------------
    // Takes a reference; returns the action for chaining.
    Action* runAction(Action* action);
    template <class T> T* runAction(const RefPtr<T>& a) { runAction(static_cast<Action*>(a.get())); return a.get(); }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Pauses and resumes this node's timers and actions together.
    void pause();
    void resume();
    bool isPaused() const { return (life_ & kPaused) != 0; }

    // Whether timers and actions of this node advance this frame.
    bool isTicking() const { return life_ == kRunning; }

    // Frame index of the last change to the sibling order; the renderer and hit tests sort lazily.
    void sortChildrenIfNeeded() const;

protected:
    Node();
    ~Node() override;
    // Schedules `step` in place of update() (see Scheduler::FrameStep).
    void scheduleUpdate(Scheduler::FrameStep step);

private:
    friend class ActionManager;
    friend class Scheduler;

    // What a frame of a running action reads or writes, first, so that with thousands of nodes
    // it comes in one or two cache lines rather than three.
    // Running and paused as two bits of one byte, so that "ticking" is one comparison.
    static constexpr uint8_t kRunning = 1, kPaused = 2;
    uint8_t life_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    // Actions live with their node; the action manager keeps the list of nodes that have any.
    ActionList actions_;
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool actionsDirty_ = false;
    bool inActionList_ = false;
    bool updateScheduled_ = false;
    bool updateAsleep_ = false; // set by the scheduler when the entry's step asked for no frame
    mutable bool childrenDirty_ = false;

    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    uint32_t arrivalCounter_ = 0;
    uint32_t arrival_ = 0;

    int tag_ = -1;
    int z_ = 0;
    std::string name_;

    Vec2 anchor_{0.5f, 0.5f};
    Size contentSize_;
    Color3B color_;
    BlendFunc blend_;

    void detachChild(size_t index, bool cleanup);
    void wakeScheduledUpdate();
};

} // namespace eng
