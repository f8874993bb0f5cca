#include "tools/sample/layout.h"

#include <algorithm>

namespace sample {

namespace {

constexpr int kStep = 8;
// The hint meter and its glass around (983.5, 40.5), with room for the marker that rests below it.
constexpr Rect kHintMeter{930, 0, 94, 140};

}  // namespace

Layout::Layout(const Rect& title) : mTaken{kHintMeter, title} {}

std::optional<Rect> Layout::Place(Size size) {
    for (int y = kEdge; y + size.h <= kScreenHeight - kEdge; y += kStep) {
        for (int x = kEdge; x + size.w <= kRightEdge; x += kStep) {
            const Rect candidate{x, y, size.w, size.h};
            if (std::none_of(mTaken.begin(), mTaken.end(),
                             [&](const Rect& r) { return candidate.Overlaps(r, kMargin); })) {
                mTaken.push_back(candidate);
                return candidate;
            }
        }
    }
    return std::nullopt;
}

}  // namespace sample
