/*
 * Runs the vertical ship game, in which kits advance on the ship: RunningTick counts kitTimer up
 * while the course scrolls, and BeginTick moves the visible kits once it reaches 0.
 */
#include "game/minigames/minigamezx2.h"

#include "game/data/pdtfile.h"

namespace Brassmoor {

using TS50::TString;

namespace {

// Positions run across the screen here, so "bup" adds 1 and moves the ship to the right.
const MinigameShipGame::Layout kVertical = {15, 10, 2, 7, 0.03f, 1, true, "qen/mgzx2/"};

}  // namespace

MinigameZX2::MinigameZX2(const TString& folder) : MinigameShipGame(folder, kVertical) { Begin(); }

bool MinigameZX2::ReadCourse(std::vector<int>& values) {
    const PdtFile file(dir + "/level.pdt");
    values = file.values;
    return !values.empty();
}

void MinigameZX2::BeginTick() {
    if (kitTimer != 0) return;
    const int first = First();
    // Rising order puts a moved kit behind the loop, so it moves once, and kits on successive
    // lines do not overwrite each other.
    for (int line = first; line < first + layout.linesOnScreen; ++line) {
        for (int k = 0; k < layout.cellsPerLine; ++k) {
            if (Cell(line, k) != kKit) continue;
            if (line == 0) {
                LogOnce(loggedFirstLine, "a kit in the course's first line has no line to move to and stays");
                continue;
            }
            Cell(line, k) = 1;
            Cell(line - 1, k) = kKit;
        }
    }
    kitTimer = -20;
}

void MinigameZX2::Restart() {
    // Without broken, Update and Draw would go on reading cells of a course that may now be empty.
    if (!LoadCourse()) broken = true;
}

std::unique_ptr<MinigameBase> NewMinigameZX2(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameZX2>(dir);
}

}  // namespace Brassmoor
