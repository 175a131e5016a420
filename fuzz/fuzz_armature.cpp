// Any animation file: the reader never crashes, and an armature built from what it accepts plays safely.
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What a frame can bring: the usual step, a hitch, and a phone waking up after hours.
const double kSteps[] = {1.0 / 60.0, 0.5, 1e6};

void checkPose(eng::Armature& armature) {
    const eng::ArmatureKey pose = armature.currentPose();
    if (!std::isfinite(pose.time) || pose.time < 0) std::abort();
    // Every part is posed, each with a picture to show (an empty name draws a box).
    const std::vector<eng::ArmaturePartPose>& parts = armature.partPoses();
    if (parts.size() != armature.getData()->parts.size()) std::abort();
    for (const eng::ArmaturePartPose& p : parts)
        if (!p.picture) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::Director director;
    eng::ArmatureDataManager& armatures = director.getArmatureDataManager();
    if (!armatures.addArmatureFromText(text, "fuzz.ExportJson")) return 0;

    // The reader took it, so it has a non-empty string name; that is the armature to build.
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("name") || !doc["name"].IsString()) std::abort();
    const std::string name(doc["name"].GetString(), doc["name"].GetStringLength());
    const eng::ArmatureData* parsed = armatures.getArmatureData(name);
    if (!parsed) std::abort();

    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    director.runWithScene(scene);
    eng::RefPtr<eng::Armature> armature = eng::Armature::create(name);
    scene->addChild(armature);
    eng::ArmatureAnimation* animation = armature->getAnimation();
    int events = 0;
    animation->setMovementEventCallFunc([&events](eng::Armature*, eng::MovementEventType, const std::string&) { ++events; });

    const int movements = animation->getMovementCount();
    if (movements != static_cast<int>(parsed->movements.size())) std::abort();
    int played = 0;
    for (int i = 0; i < movements && i < 8; ++i, ++played) {
        animation->playWithIndex(i, i % 2 ? 10 : -1, i % 3 - 1);
        for (double step : kSteps) {
            director.mainLoop(step);
            checkPose(*armature);
        }
        animation->gotoAndPause(i * 37);
        checkPose(*armature);
        animation->resume();
        director.mainLoop(kSteps[0]);
        checkPose(*armature);
    }
    // However short a loop is, a frame reports at most 16 of its ends; a play adds its start.
    const int framesPerPlay = static_cast<int>(std::size(kSteps)) + 1;
    if (events > played * (1 + framesPerPlay * 16)) std::abort();
    return 0;
}
