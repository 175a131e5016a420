// SceneMap: the planet map, the hub between the title, the mining screen and the research centre, with the free-star offer.
#pragma once

#include "engine/Armature.h"
#include "engine/Event.h"
#include "engine/Scene.h"

#include <cstdint>
#include <string>

namespace eng {
class Button;
class Layout;
class TouchGroup;
class Widget;
}  // namespace eng

class GlobalString;
class LayerMessage;
class LayerShop;
class MyInfoData;

class SceneMap final : public eng::Layer {
public:
    // Null when the screen could not be set up.
    static eng::RefPtr<SceneMap> create();
    // An engine scene holding one SceneMap (empty when it could not be made).
    static eng::RefPtr<eng::Scene> scene();

    const char* kind() const override { return "SceneMap"; }
    ~SceneMap() override;

    // ---- touch handlers; each acts when the touch ends
    void clickPlanet(eng::Ref* sender, eng::TouchEventType type);
    void clickCenter(eng::Ref* sender, eng::TouchEventType type);
    void clickShop(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseShop(eng::Ref* sender, eng::TouchEventType type);
    void clickConfig(eng::Ref* sender, eng::TouchEventType type);
    void clickCloseConf(eng::Ref* sender, eng::TouchEventType type);
    void clickSave(eng::Ref* sender, eng::TouchEventType type);
    void clickClose(eng::Ref* sender, eng::TouchEventType type);
    void clickArchive(eng::Ref* sender, eng::TouchEventType type);
    void clickLeader(eng::Ref* sender, eng::TouchEventType type);
    // Anywhere on the screen: the walking character shows or hides the games-service buttons.
    void touchEnded(eng::Vec2 at);

    void endPlanetAnimation(eng::Armature* armature, eng::MovementEventType type, const std::string& movement);
    // "CHANGE_STAR": the star shop sold stars.
    void changeStar(eng::Ref* object);

    // ---- the free-star offer
    void startVungleBtnAni();
    void stopVungleBtnAni();
    void enableVungle();
    void disableVungle();
    void checkVungleBtn();
    void clickVungle(eng::Ref* sender, eng::TouchEventType type);
    void clickVunView(eng::Ref* sender, eng::TouchEventType type);
    void clickVunCancel(eng::Ref* sender, eng::TouchEventType type);
    // "VUNGLE_COMPLET": what the host says of the ad.
    void doNotification(eng::Ref* object);
    // Pays the stars of one watched ad.
    void dispMsg();

    void update(float dt) override;

    // True when the wait since the last reward is over. A stored time ahead of the clock (set
    // back, or a clock that was wrong when the reward was paid) starts a full wait from now,
    // stored, instead of a wait of unknown length.
    static bool isRewardWaitOver(int64_t now);

    // ---- what the screen stands at, for tests and tools
    bool isAdReady() const { return adReady_; }
    bool isAdRequested() const { return adRequested_; }
    bool isCoolDown() const { return coolDown_; }
    bool isSaving() const { return isSaving_; }
    bool isSelectingPlanet() const { return isSelectingPlanet_; }
    bool isGameServiceShown() const { return gameServiceShown_; }
    eng::TouchGroup* getTouchGroup() const { return touchGroup_; }
    eng::Button* getVungleButton() const { return vungleButton_; }
    LayerShop* getLayerShop() const { return layerShop_; }

    enum Tag {
        kStarArea = 5,
        kCoinNumber = 10,
        kStarNumber = 11,
        kConfigButton = 16,
        kExitButton = 17,
        kMapAnimation = 18,
        kWalker = 19,
        kSaveButton = 30,
        kFirstPlanet = 50,  // 50 to 54, planet index + 50
        kCenterArea = 56,
        kPlanetAnimation = 60,
        kLayerShop = 70,
        kLayerConf = 71,
        kVungleButton = 80,
        kVungleCaption = 81,
        kWalkAction = 100,
        kLeaderButton = 550,
        kArchiveButton = 650,
        kSaveOverlay = 10000,
        kLayerMessage = 19000,
        kLayerTuto = 20000,
        kLayerVungle = 28900,
    };

private:
    SceneMap();
    bool init();
    void addImage();
    void walk();
    void saveData();
    void removeME();
    void setVungleLook(bool active);
    void showMessage(const std::string& text);
    void showMessageInt(int stringNo);
    void goCenter();
    void openSettings(bool open);

    MyInfoData* myInfo_ = nullptr;
    GlobalString* strings_ = nullptr;
    eng::TouchGroup* touchGroup_ = nullptr;
    eng::Layout* rootLayout_ = nullptr;
    LayerShop* layerShop_ = nullptr;
    LayerMessage* layerMessage_ = nullptr;
    eng::Armature* walker_ = nullptr;
    eng::Button* vungleButton_ = nullptr;
    eng::Widget* vungleCaption_ = nullptr;

    bool isSelectingPlanet_ = false;
    bool isSaving_ = false;
    bool gameServiceShown_ = false;

    bool adReady_ = false;
    bool adRequested_ = false;
    bool coolDown_ = true;
    float adTimer_ = 20;
};
