#include "game/minigames/minigamephoto.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Drags the topmost loose piece (the last of the list, which no other piece covers) by a point that hits it onto the
// numbered place the puzzle's clue draws for it.
class PhotoSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* photo = dynamic_cast<const MinigamePhoto*>(&puzzle);
        if (!photo) return SolverStep::Stuck("not a jigsaw");
        const MinigamePhoto::View view = photo->GetView();
        if (view.broken) return SolverStep::Stuck("the jigsaw cannot be played");
        if (view.done || view.loose.empty()) {
            step.kind = SolverStep::kFinished;
            step.why = "every piece lies on its place";
            return step;
        }
        const MinigamePhoto::Piece& top = view.loose.back();
        if (!top.hittable) return SolverStep::Stuck("the topmost piece cannot be hit");
        const PuzzleClues::Rect* place =
            Clues() ? Clues()->Place(ClueFor(puzzle), puzzle.GetDir().CStr(), top.name.CStr()) : nullptr;
        if (!place) return SolverStep::Stuck(TS50::TString("no clue shows the place of ") + top.name);
        return SolverStep::Drag(top.hitX, top.hitY, top.pos, Middle(*place), top.name);
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePhoto() { return std::make_unique<PhotoSolver>(); }

}  // namespace Brassmoor
