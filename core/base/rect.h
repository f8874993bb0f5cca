#pragma once

#include <algorithm>
#include <cstdint>

namespace TS50 {

// Integer rectangle; width = right - left, height = bottom - top. Nothing normalises it: right may lie left of
// left, and such a rectangle is simply empty.
struct TRect {
    std::int32_t left, top, right, bottom;

    TRect() : left(0), top(0), right(0), bottom(0) {}
    TRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // Both store their result here and treat empty rectangles like any other: the union takes in an empty
    // rectangle's corners, and disjoint rectangles intersect with right < left or bottom < top.
    void Union(const TRect& a, const TRect& b) {
        *this = TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom));
    }
    void Intersect(const TRect& a, const TRect& b) {
        *this = TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom));
    }
    // Half-open: the left and top edges are inside, the right and bottom ones are not.
    bool Contains(std::int32_t x, std::int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool Covers(const TRect& o) const {
        return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
    }
    bool operator==(const TRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const TRect& o) const { return !(*this == o); }
};

}  // namespace TS50
