/*
 * Lets the player draw four coloured links on a grid whose cells are nodes, segments or holes. A
 * press on an endpoint erases that link and starts a drag, moves claim free neighbouring cells for
 * it, and the release keeps the link if Connected finds a way between its ends or erases it
 * otherwise. The grid is the one record of the drawing, holding a link number in each claimed
 * cell, and linked holds the verdict of the last release for each link. Endpoint cells carry their
 * link's number at all times outside Clear, which lets other links neither enter nor cross them.
 */
#include "game/minigames/minigamepath.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/base/numbers.h"
#include "core/render/drawspec.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

// Indexed by link number less one, since 0 in the grid means a free cell.
const TS50::TColor kColours[MinigamePath::kLinks] = {
    {1.0f, 0.95f, 0.49f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.09f, 0.39f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};

// The twelve cells round the four corners.
const int kBlocked[12][2] = {{0, 0},  {1, 0},  {0, 1},  {11, 0},  {12, 0},  {12, 1},
                             {0, 12}, {1, 12}, {0, 11}, {11, 12}, {12, 12}, {12, 11}};

void DrawTinted(const LevelImages::Image* image, float x, float y, float angle, const TS50::TColor& colour) {
    if (!image || !image->texture) return;
    TS50::TDrawSpec spec(TVec2(x, y), 1.0f, 1.0f, 0);
    spec.color = colour;
    spec.transform.Rotate(angle);
    image->texture->Draw(spec);
}

}  // namespace

MinigamePath::MinigamePath(const TString& folder) : MinigameBase(folder) {
    smallFrame = false;
    showInventory = false;
    bool ok = true;
    segment = RequirePicture(*images, "link01", ok);
    points = RequirePicture(*images, "points", ok);
    node = RequirePicture(*images, "link02", ok);
    if (!ok) {
        Fail("the pictures \"link01\", \"link02\" and \"points\" are needed");
        return;
    }
    // The order counts: first the pattern of holes, where both coordinates are odd, then the
    // corners, and last the endpoints, which would be overwritten by the fill if marked earlier.
    for (int X = 0; X < kCells; ++X)
        for (int Y = 0; Y < kCells; ++Y) grid[X][Y] = X % 2 == 1 && Y % 2 == 1 ? kHole : kFree;
    for (const auto& cell : kBlocked) grid[cell[0]][cell[1]] = kHole;
    MarkEndpoints();
}

MinigamePath::~MinigamePath() = default;

void MinigamePath::MarkEndpoints() {
    // Node coordinates are doubled to give cells, as a segment lies between two nodes: node (5, 5)
    // is cell (10, 10).
    for (int k = 0; k < kLinks; ++k)
        for (const Node& end : kEndpoints[k]) grid[2 * end.column][2 * end.row] = k + 1;
}

// Frees the link's endpoints along with its path, so they have to be marked again afterwards.
// Without that another link could run through them.
void MinigamePath::Clear(int link) {
    for (auto& column : grid)
        for (int& cell : column)
            if (cell == link) cell = kFree;
    MarkEndpoints();
}

// Floods outwards from the first endpoint through side neighbours holding the link's number. Cells
// are marked as seen when they are pushed, so none is queued twice and the search ends even if the
// path has loops. Stray branches do no harm, as only reaching the other end counts.
bool MinigamePath::Connected(int link) const {
    const Node& from = kEndpoints[link - 1][0];
    const Node& to = kEndpoints[link - 1][1];
    Grid seen{};
    std::vector<std::pair<int, int>> open = {{2 * from.column, 2 * from.row}};
    seen[open[0].first][open[0].second] = 1;
    while (!open.empty()) {
        const auto [X, Y] = open.back();
        open.pop_back();
        if (X == 2 * to.column && Y == 2 * to.row) return true;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nx = X + step[0], ny = Y + step[1];
            if (nx < 0 || nx >= kCells || ny < 0 || ny >= kCells || seen[nx][ny] || grid[nx][ny] != link) continue;
            seen[nx][ny] = 1;
            open.emplace_back(nx, ny);
        }
    }
    return false;
}

// Column 0 begins at x = 175 and column 1 at x = 225. The division truncates towards zero, so x
// from 126 to 174 also gives column 0; further out the result is negative, and positions past the
// far edge give 13 or more, so callers must check the range before indexing.
void MinigamePath::PointerCell(int x, int y) {
    current[0] = (x - kOriginX) / kCell;
    current[1] = (y - kOriginY) / kCell;
}

bool MinigamePath::OnPress(int x, int y) {
    if (done || failed) return true;
    PointerCell(x, y);
    last[0] = current[0];
    last[1] = current[1];
    int found = 0, foundSide = -1;
    for (int k = 0; k < kLinks; ++k) {
        for (int s = 0; s < 2; ++s) {
            const Node& end = kEndpoints[k][s];
            if (2 * end.column == current[0] && 2 * end.row == current[1]) {
                found = k + 1;
                foundSide = s;
            }
        }
    }
    // On a press elsewhere active and side keep their values from the last grab, and the release
    // that follows judges that link again.
    if (found) {
        dragging = true;
        active = found;
        side = foundSide;
        // Grabbing either end starts the link afresh. Its entry in linked is left alone until the
        // release decides it.
        Clear(active);
        grid[current[0]][current[1]] = active;
    }
    return true;
}

bool MinigamePath::OnMove(int x, int y) {
    if (dragging && !failed) {
        PointerCell(x, y);
        const int X = current[0], Y = current[1];
        const bool inGrid = X >= 0 && X < kCells && Y >= 0 && Y < kCells;
        // Only a free cell exactly one step sideways, up or down is taken. If the pointer jumps
        // further, last stays put and drawing resumes only when the pointer is next to it again.
        // The far endpoint already holds the link's number, so it is not claimed here, yet
        // Connected can step onto it from the last segment.
        if (inGrid && std::abs(X - last[0]) + std::abs(Y - last[1]) == 1 && grid[X][Y] == kFree) {
            grid[X][Y] = active;
            last[0] = X;
            last[1] = Y;
        }
    }
    return true;
}

bool MinigamePath::OnRelease(int x, int y) {
    if (done || failed) return true;
    PointerCell(x, y);
    last[0] = current[0];
    last[1] = current[1];
    dragging = false;
    if (active >= 1 && active <= kLinks) {
        // The target is the end opposite the grabbed one: link 1 taken at node (1, 1) has side 0
        // and must be released on cell (10, 10). A mere click on an endpoint therefore erases the
        // link.
        const Node& far = kEndpoints[active - 1][side == 0 ? 1 : 0];
        // The release on the far end makes the link only when the drawn cells join both ends: a drag straight
        // across the board stops at the first cell it skips and so draws no link.
        if (2 * far.column == current[0] && 2 * far.row == current[1] && Connected(active)) {
            linked[active - 1] = true;
        } else {
            Clear(active);
            linked[active - 1] = false;
        }
    }
    if (IsSolved()) SetDone(true);
    return true;
}

bool MinigamePath::IsSolved() {
    if (failed) return false;
    for (const bool made : linked)
        if (!made) return false;
    return true;
}

void MinigamePath::Draw() {
    images->DrawAll();
    if (!failed) {
        constexpr float kQuarterTurn = TS50::kPi / 2.0f;
        for (int X = 0; X < kCells; ++X) {
            for (int Y = 0; Y < kCells; ++Y) {
                const int link = grid[X][Y];
                // Skips free cells (0) and holes (-1), which also keeps the colour index in range.
                if (link < 1 || link > kLinks) continue;
                const TS50::TColor& colour = kColours[link - 1];
                // The integer halves give the node column and row, 100 pixels apart. Cell (2, 3)
                // has i = 1 and k = 1 and is an upright segment at (300, 253), midway between the
                // nodes at (300, 203) and (300, 303).
                const float i = static_cast<float>(X / 2), k = static_cast<float>(Y / 2);
                if (X % 2 == 0 && Y % 2 == 1) {
                    DrawTinted(segment, 200.0f + 100.0f * i, 153.0f + 100.0f * k, kQuarterTurn, colour);
                } else if (X % 2 == 1 && Y % 2 == 0) {
                    DrawTinted(segment, 250.0f + 100.0f * i, 103.0f + 100.0f * k, 0.0f, colour);
                } else if (X % 2 == 0 && Y % 2 == 0) {
                    DrawTinted(node, 200.0f + 100.0f * i, 103.0f + 100.0f * k, 0.0f, colour);
                }
            }
        }
        // Drawn after the links so that the endpoint marks stay visible on top of the coloured
        // nodes.
        points->texture->DrawSprite(points->pos.x, points->pos.y, 1.0f, 1.0f, 0.0f, 0);
    }
    MinigameBase::Draw();
}

MinigamePath::View MinigamePath::GetView() const {
    View view;
    view.grid = grid;
    view.linked = linked;
    view.active = active;
    view.dragging = dragging;
    view.done = done;
    view.broken = failed;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigamePath(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigamePath>(dir);
}

}  // namespace Brassmoor
