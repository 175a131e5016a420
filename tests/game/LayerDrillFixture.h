// The drill panel on a running director with the shipped content, and a screen that records what it is asked.
#pragma once

#include "ForcedDraw.h"
#include "GameTestSupport.h"

#include "bridge/GameServiceHost.h"
#include "bridge/JniHelpers.h"
#include "core/CallerGame.h"
#include "core/Singleton.h"
#include "core/Static.h"
#include "data/CubeData.h"
#include "data/DrillData.h"
#include "data/GlobalString.h"
#include "data/LabData.h"
#include "data/QuestData.h"
#include "data/ResourceData.h"
#include "game/LayerDrill.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Stands in for the mining screen. Ending the breakdown goes back to the panel as the event
// layer and the screen do between them, so the panel sees the real round trip.
class RecordingScene final : public CallerGame {
public:
    void refreshCoin() override { calls.push_back("refreshCoin"); }
    void refreshStar() override { calls.push_back("refreshStar"); }
    void refreshMineralQt() override { calls.push_back("refreshMineralQt"); }
    void setDrill() override { calls.push_back("setDrill"); }
    void stepDrill() override { calls.push_back("stepDrill"); }
    void stopWorker() override { calls.push_back("stopWorker"); }
    void startWorker() override { calls.push_back("startWorker"); }
    void endEvent(int id) override {
        calls.push_back("endEvent " + std::to_string(id));
        if (id == 1 && drill) drill->stopTroubleDrill();
    }
    void startCube() override { calls.push_back("startCube"); }
    void startTroubleDrill() override { calls.push_back("startTroubleDrill"); }
    void stopTroubleDrill() override { calls.push_back("stopTroubleDrill"); }
    void clickCube() override { calls.push_back("clickCube"); }
    void resetWeatherButton(bool on) override { calls.push_back(std::string("resetWeatherButton ") + (on ? "1" : "0")); }
    void setFactory() override { calls.push_back("setFactory"); }
    void setCargo() override { calls.push_back("setCargo"); }
    void showMessage(const std::string& text) override { calls.push_back("showMessage " + text); }
    void showMessageInt(int n) override { calls.push_back("showMessageInt " + std::to_string(n)); }
    void delegateCloseUpgradeView() override { calls.push_back("delegateCloseUpgradeView"); }
    void resetWorker() override { calls.push_back("resetWorker"); }
    void resetQuestBtn(bool ready) override { calls.push_back(std::string("resetQuestBtn ") + (ready ? "1" : "0")); }
    void setTutoNext(int step) override { calls.push_back("setTutoNext " + std::to_string(step)); }

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    std::vector<std::string> calls;
    LayerDrill* drill = nullptr;
};

// A games service that is always there; signed in unless told otherwise. Named apart from the
// centre fixture's host: two test classes of one name in one test program are one class to the
// linker, and whichever constructor it keeps decides the other's default.
class DrillServiceHost final : public GameServiceHost {
public:
    bool callStatic(const HostCall& call, bool* returned) override {
        if (call.method == "isSignedIn") {
            if (returned) *returned = signedIn;
        } else {
            calls.push_back(call);
        }
        return true;
    }
    int increments(const std::string& id) const {
        int n = 0;
        for (const HostCall& call : calls) n += call.method == "incrementAchievement" && call.text == id ? 1 : 0;
        return n;
    }
    bool signedIn = true;
    std::vector<HostCall> calls;
};

class LayerDrillTest : public GameTest {
protected:
    void SetUp() override {
        Singleton<MyInfoData>::destroyInstance();
        Singleton<HistoryData>::destroyInstance();
        files.setSearchPaths({dir.path(), kAssets, kAssets + "/anim"});
        files.setWritablePath(dir.file("writable"));
        director.setAudio(&audio);
        JniHelpers::setHost(&host);
        Singleton<Static>::instance()->setLanguage("en");
        ASSERT_TRUE(Singleton<GlobalString>::instance()->readString());
        ASSERT_TRUE(Singleton<QuestData>::instance()->readQuestData());
        ASSERT_TRUE(Singleton<ResourceData>::instance()->readRsourceBase());
        ASSERT_TRUE(Singleton<ResourceData>::instance()->readResourceData());
        ASSERT_TRUE(Singleton<DrillData>::instance()->readDrillData());
        ASSERT_TRUE(Singleton<LabData>::instance()->readLabData());
        ASSERT_TRUE(Singleton<CubeData>::instance()->readCubeData());
        std::string why;
        ASSERT_TRUE(me().readMyInfo(&why)) << why;
        for (const char* file : {"cube", "drill_engine", "drill_drill2", "drill_power"}) {
            ASSERT_TRUE(director.getArmatureDataManager().addArmatureFileInfo(std::string(file) + ".ExportJson")) << file;
        }
        srand48(12345);
    }

    void TearDown() override {
        if (eng::Scene* running = director.getRunningScene()) running->removeAllChildren();
        drill.reset();
        JniHelpers::setHost(nullptr);
        Singleton<MyInfoData>::destroyInstance();
        Singleton<HistoryData>::destroyInstance();
    }

    // The panel as the screen builds it: created, handed the screen, given its drill, running.
    LayerDrill& build() {
        drill = LayerDrill::create();
        scene.drill = drill.get();
        drill->setParentNode(&scene);
        drill->setDrill();
        // Tests that build several panels put each into the one running scene in turn.
        if (eng::Scene* running = director.getRunningScene()) {
            running->removeAllChildren();
            running->addChild(drill);
        } else {
            auto root = eng::Scene::create();
            root->addChild(drill);
            director.runWithScene(root);
        }
        return *drill;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director.stepFrame();
    }
    // Enough frames for `seconds` to pass, and a couple more for what ends on that frame.
    void wait(double seconds) { frames(static_cast<int>(std::ceil(seconds * 60)) + 2); }

    static MyInfoData& me() { return *Singleton<MyInfoData>::instance(); }
    static MyLab& lab(int id) { return *me().getLabData(id); }
    static int64_t& depth() { return me().getPlanetInfo(me().info.planet)->meter; }
    static const char* text(int n) { return Singleton<GlobalString>::instance()->getString(n); }
    static float velocity(int64_t at) {
        const MyInfo& info = me().info;
        return Singleton<DrillData>::instance()->getVelocity(info.drillLevel, info.engineLevel, info.powerLevel, info.planet, at);
    }

    int effects(const std::string& file) const {
        int n = 0;
        for (const std::string& call : audio.calls()) n += call.rfind("playEffect " + file + " ", 0) == 0 ? 1 : 0;
        return n;
    }

    // The design point of a point in the panel's own coordinates.
    eng::Vec2 onPanel(eng::Vec2 local) const { return drill->getPanelGroup()->convertToWorldSpace(local); }
    void tap(eng::Vec2 world) {
        director.touchBegan(1, world);
        director.touchEnded(1, world);
    }

    static eng::Armature* cubeIn(const eng::Node* group) {
        return dynamic_cast<eng::Armature*>(group->getChildByTag(LayerDrill::kCube));
    }
    static std::string movementOf(const eng::Armature* cube) {
        return cube ? const_cast<eng::Armature*>(cube)->getAnimation()->getCurrentMovementID() : std::string("none");
    }
    // Whether a label showing exactly this text is on screen under `root`.
    static bool shows(const eng::Node* root, const std::string& wanted) {
        for (const auto& child : root->getChildren()) {
            const auto* label = dynamic_cast<const eng::Text*>(child.get());
            if (label && label->getString() == wanted && label->isVisibleInTree()) return true;
            if (shows(child.get(), wanted)) return true;
        }
        return false;
    }

    const std::string kAssets = BEDROCKLY_ASSETS_DIR;
    eng::HeadlessAudio audio;
    DrillServiceHost host;
    RecordingScene scene;
    eng::RefPtr<LayerDrill> drill;
};
