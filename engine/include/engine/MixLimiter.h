// The last stage of the desktop's mix: room for everything played at once, and a ceiling it never passes.
#pragma once

#include <cstddef>

namespace eng {

// Works on the mixer's floating-point sum, which may run past full scale when the music, a
// purchase's chord and the taps around it peak together. Every sample is first trimmed by a fixed
// headroom, which keeps the usual pile-ups clear of the ceiling untouched; a pile-up beyond it is
// caught by a peak limiter: the gain drops at once to what keeps the loudest channel of that frame
// at the ceiling, and comes back towards the trim over the release time, so nothing the game
// plays together clips and nothing is squashed for long. Frames are interleaved channels.
class MixLimiter {
public:
    // 3 dB of headroom, a ceiling 1 dB under full scale, a fifth of a second to recover.
    static constexpr float kTrim = 0.708f;
    static constexpr float kCeiling = 0.891f;
    static constexpr float kReleaseSeconds = 0.2f;

    MixLimiter(int rate, int channels);

    void process(float* samples, std::size_t count);

    // The limiter's own gain now (1 when nothing needs catching), after the trim.
    float gain() const { return gain_; }

private:
    int channels_;
    float recovery_;
    float gain_ = 1.0f;
};

} // namespace eng
