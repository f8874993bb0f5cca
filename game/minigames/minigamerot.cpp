/*
 * Keeps the lamp colours in one array and the selected block in bx and by. The pointer picks the
 * block in OnMove, and a press turns that block whatever point of the square it hits. The colours
 * move at once; the swing is only a picture, drawn from an angle that Update runs down to zero,
 * and the puzzle is marked done when it gets there. The constructor mixes with the same block turn
 * as the player, so each mixed board can be turned back.
 */
#include "game/minigames/minigamerot.h"

#include <cmath>
#include <cstdlib>

#include "core/base/numbers.h"
#include "core/render/drawspec.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr int kRotMixingSteps = 100;

int RotCell(int column, int row) { return column * 3 + row; }

void DrawTexture(const std::shared_ptr<TS50::TTexture>& texture, const TVec2& pos) {
    if (texture) texture->Draw(TS50::TDrawSpec(pos, 1.0f, 1.0f, 0));
}

}  // namespace

// A 4-cycle, so four turns restore the block and three undo one. With red on the left and blue on
// the right, block (0, 0) turns to blue on top and red below.
void MinigameRot::TurnLamps(Lamps& lamps, int bx, int by) {
    const int tl = RotCell(bx, by), tr = RotCell(bx + 1, by), bl = RotCell(bx, by + 1), br = RotCell(bx + 1, by + 1);
    const int old = lamps[tl];
    lamps[tl] = lamps[tr];
    lamps[tr] = lamps[br];
    lamps[br] = lamps[bl];
    lamps[bl] = old;
}

bool MinigameRot::RowsSorted(const Lamps& lamps) {
    for (int i = 0; i < 9; ++i)
        if (lamps[i] != i % 3) return false;
    return true;
}

MinigameRot::MinigameRot(const TString& dir, const std::function<int()>& random) : MinigameBase(dir) {
    // The index is column * 3 + row, so i / 3 gives each column one colour, while the sorted
    // board, i % 3, gives each row one.
    for (int i = 0; i < 9; ++i) lamps[i] = i / 3;
    bool ok = true;
    const char* const names[3] = {"nred", "nblue", "ngreen"};
    const LevelImages::Image* pictures[3];
    for (int colour = 0; colour < 3; ++colour) pictures[colour] = RequirePicture(*images, names[colour], ok);
    // Runs through the blocks as 00, 10, 01, 11, column digit first, the same order of digits Draw
    // uses to look a mark up.
    for (const char* mark : {"hover", "sel"})
        for (int i = 0; i < 4; ++i) RequirePicture(*images, TString::Format("%s%d%d", mark, i % 2, i / 2), ok);
    if (ok) {
        cell = pictures[kBlue]->pos.x - pictures[kRed]->pos.x;
        origin = pictures[kRed]->pos;
        for (int colour = 0; colour < 3; ++colour) textures[colour] = pictures[colour]->texture;
    }
    // The spacing must be positive, as it scales the hit area and the lamp positions. It is still
    // 0 when a picture was missing.
    if (!ok || !(cell > 0.0f)) {
        broken = true;
        CloseDamagedPuzzle(*this, ok ? "\"nblue\" does not stand right of \"nred\"" : "the lamp pictures are missing");
        return;
    }
    const std::function<int()> draw = random ? random : [] { return std::rand(); };
    for (int step = 0; step < kRotMixingSteps; ++step) {
        const int mixX = draw() % 2;
        const int mixY = draw() % 2;
        // One to three quarter turns; a fourth would bring the block back to where it was.
        const int count = draw() % 3 + 1;
        for (int i = 0; i < count; ++i) TurnLamps(lamps, mixX, mixY);
    }
    // A mix that lands on the sorted rows would leave a puzzle that nothing can finish (clicks on a solved square
    // turn nothing, and only the end of a turn notices the solve); one more turn unsorts it.
    if (RowsSorted(lamps)) TurnLamps(lamps, 0, 0);
    bx = by = 0;
    turning = false;
}

MinigameRot::~MinigameRot() = default;

bool MinigameRot::InSquare(int x, int y) const {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The origin is the centre of lamp (0, 0), so this area runs from there to the centre of lamp
    // (2, 2), not to the outer edges of the lamps.
    return origin.x <= fx && fx <= origin.x + 2.0f * cell && origin.y <= fy && fy <= origin.y + 2.0f * cell;
}

void MinigameRot::Turn() {
    TurnLamps(lamps, bx, by);
    // The lamps already hold their new colours, so the swing starts a quarter turn back and runs
    // to 0, which takes eight ticks at 0.2 each.
    angle = TS50::kPi / 2.0f;
    turning = true;
}

bool MinigameRot::OnMove(int x, int y) {
    // The selection is frozen during a swing, because Draw uses bx and by to tell which lamps are
    // moving.
    if (broken || turning || !InSquare(x, y)) return false;
    bx = static_cast<float>(x) >= origin.x + cell ? 1 : 0;
    by = static_cast<float>(y) >= origin.y + cell ? 1 : 0;
    return true;
}

bool MinigameRot::OnPress(int x, int y) {
    if (broken) return false;
    // The colours are sorted as soon as the winning press is made, before done is set; swallowing
    // presses here keeps another click from unsorting them during the last swing.
    if (IsSolved()) return true;
    if (!InSquare(x, y)) return false;
    PlayGameSound("sfxMgRot");
    Turn();
    return true;
}

void MinigameRot::Update() {
    if (turning) {
        angle -= 0.2f;
        if (angle <= 0.0f) {
            turning = false;
            if (IsSolved()) SetDone(true);
        }
    }
    images->Update();
}

bool MinigameRot::IsSolved() { return !broken && RowsSorted(lamps); }

void MinigameRot::Draw() {
    images->DrawAll();
    if (broken) {
        MinigameBase::Draw();
        return;
    }
    const auto lampAt = [&](int column, int row) {
        return TVec2(origin.x + cell * static_cast<float>(column), origin.y + cell * static_cast<float>(row));
    };
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // The moving block's lamps are left out here and drawn below at their swung positions.
            const bool inBlock = turning && (column == bx || column == bx + 1) && (row == by || row == by + 1);
            if (!inBlock) DrawTexture(textures[lamps[RotCell(column, row)]], lampAt(column, row));
        }
    }
    if (turning) {
        const TVec2 centre(origin.x + cell * (static_cast<float>(bx) + 0.5f),
                           origin.y + cell * (static_cast<float>(by) + 0.5f));
        const float c = std::cos(angle), s = std::sin(angle), h = cell / 2.0f;
        const struct { int dx, dy; } corners[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& corner : corners) {
            // Rotates the corner's offset from the block centre by the angle. At the start, a
            // quarter turn, the top-left offset (-h, -h) becomes (h, -h), the top-right corner
            // that its colour came from; at 0 it is the lamp's own cell.
            const float x = corner.dx ? h : -h, y = corner.dy ? h : -h;
            DrawTexture(textures[lamps[RotCell(bx + corner.dx, by + corner.dy)]],
                        TVec2(centre.x + x * c - y * s, centre.y + x * s + y * c));
        }
    }
    if (LevelImages::Image* mark = images->LookupImage(TString::Format(turning ? "sel%d%d" : "hover%d%d", bx, by)))
        mark->texture->DrawSprite(mark->pos.x, mark->pos.y, 1.0f, 1.0f, 0.0f, 0);
    MinigameBase::Draw();
}

MinigameRot::View MinigameRot::GetView() const {
    View view;
    view.lamps = lamps;
    view.bx = bx;
    view.by = by;
    view.turning = turning;
    view.origin = origin;
    view.cell = cell;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameRot(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameRot>(dir);
}

}  // namespace Brassmoor
