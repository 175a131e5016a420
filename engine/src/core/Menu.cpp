// Menu: sprite items that act on touch, with their own touch priority and swallowing.
#include "engine/ui/Menu.h"

#include "engine/Director.h"

namespace eng {

// --- MenuItemSprite ---------------------------------------------------------------------

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Sprite> normal, RefPtr<Sprite> selected, RefPtr<Sprite> disabled, Callback cb) {
    // The sprites are kept as separate references and are not added as children. Only the normal
    // one sets the content size, which is the area Menu::itemAt() tests for touches.
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    item->normal_ = normal;
    item->selectedImg_ = selected;
    item->disabledImg_ = disabled;
    item->callback_ = std::move(cb);
    if (normal) item->setContentSize(normal->getContentSize());
    return item;
}

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Sprite> normal, RefPtr<Sprite> selected, Callback cb) {
    return create(normal, selected, nullptr, std::move(cb));
}

std::string MenuItemSprite::describe() const { return normal_ ? normal_->getPictureName() : std::string(); }

void MenuItemSprite::selected() { selected_ = true; }

void MenuItemSprite::unselected() { selected_ = false; }

void MenuItemSprite::activate() {
    if (!enabled_) return;
    // The call-back may remove this item, or the menu and the screen around it.
    RefPtr<MenuItemSprite> self(this);
    // A local copy keeps the function alive while it runs, even if the handler gives the item a
    // different callback.
    Callback cb = callback_;
    if (cb) cb(this);
}

// Disabled outranks selected, and either state falls back to the normal sprite when it has no
// image of its own. The result is null if there is no normal sprite either.
Sprite* MenuItemSprite::currentImage() const {
    if (!enabled_) return disabledImg_ ? disabledImg_.get() : normal_.get();
    if (selected_) return selectedImg_ ? selectedImg_.get() : normal_.get();
    return normal_.get();
}

// --- Menu -------------------------------------------------------------------------------

RefPtr<Menu> Menu::create() { return RefPtr<Menu>(new Menu()); }

RefPtr<Menu> Menu::create(std::initializer_list<MenuItemSprite*> items) {
    RefPtr<Menu> m(new Menu());
    // addChild() takes its own reference, and silently skips a null item or one that already has a
    // parent.
    for (MenuItemSprite* item : items) m->addChild(item);
    return m;
}

Menu::Menu() {
    // Spans the screen so items are placed in screen coordinates.
    setAnchorPoint({0, 0});
    if (Director* d = Director::current()) setContentSize(d->getDesignResolution());
}

Menu::~Menu() {
    // A fixed-priority listener is not tied to the node, so the node cannot take it along.
    if (Director* d = Director::current(); d && listener_) d->getEventDispatcher().removeEventListener(listener_);
}

// getChildren() is sorted by z and then arrival, so walking it backwards tries the topmost item
// first. Of two overlapping items with equal z, the one added later wins.
MenuItemSprite* Menu::itemAt(Vec2 world) const {
    const auto& kids = getChildren();
    for (size_t i = kids.size(); i > 0; --i) {
        auto* item = dynamic_cast<MenuItemSprite*>(kids[i - 1].get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size s = item->getContentSize();
        // The point is brought into the item's own space, where its area starts at (0, 0) whatever
        // its anchor or position.
        if (Rect(0, 0, s.width, s.height).containsPoint(item->convertToNodeSpace(world))) return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Node::onEnter();
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        // A fixed-priority listener has no node for the dispatcher to hold while it calls us,
        // so each handler holds the menu itself.
        listener_->onTouchBegan = [this](Touch* t) {
            RefPtr<Menu> self(this);
            // A touchId_ of -1 means no touch is being followed; a second finger is refused until
            // the first one ends or is cancelled.
            if (touchId_ != -1 || !enabled_ || !isVisibleInTree()) return false;
            RefPtr<MenuItemSprite> item(itemAt(t->location));
            if (!item) return false;
            touchId_ = t->id;
            selected_ = item;
            item->selected();
            return true;
        };
        listener_->onTouchMoved = [this](Touch* t) {
            if (t->id != touchId_) return;
            RefPtr<Menu> self(this);
            RefPtr<MenuItemSprite> item(itemAt(t->location));
            // Nothing changes while the finger stays on the same item. Sliding onto another item
            // moves the selection there, and sliding off all of them leaves it empty until the
            // finger comes back over one.
            if (item.get() == selected_.get()) return;
            if (selected_) selected_->unselected();
            selected_ = item;
            if (item) item->selected();
        };
        listener_->onTouchEnded = [this](Touch* t) {
            if (t->id != touchId_) return;
            RefPtr<Menu> self(this);
            // The touch is let go before activate(), so a callback that reaches back into this
            // menu finds it ready for a new touch.
            touchId_ = -1;
            RefPtr<MenuItemSprite> item = std::move(selected_);
            if (!item) return;
            item->unselected();
            // The item fires only if the finger lifts over it. Asking itemAt() again also rejects
            // an item that was hidden or disabled during the touch.
            if (itemAt(t->location) == item.get()) item->activate();
        };
        listener_->onTouchCancelled = [this](Touch* t) {
            if (t->id != touchId_) return;
            RefPtr<Menu> self(this);
            touchId_ = -1;
            RefPtr<MenuItemSprite> item = std::move(selected_);
            if (item) item->unselected();
        };
    }
    listener_->setSwallowTouches(swallow_);
    EventDispatcher& events = Director::get().getEventDispatcher();
    // Priority 0 stands for scene graph order; any other value registers a fixed priority, the
    // case the destructor has to clear up.
    if (priority_ != 0) events.addEventListenerWithFixedPriority(listener_, priority_);
    else events.addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    if (Director* d = Director::current()) d->getEventDispatcher().removeEventListener(listener_);
    // With the listener removed, no end or cancel will arrive for a touch in progress. A stale id
    // would make onTouchBegan refuse every touch after the menu is entered again.
    touchId_ = -1;
    RefPtr<MenuItemSprite> item = std::move(selected_);
    if (item) item->unselected();
    Node::onExit();
}

} // namespace eng
