// Armature: skeletal animations described by an animation file, and the manager that registers them.
#pragma once

#include "engine/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class MovementEventType { Start, Complete, LoopComplete };

// One picture of an armature's body: the desktop backend draws these.
struct ArmaturePart {
    std::string name;
    std::string picture;    // picture file or sheet frame; empty draws a coloured box
    Vec2 offset;            // centre, relative to the armature's origin
    Size size{32, 32};
    Color3B color{200, 200, 200};
};

// A simple per-movement motion of the whole body, interpolated linearly between keys.
struct ArmatureKey {
    double time = 0;  // seconds from the movement's start
    Vec2 offset;
    float rotation = 0;
    float scale = 1;
    uint8_t opacity = 255;
};

struct ArmatureMovement {
    std::string name;
    double duration = 1;  // seconds
    bool loop = false;
    std::vector<ArmatureKey> keys;
};

struct ArmatureData {
    std::string name;
    Size size{64, 64};
    std::vector<ArmaturePart> parts;
    std::vector<ArmatureMovement> movements;
    const ArmatureMovement* findMovement(const std::string& name) const;
};

class ArmatureDataManager {
public:
    // Reads an animation file; the armature's name is the file's "name" member (the file
    // "hero.ExportJson" describes the armature "hero"). Unreadable files log one line.
    bool addArmatureFileInfo(const std::string& file);
    // Parses the file format from text (what addArmatureFileInfo reads), for tools and tests.
    bool addArmatureFromText(const std::string& text, const std::string& sourceName);
    // Valid until the armature is removed or registered again; armatures keep their own share.
    const ArmatureData* getArmatureData(const std::string& name) const;
    std::shared_ptr<const ArmatureData> shareArmatureData(const std::string& name) const;
    void removeArmatureFileInfo(const std::string& file);
    void clear();

private:
    // Shared so that an armature on screen survives its data being removed or reloaded.
    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    // Only files whose armature is still the registered one; a re-registration from
    // elsewhere drops the entry, so the next load of the file reads it again.
    std::map<std::string, std::string> fileToName_;
    void registerData(ArmatureData data, const std::string* file);
};

class Armature;

// Plays movements of one armature and reports their events.
class ArmatureAnimation {
public:
    using MovementCallback = std::function<void(Armature*, MovementEventType, const std::string& movementId)>;

    // durationTo: frames (60 a second) over which the pose blends from the one shown now into
    // the new movement; 0 or less cuts. loop: -1 the file's flag, 0 once, more than 0 loops.
    void play(const std::string& movement, int durationTo = -1, int loop = -1);
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void stop();
    // Stops on the pose at `frame` (60 frames a second) of the current movement.
    void gotoAndPause(int frame);
    void pause();
    // Continues a paused movement (also after gotoAndPause); a stopped or finished one stays.
    void resume();
    bool isPlaying() const { return playing_; }
    const std::string& getCurrentMovementID() const { return current_; }
    // Movement seconds since play(), speed applied; loops keep counting.
    double getElapsed() const { return elapsed_; }
    // Position inside the current cycle of the movement, 0..duration.
    double getMovementTime() const;
    // The movement's pose now, blended from the previous one while a durationTo runs.
    ArmatureKey currentPose() const;
    int getMovementCount() const;
    void setMovementEventCallFunc(MovementCallback cb) { callback_ = std::move(cb); }
    void setSpeedScale(float s) { speed_ = s; }

private:
    friend class Armature;
    Armature* owner_ = nullptr;
    std::string current_;
    const ArmatureMovement* movement_ = nullptr;
    double elapsed_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    float speed_ = 1;
    uint64_t playSerial_ = 0;
    MovementCallback callback_;
    bool paused_ = false;     // resumable: pause() or gotoAndPause()
    uint64_t startFrame_ = 0; // director frame of the play or resume; time counts from the next one
    uint64_t loopsDone_ = 0;
    ArmatureKey blendFrom_;
    double blendTime_ = 0;
    void advance(double dt);
    // Reports an event; false when the call-back changed what plays (or took the armature off
    // the stage), after which the caller must leave every member alone.
    bool emit(MovementEventType type, uint64_t serial);
};

class Armature final : public Node {
public:
    // An unknown name logs one line and gives an empty armature that plays nothing.
    static RefPtr<Armature> create(const std::string& name);

    const char* kind() const override { return "Armature"; }
    std::string describe() const override;

    ArmatureAnimation* getAnimation() { return &animation_; }
    const ArmatureData* getData() const { return data_; }
    const std::string& getArmatureName() const { return name_; }
    // The motion key in effect now, for the renderer.
    ArmatureKey currentPose() const;

    void update(float dt) override;
    void onEnter() override;

private:
    Armature() = default;
    std::string name_;
    const ArmatureData* data_ = nullptr;
    std::shared_ptr<const ArmatureData> dataHold_;
    ArmatureAnimation animation_;
};

} // namespace eng
