// SceneGame: the mining screen of one planet, owner of every layer on it and of the work that belongs to none.
#pragma once

#include "core/CallerGame.h"
#include "player/MiningRules.h"
#include "player/PhaseClock.h"
#include "player/MyLab.h"

#include "engine/Action.h"
#include "engine/Armature.h"
#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"

#include <string>

namespace eng {
class Layout;
class TouchGroup;
class Widget;
}  // namespace eng

class LabData;
class LabUpgradeBase;
class LayerBuy;
class LayerCargoUpgrade;
class LayerDrill;
class LayerDrillUpgrade;
class LayerEvent;
class LayerFactory;
class LayerFactoryUpgrade;
class LayerMessage;
class LayerQuest;
class LayerShop;
class LayerUI;
class LevelData;
class MyInfoData;
class Quest;
class Static;

// Its layers reach it only through CallerGame, so none of them knows this class. The screen is
// built whole when it is created and its layers live exactly as long as it does; pop-ups are
// enabled and disabled, never rebuilt as objects.
class SceneGame final : public eng::Layer, public CallerGame {
public:
    // Null when the screen could not be set up.
    static eng::RefPtr<SceneGame> create();
    // An engine scene holding one SceneGame (empty when it could not be made), announced by the
    // drill-ship's sound.
    static eng::RefPtr<eng::Scene> scene();

    const char* kind() const override { return "SceneGame"; }
    ~SceneGame() override;

    // ---- CallerGame
    void refreshCoin() override;
    void refreshStar() override;
    void refreshMineralQt() override;
    void setDrill() override;
    void stepDrill() override;
    void stopWorker() override;
    void startWorker() override;
    void endEvent(int id) override;
    void startCube() override;
    void startTroubleDrill() override;
    void stopTroubleDrill() override;
    void clickCube() override;
    void resetWeatherButton(bool on) override;
    void setFactory() override;
    void setCargo() override;
    void showMessage(const std::string& text) override;
    void showMessageInt(int stringNo) override;
    void delegateCloseUpgradeView() override;
    void resetWorker() override;
    void resetQuestBtn(bool ready) override;
    void setTutoNext(int step) override;

    // ---- touch handlers; each acts when the touch ends
    void clickDrillLayer(eng::Ref* sender, eng::TouchEventType type);
    void clickFactory(eng::Ref* sender, eng::TouchEventType type);
    void clickCargo(eng::Ref* sender, eng::TouchEventType type);
    void clickShop(eng::Ref* sender, eng::TouchEventType type);
    void clickQuest(eng::Ref* sender, eng::TouchEventType type);
    void clickStarRefine(eng::Ref* sender, eng::TouchEventType type);
    void clickWeather(eng::Ref* sender, eng::TouchEventType type);
    void clickMineralLayer(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseDrillLayer(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseQuest(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseShop(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseBuy(eng::Ref* sender, eng::TouchEventType type);
    void touchEvent2(eng::Ref* sender, eng::TouchEventType type);
    void clickFactoryAmplifier(eng::Ref* sender, eng::TouchEventType type);
    void clickCargoAmplifier(eng::Ref* sender, eng::TouchEventType type);

    // "CHANGE_STAR": the star shop sold stars.
    void changeStar(eng::Ref* object);
    // Sells the unlocked minerals, as the sell button does, and shows the new coins.
    void mineralToCoin();

    // ---- the drill-ship: true lands it, false takes off.
    void setDrillBuild(bool landing);
    void animationEvent(eng::Armature* armature, eng::MovementEventType type, const std::string& movement);
    void goMap(float dt);

    // ---- workers
    void addWorker(bool animated);
    void endMoveLeftWork(eng::Node* outbound);
    void endMoveRightWork(eng::Node* back);
    // Workers for a factory level: 1 up to level 7, then one more every 8 levels, at most 5.
    static int workerCountForLevel(int factoryLevel);

    // ---- amplifiers of the factory (research 7) and the cargo line (research 8)
    void setFactoryAmplifier();
    void startFactoryAmplifier();
    void startCooltimeFactoryAmplifier();
    void waitFactoryAmplifier();
    void setCargoAmplifier();
    void startCargoAmplifier();
    void startCooltimeCargoAmplifier();
    void waitCargoAmplifier();

    // ---- frame and accelerometer
    void update(float dt) override;
    void didAccelerate(const eng::Acceleration& reading);

    // ---- what the screen stands at, for its owner and for tools
    bool isLanded() const { return isLanded_; }
    bool isLeaving() const { return isLeaving_; }
    bool isQuestReady() const { return questReady_; }
    double getFrameCount() const { return frameCount_; }
    int getWorkerCount() const { return workerCount_; }
    int getWorkerKind(int slot) const { return slot >= 0 && slot < kMaxWorkers ? workerKind_[slot] : 0; }
    // Units of mineral one production step adds: 1 + the best kind among the workers in use.
    int getWorkerAmount() const;
    LayerDrill* getLayerDrill() const { return layerDrill_; }
    LayerFactory* getLayerFactory() const { return layerFactory_; }
    LayerUI* getLayerUI() const { return layerUI_; }
    LayerEvent* getLayerEvent() const { return layerEvent_; }
    eng::TouchGroup* getTouchGroup() const { return touchGroup_; }

    static constexpr int kMaxWorkers = 5;

    // Tags (and z-orders) of the screen's own pieces.
    enum Tag {
        kOutboundWalker = 10,  // + slot
        kBackWalker = 15,      // + slot
        kFactoryBuilding = 24,
        kWorkerZ = 25,
        kCargoBuilding = 27,
        kShipLanding = 30,
        kShipTakeOff = 32,
        kFactoryAmplifier = 100,
        kCargoAmplifier = 110,
        kDrillTab = 120,
        kFactoryTab = 121,
        kMapButton = 122,
        kWeatherButton = 123,
        kQuestButton = 124,
        kFactoryArea = 150,
        kCargoArea = 151,
        kFactoryAmplifierTouch = 152,
        kCargoAmplifierTouch = 153,
        kStarRefine = 155,
        kStarRefineTouch = 156,
        kDrillArea = 200,
        kTouchGroup = 900,
        kLayerEvent = 1000,
        kLayerUI = 1002,
        kLayerDrill = 1003,
        kLayerFactory = 1004,
        kLayerDrillUpgrade = 1010,
        kLayerFactoryUpgrade = 1011,
        kLayerCargoUpgrade = 1012,
        kLayerShop = 1014,
        kLayerBuy = 1015,
        kLayerQuest = 1016,
        kCoinEffect = 5000,
        kLayerMessage = 19000,
        kLayerTuto = 20000,
    };

private:
    // One timed boost with a cool-down: the factory's and the cargo line's differ only in these.
    struct Amplifier {
        int research = 0;
        int tagBase = 0;
        int touchTag = 0;
        eng::Vec2 glowAt, iconAt, frameAt, barAt, touchAt;
        eng::Size touchSize;
        const char* icon = "";
        eng::RefPtr<MyLab> lab;
        // Looked up once, when the screen is built.
        MiningRules::AmplifierTimes times;
        bool built = false;
        // The gauge's bar, kept from when it is built: every frame of a phase rescales it.
        eng::RefPtr<eng::Node> bar;
        // Behind the record's timer1 and timer2.
        PhaseClock run;
        PhaseClock cool;
    };

    // The two halves of one worker's walk, built once per worker and run again each round, so a
    // walking worker costs the frame loop nothing but the actions themselves.
    struct WalkerLoop {
        eng::RefPtr<eng::Action> outFirst;  // the first walk after a (re)build waits slot seconds
        eng::RefPtr<eng::Action> out;
        eng::RefPtr<eng::Action> back;
    };

    SceneGame();
    bool init();
    void addImage();

    void setAmplifier(Amplifier& amp);
    void startAmplifier(Amplifier& amp);
    void startCooltimeAmplifier(Amplifier& amp);
    void waitAmplifier(Amplifier& amp);
    void clickAmplifier(Amplifier& amp, eng::TouchEventType type);
    void stepAmplifier(Amplifier& amp, float dt);
    void redrawGaugeFor(const Amplifier& amp);
    eng::Node* amplifierPart(const Amplifier& amp, int offset) const;

    void buildWalkerLoop(int slot);
    void checkQuests();
    void lightQuestButton();
    eng::Widget* barWidget(int tag) const;
    void showMapButton(bool show);
    void openTutorialCard(int step);

    Static* static_ = nullptr;

    LayerDrill* layerDrill_ = nullptr;
    LayerFactory* layerFactory_ = nullptr;
    LayerDrillUpgrade* layerDrillUpgrade_ = nullptr;
    LayerFactoryUpgrade* layerFactoryUpgrade_ = nullptr;
    LayerCargoUpgrade* layerCargoUpgrade_ = nullptr;
    LayerEvent* layerEvent_ = nullptr;
    LayerMessage* layerMessage_ = nullptr;
    LayerShop* layerShop_ = nullptr;
    LayerBuy* layerBuy_ = nullptr;
    LayerQuest* layerQuest_ = nullptr;
    LayerUI* layerUI_ = nullptr;

    // The tables and the record the screen itself reads; its layers take their own.
    MyInfoData* myInfo_ = nullptr;
    LevelData* levelData_ = nullptr;
    LabData* labData_ = nullptr;

    Amplifier cargoAmp_;
    Amplifier factoryAmp_;

    bool isLanded_ = false;
    double frameCount_ = 0;
    double lastShakeFrame_ = 0;
    eng::Vec2 lastAcceleration_;

    int workerCount_ = 0;
    int workerKind_[kMaxWorkers] = {0, 0, 0, 0, 0};
    bool isSettingUp_ = false;
    WalkerLoop walkers_[kMaxWorkers];

    bool isLeaving_ = false;

    eng::Widget* questButton_ = nullptr;
    bool questReady_ = false;
    // The table's rows of the quests the frame watches, kept by board slot and found again only
    // when another quest takes the slot: the table is not read again while the screen is shown
    // (and a row kept is held, so that even then it could not dangle).
    struct WatchedQuest {
        int key = 0;
        bool found = false;
        eng::RefPtr<Quest> row;
        // Whether the row is of a kind the frame can meet on its own (coins, stocks, depth).
        bool watched = false;
    };
    static constexpr size_t kWatchedQuests = 5; // the board never holds more
    WatchedQuest watched_[kWatchedQuests];

    eng::TouchGroup* touchGroup_ = nullptr;
    eng::Layout* rootLayout_ = nullptr;
};
