/*
 * Looks for a point by putting candidates to the level's own hit tests, from the middle row
 * outwards, and stops at the first that passes. Pictures are sampled at every second pixel,
 * sectors at every pixel. The outputs x and y are written only on success.
 */
#include "game/minigames/puzzlepoints.h"

#include "core/render/texture.h"

namespace Brassmoor {

using TS50::TString;

namespace {

// A step of 2 both ways needs about a quarter of the tests; a lone hit pixel between the samples
// is not found.
constexpr int kScanStep = 2;

// The tests pass false for visible-only, so a hidden picture in the list rules a point out too.
bool HitsAny(LevelImages& set, const std::vector<TString>& names, int x, int y) {
    for (const TString& name : names)
        if (set.HitTestImage(name, x, y, false)) return true;
    return false;
}

}  // namespace

bool FindImageHitPoint(LevelImages& set, const TString& name, bool visibleOnly, int& x, int& y) {
    return FindImageHitPointAvoiding(set, name, {}, visibleOnly, x, y);
}

bool FindImageHitPointAvoiding(LevelImages& set, const TString& name, const std::vector<TString>& avoid,
                               bool visibleOnly, int& x, int& y) {
    const LevelImages::Image* image = set.LookupImage(name);
    if (!image || !image->texture || (visibleOnly && !image->visible)) return false;
    // The position is taken as the picture's centre, so the loops go half the texture's size each
    // way from it.
    const int cx = static_cast<int>(image->pos.x);
    const int cy = static_cast<int>(image->pos.y);
    const int halfW = static_cast<int>(image->texture->GetWidth() / 2);
    const int halfH = static_cast<int>(image->texture->GetHeight() / 2);
    for (int dy = 0; dy <= halfH; dy += kScanStep) {
        // With cy at 100 the rows run 100, 102, 98, 104, 96 and so on. A hit far along a near row
        // wins over a close one in a later row.
        for (const int row : {cy + dy, cy - dy}) {
            for (int dx = 0; dx <= halfW; dx += kScanStep) {
                for (const int column : {cx + dx, cx - dx}) {
                    if (set.HitTestImage(name, column, row, visibleOnly) && !HitsAny(set, avoid, column, row)) {
                        x = column;
                        y = row;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

bool FindSectorPoint(const LevelImages& set, const TString& name, int& x, int& y) {
    const LevelImages::Sector* sector = set.FindSector(name);
    if (!sector || !sector->enabled) return false;
    const int midY = (sector->y0 + sector->y1) / 2;
    // Halves round down: y0 = 10 and y1 = 21 give a middle of 15 and a half of 5, so rows 10 to 20
    // are tried.
    const int half = (sector->y1 - sector->y0) / 2;
    for (int dy = 0; dy <= half; ++dy) {
        for (const int row : {midY + dy, midY - dy}) {
            // Columns run from left to right strictly between the edges, so the result is the
            // leftmost hit of its row.
            for (int column = sector->x0 + 1; column < sector->x1; ++column) {
                if (set.IsPointInSector(column, row, name)) {
                    x = column;
                    y = row;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace Brassmoor
