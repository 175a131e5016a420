// SceneNavigator: the ways between the game's six screens, each through the in-between screen that builds the next one only once the last is gone.
#pragma once

#include "core/Navigator.h"

// The application's navigator: the desktop runner, the browser page and the Java host install it
// before their first screen.
class SceneNavigator final : public Navigator {
public:
    void toTitle() override;
    void toStory() override;
    void toMap() override;
    void toGame() override;
    void toCenter() override;
    void toEnding() override;
};
