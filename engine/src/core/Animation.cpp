// Animation: frame-by-frame animations of sheet frames, their cache, and the action that plays one.
#include "engine/Animation.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

RefPtr<Animation> Animation::create(std::vector<std::string> frameNames, double delayPerFrame, unsigned loops) {
    RefPtr<Animation> a(new Animation());
    a->frames_ = std::move(frameNames);
    a->delay_ = delayPerFrame > 0 ? delayPerFrame : 0.1;
    a->loops_ = loops == 0 ? 1 : loops;
    return a;
}

void AnimationCache::addAnimation(Animation* a, const std::string& name) { anims_[name] = a; }

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = anims_.find(name);
    return it == anims_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { anims_.erase(name); }

RefPtr<Animate> Animate::create(Animation* a) { return RefPtr<Animate>(new Animate(a)); }

// Showing a frame touches nothing but the sprite, so the frame loop may treat it as the engine's
// other effects.
Animate::Animate(Animation* a) : ActionInterval(a ? a->duration() : 0), anim_(a) { markPlainEffect(); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target); // once, not on every frame
    lastIndex_ = -1;
}

void Animate::update(float t) {
    if (!anim_ || anim_->frames().empty()) return;
    Sprite* sprite = sprite_;
    if (!sprite) return;
    const size_t n = anim_->frames().size();
    const size_t total = n * anim_->loops();
    // Frame k shows during [k·delay, (k+1)·delay); the last stays once the time is up.
    size_t k = t >= 1.0f ? total - 1 : static_cast<size_t>(std::floor(static_cast<double>(t) * duration_ / anim_->delayPerFrame() + kTimeEpsilon));
    k = std::min(k, total - 1);
    const int index = static_cast<int>(k % n);
    if (index == lastIndex_) return;
    lastIndex_ = index;
    const std::string& name = anim_->frames()[static_cast<size_t>(index)];
    Director& d = Director::get();
    if (&d != foundFor_ || d.getSpriteFrameCache().version() != framesVersion_ ||
        d.getTextureCache().version() != picturesVersion_ || found_.size() != n)
        findFrames(d);
    const FoundFrame& found = found_[static_cast<size_t>(index)];
    if (found.frame) sprite->setSpriteFrame(name, *found.frame, *found.picture);
    else sprite->setSpriteFrame(name);
}

void Animate::findFrames(Director& director) {
    const SpriteFrameCache& sheets = director.getSpriteFrameCache();
    TextureCache& pictures = director.getTextureCache();
    const std::vector<std::string>& names = anim_->frames();
    found_.assign(names.size(), FoundFrame{});
    for (size_t i = 0; i < names.size(); ++i) {
        if (const SpriteFrame* f = sheets.getSpriteFrame(names[i])) found_[i] = {f, &pictures.get(f->texture)};
    }
    // Asking the texture cache adds to it but never moves what it holds, so its version stands.
    foundFor_ = &director;
    framesVersion_ = sheets.version();
    picturesVersion_ = pictures.version();
}

} // namespace eng
