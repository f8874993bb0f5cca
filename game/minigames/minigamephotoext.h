#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TTextGraphic;
}

namespace Brassmoor {

// Loose picture pieces to drag onto their places: a piece dropped with its reference point less than 20 pixels
// from its place is accepted (its finished picture fades in there, the loose piece and its shadow go), and a
// counter "placed / total" stands at (830, 270). Done when every piece is placed. Big frame, no inventory.
//
// Piece i (0 up to the number of pictures whose names begin with 'i', less one) is made of "i%d" (the finished
// piece; its position is the place), "p%da" (the loose piece, drawn and hit-tested where it lies), optionally
// "p%ds" (its shadow) and "p%dm" (when present, its position and not the loose piece's is the reference point).
class MinigamePhotoExt : public MinigameBase {
public:
    enum State { kLoose = 0, kDragged = 1, kPlaced = 2 };

    // What a player sees of one piece, for the solver.
    struct PieceView {
        int state = kLoose;
        TS50::TVec2 loose;      // where the loose piece lies (its picture's centre)
        TS50::TVec2 size;       // the loose piece's picture size
        TS50::TVec2 reference;  // the point that must come to the place
        TS50::TVec2 place;
    };
    struct View {
        std::vector<PieceView> pieces;
        int dragged = -1;
        int placed = 0;
        bool done = false;
    };

    explicit MinigamePhotoExt(const TS50::TString& dir);
    ~MinigamePhotoExt() override;

    void Draw() override;
    bool OnMouseLeave() override;
    bool IsSolved() override;

    View GetView() const;
    // The counter's text: placed pieces (not the dragged one) and the total.
    TS50::TString CounterText() const;

protected:
    void OnPressBegins() override;
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    struct Piece {
        LevelImages::Image* loose = nullptr;
        LevelImages::Image* shadow = nullptr;
        LevelImages::Image* finished = nullptr;
        LevelImages::Image* reference = nullptr;
        int state = kLoose;
    };

    TS50::TVec2 ReferencePoint(const Piece& piece) const;
    int Placed() const;

    std::vector<Piece> pieces;
    int dx = 0, dy = 0;
    std::vector<TS50::TString> finishedNames;
    int lastX = 0, lastY = 0;
    int dragged = -1;
    int total = 0;
    bool broken = false;
    std::unique_ptr<TS50::TTextGraphic> counter;  // made on the first draw; lays out again only when the text changes
};

std::unique_ptr<MinigameBase> NewMinigamePhotoExt(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
