#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A jigsaw in the big frame without the inventory panel: the pictures of the set beginning with 'p' are the
// pieces, scattered at random over x 300..700, y 100..650 when it opens; the player drags each to its place (its
// position in the set), where it snaps when dropped less than 10 pixels away. A piece count above 0 and below the
// number of pieces keeps only the first pieces in name order in play. When the last loose piece is placed the
// pieces fade out, the picture "final" fades in and its animation "final" plays.
//
// A set without pieces, with a piece it cannot draw, or without "final" cannot be finished: the puzzle logs why and
// asks to be closed at once, unsolved.
class MinigamePhoto : public MinigameBase {
public:
    // What a player sees of the loose pieces, bottom to top, with the places they belong; for the solver.
    struct Piece {
        TS50::TString name;
        TS50::TVec2 pos;
        TS50::TVec2 target;
        int hitX = 0, hitY = 0;  // a point that hits the piece; valid with hittable
        bool hittable = false;
    };
    struct View {
        std::vector<Piece> loose;
        bool done = false;
        bool broken = false;
    };

    static constexpr int kSnapDistanceSquared = 100;
    static constexpr int kScatterLeft = 300, kScatterTop = 100, kScatterWidth = 400, kScatterHeight = 550;

    MinigamePhoto(const TS50::TString& dir, int pieceCount);
    ~MinigamePhoto() override;

    void Draw() override;
    // Also the end of a drag: a held piece near its place snaps there.
    bool OnMouseLeave() override;
    // No loose piece left (never for a set that could not be played).
    bool IsSolved() override;

    View GetView() const;
    const std::vector<TS50::TString>& GetLooseNames() const { return looseNames; }
    int GetHeldIndex() const { return heldIndex; }

protected:
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    // Logs why the set cannot be played and asks to be closed.
    void Refuse(const char* why);

    std::vector<TS50::TString> looseNames;  // drawn in this order, the last on top
    std::vector<TS50::TVec2> targets;       // in step with looseNames
    int heldIndex = -1;
    LevelImages::Image* held = nullptr;
    int lastPoint[2] = {0, 0};
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigamePhoto(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
