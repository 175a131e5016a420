// Widget: the base of every touchable control: enabled and touch flags, hit testing, touch events.
#include "engine/ui/Widget.h"

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Layout.h"

#include <algorithm>

namespace eng {

Size pictureSize(const std::string& name, bool fromSheet) {
    Director& d = Director::get();
    if (fromSheet) {
        if (const SpriteFrame* f = d.getSpriteFrameCache().getSpriteFrame(name)) return f->rect.size;
        // Same rule as a sprite showing an unknown frame, so widgets and sprites line up.
        Size s{TextureCache::kDefaultPlaceholderSize, TextureCache::kDefaultPlaceholderSize};
        d.getTextureCache().placeholderSize(name, &s);
        return s;
    }
    const TextureInfo& info = d.getTextureCache().get(name);
    return {static_cast<float>(info.width), static_cast<float>(info.height)};
}

RefPtr<Widget> Widget::create() { return RefPtr<Widget>(new Widget()); }

Widget::Widget() = default;

void Widget::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    onPressStateChanged();
}

namespace {

bool insideLocalRect(const Node* n, Vec2 world) {
    const Size s = n->getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(n->convertToNodeSpace(world));
}

// A clipping layout cuts on screen along the axis-aligned box of its rectangle, so touches
// are cut on that same box: what cannot be seen cannot be pressed.
bool insideWorldBox(const Node* n, Vec2 world) {
    const Size s = n->getContentSize();
    const AffineTransform t = n->nodeToWorldTransform();
    const Vec2 pts[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}), t.apply({s.width, s.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Vec2& p : pts) {
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY).containsPoint(world);
}

} // namespace

bool Widget::hitTest(Vec2 world) const {
    if (!insideLocalRect(this, world)) return false;
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* layout = dynamic_cast<const Layout*>(p); layout && layout->isClippingEnabled() && !insideWorldBox(layout, world))
            return false;
    return true;
}

bool Widget::isActiveInTree() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (auto* w = dynamic_cast<const Widget*>(n); w && !w->isEnabled()) return false;
    }
    return true;
}

void Widget::deliverTouch(TouchEventType type, Vec2 world) {
    RefPtr<Widget> self(this);
    switch (type) {
    case TouchEventType::Began:
        touchBegan_ = world;
        setHighlighted(true);
        break;
    case TouchEventType::Moved:
        touchMoved_ = world;
        setHighlighted(hitTest(world));
        break;
    case TouchEventType::Ended:
    case TouchEventType::Canceled:
        touchEnded_ = world;
        setHighlighted(false);
        break;
    }
    // A copy: the handler may install a new handler, which must not free the running one.
    TouchCallback cb = touchCallback_;
    if (cb) cb(this, type);
}

} // namespace eng
