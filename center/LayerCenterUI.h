// LayerCenterUI: the research centre's hub picture and the five areas that open its screens.
#pragma once

#include "engine/Scene.h"

namespace eng {
class Layout;
class TouchGroup;
}

class GlobalString;
class MyInfoData;

class LayerCenterUI final : public eng::Layer {
public:
    static eng::RefPtr<LayerCenterUI> create();
    const char* kind() const override { return "LayerCenterUI"; }

    static constexpr int kGroupTag = 1;
    static constexpr int kAnimationTag = 0;
    // The touch areas of the lab, the drill information, the mission chain, the history and the
    // exchange, in the order of the screens they open.
    static constexpr int kFirstAreaTag = 12;
    static constexpr int kAreas = 5;

    // Area k (0 to 4), in the touch group; the centre connects each to its handler.
    eng::Layout* getArea(int k) const;
    eng::TouchGroup* getTouchGroup() const { return group_; }

private:
    LayerCenterUI();

    GlobalString* strings_;
    MyInfoData* myInfo_;
    eng::TouchGroup* group_ = nullptr;
};
