// BlendFunc: how a node's pictures combine with what is already drawn, as a source/destination factor pair.
#pragma once

#include <cstdint>

namespace eng {

enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha,
};

// result = source × src + destination × dst, on each colour channel. Pictures are not
// premultiplied, so the usual pairs are the ones named here.
struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;

    // Alpha blending: the picture covers what is below as far as it is opaque.
    static const BlendFunc kNormal;
    // Light: the picture's colour is added, weighted by its alpha (glows, flashes).
    static const BlendFunc kAdditive;
    // Filter: what is below is multiplied by the picture's colour, alpha ignored.
    static const BlendFunc kMultiply;
    // Shade: multiplied by the picture's colour where it is opaque, untouched where it is clear
    // (as long as clear pixels are black, which a non-premultiplied picture must keep them).
    static const BlendFunc kShade;
};

inline constexpr BlendFunc BlendFunc::kNormal{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::kAdditive{BlendFactor::SrcAlpha, BlendFactor::One};
inline constexpr BlendFunc BlendFunc::kMultiply{BlendFactor::DstColor, BlendFactor::Zero};
inline constexpr BlendFunc BlendFunc::kShade{BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha};

} // namespace eng
