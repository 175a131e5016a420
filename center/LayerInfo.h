// LayerInfo: the research centre's drill information: the drill assembled, its power and a row per planet.
#pragma once

#include "core/PopupLayer.h"

class GlobalString;
class MyInfoData;

namespace eng {
class Layout;
}

// Built once with the centre and kept disabled until opened. Opening it is also when the depth
// achievements are handed to the games service: this is the one screen that shows every planet's
// depth side by side.
class LayerInfo final : public PopupLayer {
public:
    static eng::RefPtr<LayerInfo> create();
    const char* kind() const override { return "LayerInfo"; }

    void showLayer() override;
    void setEnable(bool enable) override;
    bool isEnable() const override { return enabled_; }
    eng::Widget* getCloseButton() const override { return close_; }

    eng::Layout* getPanel() const { return panel_; }
    eng::Layout* getDrill() const { return drill_; }

    // The movement each part is shown in: the picture has no poses past these levels, so higher
    // levels keep the last one.
    static constexpr int kLastDrillPose = 7;
    static constexpr int kLastEnginePose = 7;
    static constexpr int kLastPowerPose = 10;
    // More metres than this on a planet earns its depth achievement.
    static constexpr int64_t kDeepMeters = 99999;

    static constexpr int kRootTag = 0;
    static constexpr int kPanelTag = 2;
    static constexpr int kCloseLayerTag = 200;
    // In the panel.
    static constexpr int kDrillTag = 2;
    static constexpr int kFrameTag = 10;
    static constexpr int kSubjectTag = 11;
    static constexpr int kSubjectTextTag = 12;
    static constexpr int kDrillBoxTag = 13;
    static constexpr int kPowerIconTag = 20;
    static constexpr int kPowerTag = 21;
    // Planet p's row: its box at kRowBoxTag + p, its pictures and numbers from kRowTag + 10 p.
    static constexpr int kRowBoxTag = 14;
    static constexpr int kRowTag = 100;
    static constexpr int kRowPlanet = 0;
    static constexpr int kRowKmLabel = 1;
    static constexpr int kRowSpeedLabel = 2;
    static constexpr int kRowCapacityLabel = 3;
    static constexpr int kRowFactoryIcon = 4;
    static constexpr int kRowCargoIcon = 5;
    static constexpr int kRowKm = 6;
    static constexpr int kRowOutput = 7;
    static constexpr int kRowCapacity = 8;
    // In the drill layout; the z-order is the same, so the parts overlap as the mining screen's do.
    static constexpr int kBaseTag = 1;
    static constexpr int kHeadTag = 2;
    static constexpr int kEngineTag = 3;
    static constexpr int kPowerUnitTag = 4;

private:
    LayerInfo();
    void showDrill();
    void showPlanet(int p);
    void applyEnable();
    void unlockDepthAchievements() const;

    MyInfoData* myInfo_;
    GlobalString* strings_;
    bool enabled_ = true;
    eng::Layout* panel_ = nullptr;
    eng::Layout* drill_ = nullptr;
    eng::Widget* close_ = nullptr;
};
