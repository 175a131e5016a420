// SceneCenter: the research centre, the hub whose buildings open the lab, the drill information, the mission chain, the history, the exchange and the star shop.
#pragma once

#include "core/CallerCenter.h"

#include "engine/Event.h"
#include "engine/Scene.h"

#include <array>

namespace eng {
class TouchGroup;
}

class LayerCenterUI;
class LayerMessage;
class LayerUI;
class MyInfoData;
class PopupLayer;

class SceneCenter final : public eng::Layer, public CallerCenter {
public:
    // Null when the screen could not be set up.
    static eng::RefPtr<SceneCenter> create();
    // An engine scene holding one SceneCenter (empty when it could not be made).
    static eng::RefPtr<eng::Scene> scene();

    const char* kind() const override { return "SceneCenter"; }
    ~SceneCenter() override;

    // The screens in the order of their index.
    enum Screen { kLab = 0, kInfo = 1, kConnect = 2, kHistory = 3, kResource = 4, kShop = 5, kScreens = 6 };

    // ---- CallerCenter
    void refreshCoin() override;
    void refreshStar() override;

    // "CHANGE_STAR": the star shop sold stars.
    void changeStar(eng::Ref* object);
    // Opens (show) or closes the screen with that index.
    void showLayer(bool show, int index);

    // ---- touch handlers; each acts when the touch ends
    void clickLab(eng::Ref* sender, eng::TouchEventType type);
    void clickInfo(eng::Ref* sender, eng::TouchEventType type);
    void clickConnect(eng::Ref* sender, eng::TouchEventType type);
    void clickHistory(eng::Ref* sender, eng::TouchEventType type);
    void clickResource(eng::Ref* sender, eng::TouchEventType type);
    void clickShop(eng::Ref* sender, eng::TouchEventType type);
    // The open screen's close button.
    void clickClose2(eng::Ref* sender, eng::TouchEventType type);
    // The bar's close button: back to the map.
    void clickClose(eng::Ref* sender, eng::TouchEventType type);

    PopupLayer* getScreen(int index) const;
    LayerUI* getLayerUI() const { return layerUI_; }
    // The index of the screen open now, or -1.
    int getOpenIndex() const { return index_; }

    static constexpr int kTouchGroupTag = 1;
    static constexpr int kHubTag = 2;
    static constexpr int kLayerUITag = 3;
    // In the touch group, while a screen is open.
    static constexpr int kDimTag = 1;
    static constexpr int kLayerMessage = 19000;
    // Each screen's z-order and tag, by index.
    static constexpr std::array<int, kScreens> kScreenTags = {100, 101, 102, 103, 104, 4};

private:
    SceneCenter() = default;
    bool init();
    void open(int index, eng::TouchEventType type);

    MyInfoData* myInfo_ = nullptr;
    eng::TouchGroup* touchGroup_ = nullptr;
    LayerCenterUI* hub_ = nullptr;
    LayerUI* layerUI_ = nullptr;
    LayerMessage* layerMessage_ = nullptr;
    std::array<PopupLayer*, kScreens> screens_{};
    int index_ = -1;
};
