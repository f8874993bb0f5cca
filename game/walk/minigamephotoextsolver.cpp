#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamephotoext.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Drags the loose pieces in number order, each from a point of its own picture that no lower-numbered loose piece
// covers (the puzzle picks the lowest-numbered piece under the pointer), by the distance from its reference point
// to the numbered place the puzzle's clue draws for it.
class PhotoExtSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* photo = dynamic_cast<const MinigamePhotoExt*>(&puzzle);
        if (!photo) return SolverStep::Stuck("not a picture-piece puzzle");
        const MinigamePhotoExt::View view = photo->GetView();
        if (view.done) return SolverStep::Finished();
        LevelImages& images = photo->GetImages();
        std::vector<TS50::TString> lower;
        for (int i = 0; i < static_cast<int>(view.pieces.size()); ++i) {
            if (view.pieces[i].state != MinigamePhotoExt::kLoose) continue;
            const TS50::TString loose = TS50::TString::Format("p%da", i);
            if (!FindImageHitPointAvoiding(images, loose, lower, false, step.x, step.y)) {
                lower.push_back(loose);
                continue;
            }
            const MinigamePhotoExt::PieceView& piece = view.pieces[i];
            const std::string placeName = "i" + std::to_string(i);
            const PuzzleClues::Rect* place =
                Clues() ? Clues()->Place(ClueFor(puzzle), puzzle.GetDir().CStr(), placeName) : nullptr;
            if (!place)
                return SolverStep::Stuck(TS50::TString("no clue shows the place of piece ") + placeName.c_str());
            const TS50::TVec2 to = Middle(*place);
            step.kind = SolverStep::kDrag;
            step.toX = step.x + static_cast<int>(to.x - piece.reference.x);
            step.toY = step.y + static_cast<int>(to.y - piece.reference.y);
            step.why = TS50::TString::Format("place piece %d", i);
            return step;
        }
        return SolverStep::Stuck("no loose piece can be taken");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePhotoExt() { return std::make_unique<PhotoExtSolver>(); }

}  // namespace Brassmoor
