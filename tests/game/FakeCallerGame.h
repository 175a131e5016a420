// A stand-in for the mining screen: a layer that records every CallerGame call made to it.
#pragma once

#include "core/CallerGame.h"

#include "engine/Scene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Like the real screen it is a layer, so the event layer can put its ground cannon and cannon
// shot into it.
class FakeCallerGame final : public eng::Layer, public CallerGame {
public:
    // The constructor is private, so a fake screen can only be made here, already held by a
    // counted pointer.
    static eng::RefPtr<FakeCallerGame> create() { return eng::RefPtr<FakeCallerGame>(new FakeCallerGame()); }

    void refreshCoin() override { record("refreshCoin"); }
    void refreshStar() override { record("refreshStar"); }
    void refreshMineralQt() override { record("refreshMineralQt"); }
    void setDrill() override { record("setDrill"); }
    void stepDrill() override { record("stepDrill"); }
    void stopWorker() override { record("stopWorker"); }
    void startWorker() override { record("startWorker"); }
    // Ending an event is only logged: nothing is called back on the layer, so any further step is
    // up to the test.
    void endEvent(int id) override { record("endEvent " + std::to_string(id)); }
    void startCube() override { record("startCube"); }
    void startTroubleDrill() override { record("startTroubleDrill"); }
    void stopTroubleDrill() override { record("stopTroubleDrill"); }
    void clickCube() override { record("clickCube"); }
    // The flag is written as a digit, so a test looks for `resetWeatherButton 1` or
    // `resetWeatherButton 0`.
    void resetWeatherButton(bool on) override { record(std::string("resetWeatherButton ") + (on ? "1" : "0")); }
    void setFactory() override { record("setFactory"); }
    void setCargo() override { record("setCargo"); }
    void showMessage(const std::string& text) override { record("showMessage " + text); }
    void showMessageInt(int n) override { record("showMessageInt " + std::to_string(n)); }
    void delegateCloseUpgradeView() override { record("delegateCloseUpgradeView"); }
    void resetWorker() override { record("resetWorker"); }
    void resetQuestBtn(bool ready) override { record(std::string("resetQuestBtn ") + (ready ? "1" : "0")); }
    void setTutoNext(int step) override {
        // Logged before the hook runs, so a hook that reads `calls` already finds this step there.
        // The hook is optional, and calling an empty std::function would throw, hence the check.
        record("setTutoNext " + std::to_string(step));
        if (onTutoNext) onTutoNext(step);
    }

    // Compares whole entries, arguments included: after endEvent(12), `endEvent 12` counts 1,
    // while `endEvent` and `endEvent 1` count 0.
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    // In the order the calls came; nothing here empties it, so a test that wants only later calls
    // clears it first.
    std::vector<std::string> calls;
    std::function<void(int)> onTutoNext;

private:
    FakeCallerGame() = default;
    void record(std::string call) { calls.push_back(std::move(call)); }
};
