// Button: a touchable picture with normal, pressed and disabled looks and an optional title.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class Button : public Widget {
public:
    static RefPtr<Button> create();
    // Empty names keep the normal picture for that state.
    static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                 const std::string& disabled = "", bool fromSheet = false);
    const char* kind() const override { return "Button"; }
    std::string describe() const override { return normal_; }

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled, bool fromSheet);
    void loadTextureNormal(const std::string& name, bool fromSheet);
    void loadTexturePressed(const std::string& name, bool fromSheet);
    void loadTextureDisabled(const std::string& name, bool fromSheet);
    const std::string& getNormalPicture() const { return normal_; }
    const std::string& getPressedPicture() const { return pressed_; }
    const std::string& getDisabledPicture() const { return disabled_; }
    bool isFromSheet() const { return fromSheet_; }
    // The picture to draw now: pressed while highlighted, disabled when not bright.
    const std::string& currentPicture() const;
    // Whether currentPicture() names a sheet frame (each state may come from either kind).
    bool isCurrentPictureFromSheet() const;

    void setTitleText(const std::string& t) { title_ = t; }
    const std::string& getTitleText() const { return title_; }
    void setTitleFontName(const std::string& f) { titleFont_ = f; }
    const std::string& getTitleFontName() const { return titleFont_; }
    void setTitleFontSize(float s) { titleSize_ = s; }
    float getTitleFontSize() const { return titleSize_; }
    void setTitleColor(Color3B c) { titleColor_ = c; }
    Color3B getTitleColor() const { return titleColor_; }

    // While pressed the button is drawn at (1 + zoom) times its scale (zoom is negative: it shrinks).
    void setPressedActionEnabled(bool e) { pressedAction_ = e; }
    bool isPressedActionEnabled() const { return pressedAction_; }
    void setZoomScale(float z) { zoom_ = z; }
    float getZoomScale() const { return zoom_; }
    float drawScaleFactor() const;

protected:
    Button();
    void onPressStateChanged() override;

private:
    std::string normal_, pressed_, disabled_;
    bool fromSheet_ = false;
    bool pressedFromSheet_ = false, disabledFromSheet_ = false;
    std::string title_, titleFont_;
    float titleSize_ = 20;
    Color3B titleColor_{255, 255, 255};
    bool pressedAction_ = true;
    float zoom_ = -0.1f;
};

} // namespace eng
