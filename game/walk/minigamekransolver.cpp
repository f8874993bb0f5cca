#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamekran.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

constexpr float kNearSocketSquared = 20.0f * 20.0f;

// The sockets the scene's plan marks: the socket under the middle of each marked picture of the board's set, in
// the order the plan lists them; empty when the plan is missing or marks a picture that is on no socket.
std::vector<int> MarkedSockets(const PuzzleClues* clues, const PuzzleClues::Clue* plan, const TS50::TString& dir) {
    std::vector<int> sockets;
    if (!clues || !plan || plan->form != "marks") return sockets;
    for (std::size_t start = 0;;) {
        const std::size_t comma = plan->value.find(',', start);
        const std::string name = plan->value.substr(start, comma == std::string::npos ? comma : comma - start);
        const PuzzleClues::Rect* picture = clues->Picture(std::string(dir.CStr()) + "/" + name);
        if (!picture) return {};
        const TS50::TVec2 middle(static_cast<float>(picture->x) + static_cast<float>(picture->w) / 2.0f,
                                 static_cast<float>(picture->y) + static_cast<float>(picture->h) / 2.0f);
        int under = -1;
        for (int socket = 0; socket < MinigameKran::kSockets; ++socket) {
            const float dx = MinigameKran::kSocketPlaces[socket].x - middle.x;
            const float dy = MinigameKran::kSocketPlaces[socket].y - middle.y;
            if (dx * dx + dy * dy <= kNearSocketSquared) under = socket;
        }
        if (under < 0) return {};
        sockets.push_back(under);
        if (comma == std::string::npos) return sockets;
        start = comma + 1;
    }
}

// Drags every handle that is not on a socket the scene's plan marks, in handle order, onto a free marked socket:
// from a point of its visible picture that no higher-numbered handle covers (the puzzle takes the highest-numbered
// handle under the pointer), by the distance from the picture's centre to the socket.
class KranSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* board = dynamic_cast<const MinigameKran*>(&puzzle);
        if (!board) return SolverStep::Stuck("not a valve board");
        const MinigameKran::View view = board->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.handles.size() != MinigameKran::kHandles) return SolverStep::Stuck("the board has no handles");
        const std::vector<int> marked = MarkedSockets(Clues(), ClueFor(puzzle), puzzle.GetDir());
        if (marked.empty()) return SolverStep::Stuck("no plan marks the sockets");
        const auto isRight = [&](int socket) {
            return std::find(marked.begin(), marked.end(), socket) != marked.end();
        };
        std::vector<int> freeRight;
        for (const int socket : marked) {
            const bool taken = std::any_of(view.handles.begin(), view.handles.end(),
                                           [&](const MinigameKran::HandleView& h) { return h.socket == socket; });
            if (!taken) freeRight.push_back(socket);
        }
        LevelImages& images = board->GetImages();
        for (int k = 0; k < MinigameKran::kHandles; ++k) {
            const MinigameKran::HandleView& handle = view.handles[k];
            if (isRight(handle.socket)) continue;
            if (freeRight.empty()) return SolverStep::Stuck("no marked socket is free");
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
        return SolverStep::Stuck("every handle is on a marked socket but the board is not done");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameKran() { return std::make_unique<KranSolver>(); }

}  // namespace Brassmoor
