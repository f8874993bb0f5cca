#pragma once

#include <cstdint>
#include <vector>

#include "core/base/rect.h"

namespace TS50 {

// One picture to place on an atlas page. Before packing, placed is (0, 0, width, height); packing moves it to
// its spot on the page. rotated is set when the picture is stored turned by 90 degrees (callers clear it before
// each attempt); noRotate forbids that.
class TImageInfo {
public:
    virtual ~TImageInfo() = default;
    TRect placed;
    bool rotated = false;
    bool noRotate = false;
};

// A free or used area of a page: a leaf that may take one record, or a split node with two children (owned).
struct PackNode {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    PackNode* child[2] = {nullptr, nullptr};
    TImageInfo* record = nullptr;  // not owned

    std::uint32_t Width() const { return right - left; }
    std::uint32_t Height() const { return bottom - top; }
    // Places the record in the first leaf of this subtree (depth first, left before right) that takes it,
    // splitting free leaves so that it fits exactly. Answers the node that took it, or null.
    PackNode* Insert(TImageInfo* record);
    // Appends the placed records of the subtree: own, then left subtree, then right subtree.
    void CollectPlaced(std::vector<TImageInfo*>& list) const;
    // Frees the children and their subtrees; the node itself stays.
    void FreeTree();
};

// Whether a sorts before b: by (larger side, smaller side), or by (height, width) for records that must not turn.
bool CompareRectsForPacking(const TImageInfo* a, const TImageInfo* b);

// Guillotine-packs the records into the page bounds, largest first, with one free pixel between neighbours.
// records is reordered: the placed ones first in tree order, then the unplaced ones in the order they were tried.
// Answers how many were placed.
int PackRectangles(const TRect& bounds, std::vector<TImageInfo*>& records);

}  // namespace TS50
