// ProgressTimer: shows a part of a sprite, swept radially from 12 o'clock or as a bar.
#include "engine/ProgressTimer.h"

#include <algorithm>

namespace eng {

RefPtr<ProgressTimer> ProgressTimer::create(RefPtr<Sprite> sprite) {
    RefPtr<ProgressTimer> p(new ProgressTimer());
    p->sprite_ = sprite;
    if (sprite) p->setContentSize(sprite->getContentSize());
    return p;
}

void ProgressTimer::setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }

} // namespace eng
