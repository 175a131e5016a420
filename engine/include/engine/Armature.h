// Armature: skeletal animations described by an animation file, and the manager that registers them.
#pragma once

#include "engine/Action.h"
#include "engine/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class MovementEventType { Start, Complete, LoopComplete };

// One picture of an armature: the desktop backend draws these. A part hangs from its parent
// part (or from the armature's body), so moving a shaft carries the drill head turning on it.
struct ArmaturePart {
    std::string name;
    std::string picture;    // picture file or sheet frame; empty draws a coloured box
    std::string parentName; // as the file names it; empty: the body
    int parent = -1;        // index into the parts, resolved on load
    Vec2 offset;            // where its anchor sits in its parent's space (the body's: the armature's origin)
    Vec2 anchor{0.5f, 0.5f}; // point of the picture, 0..1 from its bottom left, that it turns about
    Size size{32, 32};
    float rotation = 0;     // degrees, clockwise, like a node's
    float scaleX = 1, scaleY = 1;
    uint8_t opacity = 255;
    float z = 0;            // drawn lowest first; equal z in file order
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

// One key of a part's own motion, relative to its rest pose: the offset and the rotation add to
// the part's, the scales and the opacity multiply. Interpolated linearly like the body's keys;
// a picture change holds from its key until the next key that changes the picture.
struct ArmaturePartKey {
    double time = 0;
    Vec2 offset;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    uint8_t opacity = 255;
    bool changesPicture = false;
    std::string picture;
};

struct ArmatureTrack {
    size_t part = 0;
    std::vector<ArmaturePartKey> keys; // sorted by time
};

struct ArmatureMovement {
    std::string name;
    double duration = 1;  // seconds
    bool loop = false;
    std::vector<ArmatureKey> keys;
    std::vector<ArmatureTrack> tracks;
    std::vector<int> trackOfPart; // per part: its index in `tracks`, or -1 when it keeps its rest pose
};

struct ArmatureData {
    std::string name;
    Size size{64, 64};
    std::string sheet;                 // sprite sheet the pictures come from, loaded with the file
    std::vector<ArmaturePart> parts;
    std::vector<ArmatureMovement> movements;
    std::vector<size_t> drawOrder;     // part indices by z
    std::vector<size_t> parentsFirst;  // part indices, every parent before its children
    const ArmatureMovement* findMovement(const std::string& name) const;
};

// Where a part is now: its own values with the movement's keys applied, and where that puts it.
struct ArmaturePartPose {
    Vec2 offset;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    uint8_t opacity = 255;
    const std::string* picture = nullptr; // what it shows now; owned by the armature's data
    AffineTransform transform;            // the part's space (its anchor at 0, 0) to the body's
    uint8_t displayedOpacity = 255;       // its opacity times its parents'
};

class ArmatureDataManager {
public:
    // Reads an animation file; the armature's name is the file's "name" member (the file
    // "hero.ExportJson" describes the armature "hero"). Unreadable files log one line. The
    // sprite sheet the file names is loaded with it.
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
    void loadSheet(const std::string& sheet);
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
    const std::string& getCurrentMovementID() const;
    // Movement seconds since play(), speed applied; loops keep counting.
    double getElapsed() const { return elapsed_; }
    // Position inside the current cycle of the movement, 0..duration.
    double getMovementTime() const;
    // The movement's pose now, blended from the previous one while a durationTo runs.
    ArmatureKey currentPose() const;
    // Every part's pose now into `out` (one entry per part, sized by the caller), blended like
    // the body's; allocates nothing.
    void partPoses(std::vector<ArmaturePartPose>& out) const;
    int getMovementCount() const;
    void setMovementEventCallFunc(MovementCallback cb);
    void setSpeedScale(float s) { speed_ = s; }

private:
    friend class Armature;
    Armature* owner_ = nullptr;
    const ArmatureMovement* movement_ = nullptr;
    double elapsed_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    float speed_ = 1;
    uint64_t playSerial_ = 0;
    // Shared so that an event holds the call-back it runs without copying it: the call-back may
    // replace itself while it runs, and a copy per event could allocate.
    std::shared_ptr<const MovementCallback> callback_;
    bool paused_ = false;     // resumable: pause() or gotoAndPause()
    uint64_t startFrame_ = 0; // director frame of the play or resume; time counts from the next one
    uint64_t loopsDone_ = 0;
    // The elapsed time of the next event (a single play's end, a loop's next lap), so that the
    // usual frame makes one comparison; -inf where every frame reports one.
    double nextEventAt_ = 0;
    ArmatureKey blendFrom_;
    std::vector<ArmaturePartPose> blendFromParts_; // one per part, sized when the armature is made
    double blendTime_ = 0;
    // Moves the movement on by a frame of `frame`; returns whether it wants the next frame,
    // which a stopped, paused or finished movement does not. The usual frame, between events,
    // is inline: the scheduler steps every playing armature through it each frame.
    bool advance(double dt, uint64_t frame) {
        if (!playing_ || !movement_) return false;
        // A play from earlier in this frame counts from the next one, as timers and actions do.
        if (frame <= startFrame_) return true;
        const double step = dt * speed_;
        if (!(step > 0)) return true;
        elapsed_ += step;
        if (elapsed_ + kTimeEpsilon < nextEventAt_) return true;
        // After an event nothing of the armature is read again: its call-back may have let it
        // go. The next frame, if it comes, finds out whether anything still plays.
        reportEvents();
        return true;
    }
    void aimNextEvent();
    // The end of a single play or the laps of a loop that this frame's time reached.
    void reportEvents();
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
    // Every part's pose now, one per part of the data, for the renderer; valid until the next call.
    const std::vector<ArmaturePartPose>& partPoses();

    void update(float dt) override;
    void onEnter() override;

    // The scheduler's step for armatures: the animation's own advance, without a hold or a
    // virtual call (an event holds the armature itself), asleep while nothing plays.
    static bool stepFrame(Node* armature, float dt, uint64_t frame) {
        return static_cast<Armature*>(armature)->animation_.advance(dt, frame);
    }

private:
    Armature() = default;
    std::string name_;
    const ArmatureData* data_ = nullptr;
    std::shared_ptr<const ArmatureData> dataHold_;
    ArmatureAnimation animation_;
    std::vector<ArmaturePartPose> poses_;
};

} // namespace eng
