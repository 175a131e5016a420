// EventDispatcher: routes touches, keys and accelerometer readings to listeners in drawing order.
#pragma once

#include "engine/Event.h"
#include "engine/Ref.h"

#include <functional>
#include <set>
#include <vector>

namespace eng {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Acceleration };
    Type type() const { return type_; }
    Node* node() const { return node_; }
    int fixedPriority() const { return fixedPriority_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;      // not owned; the node unregisters its listeners when it goes
    int fixedPriority_ = 0;     // 0 = ordered by the scene graph
    bool enabled_ = true;
    bool registered_ = false;
    unsigned order_ = 0;
};

class EventListenerTouchOneByOne final : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create();
    // Returning true claims the touch: its moves and end then come to this listener.
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    // A claimed touch is not offered to the listeners below this one.
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow_ = false;
    std::set<int> claimed_;
};

class EventListenerTouchAllAtOnce final : public EventListener {
public:
    static RefPtr<EventListenerTouchAllAtOnce> create();
    std::function<void(const std::vector<Touch*>&)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard final : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create();
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventListenerAcceleration final : public EventListener {
public:
    static RefPtr<EventListenerAcceleration> create(std::function<void(const Acceleration&)> fn);
    std::function<void(const Acceleration&)> onAcceleration;

private:
    EventListenerAcceleration() : EventListener(Type::Acceleration) {}
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Active only while `node` is running; topmost in drawing order hears first.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities hear first; negative ones before every scene-graph listener.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForNode(Node* node);
    void removeAll();

    // Touch locations are in design space. The root is the running scene.
    void dispatchTouch(TouchEventType phase, int id, Vec2 location, Node* root);
    void dispatchKey(KeyCode key, bool pressed, Node* root);
    void dispatchAcceleration(const Acceleration& acc, Node* root);

    size_t listenerCount() const { return listeners_.size(); }
    // Cancels every touch in progress (a scene change, for example).
    void cancelAllTouches(Node* root);

private:
    std::vector<RefPtr<EventListener>> listeners_;
    std::vector<Touch> touches_;
    unsigned nextOrder_ = 0;

    std::vector<RefPtr<EventListener>> ordered(EventListener::Type type, Node* root) const;
    Touch* findTouch(int id);
};

} // namespace eng
