/*
 * Runs the walk over the board: one array holds each tile's state, another the cover it drew, and
 * column and row mark the tile last taken. A press uncovers a reachable tile, moves the mark there
 * and works out the reachable set again, so a press need only test the state and not the distance.
 * A press that leaves nothing reachable starts a countdown, which the ticks in Update run down
 * before a new board is dealt.
 */
#include "game/minigames/minigameplitka.h"

#include <cmath>
#include <cstdlib>

#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

namespace {

int PlitkaCell(int column, int row) { return column * MinigamePlitka::kSize + row; }

// Division rounding down, so that points left of or above the board give -1 and not the first column or row.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

const MinigamePlitka::Tiles& MinigamePlitka::StartBoard() {
    // Built on the first call and shared afterwards. The braces zero the array and zero is
    // kCovered, so just the uncovered tiles are listed; 23 of the 36 are left to walk.
    static const Tiles board = [] {
        Tiles tiles{};
        const int uncovered[][2] = {{0, 0}, {0, 1}, {0, 4}, {0, 5}, {1, 0}, {1, 5}, {3, 2},
                                    {4, 0}, {4, 5}, {5, 0}, {5, 1}, {5, 4}, {5, 5}};
        for (const auto& tile : uncovered) tiles[PlitkaCell(tile[0], tile[1])] = kUncovered;
        return tiles;
    }();
    return board;
}

MinigamePlitka::MinigamePlitka(const TString& dir, const std::function<int()>& draw)
    : MinigameBase(dir), random(draw ? draw : [] { return std::rand(); }) {
    smallFrame = false;
    showInventory = false;
    bool ok = true;
    for (int k = 0; k < kCovers; ++k)
        coverPictures[k] = RequirePicture(*images, TString::Format("close%02d", k + 1), ok);
    hover = RequirePicture(*images, "hover", ok);
    if (!ok) {
        broken = true;
        Fail("a cover picture or \"hover\" is missing");
        return;
    }
    NewBoard();
}

MinigamePlitka::~MinigamePlitka() = default;

void MinigamePlitka::NewBoard() {
    // The second % keeps the index within 0 to 4 even for a negative draw: -3 % 5 is -3, and
    // adding 5 gives 2.
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r) covers[PlitkaCell(c, r)] = (random() % kCovers + kCovers) % kCovers;
    tiles = StartBoard();
    column = kStartColumn;
    row = kStartRow;
    // Needs the tiles, column and row set above, as the start board itself holds no reachable
    // tile.
    MarkReachable();
    pulse = 0.0f;
    restartIn = 0;
}

void MinigamePlitka::MarkReachable() {
    for (int c = 0; c < kSize; ++c) {
        for (int r = 0; r < kSize; ++r) {
            int& state = tiles[PlitkaCell(c, r)];
            // A distance of exactly 1 leaves out diagonals and the current tile. Neighbours of the
            // previous tile that were not taken fall back to covered in the same pass.
            if (std::abs(c - column) + std::abs(r - row) == 1 && state != kUncovered) {
                state = kReachable;
            } else if (state == kReachable) {
                state = kCovered;
            }
        }
    }
}

bool MinigamePlitka::AnyReachable() const {
    for (const int state : tiles)
        if (state == kReachable) return true;
    return false;
}

bool MinigamePlitka::TileAt(int x, int y, int& c, int& r) {
    // Half a cell is added because the origin is the centre of tile (0, 0): x from 304 to 373
    // gives column 0, while 303 gives -1 and fails the range test.
    c = FloorDiv(x + kCell / 2 - kOriginX, kCell);
    r = FloorDiv(y + kCell / 2 - kOriginY, kCell);
    return c >= 0 && c < kSize && r >= 0 && r < kSize;
}

bool MinigamePlitka::OnPress(int x, int y) {
    if (done || broken || restartIn > 0) return true;
    int c = 0, r = 0;
    if (TileAt(x, y, c, r) && tiles[PlitkaCell(c, r)] == kReachable) {
        tiles[PlitkaCell(c, r)] = kUncovered;
        column = c;
        row = r;
        MarkReachable();
        PlayGameSound("sfxMgPlitka");
    }
    // Tested before the dead end, since a finished board has no reachable tile either and would
    // otherwise be restarted.
    if (IsSolved()) {
        SetDone(true);
    } else if (!AnyReachable()) {
        restartIn = kRestartTicks;
    }
    return true;
}

void MinigamePlitka::Update() {
    pulse += 0.1f;
    if (pulse >= TS50::kTwoPi) pulse -= TS50::kTwoPi;
    // Counts down only while positive, so the board is dealt once, on the fortieth tick, and the
    // counter then rests at 0.
    if (restartIn > 0 && --restartIn == 0) NewBoard();
    images->Update();
}

bool MinigamePlitka::IsSolved() {
    if (broken) return false;
    for (const int state : tiles)
        if (state != kUncovered) return false;
    return true;
}

void MinigamePlitka::Draw() {
    images->DrawAll();
    if (!broken) {
        const float hoverAlpha = 0.75f + 0.25f * std::sin(pulse);
        for (int c = 0; c < kSize; ++c) {
            for (int r = 0; r < kSize; ++r) {
                const int state = tiles[PlitkaCell(c, r)];
                if (state == kUncovered) continue;
                const LevelImages::Image* cover = coverPictures[covers[PlitkaCell(c, r)]];
                if (cover->texture) cover->texture->DrawSprite(CentreX(c), CentreY(r), 1.0f, 1.0f, 0.0f, 0);
                if (state == kReachable && hover->texture)
                    hover->texture->DrawSprite(CentreX(c), CentreY(r), hoverAlpha, 1.0f, 0.0f, 0);
            }
        }
    }
    MinigameBase::Draw();
}

MinigamePlitka::View MinigamePlitka::GetView() const {
    View view;
    view.tiles = tiles;
    view.covers = covers;
    view.column = column;
    view.row = row;
    view.restartIn = restartIn;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigamePlitka(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigamePlitka>(dir);
}

}  // namespace Brassmoor
