// The last stage of the desktop's mix: room for everything played at once, and a ceiling it never passes.
#include "engine/MixLimiter.h"

#include <algorithm>
#include <cmath>

namespace eng {

MixLimiter::MixLimiter(int rate, int channels)
    : channels_(std::max(1, channels)),
      // Per frame, the share of the way back to full gain: 63 % of it in one release time.
      recovery_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(1, rate))))) {}

void MixLimiter::process(float* samples, std::size_t count) {
    const std::size_t frames = count / static_cast<std::size_t>(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<std::size_t>(channels_);
        float peak = 0.0f;
        for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]) * kTrim);
        // NaN from a broken decoder compares false everywhere: it is let through rather than
        // allowed to poison the gain for good.
        const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
        gain_ = std::min(allowed, gain_ + (1.0f - gain_) * recovery_);
        const float g = kTrim * gain_;
        for (int c = 0; c < channels_; ++c) frame[c] *= g;
    }
}

} // namespace eng
