// ProgressTimer: shows a part of a sprite, swept radially from 12 o'clock or as a bar.
#pragma once

#include "engine/Sprite.h"

namespace eng {

class ProgressTimer final : public Node {
public:
    enum class Type { Radial, Bar };
    static RefPtr<ProgressTimer> create(RefPtr<Sprite> sprite);

    const char* kind() const override { return "ProgressTimer"; }
    std::string describe() const override { return sprite_ ? sprite_->getPictureName() : std::string(); }

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    // 0..100
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }
    // For bars: which end grows (0,0 left/bottom .. 1,1) and along which axis (1,0 horizontal).
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { barRate_ = r; }
    Vec2 getBarChangeRate() const { return barRate_; }
    Sprite* getSprite() const { return sprite_.get(); }

private:
    ProgressTimer() = default;
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    bool reverse_ = false;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barRate_{1, 1};
};

} // namespace eng
