// LayerConf: the settings pop-up of the planet map: six switches kept at once, the help pages and the story replay.
#pragma once

#include "engine/Event.h"
#include "engine/Scene.h"

class GlobalString;
class LayerHelp;

namespace eng {
class Layout;
class Widget;
}

// Built once with the screen that owns it (the map) and kept disabled until opened. Its close
// button is wired by the owner, which alone knows what closing gives back: after showLayer() the
// owner connects getCloseButton() to its own handler, as it does for the star shop. The help's
// close button is the settings' own business and is wired here.
class LayerConf final : public eng::Layer {
public:
    static eng::RefPtr<LayerConf> create();
    const char* kind() const override { return "LayerConf"; }

    // Builds the screen afresh from the current switches, close button included.
    void showLayer();
    void setEnable(bool enable);
    bool isEnable() const { return enabled_; }

    // A switch button: flips its switch and keeps all of them at once.
    void clickConfig(eng::Ref* sender, eng::TouchEventType type);
    void clickHelp(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseHelp(eng::Ref* sender, eng::TouchEventType type);
    // Replays the opening story, which ends on the map.
    void clickStory(eng::Ref* sender, eng::TouchEventType type);

    // Replaced by each showLayer(), so the owner wires it after that call.
    eng::Widget* getCloseButton() const { return close_; }
    eng::Layout* getBoard() const { return board_; }
    LayerHelp* getHelp() const { return help_; }

    static constexpr int kRootTag = 0;
    static constexpr int kBoardTag = 2;
    static constexpr int kCloseLayerTag = 200;
    static constexpr int kCloseButtonTag = 300;
    static constexpr int kHelpLayer = 81;
    // Switch buttons on the board; each one's mark is the next tag up.
    static constexpr int kBgmSwitch = 100;
    static constexpr int kFxSwitch = 110;
    static constexpr int kVibSwitch = 120;
    static constexpr int kShakeCubeSwitch = 130;
    static constexpr int kShakeCoinSwitch = 140;
    static constexpr int kShakeEventSwitch = 150;
    static constexpr int kStoryArea = 160;
    static constexpr int kHelpArea = 170;

private:
    LayerConf();

    GlobalString* strings_;
    bool enabled_ = true;
    eng::Layout* board_ = nullptr;
    eng::Widget* close_ = nullptr;
    LayerHelp* help_ = nullptr;
};
