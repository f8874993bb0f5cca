#pragma once

#include <algorithm>

// Whole-pixel geometry of the 1024 x 768 game area, y down.
namespace sample {

constexpr double kPi = 3.14159265358979323846;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

struct Point {
    int x = 0, y = 0;
};

struct Size {
    int w = 0, h = 0;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;

    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    Point Centre() const { return {x + w / 2, y + h / 2}; }
    bool Contains(Point p) const { return p.x >= x && p.x < Right() && p.y >= y && p.y < Bottom(); }
    // Whether the two overlap once this one is grown by margin on every side.
    bool Overlaps(const Rect& o, int margin = 0) const {
        return x - margin < o.Right() && o.x < Right() + margin && y - margin < o.Bottom() && o.y < Bottom() + margin;
    }
    Rect Grown(int by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
    Rect United(const Rect& o) const {
        const int left = std::min(x, o.x), top = std::min(y, o.y);
        return {left, top, std::max(Right(), o.Right()) - left, std::max(Bottom(), o.Bottom()) - top};
    }
};

}  // namespace sample
