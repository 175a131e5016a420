// One explanation card of the first visits: a dimmed screen with a text panel, gone at a touch.
#pragma once

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace eng {
class Layout;
class Text;
class TouchGroup;
}  // namespace eng

class CallerGame;
class GlobalString;

// Card 1 belongs to the planet map and stands alone; cards 2 to 7 form the mining screen's chain,
// each asking the screen (setParentNode) to open the next one when it has gone.
class LayerTuto : public eng::Layer {
public:
    enum Tag { kTouchGroup = 0, kShade = 0, kPanel = 1, kPicture = 1, kText = 2, kShakePicture = 3 };

    static eng::RefPtr<LayerTuto> create(int step);
    const char* kind() const override { return "LayerTuto"; }

    void setParentNode(CallerGame* scene) { scene_ = scene; }
    int getStep() const { return step_; }
    // True from the touch that dismisses the card until it is gone.
    bool isClosing() const { return isClosing_; }
    eng::TouchGroup* getTouchGroup() const { return group_.get(); }
    eng::Text* getText() const { return text_.get(); }

    // The persisted flag of a card, or nullptr for a step that has none.
    static int* flagOf(int step);

protected:
    explicit LayerTuto(int step);

private:
    void loadIni();
    void clickLayout(eng::Ref* sender, eng::TouchEventType type);
    void removeME();

    int step_ = 0;
    GlobalString* strings_ = nullptr;
    CallerGame* scene_ = nullptr;
    bool isClosing_ = false;
    eng::RefPtr<eng::TouchGroup> group_;
    eng::RefPtr<eng::Text> text_;
};
