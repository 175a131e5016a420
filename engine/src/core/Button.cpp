// Button: a touchable picture with normal, pressed and disabled looks and an optional title.
#include "engine/ui/Button.h"

namespace eng {

RefPtr<Button> Button::create() { return RefPtr<Button>(new Button()); }

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              bool fromSheet) {
    RefPtr<Button> b(new Button());
    b->loadTextures(normal, pressed, disabled, fromSheet);
    return b;
}

Button::Button() { setTouchEnabled(true); }

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          bool fromSheet) {
    loadTextureNormal(normal, fromSheet);
    loadTexturePressed(pressed, fromSheet);
    loadTextureDisabled(disabled, fromSheet);
}

void Button::loadTextureNormal(const std::string& name, bool fromSheet) {
    normal_ = name;
    fromSheet_ = fromSheet;
    // The normal look defines the touch area; the other looks are drawn over the same box.
    if (!name.empty()) setContentSize(pictureSize(name, fromSheet));
}

void Button::loadTexturePressed(const std::string& name, bool fromSheet) {
    pressed_ = name;
    pressedFromSheet_ = fromSheet;
}

void Button::loadTextureDisabled(const std::string& name, bool fromSheet) {
    disabled_ = name;
    disabledFromSheet_ = fromSheet;
}

const std::string& Button::currentPicture() const {
    if (!isBright()) return disabled_.empty() ? normal_ : disabled_;
    if (isHighlighted()) return pressed_.empty() ? normal_ : pressed_;
    return normal_;
}

bool Button::isCurrentPictureFromSheet() const {
    if (!isBright()) return disabled_.empty() ? fromSheet_ : disabledFromSheet_;
    if (isHighlighted()) return pressed_.empty() ? fromSheet_ : pressedFromSheet_;
    return fromSheet_;
}

float Button::drawScaleFactor() const { return isHighlighted() && pressedAction_ ? 1 + zoom_ : 1; }

// The pressed look and zoom are read from the highlight when drawing, so nothing is kept in
// step here; in particular the node's own scale stays free for actions.
void Button::onPressStateChanged() {}

} // namespace eng
