/*
 * Implements the pixel canvas and the shapes drawn on it. A shape is a function that answers
 * whether a point lies inside; the makers here return closures that own copies of their
 * parameters, so shapes can be combined and passed around freely. Filling a shape samples it at
 * pixel centres into a mask and derives the outline from that mask. Most drawing ends in Set,
 * which ignores points off the canvas, while Get does not check and needs an Inside test first.
 * Except in Blend, colours replace what was there, alpha included.
 */
#include "tools/sample/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/common/pngwrite.h"
#include "tools/sample/pixelfont.h"

namespace sample {

Argb Hsl(double hue, double saturation, double lightness, int alpha) {
    // Brings any hue into 0..1, negative ones included: -30 becomes 330 and then about 0.917. The
    // second fmod turns the 360 that a multiple of 360 reaches back into 0.
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 360.0;
    saturation = std::clamp(saturation, 0.0, 1.0);
    lightness = std::clamp(lightness, 0.0, 1.0);
    const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    // One channel is the same ramp read a third of the circle apart: rising, flat at q, falling,
    // flat at p. For hue 0, saturation 1, lightness 0.5, q is 1 and p is 0, so red (t = 1/3) gives
    // 255 while green and blue give 0.
    auto channel = [&](double t) {
        t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
        double v = p;
        if (t < 1.0 / 6) {
            v = p + (q - p) * 6 * t;
        } else if (t < 0.5) {
            v = q;
        } else if (t < 2.0 / 3) {
            v = p + (q - p) * (2.0 / 3 - t) * 6;
        }
        return static_cast<int>(std::lround(v * 255));
    };
    return Rgba(channel(hue + 1.0 / 3), channel(hue), channel(hue - 1.0 / 3), alpha);
}

std::uint32_t Hash(const std::string& text) {
    std::uint32_t h = 2166136261u;
    // Reading the bytes as unsigned keeps the hash of non-ASCII text the same whether or not the
    // platform's char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Clamping the point to the rectangle shrunk by radius finds the nearest corner centre; along the
// straight sides the distance is at most radius anyway. The radius must not exceed half the
// shorter side, or std::clamp gets its limits the wrong way round.
Shape RoundRect(double x0, double y0, double x1, double y1, double radius) {
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const double cx = std::clamp(x, x0 + radius, x1 - radius);
        const double cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape Ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

Shape Polygon(std::vector<std::pair<double, double>> corners) {
    return [corners = std::move(corners)](double x, double y) {
        bool inside = false;
        // j trails i by one corner and starts at the last, which closes the polygon. Without
        // corners the loop does not run and every point is outside.
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const auto& a = corners[i];
            const auto& b = corners[j];
            // The first test passes only for edges that cross the point's height, so the division
            // never meets a horizontal edge.
            if ((a.second > y) != (b.second > y) &&
                x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first) {
                inside = !inside;
            }
        }
        return inside;
    };
}

Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

Shape Minus(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && !b(x, y); };
}

Canvas::Canvas(int width, int height, Argb fill)
    : mWidth(width), mHeight(height), mPixels(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::Blend(int x, int y, Argb c) {
    if (!Inside(x, y)) return;
    const int a = AlphaOf(c);
    if (a == 255) return Set(x, y, c);
    if (a == 0) return;
    const Argb d = Get(x, y);
    const int da = AlphaOf(d);
    // Alpha is not premultiplied, so mix weighs both colours by their coverage and divides by the
    // result's. Red at alpha 128 over opaque black gives outA 255 and red 255 * 128 / 255 = 128;
    // over a fully transparent pixel the source colour stays as it is.
    const int outA = a + da * (255 - a) / 255;
    if (outA == 0) return Set(x, y, 0);
    auto mix = [&](int shift) {
        const int sc = static_cast<int>(c >> shift & 0xFF), dc = static_cast<int>(d >> shift & 0xFF);
        return (sc * a + dc * da * (255 - a) / 255) / outA;
    };
    Set(x, y, Rgba(mix(16), mix(8), mix(0), outA));
}

void Canvas::FillRect(const Rect& r, Argb c) {
    for (int y = std::max(r.y, 0); y < std::min(r.Bottom(), mHeight); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.Right(), mWidth); ++x) Set(x, y, c);
}

void Canvas::FrameRect(const Rect& r, Argb c) {
    for (int x = r.x; x < r.Right(); ++x) {
        Set(x, r.y, c);
        Set(x, r.Bottom() - 1, c);
    }
    for (int y = r.y; y < r.Bottom(); ++y) {
        Set(r.x, y, c);
        Set(r.Right() - 1, y, c);
    }
}

void Canvas::FillShape(const Shape& shape, Argb body, Argb outline, int outlineWidth) {
    FillShapeIn({0, 0, mWidth, mHeight}, shape, body, outline, outlineWidth);
}

// The bounds are clipped to the canvas first, and the shape is asked once per pixel. Pixels beyond
// the clipped bounds count as outside, so a shape that touches them gets its outline there too.
void Canvas::FillShapeIn(const Rect& bounds, const Shape& shape, Argb body, Argb outline, int outlineWidth) {
    const int x0 = std::max(bounds.x, 0), y0 = std::max(bounds.y, 0);
    const int x1 = std::min(bounds.Right(), mWidth), y1 = std::min(bounds.Bottom(), mHeight);
    if (x0 >= x1 || y0 >= y1) return;
    const int w = x1 - x0;
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(w) * (y1 - y0));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inside[static_cast<std::size_t>(y - y0) * w + (x - x0)] = shape(x + 0.5, y + 0.5);
    auto in = [&](int x, int y) {
        return x >= x0 && y >= y0 && x < x1 && y < y1 && inside[static_cast<std::size_t>(y - y0) * w + (x - x0)];
    };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!in(x, y)) continue;
            bool edge = false;
            // Looks for an outside pixel in the square around this one, so outlines are as thick
            // at corners as along sides. With a width of 0 only the pixel itself is tested, and
            // all of the shape gets the body colour.
            for (int dy = -outlineWidth; dy <= outlineWidth && !edge; ++dy)
                for (int dx = -outlineWidth; dx <= outlineWidth && !edge; ++dx) edge = !in(x + dx, y + dy);
            Set(x, y, edge ? outline : body);
        }
    }
}

void Canvas::Text(int x, int y, const std::string& text, Argb c, int scale, const Canvas* mask) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* glyph = pixelfont::Glyph(text[i]);
        const int gx = x + static_cast<int>(i) * pixelfont::kAdvance * scale;
        for (int row = 0; row < pixelfont::kGlyphHeight; ++row) {
            for (int column = 0; column < pixelfont::kGlyphWidth; ++column) {
                // The leftmost column is the highest of the glyph row's kGlyphWidth bits.
                if (!(glyph[row] >> (pixelfont::kGlyphWidth - 1 - column) & 1)) continue;
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const int px = gx + column * scale + sx, py = y + row * scale + sy;
                        // The mask shares this canvas's coordinates but may be smaller, hence the
                        // Inside test before Get.
                        if (mask && (!mask->Inside(px, py) || AlphaOf(mask->Get(px, py)) == 0)) continue;
                        Set(px, py, c);
                    }
                }
            }
        }
    }
}

void Canvas::TextCentred(int centreX, int y, const std::string& text, Argb c, int scale, const Canvas* mask) {
    Text(centreX - pixelfont::TextWidth(text, scale) / 2, y, text, c, scale, mask);
}

// Steps along the longer axis, both ends included, and stamps a square at each step. From (0, 0)
// to (4, 2) there are four steps with y = 0, 0, 1, 1, 2; a line of no length leaves one stamp.
void Canvas::Line(int x0, int y0, int x1, int y1, Argb c, int width) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        FillRect({x - width / 2, y - width / 2, width, width}, c);
    }
}

std::optional<Point> Canvas::FlatPoint(Point preferred, Argb c, int r) const {
    auto flat = [&](int cx, int cy) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if (!Inside(x, y) || Get(x, y) != c) return false;
        return true;
    };
    // For a preferred point on the canvas, rings up to the longer side reach every pixel, so an
    // empty answer means that no such square exists.
    const int reach = std::max(mWidth, mHeight);
    // Rings of growing Chebyshev distance, each walked in a fixed order.
    for (int d = 0; d <= reach; ++d) {
        std::vector<Point> ring;
        for (int dx = -d; dx <= d; ++dx) ring.push_back({dx, -d});
        for (int dy = -d + 1; dy < d; ++dy) {
            ring.push_back({-d, dy});
            ring.push_back({d, dy});
        }
        // At distance 0 the top row is already the only point, so the bottom row is added from
        // distance 1 on. Of equally near points the first of the top row, left to right, wins.
        if (d > 0)
            for (int dx = -d; dx <= d; ++dx) ring.push_back({dx, d});
        for (const Point& p : ring) {
            if (flat(preferred.x + p.x, preferred.y + p.y)) return Point{preferred.x + p.x, preferred.y + p.y};
        }
    }
    return std::nullopt;
}

std::string Canvas::Png() const { return pngwrite::EncodeArgb(mWidth, mHeight, mPixels.data()); }

}  // namespace sample
