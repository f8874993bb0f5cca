/*
 * Lets the player drag one picture and settles it on a grid when it is let go. A press on the
 * picture starts the drag, moves shift it within limits, and the release works out the cell, snaps
 * the picture and tests for the goal. Column and row change only on release, so during a drag they
 * still name the cell it started from.
 */
#include "game/minigames/minigametable.h"

#include <algorithm>

#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

const TVec2 MinigameTable::kOrigin(306.0f, 124.0f);
const TVec2 MinigameTable::kEnd(712.0f, 520.0f);
const TVec2 MinigameTable::kAdjustment(-2.0f, -7.0f);

MinigameTable::MinigameTable(const TString& dir) : MinigameBase(dir) {
    // This puzzle takes the pointer before its frame does.
    puzzleFirst = true;
    bool ok = true;
    table = RequirePicture(*images, "table", ok);
    if (!ok) {
        broken = true;
        Fail("the table picture is missing");
        return;
    }
    table->pos = SnappedAt(column, row);
}

MinigameTable::~MinigameTable() = default;

float MinigameTable::HalfWidth() const { return static_cast<float>(table->texture->GetWidth() / 2); }
float MinigameTable::HalfHeight() const { return static_cast<float>(table->texture->GetHeight() / 2); }

// Cell (1, 2) puts the centre at x = 306 + 50 - 2 = 354 plus half the width, and y = 124 + 100 - 7
// = 217 plus half the height. The broken test comes first because the half sizes read the table
// picture.
TVec2 MinigameTable::SnappedAt(int c, int r) const {
    if (broken) return TVec2();
    return TVec2(kOrigin.x + static_cast<float>(kCell * c) + HalfWidth() + kAdjustment.x,
                 kOrigin.y + static_cast<float>(kCell * r) + HalfHeight() + kAdjustment.y);
}

bool MinigameTable::OnPress(int x, int y) {
    if (!done && !broken && images->HitTestImage("table", x, y, true)) {
        dragging = true;
        lastX = x;
        lastY = y;
    }
    return false;
}

bool MinigameTable::OnMove(int x, int y) {
    if (dragging) {
        TVec2& at = table->pos;
        at.x += static_cast<float>(x - lastX);
        at.y += static_cast<float>(y - lastY);
        // Moved on even when the limits below hold the table back, so it follows the pointer's
        // steps: 30 pixels past a limit and 30 back leave it 30 pixels inside.
        lastX = x;
        lastY = y;
        at.x = std::min(at.x, kEnd.x - HalfWidth() + 10.0f);
        at.x = std::max(at.x, kOrigin.x + HalfWidth() - 10.0f);
        at.y = std::min(at.y, kEnd.y - HalfHeight() + 20.0f);
        at.y = std::max(at.y, kOrigin.y + HalfHeight() - 10.0f);
    }
    return false;
}

bool MinigameTable::OnRelease(int x, int y) {
    if (dragging) {
        const TVec2 at = table->pos;
        // Adding 0.5 before the cut rounds to the nearest cell. The adjustment is left out but
        // does no harm: a table snapped on column 2 gives 98 / 50 + 0.5 = 2.46, so 2 again. At the
        // left limit -10 / 50 + 0.5 = 0.3 gives column 0, never a negative one.
        column = static_cast<int>((at.x - kOrigin.x - HalfWidth()) / static_cast<float>(kCell) + 0.5f);
        row = static_cast<int>((at.y - kOrigin.y - HalfHeight()) / static_cast<float>(kCell) + 0.5f);
        table->pos = SnappedAt(column, row);
        PlayGameSound("sfxMgTable");
        if (IsSolved()) SetDone(true);
    }
    dragging = false;
    return false;
}

bool MinigameTable::IsSolved() { return !broken && column == kGoalColumn && row == kGoalRow; }

void MinigameTable::Update() { images->Update(); }

void MinigameTable::Draw() {
    images->DrawAll();
    MinigameBase::Draw();
}

MinigameTable::View MinigameTable::GetView() const {
    View view;
    view.column = column;
    view.row = row;
    if (table) view.table = table->pos;
    view.dragging = dragging;
    view.done = done;
    view.broken = broken;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameTable(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameTable>(dir);
}

}  // namespace Brassmoor
