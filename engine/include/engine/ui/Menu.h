// Menu: sprite items that act on touch, with their own touch priority and swallowing.
#pragma once

#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"

#include <functional>
#include <initializer_list>

namespace eng {

class MenuItemSprite : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    static RefPtr<MenuItemSprite> create(RefPtr<Sprite> normal, RefPtr<Sprite> selected, RefPtr<Sprite> disabled, Callback cb);
    static RefPtr<MenuItemSprite> create(RefPtr<Sprite> normal, RefPtr<Sprite> selected, Callback cb);
    const char* kind() const override { return "MenuItem"; }
    std::string describe() const override;

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void selected();
    void unselected();
    void activate();
    Sprite* getNormalImage() const { return normal_.get(); }
    Sprite* getSelectedImage() const { return selectedImg_.get(); }
    Sprite* getDisabledImage() const { return disabledImg_.get(); }
    // Which picture to draw now.
    Sprite* currentImage() const;

protected:
    MenuItemSprite() = default;

private:
    RefPtr<Sprite> normal_, selectedImg_, disabledImg_;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Node {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<MenuItemSprite*> items);
    const char* kind() const override { return "Menu"; }

    // A fixed priority (lower hears first, negative before the scene graph); 0 keeps the
    // menu in drawing order with everything else.
    void setTouchPriority(int p) { priority_ = p; }
    int getTouchPriority() const { return priority_; }
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    MenuItemSprite* itemAt(Vec2 world) const;

    void onEnter() override;
    void onExit() override;

protected:
    Menu();
    ~Menu() override;

private:
    RefPtr<EventListenerTouchOneByOne> listener_;
    RefPtr<MenuItemSprite> selected_;
    int touchId_ = -1;  // the finger working the menu, -1 when none
    int priority_ = 0;
    bool swallow_ = true;
    bool enabled_ = true;
};

} // namespace eng
