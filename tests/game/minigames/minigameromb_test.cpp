/*
 * Checks a slide puzzle of four pieces on five places, a ring of four and a centre, through
 * presses, ticks and the occupancy in GetView(), which holds the piece on each place or -1 for the
 * empty one. Each Open() lays out a new numbered folder and replaces the puzzle held by the
 * fixture. A press changes the occupancy at once, while the picture follows over the next ticks,
 * so tests that need pieces at rest tick past the slide first. The solver tests also build a clue
 * that tells the solver where each piece belongs, and this clue has to name the folder opened
 * last.
 */
#include "game/minigames/minigameromb.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameRomb;
using Occupancy = std::array<int, MinigameRomb::kPlaces>;
using TS50::TVec2;

// Pieces of 60 x 60 on a rhomb 100 pixels out from (300, 300): place 0 (300, 200), 1 (400, 300), 2 (300, 400),
// 3 (200, 300), the centre (300, 300).
class MinigameRombTest : public PuzzleTest {
protected:
    static constexpr int kPlace[5][2] = {{300, 200}, {400, 300}, {300, 400}, {200, 300}, {300, 300}};

    // The puzzle goes before the base class cleans up; as a member it would otherwise live on
    // until the fixture itself is destroyed, after that cleanup.
    void TearDown() override {
        romb_.reset();
        PuzzleTest::TearDown();
    }

    // hideS03 keeps "s03" hidden in the set.
    MinigameRomb& Open(const std::string& leaveOut = "", bool hideS03 = false) {
        // Pictures are given by their top left corner, hence the 30 taken off each centre: piece 1
        // at (400, 300) lies at (370, 270). In the set each piece lies on its own place, not on
        // its start place.
        std::vector<Pic> pics;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "s0" + std::to_string(i);
            if (name != leaveOut)
                pics.push_back({name, kPlace[i][0] - 30, kPlace[i][1] - 30, 60, 60, !(hideS03 && i == 3)});
        }
        const std::string dir = "levels/42romb" + std::to_string(++opened_);
        Folder(dir, pics);
        // This destroys the puzzle of the previous Open(), so a reference returned earlier must
        // not be used after the next call.
        romb_ = std::make_unique<MinigameRomb>(dir.c_str());
        Played();
        return *romb_;
    }
    // The picture's pos is its centre, so it compares directly with kPlace. The lookup result is
    // used unchecked: call this only for a piece that is in the set.
    TVec2 Pos(int piece) const { return romb_->GetImages().LookupImage(("s0" + std::to_string(piece)).c_str())->pos; }
    static TVec2 At(int place) {
        return TVec2(static_cast<float>(kPlace[place][0]), static_cast<float>(kPlace[place][1]));
    }
    // The scene's clue for the last set opened: piece i's outline (60 x 60) round place homes[i].
    std::shared_ptr<Brassmoor::PuzzleClues> Homes(const std::array<int, 4>& homes) const {
        // Must give the same folder name as Open(), and opened_ counts up there, so call Homes()
        // after opening the puzzle it is meant for.
        const std::string dir = "levels/42romb" + std::to_string(opened_);
        auto clues = ClueOf("42romb" + std::to_string(opened_), "places", "s00,s01,s02,s03");
        for (int i = 0; i < 4; ++i)
            clues->AddPicture(dir + "/s0" + std::to_string(i),
                              {kPlace[homes[i]][0] - 30, kPlace[homes[i]][1] - 30, 60, 60});
        return clues;
    }
    // Clicks the centre of place and lets any slide finish.
    void ClickPlace(int place) {
        // 12 ticks outlast the ten of a slide, so the next click finds every piece at rest on its
        // place.
        Click(*romb_, kPlace[place][0], kPlace[place][1]);
        Ticks(*romb_, 12);
    }

    std::unique_ptr<MinigameRomb> romb_;
    int opened_ = 0;
};

TEST_F(MinigameRombTest, OpensWithThePiecesOnTheirStartPlacesAndTheCentreFound) {
    MinigameRomb& romb = Open();
    const MinigameRomb::View view = romb.GetView();
    EXPECT_EQ(view.occupancy, (Occupancy{2, 1, -1, 3, 0}));
    // No picture lies at the centre in the set, so the puzzle has to work this place out from the
    // four pieces on the ring.
    EXPECT_EQ(view.places[MinigameRomb::kCentre].x, 300.0f);
    EXPECT_EQ(view.places[MinigameRomb::kCentre].y, 300.0f);
    EXPECT_EQ(Pos(2).x, 300.0f);
    EXPECT_EQ(Pos(2).y, 200.0f);
    EXPECT_EQ(Pos(0).x, 300.0f);
    EXPECT_EQ(Pos(0).y, 300.0f);
    EXPECT_FALSE(romb.IsSolved());
    EXPECT_FALSE(romb.closeRequested);
}

TEST_F(MinigameRombTest, AClickSlidesAPieceToTheEmptyNeighbourOnly) {
    struct Case {
        const char* what;
        int x, y;
        bool answer;
        Occupancy after;
        bool sound;
    };
    // From the start the empty place is 2, joined to 1 and 3.
    const Case cases[] = {
        {"piece 1 on place 1", 400, 300, true, {2, -1, 1, 3, 0}, true},
        {"piece 3 on place 3, its edge", 171, 300, true, {2, 1, 3, -1, 0}, true},
        {"piece 2 on place 0: no empty neighbour", 300, 200, true, {2, 1, -1, 3, 0}, false},
        {"piece 0 in the centre: no empty neighbour", 300, 300, true, {2, 1, -1, 3, 0}, false},
        {"the empty place", 300, 400, false, {2, 1, -1, 3, 0}, false},
        {"between the places", 350, 250, false, {2, 1, -1, 3, 0}, false},
        {"outside the board", 2000, -10, false, {2, 1, -1, 3, 0}, false},
    };
    // The return value tells whether a piece lay under the press, not whether it moved: a blocked
    // piece still answers true, without a sound. Piece 3 spans x from 170 to 229, so 171 still
    // hits it, while (350, 250) lies between pieces 0 and 1.
    for (const Case& c : cases) {
        MinigameRomb& romb = Open();
        EXPECT_EQ(romb.OnMouseDown(c.x, c.y), c.answer) << c.what;
        EXPECT_EQ(romb.GetView().occupancy, c.after) << c.what;
        EXPECT_EQ(Played(), c.sound ? std::vector<std::string>{"sfxMgRomb"} : std::vector<std::string>{}) << c.what;
    }
}

TEST_F(MinigameRombTest, ASlideEasesOverTenTicksFromTheOldPlaceToTheNewOne) {
    MinigameRomb& romb = Open();
    // The press is sent directly because Click() also ticks, and the picture must be seen before
    // its first step.
    romb.OnMouseDown(400, 300);  // piece 1 from place 1 to place 2
    EXPECT_EQ(Pos(1).x, 400.0f) << "it starts where it stood";
    EXPECT_EQ(Pos(1).y, 300.0f);
    EXPECT_TRUE(romb.GetView().sliding[1]);
    // Distance is counted along x plus along y: from (400, 300) to (300, 400) that is 100 + 100 =
    // 200. It must shrink on every tick, so a slide that stalls or overshoots and comes back
    // fails.
    float lastDistance = 200.0f;
    for (int tick = 1; tick <= 9; ++tick) {
        romb.Update();
        const TVec2 p = Pos(1);
        const float distance = std::abs(p.x - 300.0f) + std::abs(p.y - 400.0f);
        EXPECT_LT(distance, lastDistance) << tick;
        lastDistance = distance;
    }
    Ticks(romb, 2);
    EXPECT_FALSE(romb.GetView().sliding[1]);
    EXPECT_EQ(Pos(1).x, 300.0f);
    EXPECT_EQ(Pos(1).y, 400.0f);
}

TEST_F(MinigameRombTest, AClickOnASlidingPieceSlidesItOnFromItsNewPlace) {
    MinigameRomb& romb = Open();
    romb.OnMouseDown(400, 300);  // piece 1 to place 2; place 1 is empty now
    Ticks(romb, 3);
    const TVec2 p = Pos(1);
    // Presses are tested against the picture where it is drawn now, in mid-slide, although the
    // occupancy already has the piece on place 2.
    EXPECT_TRUE(romb.OnMouseDown(static_cast<int>(p.x), static_cast<int>(p.y)));
    EXPECT_EQ(romb.GetView().occupancy, (Occupancy{2, 1, -1, 3, 0})) << "back to place 1, its first empty neighbour";
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgRomb", "sfxMgRomb"}));
}

TEST_F(MinigameRombTest, WhereTwoPiecesOverlapTheHigherNumberedOneMovesAndAHiddenOneCannot) {
    MinigameRomb& romb = Open();
    // Piece 3's picture put over the centre: both pictures lie under (300, 300).
    romb.GetImages().LookupImage("s03")->pos = At(MinigameRomb::kCentre);
    EXPECT_TRUE(romb.OnMouseDown(300, 300));
    EXPECT_EQ(romb.GetView().occupancy, (Occupancy{2, 1, 3, -1, 0})) << "piece 3 moved, not piece 0";

    MinigameRomb& hidden = Open("", true);
    EXPECT_FALSE(hidden.OnMouseDown(200, 300));
    EXPECT_EQ(hidden.GetView().occupancy, (Occupancy{2, 1, -1, 3, 0}));
}

TEST_F(MinigameRombTest, EveryPieceOnItsPlaceWithTheCentreEmptyFinishesOnceTheLastSlideEnds) {
    MinigameRomb& romb = Open();
    // A shortest way, by the place of the piece clicked.
    const int way[] = {1, 4, 3, 0, 1, 2, 3, 4};
    for (const int place : way) {
        EXPECT_FALSE(romb.IsDone()) << place;
        Click(*romb_, kPlace[place][0], kPlace[place][1]);
        // The last slide is left running to show that the right occupancy alone does not finish
        // the puzzle. The two rounds of 5 ticks below then check it once before the slide's end
        // and once after.
        if (place != 4) Ticks(romb, 12);
    }
    EXPECT_EQ(romb.GetView().occupancy, (Occupancy{0, 1, 2, 3, -1}));
    EXPECT_FALSE(romb.IsSolved()) << "piece 0 still slides";
    Played();
    Ticks(romb, 5);
    EXPECT_FALSE(romb.IsDone());
    Ticks(romb, 5);
    EXPECT_TRUE(romb.IsSolved());
    EXPECT_TRUE(romb.IsDone());
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgDone"});
    // A press on a piece is still answered after the end, but it neither moves anything nor plays
    // a sound.
    EXPECT_TRUE(romb.OnMouseDown(kPlace[0][0], kPlace[0][1]));
    EXPECT_EQ(romb.GetView().occupancy, (Occupancy{0, 1, 2, 3, -1})) << "done: nothing moves";
    Ticks(romb, 2);
    EXPECT_TRUE(Played().empty());
}

// The clicks 1, 4 lead to {2, 0, 1, 3, -1}: the centre is empty, yet three pieces are away from
// home, so an empty centre is not enough. The clicks 3, 0, 1, 4, 3 lead to {1, 0, 3, -1, 2}, with
// no piece at home.
TEST_F(MinigameRombTest, TheSolverFinishesFromTheStartAndFromOtherReachedStates) {
    for (const std::vector<int>& clicks :
         {std::vector<int>{}, std::vector<int>{1, 4}, std::vector<int>{3, 0, 1, 4, 3}}) {
        MinigameRomb& romb = Open();
        for (const int place : clicks) ClickPlace(place);
        EXPECT_FALSE(romb.IsSolved());
        auto solver = Brassmoor::MakeSolver("MinigameRomb", Homes({0, 1, 2, 3}));
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(romb, *solver, [&] { romb.Update(); }), 0) << clicks.size();
        EXPECT_TRUE(romb.IsDone()) << clicks.size();
        EXPECT_EQ(romb.GetView().occupancy, (Occupancy{0, 1, 2, 3, -1}));
    }
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameRomb")("levels/42romb1", args);
    EXPECT_NE(dynamic_cast<MinigameRomb*>(fromList.get()), nullptr);
}

// The solver brings the pieces where the scene's clue outlines them, wherever that is: on a clue that shows them
// half a turn round the ring the slide stays unsolved; with no clue it stops and says why.
TEST_F(MinigameRombTest, TheSolverTakesThePiecesPlacesFromTheClue) {
    // homes[i] is the place for piece i: piece 0 goes to place 2, 1 to 3, 2 to 0 and 3 to 1, which
    // reads as {2, 3, 0, 1, -1} place by place. The solver gets there and then has to give up, as
    // the puzzle accepts only its own arrangement.
    MinigameRomb& misled = Open();
    auto solver = Brassmoor::MakeSolver("MinigameRomb", Homes({2, 3, 0, 1}));
    TS50::TString why;
    EXPECT_EQ(RunSolver(
                  misled, *solver, [&] { misled.Update(); }, 400, &why),
              -1);
    EXPECT_EQ(misled.GetView().occupancy, (Occupancy{2, 3, 0, 1, -1}));
    EXPECT_FALSE(misled.IsDone());
    EXPECT_EQ(std::string(why.CStr()), "every piece stands where the clue shows but the slide is not done");

    MinigameRomb& romb = Open();
    // Three ways to lack the outlines that Homes() adds: no clue at all, one under a name without
    // the set's number, and one of another kind with an empty list. One puzzle serves all three
    // because a solver without places must not touch it.
    for (const auto& clues : {std::shared_ptr<Brassmoor::PuzzleClues>(), ClueOf("42romb", "places", "s00,s01,s02,s03"),
                              ClueOf("42romb" + std::to_string(opened_), "outline", "")}) {
        auto blind = Brassmoor::MakeSolver("MinigameRomb", clues);
        EXPECT_EQ(RunSolver(
                      romb, *blind, [&] { romb.Update(); }, 100, &why),
                  -1);
        EXPECT_EQ(std::string(why.CStr()), "no clue shows the pieces' places");
        EXPECT_EQ(romb.GetView().occupancy, (Occupancy{2, 1, -1, 3, 0})) << "nothing moved";
    }
}

TEST_F(MinigameRombTest, AMissingPiecePictureClosesThePuzzleUnsolved) {
    for (const char* missing : {"s00", "s03"}) {
        MinigameRomb& romb = Open(missing);
        EXPECT_TRUE(romb.closeRequested) << missing;
        EXPECT_TRUE(romb.HasFailed()) << missing;
        EXPECT_NE(LogText().find("the piece pictures \"s00\" to \"s03\" are missing"), std::string::npos);
        // In a complete set this click would slide piece 1 and the ticks would finish the slide;
        // here the puzzle must stay failed and never count as done.
        Click(romb, 400, 300);
        Ticks(romb, 12);
        EXPECT_FALSE(romb.IsSolved()) << missing;
        EXPECT_FALSE(romb.IsDone()) << missing;
        EXPECT_TRUE(romb.GetView().broken) << missing;
    }
}

}  // namespace
}  // namespace game_test
