#pragma once

#include <optional>
#include <vector>

#include "tools/sample/geometry.h"

// Places a set's entries on the 1024 x 768 game area. What a manifest places itself is only recorded; everything
// else goes to the first free spot, row by row on an 8-pixel grid, clear of the frame's border, the hint meter in
// the top right, the inventory panel's edge on the right, the background's title and everything placed before it.
namespace sample {

class Layout {
public:
    static constexpr int kMargin = 32;      // kept between placed entries
    static constexpr int kEdge = 24;        // kept from the frame's border
    static constexpr int kRightEdge = 880;  // the inventory panel's items come in from here

    explicit Layout(const Rect& title);

    // Records an entry the manifest placed.
    void Reserve(const Rect& r) { mTaken.push_back(r); }
    // The first free rectangle of the size; none when the area is full.
    std::optional<Rect> Place(Size size);

    const std::vector<Rect>& Taken() const { return mTaken; }

private:
    std::vector<Rect> mTaken;
};

}  // namespace sample
