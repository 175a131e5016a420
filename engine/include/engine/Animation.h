// Animation: frame-by-frame animations of sheet frames, their cache, and the action that plays one.
#pragma once

#include "engine/Action.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Director;
class Sprite;
struct SpriteFrame;
struct TextureInfo;

class Animation final : public Ref {
public:
    static RefPtr<Animation> create(std::vector<std::string> frameNames, double delayPerFrame, unsigned loops = 1);
    const std::vector<std::string>& frames() const { return frames_; }
    double delayPerFrame() const { return delay_; }
    unsigned loops() const { return loops_; }
    double duration() const { return delay_ * static_cast<double>(frames_.size()) * loops_; }

private:
    Animation() = default;
    std::vector<std::string> frames_;
    double delay_ = 0.1;
    unsigned loops_ = 1;
};

class AnimationCache {
public:
    void addAnimation(Animation* a, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void clear() { anims_.clear(); }

private:
    std::unordered_map<std::string, RefPtr<Animation>> anims_;
};

// Shows the animation's frames on a Sprite, one per delay; the last frame stays at the end.
class Animate final : public ActionInterval {
public:
    static RefPtr<Animate> create(Animation* a);
    void startWithTarget(Node* target) override;
    int currentFrameIndex() const { return lastIndex_; }

private:
    explicit Animate(Animation* a);
    void update(float t) override;
    // Finds every frame of the animation in the director's caches.
    void findFrames(Director& director);

    RefPtr<Animation> anim_;
    Sprite* sprite_ = nullptr; // the target, when it is a sprite
    int lastIndex_ = -1;
    // The frames as found (none for a frame no sheet has: it shows a placeholder by name), found
    // again when either cache has changed since, or another director runs the animation.
    struct FoundFrame {
        const SpriteFrame* frame = nullptr;
        const TextureInfo* picture = nullptr;
    };
    std::vector<FoundFrame> found_;
    const Director* foundFor_ = nullptr;
    uint64_t framesVersion_ = 0;
    uint64_t picturesVersion_ = 0;
};

} // namespace eng
