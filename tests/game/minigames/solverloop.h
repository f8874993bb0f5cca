#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/minigames/minigamebase.h"
#include "game/walk/solver.h"

namespace game_test {

// What a scene shows a player for one puzzle: the clue for its instance, as the sample's index records it, with
// the picture it is drawn as ("levels/test/clue").
inline std::shared_ptr<Brassmoor::PuzzleClues> ClueOf(const std::string& puzzle, const std::string& form,
                                                      const std::string& value) {
    auto clues = std::make_shared<Brassmoor::PuzzleClues>();
    clues->AddClue(puzzle, {"levels/test/clue", form, value});
    return clues;
}

// Plays a puzzle with its solver through the puzzle's own mouse slots, as the walk does through the game window,
// with tick() (advance the test's time, then the puzzle's Update) after every event. Answers the number of steps
// taken when the solver reports the puzzle finished, -1 when it is stuck (its reason in *stuckWhy) or runs out of
// steps.
inline int RunSolver(Brassmoor::MinigameBase& puzzle, Brassmoor::MinigameSolver& solver,
                     const std::function<void()>& tick, int maxSteps = 2000, TS50::TString* stuckWhy = nullptr) {
    using Brassmoor::SolverStep;
    for (int step = 0; step < maxSteps; ++step) {
        const SolverStep next = solver.Next(puzzle);
        switch (next.kind) {
            case SolverStep::kFinished:
                return puzzle.IsDone() ? step : -1;
            case SolverStep::kStuck:
                if (stuckWhy) *stuckWhy = next.why;
                return -1;
            case SolverStep::kWait:
                for (int i = 0; i < next.frames; ++i) tick();
                break;
            case SolverStep::kClick:
                puzzle.OnMouseMove(next.x, next.y);
                puzzle.OnMouseDown(next.x, next.y);
                tick();
                puzzle.OnMouseUp(next.x, next.y);
                tick();
                break;
            case SolverStep::kDrag: {
                constexpr int kMoves = 8;
                puzzle.OnMouseMove(next.x, next.y);
                puzzle.OnMouseDown(next.x, next.y);
                tick();
                if (!next.through.empty()) {
                    for (const auto& [x, y] : next.through) {
                        puzzle.OnMouseMove(x, y);
                        tick();
                    }
                    puzzle.OnMouseMove(next.toX, next.toY);
                    tick();
                }
                for (int i = 1; i <= kMoves && next.through.empty(); ++i) {
                    puzzle.OnMouseMove(next.x + (next.toX - next.x) * i / kMoves,
                                       next.y + (next.toY - next.y) * i / kMoves);
                    tick();
                }
                puzzle.OnMouseUp(next.toX, next.toY);
                tick();
                break;
            }
        }
    }
    return -1;
}

}  // namespace game_test
