#pragma once

#include <cstdint>

namespace TS50 {

struct TColor32;

// Float RGBA colour, components from 0 to 1; the same four floats as a TVec4. Default: all zero.
struct TColor {
    float r, g, b, a;

    TColor() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    TColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Exact comparison of all four components.
    bool operator==(const TColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const TColor& c) const { return !(*this == c); }

    // Each byte divided by 255.
    void SetBytes(unsigned int red, unsigned int green, unsigned int blue, unsigned int alpha);
    void SetFromColor32(const TColor32& c);
};

// Packed colour 0xAARRGGBB: alpha in the top byte, then red, green, blue. Default 0.
struct TColor32 {
    std::uint32_t value;

    TColor32() : value(0) {}
    TColor32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : value(0) { Set(r, g, b, a); }

    void Set(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        value = std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    }
    void SetValue(std::uint32_t v) { value = v; }
    // Each component times 255, truncated toward zero. Components outside 0..1 are clamped first, so one
    // channel never spills into another.
    static TColor32 FromColor(const TColor& c);

    std::uint8_t GetA() const { return std::uint8_t(value >> 24); }
    std::uint8_t GetR() const { return std::uint8_t(value >> 16); }
    std::uint8_t GetG() const { return std::uint8_t(value >> 8); }
    std::uint8_t GetB() const { return std::uint8_t(value); }
    void SetA(std::uint8_t v) { SetByte(24, v); }
    void SetR(std::uint8_t v) { SetByte(16, v); }
    void SetG(std::uint8_t v) { SetByte(8, v); }
    void SetB(std::uint8_t v) { SetByte(0, v); }

private:
    void SetByte(int shift, std::uint8_t v) { value = (value & ~(0xFFu << shift)) | std::uint32_t(v) << shift; }
};

// Colour from hue, saturation and lightness, each 0 to 1 (hue 0 and 1 are both red), with the given alpha.
TColor HslToColor(float hue, float saturation, float lightness, float alpha);

}  // namespace TS50
