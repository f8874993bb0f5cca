#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/walk/clues.h"

namespace Brassmoor {

class MinigameBase;

// One step a solver asks the walk to take. The walk carries it out through injected mouse input in game
// coordinates (the puzzle's own input code does the rest) and lets the game tick before it asks again.
struct SolverStep {
    enum Kind {
        kClick,     // press and release at (x, y)
        kDrag,      // press at (x, y), move in steps to (toX, toY), release there; with through, move to each of
                    // its points in turn and then to (toX, toY), one move each, so a drag can bend
        kWait,      // let frames ticks pass
        kFinished,  // the puzzle shows its done state; the walk presses its done button
        kStuck,     // the solver cannot go on: the walk fails with why
    };
    Kind kind = kWait;
    int x = 0, y = 0;
    int toX = 0, toY = 0;
    int frames = 1;
    std::vector<std::pair<int, int>> through;  // a bending drag's points between (x, y) and (toX, toY)
    TS50::TString why;                         // a short note for the trace; the reason for kStuck

    static SolverStep Finished() { return Of(kFinished); }
    // A drag that picks a picture at (x, y) and moves it by to - from, so that its point at from (its centre, say)
    // comes to to.
    static SolverStep Drag(int x, int y, TS50::TVec2 from, TS50::TVec2 to, const TS50::TString& why);
    static SolverStep Stuck(const TS50::TString& why) {
        SolverStep step = Of(kStuck);
        step.why = why;
        return step;
    }

private:
    static SolverStep Of(Kind kind) {
        SolverStep step;
        step.kind = kind;
        return step;
    }
};

// Plays one puzzle class through the mouse only, reading the read-only view its puzzle class offers (found by a
// dynamic_cast of the open puzzle) and the puzzle's data; what a puzzle wants that a player reads off a clue (a
// code, an order, a place) it takes from the clues. One solver object per Solve call.
class MinigameSolver {
public:
    virtual ~MinigameSolver() = default;
    virtual SolverStep Next(const MinigameBase& puzzle) = 0;

    void UseClues(std::shared_ptr<const PuzzleClues> clues) { mClues = std::move(clues); }

protected:
    // The clue the sample shows for the puzzle's instance; null when there is none.
    const PuzzleClues::Clue* ClueFor(const MinigameBase& puzzle) const;
    const PuzzleClues* Clues() const { return mClues.get(); }

private:
    std::shared_ptr<const PuzzleClues> mClues;
};

// The solver of a puzzle class by its class name ("MinigameCode") with the clues it may read; null when the class
// has none.
std::unique_ptr<MinigameSolver> MakeSolver(const TS50::TString& puzzleClass,
                                           std::shared_ptr<const PuzzleClues> clues = nullptr);

}  // namespace Brassmoor
