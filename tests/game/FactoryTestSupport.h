// A mining-screen test bed: the content fixture, a fresh player on planet 0, sound and a running scene.
#pragma once

#include "GameTestSupport.h"

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"

#include <string>

class MyInfoData;

// Every test starts from the same empty player (5 planets of 18 minerals, 20 researches, nothing
// researched) and changes only what it is about, in place.
class MiningTest : public GameTest {
protected:
    MiningTest();
    ~MiningTest() override;

    // Frames of 1/60 s.
    void frames(int n);
    // Whether the effect was asked for since the last clearCalls().
    bool played(const std::string& file) const;

    eng::MemorySettingsStore settings;
    eng::HeadlessAudio audio;
    eng::RefPtr<eng::Scene> scene;
    MyInfoData* info = nullptr;
};
