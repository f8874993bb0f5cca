#include <algorithm>
#include <memory>
#include <vector>

#include "game/minigames/minigamekran.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Drags every handle that is not on a right socket, in handle order, onto a free right socket: from a point of its
// visible picture that no higher-numbered handle covers (the puzzle takes the highest-numbered handle under the
// pointer), by the distance from the picture's centre to the socket.
class KranSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* board = dynamic_cast<const MinigameKran*>(&puzzle);
        if (!board) return SolverStep::Stuck("not a valve board");
        const MinigameKran::View view = board->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.handles.size() != MinigameKran::kHandles) return SolverStep::Stuck("the board has no handles");
        const auto isRight = [](int socket) {
            return std::find(MinigameKran::kRightSockets.begin(), MinigameKran::kRightSockets.end(), socket) !=
                   MinigameKran::kRightSockets.end();
        };
        std::vector<int> freeRight;
        for (const int socket : MinigameKran::kRightSockets) {
            const bool taken = std::any_of(view.handles.begin(), view.handles.end(),
                                           [&](const MinigameKran::HandleView& h) { return h.socket == socket; });
            if (!taken) freeRight.push_back(socket);
        }
        LevelImages& images = board->GetImages();
        for (int k = 0; k < MinigameKran::kHandles; ++k) {
            const MinigameKran::HandleView& handle = view.handles[k];
            if (isRight(handle.socket)) continue;
            if (freeRight.empty()) return SolverStep::Stuck("no right socket is free");
            std::vector<TS50::TString> above;
            for (int j = k + 1; j < MinigameKran::kHandles; ++j) {
                above.push_back(view.handles[j].trayName);
                above.push_back(view.handles[j].mountedName);
            }
            const TS50::TString& picture = handle.inTray ? handle.trayName : handle.mountedName;
            SolverStep step;
            if (!FindImageHitPointAvoiding(images, picture, above, true, step.x, step.y))
                return SolverStep::Stuck(TS50::TString::Format("handle %d cannot be taken", k));
            const TS50::TVec2& socket = MinigameKran::kSocketPlaces[freeRight.front()];
            return SolverStep::Drag(step.x, step.y, handle.pos, socket,
                                    TS50::TString::Format("handle %d to socket %d", k, freeRight.front()));
        }
        return SolverStep::Stuck("every handle is on a right socket but the board is not done");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameKran() { return std::make_unique<KranSolver>(); }

}  // namespace Brassmoor
