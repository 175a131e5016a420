// PopupLayer: what a scene needs of a pop-up it builds once and opens and closes many times.
#pragma once

#include "engine/Scene.h"

namespace eng {
class Widget;
}

// A scene keeps its pop-ups for its whole life and only enables and disables them; each opening
// rebuilds the content from the current player record. The close button is the pop-up's, the
// handler the scene's: only the scene knows what closing gives back.
class PopupLayer : public eng::Layer {
public:
    // Builds the content afresh, close button included.
    virtual void showLayer() = 0;
    // Disabled, the pop-up is neither drawn nor touchable.
    virtual void setEnable(bool enable) = 0;
    virtual bool isEnable() const = 0;
    // Replaced by each showLayer(), so the owner wires it after that call.
    virtual eng::Widget* getCloseButton() const = 0;
};
