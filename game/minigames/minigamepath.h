#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A connect-the-pairs puzzle in the big frame without the inventory panel, on 7 x 7 nodes (the four corners
// unusable): four coloured links each join two endpoint nodes. The player drags from an endpoint through
// neighbouring nodes and the segments between them; a release on the link's far endpoint makes the link when the
// drawn cells join its two endpoints, a release anywhere else (or one before the path got there) erases it, and so
// does a later click that grabs no endpoint. All four links made finish the puzzle.
//
// The grid has 13 x 13 cells of 50 pixels from (175, 80): cells with both coordinates even are nodes, with one odd
// segments, with both odd holes. Pictures: "link01" (a segment, turned for the upright ones), "link02" (a node),
// both drawn tinted in their link's colour, and "points" (the endpoint overlay); the set keeps them hidden. A set
// lacking one is refused: logged, closed at once, unsolved.
class MinigamePath : public MinigameBase {
public:
    static constexpr int kCells = 13;
    static constexpr int kLinks = 4;
    static constexpr int kOriginX = 175, kOriginY = 80, kCell = 50;
    static constexpr int kHole = -1, kFree = 0;
    struct Node {
        int column, row;  // node coordinates, 0 to 6
    };
    static constexpr std::array<std::array<Node, 2>, kLinks> kEndpoints = {
        {{{{1, 1}, {5, 5}}}, {{{1, 3}, {5, 2}}}, {{{2, 2}, {5, 3}}}, {{{4, 1}, {3, 4}}}}};
    using Grid = std::array<std::array<int, kCells>, kCells>;  // [X][Y]: -1 blocked, 0 free, 1 to 4 that link

    // What a player sees, for the solver.
    struct View {
        Grid grid{};
        std::array<bool, kLinks> linked{};
        int active = 0;  // the link grabbed last, 1 to 4; 0 none yet
        bool dragging = false;
        bool done = false;
        bool broken = false;
    };

    explicit MinigamePath(const TS50::TString& dir);
    ~MinigamePath() override;

    void Draw() override;
    bool IsSolved() override;

    View GetView() const;
    // The screen point at the middle of grid cell (X, Y).
    static int CellCentreX(int X) { return kOriginX + X * kCell + kCell / 2; }
    static int CellCentreY(int Y) { return kOriginY + Y * kCell + kCell / 2; }

protected:
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    void PointerCell(int x, int y);
    // Whether the cells holding the link join its two endpoints, step by step.
    bool Connected(int link) const;
    void Clear(int link);
    void MarkEndpoints();

    LevelImages::Image* segment = nullptr;
    LevelImages::Image* points = nullptr;
    LevelImages::Image* node = nullptr;
    Grid grid{};
    int current[2] = {0, 0};
    int last[2] = {0, 0};
    int side = -1;
    std::array<bool, kLinks> linked{};
    bool dragging = false;
    int active = 0;
};

std::unique_ptr<MinigameBase> NewMinigamePath(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
