/*
 * Converts colours between floats, packed bytes and hue, saturation and lightness; float channels
 * are clamped before packing, while bytes are simply scaled.
 */
#include "core/base/color.h"

namespace TS50 {

void TColor::SetBytes(unsigned int red, unsigned int green, unsigned int blue, unsigned int alpha) {
    r = red / 255.0f;
    g = green / 255.0f;
    b = blue / 255.0f;
    a = alpha / 255.0f;
}

void TColor::SetFromColor32(const TColor32& c) { SetBytes(c.GetR(), c.GetG(), c.GetB(), c.GetA()); }

namespace {

std::uint32_t ToByte(float component) {
    // Written so that NaN also lands on 0.
    if (!(component > 0.0f)) return 0;
    if (component >= 1.0f) return 255;
    // Truncates: 0.5 gives 127.
    return static_cast<std::uint32_t>(component * 255.0);
}

// Climbs from p to q over the first sixth of the hue circle, holds q up to a half, falls back by
// two thirds and rests at p.
float HueToChannel(float p, float q, float t) {
    constexpr float kSixth = 1.0f / 6.0f, kHalf = 0.5f, kTwoThirds = 2.0f / 3.0f;
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < kSixth) return p + (q - p) * 6.0f * t;
    if (t < kHalf) return q;
    if (t < kTwoThirds) return p + (q - p) * 6.0f * (kTwoThirds - t);
    return p;
}

}  // namespace

TColor32 TColor32::FromColor(const TColor& c) {
    TColor32 packed;
    packed.value = ToByte(c.a) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b);
    return packed;
}

TColor HslToColor(float hue, float saturation, float lightness, float alpha) {
    constexpr float kThird = 1.0f / 3.0f;
    const float q =
        lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    // Lightness lies midway between p, the lowest channel, and q, the highest: saturation 1 and
    // lightness 0.5 give q = 1 and p = 0.
    const float p = 2.0f * lightness - q;
    return TColor(HueToChannel(p, q, hue + kThird), HueToChannel(p, q, hue), HueToChannel(p, q, hue - kThird), alpha);
}

}  // namespace TS50
