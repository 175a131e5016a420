// LayerFactory: the mineral panel of the mining screen: production timer, stock list, locks, gauge and sale.
#pragma once

#include "player/MiningRules.h"

#include "engine/Action.h"

#include <vector>

#include "engine/Scene.h"
#include "engine/ui/TouchGroup.h"
#include "engine/ui/Widget.h"

#include <cstdint>

namespace eng {
class Armature;
class ScrollView;
class TextAtlas;
}  // namespace eng

class EventData;
class FactoryData;
class GlobalString;
class LabData;
class MyInfoData;
class MyLab;
class MyPlanet;
class MyResource;
class ResourceData;
class ScrollBar;
class StorageData;

// Production runs on a timer of its own whether the panel is slid in or not; the scene only
// routes the panel's touches (close 115, mineral buttons 10-27, sell area 102) back here.
class LayerFactory : public eng::Layer {
public:
    static constexpr int kResourceCount = MiningRules::kResourceCount;
    static constexpr float kPanelWidth = 200;
    static constexpr float kPanelHeight = 575;
    // Where the panel rests off the right edge; shown it sits (width - 3) further left.
    static constexpr float kRestX = 960;
    static constexpr float kRestY = 4;

    static eng::RefPtr<LayerFactory> create(int workerAmount);

    // Units one production step adds; the scene derives it from the workers.
    void setWorkerAmple(int amount) { workerAmount_ = amount; }
    int getWorkerAmple() const { return workerAmount_; }

    void showLayer(bool show);
    // One production step; the repeating timer's call-back.
    void factoryStep(float dt);
    void setStoragePercent();
    void refreshMineralQt();
    void showLock(int id);
    void mineralToCoin();
    void setResourceRefinery();

    // The interval the production timer is armed with now, in seconds.
    float getProductInterval() const { return interval_; }

    // The scene attaches its handler to the close button, the mineral buttons and the sell area,
    // and puts the sale's coin animation (5000) into the group.
    eng::TouchGroup* getTouchGroup() const { return group_.get(); }
    void setTouchListener(const eng::Widget::TouchCallback& listener);

private:
    // One highlight blink per resource, built once and re-run at each production step.
    std::vector<eng::RefPtr<eng::Action>> blinks_;
    explicit LayerFactory(int workerAmount);
    void build();
    void buildGrid();
    void armTimer();
    // The storage gauge at `percent`, as fillPercent reads it.
    void showStoragePercent(int percent);
    // The current planet's stock entry, or nullptr when the save has none for that id.
    MyResource* resourceOf(int id) const;
    // The refinery's sale multiplier while it is switched on, else 1.
    int refineryMultiplier() const;
    // Ends the flash of a produced mineral's frame.
    static void buttonEndBlink(eng::Node* node);
    void scrollEvent();

    GlobalString* strings_;
    MyInfoData* myInfo_;
    ResourceData* resources_;
    FactoryData* factory_;
    StorageData* storage_;
    EventData* events_;
    LabData* labs_;
    // Held, not borrowed: a fresh read of the save would otherwise leave these dangling.
    eng::RefPtr<MyLab> factoryAmp_;
    eng::RefPtr<MyLab> cargoAmp_;
    eng::RefPtr<MyLab> refinery_;
    eng::RefPtr<MyPlanet> planet_;

    int workerAmount_ = 1;
    float interval_ = 0;

    eng::RefPtr<eng::TouchGroup> group_;
    eng::RefPtr<eng::Widget> panel_;
    eng::RefPtr<eng::Widget> tabLayout_;
    eng::RefPtr<eng::ScrollView> scroll_;
    eng::RefPtr<ScrollBar> scrollBar_;
    eng::RefPtr<eng::Armature> fullAnimation_;
    // Found once when built: a production step updates them, and looking them up among the
    // grid's ninety children by tag every step cost more than the step itself.
    std::vector<eng::RefPtr<eng::TextAtlas>> labels_;
    std::vector<eng::RefPtr<eng::Node>> highlights_;
    eng::RefPtr<eng::Node> sellPicture_;
    eng::RefPtr<eng::TextAtlas> percentNumber_;
    eng::RefPtr<eng::Node> percentSign_;
    int shownPercent_ = -1; // what percentNumber_ shows, so it is reformatted only on a change
};
