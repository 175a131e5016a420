// TouchGroup: a layer of widgets that hands each touch to the topmost enabled widget under it.
#pragma once

#include "engine/EventDispatcher.h"
#include "engine/ui/Widget.h"

namespace eng {

class ScrollView;

class TouchGroup : public Node {
public:
    static RefPtr<TouchGroup> create();
    const char* kind() const override { return "TouchGroup"; }

    void addWidget(Widget* w) { addChild(w); }
    void removeWidget(Widget* w) { if (w) w->removeFromParent(); }
    // Depth-first search of the whole group.
    Widget* getWidgetByTag(int tag) const;
    void removeWidgetByTag(int tag);
    void clear() { removeAllChildren(); }

    // The topmost touch-enabled, active widget under `world` (drawing order, z then arrival).
    Widget* widgetAt(Vec2 world) const;

    void onEnter() override;
    void onExit() override;

protected:
    TouchGroup();

private:
    RefPtr<EventListenerTouchOneByOne> listener_;
    RefPtr<Widget> target_;       // the widget the current touch began on
    RefPtr<ScrollView> scroll_;   // the scroll view around it, which may take the drag over
    bool dragging_ = false;
    int touchId_ = -1;

    bool began(Touch* t);
    void moved(Touch* t);
    void ended(Touch* t, bool cancelled);
};

} // namespace eng
