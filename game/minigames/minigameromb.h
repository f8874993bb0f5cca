#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A small sliding puzzle: four pieces ("s00" to "s03") on five places, four round a centre; one place is always
// empty. A click on a piece slides it, eased over ten ticks, to the empty place when that is a neighbour. Solved when
// piece i stands on place i (place i being where "s0i" stands in the set) and the centre (the average of the four)
// is empty. Keeps the base's small frame and inventory panel.
//
// The places form a ring 0-1-2-3 with the centre joined to 1 and 3; from the start (place 0 holds piece 2, 1 holds
// 1, 2 is empty, 3 holds 3, the centre 0) every state reached is one slide sequence from the goal. A set lacking a
// piece picture is refused: logged, closed at once, unsolved.
class MinigameRomb : public MinigameBase {
public:
    static constexpr int kPieces = 4;
    static constexpr int kPlaces = 5;
    static constexpr int kCentre = 4;
    static constexpr std::array<std::array<int, 3>, kPlaces> kNeighbours = {
        {{1, 3, -1}, {0, 2, 4}, {1, 3, -1}, {0, 2, 4}, {1, 3, -1}}};
    static constexpr std::array<int, kPlaces> kStart = {2, 1, -1, 3, 0};

    // What a player sees, for the solver.
    struct View {
        std::array<int, kPlaces> occupancy{};  // the piece on each place, -1 empty
        std::array<TS50::TVec2, kPlaces> places{};
        std::array<bool, kPieces> sliding{};
        std::array<int, kPieces> hitX{}, hitY{};  // a point that picks the piece; valid with hittable
        std::array<bool, kPieces> hittable{};
        bool done = false;
        bool broken = false;
    };

    explicit MinigameRomb(const TS50::TString& dir);
    ~MinigameRomb() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

protected:
    bool OnPress(int x, int y) override;

private:
    void Place();
    int PlaceOf(int piece) const;

    std::array<LevelImages::Image*, kPieces> pieces{};
    std::array<TS50::TVec2, kPlaces> places{};
    std::array<TS50::TVec2, kPieces> offsets{};
    std::array<float, kPieces> progress{};
    std::array<int, kPlaces> occupancy = kStart;
};

std::unique_ptr<MinigameBase> NewMinigameRomb(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
