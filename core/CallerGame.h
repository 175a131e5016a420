// CallerGame: the only way the mining screen's layers reach back into the screen that owns them.
#pragma once

#include <string>

// Layers keep a plain pointer to this, handed over by their setParentNode: the owning screen
// outlives every layer it holds, and the layers stay free of any knowledge of the screen class.
// The slot order is part of the contract the layers are written against; add new operations at
// the end only.
class CallerGame {
public:
    CallerGame() = default;
    CallerGame(const CallerGame&) = delete;
    CallerGame& operator=(const CallerGame&) = delete;
    virtual ~CallerGame() = default;

    virtual void refreshCoin() = 0;
    virtual void refreshStar() = 0;
    virtual void refreshMineralQt() = 0;
    virtual void setDrill() = 0;
    virtual void stepDrill() = 0;
    virtual void stopWorker() = 0;
    virtual void startWorker() = 0;
    virtual void endEvent(int id) = 0;
    virtual void startCube() = 0;
    virtual void startTroubleDrill() = 0;
    virtual void stopTroubleDrill() = 0;
    virtual void clickCube() = 0;
    virtual void resetWeatherButton(bool on) = 0;
    virtual void setFactory() = 0;
    virtual void setCargo() = 0;
    virtual void showMessage(const std::string& text) = 0;
    virtual void showMessageInt(int stringNo) = 0;
    virtual void delegateCloseUpgradeView() = 0;
    virtual void resetWorker() = 0;
    virtual void resetQuestBtn(bool ready) = 0;
    virtual void setTutoNext(int step) = 0;
};
