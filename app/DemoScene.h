// DemoScene: a small scene that shows what the engine draws and how it reacts, until the game's title exists.
#pragma once

#include "engine/Scene.h"

// Tags the scripts and tests use.
enum DemoTag {
    kDemoGroup = 1,
    kDemoButton = 10,
    kDemoLabel = 11,
    kDemoCounter = 12,
    kDemoBall = 20,
    kDemoBox = 21,
    kDemoProgress = 30,
    kDemoArmature = 40,
    kDemoBackLabel = 50,
};

eng::RefPtr<eng::Scene> createDemoScene();
