// Widget: the base of every touchable control: enabled and touch flags, hit testing, touch events.
#pragma once

#include "engine/Event.h"
#include "engine/Node.h"

#include <functional>
#include <string>

namespace eng {

// Size of a picture file or sheet frame as laid out; a missing one has its placeholder size.
Size pictureSize(const std::string& name, bool fromSheet);

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static RefPtr<Widget> create();
    const char* kind() const override { return "Widget"; }

    // A disabled widget is neither drawn nor touchable, and neither is anything inside it.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setTouchEnabled(bool e) { touchEnabled_ = e; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Not bright: drawn in the disabled look (a button shows its disabled picture).
    virtual void setBright(bool b) { bright_ = b; }
    bool isBright() const { return bright_; }
    void setHighlighted(bool h);
    bool isHighlighted() const { return highlighted_; }

    void setSize(Size s) { setContentSize(s); }
    Size getSize() const { return getContentSize(); }

    void addTouchEventListener(TouchCallback cb) { touchCallback_ = std::move(cb); }

    // `world` in design space: inside the content rectangle, through the node transforms,
    // and inside every clipping ancestor.
    virtual bool hitTest(Vec2 world) const;
    // True when this widget and all its ancestors are visible and enabled.
    bool isActiveInTree() const;

    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }

    // Called by the touch group. The widget may be removed (or its scene replaced) inside
    // the call-back; the group holds a reference for the duration.
    void deliverTouch(TouchEventType type, Vec2 world);

protected:
    Widget();
    virtual void onPressStateChanged() {}

private:
    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool bright_ = true;
    bool highlighted_ = false;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    TouchCallback touchCallback_;
};

// Nearest ancestor (or self) of a type; nullptr when none.
template <class T>
T* findAncestor(Node* n) {
    for (; n; n = n->getParent())
        if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
}

} // namespace eng
