/*
 * Runs a puzzle in which a picture is cut into square tiles, mixed, and put right by swapping
 * neighbours. The constructor only checks pictures and works out the board's edges; the first
 * Update cuts and mixes the tiles, and until then presses, drawing and the solved test do nothing.
 * Each tile has a fixed home texture and a current one, and swaps exchange only the current ones.
 * A swap also sets offsets that Update shrinks, so tiles glide into place, and the puzzle counts
 * as solved only when they have arrived. Two layouts share this code, told apart by layout.second.
 */
#include "game/minigames/minigamephotosqrt.h"

#include <cstdlib>

#include "core/base/color.h"
#include "core/base/rect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr int kSqrtMixingSteps = 200;
// Tiles are written once by a copy from the picture. A render target takes no copy (its pixels live on the device),
// so both boards cut their tiles into textures that keep their pixels.
constexpr int kTileKind = 5;
// The selected tile's frame: thick and bright enough to read on any part of the picture. The tile under the pointer
// gets a thin light one: a frame, never a change of the tile's colours, which the player matches.
constexpr int kSqrtSelectedFrame = 5;
constexpr int kSqrtHoverFrame = 2;

}  // namespace

MinigamePhotoSqrt::MinigamePhotoSqrt(const TString& dir, const std::function<int()>& draw)
    : MinigamePhotoSqrt(dir, Layout{6, 4, 90, 2, false}, draw) {}

// draw supplies the numbers for the mixing, with std::rand when it is empty. It must not return
// negative values, since BuildTiles turns the remainders into tile indexes.
MinigamePhotoSqrt::MinigamePhotoSqrt(const TString& dir, const Layout& board, const std::function<int()>& draw)
    : MinigameBase(dir), layout(board), random(draw ? draw : [] { return std::rand(); }) {
    // This puzzle takes the pointer before its frame does.
    puzzleFirst = true;
    if (layout.second) {
        smallFrame = false;
        showInventory = false;
    }
    bool ok = true;
    pic = RequirePicture(*images, "pic", ok);
    if (layout.second) {
        screen = RequirePicture(*images, "screen", ok);
        hover = RequirePicture(*images, "hover", ok);
        // Only its presence is checked here; Update looks the picture up again when the puzzle is
        // solved.
        RequirePicture(*images, "picfinal", ok);
    }
    if (!ok) {
        broken = true;
        Fail("the board's pictures are missing");
        return;
    }
    source = pic->texture;
    const float width = static_cast<float>(source->GetWidth()), height = static_cast<float>(source->GetHeight());
    // The picture's position is its centre, so half its size leads to the corner. A 540 x 360
    // picture at (400, 300) starts at (130, 120), and 6 x 4 tiles of 90 end at (670, 480).
    origin = TVec2(pic->pos.x - width / 2.0f, pic->pos.y - height / 2.0f);
    left = static_cast<int>(origin.x);
    top = static_cast<int>(origin.y);
    right = static_cast<int>(origin.x + static_cast<float>(layout.columns * layout.cell));
    bottom = static_cast<int>(origin.y + static_cast<float>(layout.rows * layout.cell));
    // A smaller picture would leave tiles without their part of it, told apart by nothing.
    if (source->GetWidth() < static_cast<unsigned>(layout.columns * layout.cell) ||
        source->GetHeight() < static_cast<unsigned>(layout.rows * layout.cell)) {
        broken = true;
        Fail(TString::Format("\"pic\" is smaller than %d x %d tiles of %d pixels", layout.columns, layout.rows,
                             layout.cell));
    }
}

MinigamePhotoSqrt::~MinigamePhotoSqrt() = default;

void MinigamePhotoSqrt::BuildTiles() {
    const int cell = layout.cell;
    tiles.assign(static_cast<std::size_t>(layout.columns * layout.rows), Tile());
    for (int c = 0; c < layout.columns; ++c) {
        for (int r = 0; r < layout.rows; ++r) {
            Tile& tile = tiles[Index(c, r)];
            tile.home =
                TS50::TTexture::Create(static_cast<unsigned>(cell), static_cast<unsigned>(cell), true, kTileKind);
            // The cut leaves out one pixel on each side, and the copy starts at (1, 1) to match:
            // with cells of 90, column 1 takes x from 91 to 179.
            const TS50::TRect part(cell * c + 1, cell * r + 1, cell * (c + 1) - 1, cell * (r + 1) - 1);
            if (tile.home) source->CopyPixels(1, 1, &part, tile.home);
            tile.current = tile.home;
        }
    }
    // Mixing uses the player's own move, a swap of two neighbours, so the picture can always be
    // restored.
    for (int step = 0; step < kSqrtMixingSteps; ++step) {
        // The first tile is picked off the edges so that its neighbour always exists: columns 1 to
        // 4 reach 0 to 5, and with 4 rows mixRows is 2, so rows 1 and 2 reach 0 to 3. A corner is
        // never next to such a tile, so the four corners stay at home.
        const int column = 1 + random() % 4;
        const int row = 1 + random() % layout.mixRows;
        const int direction = random() % 4;
        const int toColumn = column + (direction == 0 ? -1 : direction == 1 ? 1 : 0);
        const int toRow = row + (direction == 2 ? -1 : direction == 3 ? 1 : 0);
        std::swap(tiles[Index(column, row)].current, tiles[Index(toColumn, toRow)].current);
    }
    selectedColumn = selectedRow = kNone;
    initialised = true;
}

bool MinigamePhotoSqrt::CellAt(int x, int y, int& column, int& row) const {
    // The test must precede the division, which truncates toward zero: a point 30 pixels left of
    // the board would otherwise give column 0. The right and bottom edges are outside, so with
    // left at 130 and cells of 90, x 219 is column 0, 220 is column 1 and 670 is refused.
    if (x < left || x >= right || y < top || y >= bottom) return false;
    column = (x - left) / layout.cell;
    row = (y - top) / layout.cell;
    return true;
}

// Includes the glide offset, so tiles and their frames move together. The tiles must have been cut
// already.
TVec2 MinigamePhotoSqrt::TileCentre(int column, int row) const {
    const Tile& tile = tiles[Index(column, row)];
    const float half = static_cast<float>(layout.cell / 2);
    return TVec2(origin.x + tile.offset.x + static_cast<float>(layout.cell * column) + half,
                 origin.y + tile.offset.y + static_cast<float>(layout.cell * row) + half);
}

void MinigamePhotoSqrt::Update() {
    if (!initialised && !broken) BuildTiles();
    for (Tile& tile : tiles) {
        // Each call leaves four fifths of the way, and a tile within about 1.7 pixels is put
        // exactly in place. A swap of 90 pixels goes 90, 72, 57.6 and so on, and comes under the
        // limit after 18 calls.
        if (tile.offset.LengthSquared() > 3.0f) {
            tile.offset *= 0.8f;
        } else {
            tile.offset = TVec2();
        }
    }
    // This comes after the offsets shrink, so the finish waits for the last glide. solvedShown
    // makes it happen once, though IsSolved stays true.
    if (!solvedShown && IsSolved()) {
        SetDone(true);
        solvedShown = true;
        if (layout.second) {
            // Draw stops drawing tiles once the puzzle is solved, so a whole picture must be made
            // visible in their place.
            if (LevelImages::Image* finished = images->FindImage("picfinal")) finished->visible = true;
            if (AniAnimation* lamp = images->LoadAnimation("lamp")) {
                lamp->time = 0;
                lamp->playing = true;
            }
        } else {
            pic->visible = true;
        }
    }
    images->Update();
}

bool MinigamePhotoSqrt::OnPress(int x, int y) {
    int column = 0, row = 0;
    if (initialised && !IsSolved() && CellAt(x, y, column, row)) {
        // Steps between the clicked and the selected tile: from (2, 1), a click on (2, 2) is 1 and
        // swaps, while (3, 2) is 2 and only moves the selection.
        const int distance = std::abs(selectedColumn - column) + std::abs(selectedRow - row);
        if (distance == 0) {
            tiles[Index(column, row)].selected = false;
            selectedColumn = selectedRow = kNone;
        } else if (selectedColumn == kNone || distance != 1) {
            for (Tile& tile : tiles) tile.selected = false;
            tiles[Index(column, row)].selected = true;
            selectedColumn = column;
            selectedRow = row;
        } else {
            Tile& clicked = tiles[Index(column, row)];
            Tile& selected = tiles[Index(selectedColumn, selectedRow)];
            std::swap(clicked.current, selected.current);
            // Each texture starts where it was before the swap. With column 2 selected and column
            // 3 clicked, the clicked cell's offset is -90 and the other's +90. A tile still
            // gliding has its old offset replaced.
            const TVec2 d(static_cast<float>((selectedColumn - column) * layout.cell),
                          static_cast<float>((selectedRow - row) * layout.cell));
            clicked.offset = d;
            selected.offset = TVec2(-d.x, -d.y);
            PlayGameSound("sfxMgPhotoSqrt");
            selectedColumn = selectedRow = kNone;
            for (Tile& tile : tiles) tile.selected = false;
        }
    }
    // The answer is false whether or not a tile was hit, so a caller learns nothing from it about
    // the click.
    return false;
}

bool MinigamePhotoSqrt::OnMove(int x, int y) {
    int column = 0, row = 0;
    if (initialised && !IsSolved() && CellAt(x, y, column, row)) {
        for (Tile& tile : tiles) tile.hovered = false;
        tiles[Index(column, row)].hovered = true;
    }
    return false;
}

// Before the tiles are cut there is nothing to have solved; answering true then would report an untouched puzzle
// solved when it is closed at once.
bool MinigamePhotoSqrt::IsSolved() {
    if (!initialised || broken) return false;
    // Textures are compared by identity, not by look, so two tiles with the same picture part are
    // not interchangeable.
    for (const Tile& tile : tiles)
        if (tile.current != tile.home || tile.offset.LengthSquared() > 3.0f) return false;
    return true;
}

void MinigamePhotoSqrt::Draw() {
    // Nothing is drawn before the first Update, not even the frame.
    if (!initialised && !broken) return;
    images->DrawAll();
    // A broken board has no tiles, so only the set and the frame are drawn.
    if (broken) {
        MinigameBase::Draw();
        return;
    }
    if (!IsSolved()) {
        for (int c = 0; c < layout.columns; ++c) {
            for (int r = 0; r < layout.rows; ++r) {
                const Tile& tile = tiles[Index(c, r)];
                const TVec2 at = TileCentre(c, r);
                if (tile.current) tile.current->DrawSprite(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
                if (!tile.selected && !tile.hovered) continue;
                // The second layout marks hovered and selected tiles alike with its hover picture.
                // The first gives a thin frame to a tile that is only hovered, as a selected one
                // gets the thick frame below.
                if (layout.second) {
                    hover->pos = at;
                    hover->texture->DrawSprite(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
                } else if (!tile.selected) {
                    DrawTileFrame(at, kSqrtHoverFrame, TS50::TColor(1.0f, 1.0f, 1.0f, 1.0f));
                }
            }
        }
        // Drawn after the loop, or tiles drawn later could cover the frame while they glide.
        if (selectedColumn != kNone)
            DrawTileFrame(TileCentre(selectedColumn, selectedRow), kSqrtSelectedFrame,
                          TS50::TColor(1.0f, 0.85f, 0.1f, 1.0f));
    }
    if (layout.second) screen->texture->DrawSprite(screen->pos.x, screen->pos.y, 1.0f, 1.0f, 0.0f, 0);
    MinigameBase::Draw();
}

void MinigamePhotoSqrt::DrawTileFrame(const TVec2& centre, int b, const TS50::TColor& colour) const {
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (!renderer) return;
    const int half = layout.cell / 2;
    const int l = static_cast<int>(centre.x) - half, t = static_cast<int>(centre.y) - half;
    const int r = l + layout.cell, d = t + layout.cell;
    renderer->FillRect(TS50::TRect(l, t, r, t + b), colour, nullptr);
    renderer->FillRect(TS50::TRect(l, d - b, r, d), colour, nullptr);
    // The side bars start and end b pixels in, because the top and bottom bars already fill the
    // corners: a 90-pixel tile with b = 5 gets sides 80 pixels long.
    renderer->FillRect(TS50::TRect(l, t + b, l + b, d - b), colour, nullptr);
    renderer->FillRect(TS50::TRect(r - b, t + b, r, d - b), colour, nullptr);
}

MinigamePhotoSqrt::View MinigamePhotoSqrt::GetView() const {
    View view;
    view.columns = layout.columns;
    view.rows = layout.rows;
    view.cell = layout.cell;
    view.left = left;
    view.top = top;
    // For each cell, finds the index of the tile whose home texture it shows; a cell in order
    // shows its own index. Before the tiles are cut the list is empty.
    for (const Tile& tile : tiles) {
        int shows = -1;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i].home == tile.current) shows = static_cast<int>(i);
        view.shows.push_back(shows);
        view.gliding = view.gliding || tile.offset.LengthSquared() > 3.0f;
    }
    view.selectedColumn = selectedColumn;
    view.selectedRow = selectedRow;
    view.ready = initialised;
    view.done = done;
    return view;
}

// Thirty tiles of 60 pixels need a picture of at least 360 x 300. Mixing picks rows 1 to 3, whose
// neighbours stay within the five rows.
MinigamePhotoSqrt2::MinigamePhotoSqrt2(const TString& dir, const std::function<int()>& draw)
    : MinigamePhotoSqrt(dir, Layout{6, 5, 60, 3, true}, draw) {}

std::unique_ptr<MinigameBase> NewMinigamePhotoSqrt(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigamePhotoSqrt>(dir);
}

std::unique_ptr<MinigameBase> NewMinigamePhotoSqrt2(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigamePhotoSqrt2>(dir);
}

}  // namespace Brassmoor
