/*
 * Finds the pixel to click by exhaustive search: both functions scan a rectangle row by row and
 * keep the accepted pixel with the smallest squared distance to the centre. Among equally near
 * pixels the first one scanned wins, so the same data gives the same point. x and y are written
 * only when a pixel is accepted.
 */
#include "game/harness/clickpoints.h"

#include <climits>
#include <cstdlib>

#include "core/render/texture.h"

namespace Brassmoor {

namespace {

struct Box {
    int x0, y0, x1, y1;  // x1, y1 past the end
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Halves are truncated: a texture 5 wide at x 10 covers 8 to 13. Without a texture the box is
// empty, so it blocks nothing when avoided and yields no point of its own.
Box BoxOf(const LevelImages::Image& image) {
    const int w = image.texture ? static_cast<int>(image.texture->GetWidth()) : 0;
    const int h = image.texture ? static_cast<int>(image.texture->GetHeight()) : 0;
    const int x0 = static_cast<int>(image.pos.x) - w / 2, y0 = static_cast<int>(image.pos.y) - h / 2;
    return {x0, y0, x0 + w, y0 + h};
}

}  // namespace

bool SectorClickPoint(const LevelImages::Sector& sector, int& x, int& y) {
    const int w = sector.x1 - sector.x0, h = sector.y1 - sector.y0;
    // The size test keeps the row-major index j * w + i inside the mask.
    if (w <= 0 || h <= 0 || sector.mask.size() < static_cast<std::size_t>(w) * h) return false;
    const int cx = w / 2, cy = h / 2;
    long best = LONG_MAX;
    for (int j = 1; j < h; ++j) {
        for (int i = 1; i < w; ++i) {
            if (!sector.mask[static_cast<std::size_t>(j) * w + i]) continue;
            const long d = static_cast<long>(i - cx) * (i - cx) + static_cast<long>(j - cy) * (j - cy);
            if (d < best) {
                best = d;
                x = sector.x0 + i;
                y = sector.y0 + j;
            }
        }
    }
    return best != LONG_MAX;
}

bool PictureClickPoint(const LevelImages::Image& image, const std::vector<const LevelImages::Image*>& avoid, int& x,
                       int& y) {
    const Box box = BoxOf(image);
    std::vector<Box> others;
    for (const LevelImages::Image* other : avoid)
        if (other) others.push_back(BoxOf(*other));
    const int cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    long best = LONG_MAX;
    // A few pixels in from the edge, where the outline and rounded corners lie.
    constexpr int kInset = 6;
    // A picture 12 pixels or less in either direction leaves nothing to scan, and the result is
    // false.
    for (int j = box.y0 + kInset; j < box.y1 - kInset; ++j) {
        for (int i = box.x0 + kInset; i < box.x1 - kInset; ++i) {
            bool free = true;
            for (const Box& o : others) free = free && !o.Contains(i, j);
            if (!free) continue;
            const long d = static_cast<long>(i - cx) * (i - cx) + static_cast<long>(j - cy) * (j - cy);
            if (d < best) {
                best = d;
                x = i;
                y = j;
            }
        }
    }
    return best != LONG_MAX;
}

}  // namespace Brassmoor
