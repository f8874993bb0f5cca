#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/sample/geometry.h"

// Pictures in memory for the generator: 0xAARRGGBB pixels, rows top first, with the few drawing operations the
// sample's pictures are made of. Everything is whole-pixel and free of randomness, so the same calls give the
// same pixels.
namespace sample {

using Argb = std::uint32_t;

constexpr Argb Rgba(int r, int g, int b, int a = 255) {
    return static_cast<Argb>(a) << 24 | static_cast<Argb>(r) << 16 | static_cast<Argb>(g) << 8 | static_cast<Argb>(b);
}
// A colour from hue (degrees), saturation and lightness (0..1).
Argb Hsl(double hue, double saturation, double lightness, int alpha = 255);
inline int AlphaOf(Argb c) { return static_cast<int>(c >> 24); }
inline Argb WithAlpha(Argb c, int alpha) { return (c & 0x00FFFFFFu) | static_cast<Argb>(alpha) << 24; }

// FNV-1a of the text: the generator's one source of variety.
std::uint32_t Hash(const std::string& text);

// Whether a pixel centre (x + 0.5, y + 0.5) lies inside a shape.
using Shape = std::function<bool(double x, double y)>;

Shape RoundRect(double x0, double y0, double x1, double y1, double radius);
Shape Ellipse(double cx, double cy, double rx, double ry);
// A closed polygon of (x, y) corners, even-odd rule.
Shape Polygon(std::vector<std::pair<double, double>> corners);
Shape Union(Shape a, Shape b);
Shape Minus(Shape a, Shape b);

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Argb fill = 0);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    const std::vector<Argb>& Pixels() const { return mPixels; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
    Argb Get(int x, int y) const { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }
    void Set(int x, int y, Argb c) {
        if (Inside(x, y)) mPixels[static_cast<std::size_t>(y) * mWidth + x] = c;
    }
    // Source-over blending of c onto the pixel.
    void Blend(int x, int y, Argb c);

    void FillRect(const Rect& r, Argb c);
    // A one-pixel frame along the inside of the rectangle.
    void FrameRect(const Rect& r, Argb c);
    // Fills the shape's pixels with body and, where a pixel lies within outlineWidth of the outside, outline.
    void FillShape(const Shape& shape, Argb body, Argb outline, int outlineWidth);
    // The same for a shape that lies within the bounds: only they are looked at.
    void FillShapeIn(const Rect& bounds, const Shape& shape, Argb body, Argb outline, int outlineWidth);
    // Text in the pixel font with its top-left at (x, y), scaled; with a mask, only where the mask is set.
    void Text(int x, int y, const std::string& text, Argb c, int scale = 1, const Canvas* mask = nullptr);
    // Text centred on x.
    void TextCentred(int centreX, int y, const std::string& text, Argb c, int scale = 1, const Canvas* mask = nullptr);
    void Line(int x0, int y0, int x1, int y1, Argb c, int width = 1);

    // The nearest point to preferred whose (2 r + 1)-square is all of colour c; none when there is no such point.
    std::optional<Point> FlatPoint(Point preferred, Argb c, int r = 2) const;

    std::string Png() const;

private:
    int mWidth = 0, mHeight = 0;
    std::vector<Argb> mPixels;
};

}  // namespace sample
