/*
 * Places pictures on a page by cutting free areas in two until a leaf has the exact size of a
 * picture. PackRectangles sorts the records, feeds them to Insert from the largest down, then
 * reads the result back with CollectPlaced. The tree lives only for that one call and must be
 * released with FreeTree, since a node does not free its children by itself.
 */
#include "core/render/rectpacker.h"

#include <algorithm>

namespace TS50 {

namespace {

std::uint32_t RecordWidth(const TImageInfo* r) { return static_cast<std::uint32_t>(r->placed.right - r->placed.left); }
std::uint32_t RecordHeight(const TImageInfo* r) { return static_cast<std::uint32_t>(r->placed.bottom - r->placed.top); }

// The caller has made sure that the leaf matches the record exactly, upright or turned. A turned
// 20 by 30 record gets a 30 by 20 placed rectangle, and rotated tells the two cases apart.
void Take(PackNode* node, TImageInfo* record, bool turned) {
    node->record = record;
    record->placed = TRect(static_cast<std::int32_t>(node->left), static_cast<std::int32_t>(node->top),
                           static_cast<std::int32_t>(node->right), static_cast<std::int32_t>(node->bottom));
    if (turned) record->rotated = true;
}

// Splits a leaf into a left part of width c and the rest past a one-pixel gap; false when c does not fit.
bool SplitColumns(PackNode* node, std::uint32_t c) {
    // Insert handles exact fits before it splits, so c is smaller than the width when it fits.
    // With c equal to the width, the second child would start past its right edge and its unsigned
    // width would wrap. One less is fine: the second child is then zero wide.
    if (c > node->Width()) return false;
    node->child[0] = new PackNode{node->left, node->top, node->left + c, node->bottom};
    node->child[1] = new PackNode{node->left + c + 1, node->top, node->right, node->bottom};
    return true;
}

bool SplitRows(PackNode* node, std::uint32_t c) {
    if (c > node->Height()) return false;
    node->child[0] = new PackNode{node->left, node->top, node->right, node->top + c};
    node->child[1] = new PackNode{node->left, node->top + c + 1, node->right, node->bottom};
    return true;
}

}  // namespace

// Trees grow one level per split, so deep trees are normal on pages full of small pictures; the walks use an
// explicit stack instead of recursion.
PackNode* PackNode::Insert(TImageInfo* r) {
    const std::uint32_t w = RecordWidth(r), h = RecordHeight(r);
    const std::uint32_t large = w >= h ? w : h;
    const std::uint32_t small = w >= h ? h : w;
    std::vector<PackNode*> pending{this};
    while (!pending.empty()) {
        PackNode* node = pending.back();
        pending.pop_back();
        // One leaf, split again and again until the record fits exactly or the leaf refuses.
        while (node) {
            const std::uint32_t nodeW = node->Width(), nodeH = node->Height();
            // For a record that may turn, only the longer side is tested, against either side of
            // the node; the shorter one is left to the split. A 30 by 20 record passes for a 40 by
            // 10 leaf, which is cut to 30 by 10 and then refuses a row of 20. On a split node the
            // same test skips the whole subtree.
            if (r->noRotate ? (w > nodeW || h > nodeH) : (large > nodeW && large > nodeH)) break;
            if (node->child[0]) {
                // Pushed second child first, so that the first child is popped and tried first.
                pending.push_back(node->child[1]);
                pending.push_back(node->child[0]);
                break;
            }
            if (node->record) break;
            if (w == nodeW && h == nodeH) {
                Take(node, r, false);
                return node;
            }
            bool split;
            if (r->noRotate) {
                // Cuts along the axis with more room to spare: 10 by 10 in a 100 by 50 leaf first
                // takes a column of 10, then a row of 10.
                split = nodeW - w > nodeH - h ? SplitColumns(node, w) : SplitRows(node, h);
            } else if (w == nodeH && h == nodeW) {
                Take(node, r, true);
                return node;
            } else if (nodeW == large) {
                split = SplitRows(node, small);
            } else if (nodeH == large) {
                split = SplitColumns(node, small);
            } else if (nodeW > large && nodeW * 6 / 10 < large) {
                // Taken when the longer side needs more than about 60 percent of the width. A 70
                // by 20 record in a 100 by 200 leaf cuts a column of 70 here, where the later test
                // on the leaf's shape would have cut a row.
                split = SplitColumns(node, large);
            } else if (nodeH > large && nodeH * 6 / 10 < large) {
                split = SplitRows(node, large);
            } else if (nodeW >= nodeH) {
                split = SplitColumns(node, large);
            } else {
                split = SplitRows(node, large);
            }
            node = split ? node->child[0] : nullptr;
        }
    }
    return nullptr;
}

void PackNode::CollectPlaced(std::vector<TImageInfo*>& list) const {
    std::vector<const PackNode*> pending{this};
    while (!pending.empty()) {
        const PackNode* node = pending.back();
        pending.pop_back();
        if (node->record) list.push_back(node->record);
        if (node->child[1]) pending.push_back(node->child[1]);
        if (node->child[0]) pending.push_back(node->child[0]);
    }
}

// The root's child pointers are cleared as they are queued, so a second call finds nothing to
// free. Each node's children are queued before the node is deleted.
void PackNode::FreeTree() {
    std::vector<PackNode*> pending;
    for (PackNode*& c : child) {
        if (c) pending.push_back(c);
        c = nullptr;
    }
    while (!pending.empty()) {
        PackNode* node = pending.back();
        pending.pop_back();
        for (PackNode* c : node->child)
            if (c) pending.push_back(c);
        delete node;
    }
}

// A 10 by 40 record has the key (40, 10). A 40 by 10 one has it too if it may turn, but (10, 40)
// if it must not.
bool CompareRectsForPacking(const TImageInfo* a, const TImageInfo* b) {
    auto key = [](const TImageInfo* r, std::int32_t& first, std::int32_t& second) {
        const std::int32_t w = r->placed.right - r->placed.left, h = r->placed.bottom - r->placed.top;
        if (r->noRotate) {
            first = h;
            second = w;
        } else {
            first = std::max(w, h);
            second = std::min(w, h);
        }
    };
    std::int32_t a1, a2, b1, b2;
    key(a, a1, a2);
    key(b, b1, b2);
    return a1 < b1 || (a1 == b1 && a2 < b2);
}

int PackRectangles(const TRect& bounds, std::vector<TImageInfo*>& records) {
    PackNode root{static_cast<std::uint32_t>(bounds.left), static_cast<std::uint32_t>(bounds.top),
                  static_cast<std::uint32_t>(bounds.right), static_cast<std::uint32_t>(bounds.bottom)};
    std::vector<TImageInfo*> sorted(records);
    std::sort(sorted.begin(), sorted.end(), CompareRectsForPacking);
    std::vector<TImageInfo*> unplaced;
    while (!sorted.empty()) {
        TImageInfo* r = sorted.back();
        // The order is ascending, so the largest is at the back. A record that fails does not end
        // the loop, since smaller ones may still fit.
        sorted.pop_back();
        if (!root.Insert(r)) unplaced.push_back(r);
    }
    records.clear();
    root.CollectPlaced(records);
    // Counted before the unplaced records are appended. The records are not owned by the tree, so
    // they outlive FreeTree.
    const int placed = static_cast<int>(records.size());
    records.insert(records.end(), unplaced.begin(), unplaced.end());
    root.FreeTree();
    return placed;
}

}  // namespace TS50
