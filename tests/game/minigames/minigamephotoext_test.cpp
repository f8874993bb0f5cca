/*
 * Drives the photo puzzle with presses, moves and releases on a small made-up folder of three
 * pieces, and reads the outcome from its view, its pictures, the sounds played and the log. The
 * fixture writes the folder, opens the puzzle on it and empties the sound list, so each test hears
 * only what its own actions cause. A piece's state runs from 0 (loose) through 1 (dragged) to 2
 * (placed), and falls back to 0 on a missed drop. The tests cover taking, dropping, finishing,
 * reopening, solving and damaged folders.
 */
#include "game/minigames/minigamephotoext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigamePhotoExt;

// Three 60 x 60 pieces: places (finished pictures) centred at (130, 130), (190, 130) and (130, 190); loose pieces
// centred at (530, 130) and (550, 150) (overlapping) and (530, 330), the last with its reference point "p2m"
// centred at (604, 404). Pieces 0 and 2 have shadows.
class MinigamePhotoExtTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/11train";

    // Each entry gives a top-left corner and a size, so a centre lies half a size further on: "i0"
    // at 100 with width 60 has its centre at 130. The drags in the tests use these centres, so
    // moving a picture here means changing their coordinates too.
    std::vector<Pic> Pictures() const {
        return {{"back", 0, 0, 16, 16},           {"i0", 100, 100, 60, 60, false},  {"i1", 160, 100, 60, 60, false},
                {"i2", 100, 160, 60, 60, false},  {"p0a", 500, 100, 60, 60, false}, {"p0s", 505, 105, 60, 60, false},
                {"p1a", 520, 120, 60, 60, false}, {"p2a", 500, 300, 60, 60, false}, {"p2s", 505, 305, 60, 60, false},
                {"p2m", 600, 400, 8, 8, false}};
    }
    std::unique_ptr<MinigamePhotoExt> Open(const std::vector<Pic>& pics) {
        Folder(kDir, pics);
        Help("11train");
        auto photo = std::make_unique<MinigamePhotoExt>(kDir);
        // Reading the sounds also clears them, so this call throws away whatever opening the
        // puzzle played.
        Played();
        return photo;
    }
    std::unique_ptr<MinigamePhotoExt> Open() { return Open(Pictures()); }
    // The numbered places the scene's clue draws, where the set has them.
    static std::shared_ptr<Brassmoor::PuzzleClues> Places() {
        auto clues = game_test::ClueOf("11train", "places", "i0,i1,i2");
        // The boxes must match "i0" to "i2" in Pictures(): i = 1 gives (160, 100) and i = 2 gives
        // (100, 160).
        for (int i = 0; i < 3; ++i)
            clues->AddPicture(std::string(kDir) + "/i" + std::to_string(i),
                              {100 + 60 * (i % 2), 100 + 60 * (i / 2), 60, 60});
        return clues;
    }
    static std::vector<int> States(const MinigamePhotoExt& photo) {
        std::vector<int> states;
        for (const auto& piece : photo.GetView().pieces) states.push_back(piece.state);
        return states;
    }
};

TEST_F(MinigamePhotoExtTest, OpensWithEveryPieceLooseInTheBigFrameWithoutInventory) {
    auto photo = Open();
    EXPECT_FALSE(photo->closeRequested);
    EXPECT_FALSE(photo->smallFrame);
    EXPECT_FALSE(photo->showInventory);
    EXPECT_EQ(States(*photo), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(std::string(photo->CounterText().CStr()), "<font color '2f354c'><b>0 / 3</b></font>");
    EXPECT_FALSE(photo->IsSolved());
    EXPECT_EQ(photo->GetView().pieces[2].reference.x, 604.0f) << "p2m is piece 2's reference point";
}

// Piece 0 taken at its centre (530, 130) and dropped with its centre near its place (130, 130): accepted only
// strictly within 20 pixels.
TEST_F(MinigamePhotoExtTest, ADropIsAcceptedOnlyStrictlyWithinTwentyPixelsOfThePlace) {
    struct Case {
        int dx, dy;
        bool placed;
    };
    // The distance is measured in a straight line, not per axis: (12, 15) gives 144 + 225 = 369,
    // under 20 squared = 400, and is accepted, while (12, 16) gives exactly 400 and is refused.
    // (-14, -14) gives 392 and just passes.
    const Case cases[] = {{0, 0, true},   {19, 0, true},   {20, 0, false},   {0, -20, false},
                          {12, 15, true}, {12, 16, false}, {-14, -14, true}, {200, 200, false}};
    for (const Case& c : cases) {
        // A fresh board for each case, since a piece once placed cannot be taken again.
        auto photo = Open();
        Drag(*photo, 530, 130, 130 + c.dx, 130 + c.dy);
        EXPECT_EQ(States(*photo)[0], c.placed ? 2 : 0) << c.dx << ", " << c.dy;
        EXPECT_EQ(photo->GetImages().FindImage("i0")->visible, c.placed);
        EXPECT_EQ(Played(), c.placed ? std::vector<std::string>{"sfxMgPhotoExt"} : std::vector<std::string>{});
        EXPECT_EQ(photo->GetView().pieces[0].loose.x, 530.0f) << "a missed piece lies where it lay";
        EXPECT_EQ(photo->GetView().dragged, -1);
    }
}

TEST_F(MinigamePhotoExtTest, APressTakesTheLowestNumberedLoosePieceUnderIt) {
    struct Case {
        const char* what;
        int x, y;
        int dragged;
    };
    // Piece 0 covers 500-560 by 100-160 and piece 1 covers 520-580 by 120-180, so (545, 145) hits
    // both and (575, 175) only piece 1.
    const Case cases[] = {
        {"where pieces 0 and 1 overlap", 545, 145, 0},
        {"piece 1 alone", 575, 175, 1},
        {"piece 2", 530, 330, 2},
        {"on piece 2's reference point, off its picture", 604, 404, -1},
        {"on a place", 130, 130, -1},
        {"nowhere", 900, 700, -1},
    };
    for (const Case& c : cases) {
        auto photo = Open();
        photo->OnMouseDown(c.x, c.y);
        EXPECT_EQ(photo->GetView().dragged, c.dragged) << c.what;
        if (c.dragged >= 0) {
            EXPECT_EQ(States(*photo)[c.dragged], 1) << c.what;
        }
    }
}

TEST_F(MinigamePhotoExtTest, APieceWithAReferencePictureIsDroppedByThatPoint) {
    auto photo = Open();
    // With the centre on the place, the reference point, 74 pixels further right and down, ends at
    // (204, 264), far outside the 20 pixels.
    Drag(*photo, 530, 330, 130, 190);
    EXPECT_EQ(States(*photo)[2], 0) << "its own centre on the place is not enough";
    // The pointer travels by (-474, -214), the way from the reference point (604, 404) to the
    // place (130, 190). The piece's own centre ends at (56, 116), which does not count.
    Drag(*photo, 530, 330, 530 + (130 - 604), 330 + (190 - 404));
    EXPECT_EQ(States(*photo)[2], 2);
}

TEST_F(MinigamePhotoExtTest, LeavingTheWindowOrPressingAgainDropsThePieceWhereItWas) {
    auto photo = Open();
    photo->OnMouseDown(530, 130);
    photo->OnMouseMove(300, 130);
    // The pointer took piece 0 at its centre, so this leaves it 5 right and 2 up of its place,
    // near enough to be accepted when the drag ends.
    photo->OnMouseMove(135, 128);
    EXPECT_EQ(photo->GetView().placed, 0) << "the dragged piece is not counted";
    EXPECT_TRUE(photo->OnMouseLeave());
    EXPECT_EQ(States(*photo), (std::vector<int>{2, 0, 0}));

    photo->OnMouseDown(575, 175);
    // The press was 25 pixels right of and below piece 1's centre and the piece keeps that offset,
    // so the pointer must stop at (215, 155) for the centre to reach (190, 130).
    photo->OnMouseMove(190 + 25, 130 + 25);
    // A second press without a release between them. It lands on empty ground, so after the old
    // piece is dropped nothing new is taken.
    photo->OnMouseDown(900, 700);
    EXPECT_EQ(States(*photo), (std::vector<int>{2, 2, 0})) << "the next press first drops the dragged piece";
    EXPECT_EQ(photo->GetView().dragged, -1);
    EXPECT_EQ(std::string(photo->CounterText().CStr()), "<font color '2f354c'><b>2 / 3</b></font>");
}

TEST_F(MinigamePhotoExtTest, TheLastPlacedPieceFinishesThePuzzleAndPlacedPiecesStay) {
    auto photo = Open();
    Drag(*photo, 530, 130, 130, 130);
    Drag(*photo, 575, 175, 190 + 25, 130 + 25);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgPhotoExt", "sfxMgPhotoExt"}));
    Drag(*photo, 130, 130, 400, 400);
    EXPECT_EQ(States(*photo), (std::vector<int>{2, 2, 0})) << "a placed piece cannot be taken again";
    Drag(*photo, 530, 330, 530 + (130 - 604), 330 + (190 - 404));
    EXPECT_TRUE(photo->IsSolved());
    EXPECT_TRUE(photo->IsDone());
    // Only the finishing sound is heard: the last piece does not also play the placing sound that
    // the first two made.
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgDone"}));
    EXPECT_FALSE(photo->closeRequested);
}

// Nothing of a game in progress is kept: a puzzle opened again after a close lays every piece out loose, and the
// finished pictures are back to what the folder gives them, for this player too.
TEST_F(MinigamePhotoExtTest, OpeningAgainStartsAfresh) {
    {
        auto photo = Open();
        Drag(*photo, 530, 130, 130, 130);
        Drag(*photo, 575, 175, 190 + 25, 130 + 25);
        EXPECT_EQ(photo->GetView().placed, 2);
    }
    // Built directly and not through Open(), which would write the folder afresh and could hide a
    // change the first puzzle left in it.
    auto again = std::make_unique<MinigamePhotoExt>(kDir);
    EXPECT_EQ(States(*again), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(again->GetImages().FindImage("i0")->visible);
    EXPECT_FALSE(again->GetImages().FindImage("i1")->visible);
    EXPECT_EQ(Pref(std::string(kDir) + "_i0"), -1) << "nothing stored for the player";
}

TEST_F(MinigamePhotoExtTest, TheSolverPlacesEveryPieceFromTheStartAndFromAPartlyDoneBoard) {
    for (const bool partly : {false, true}) {
        auto photo = Open();
        if (partly) {
            Drag(*photo, 575, 175, 190, 130);
            Drag(*photo, 530, 130, 700, 600);
        }
        auto solver = Brassmoor::MakeSolver("MinigamePhotoExt", Places());
        ASSERT_NE(solver, nullptr);
        // The solver is handed the tick as a callback, so the board advances by Update() while it
        // is being played.
        EXPECT_GT(RunSolver(*photo, *solver, [&] { photo->Update(); }), 0) << partly;
        EXPECT_TRUE(photo->IsDone());
    }
    Brassmoor::MinigameArgs args;
    // The class list must also know the puzzle by name and build this very type from it.
    EXPECT_NE(dynamic_cast<MinigamePhotoExt*>(Brassmoor::FindMinigameClass("MinigamePhotoExt")(kDir, args).get()),
              nullptr);
}

// A piece lacking its loose or finished picture could never be placed, and a folder without pieces could never
// finish: the puzzle closes unsolved instead of waiting for ever or reporting a solve.
TEST_F(MinigamePhotoExtTest, DamagedDataClosesThePuzzleUnsolved) {
    struct Case {
        const char* what;
        std::vector<std::string> leaveOut;
        const char* log;
    };
    const Case cases[] = {
        {"no loose piece 1", {"p1a"}, "a piece's pictures are missing"},
        {"a gap in the numbers", {"i1"}, "a piece's pictures are missing"},
        {"no pieces", {"i0", "i1", "i2"}, "there are no pieces"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        std::vector<Pic> pics;
        // Keeps the pictures not named in leaveOut, so each case differs from the good folder only
        // by what it lists.
        for (const Pic& p : Pictures())
            if (std::find(c.leaveOut.begin(), c.leaveOut.end(), p.name) == c.leaveOut.end()) pics.push_back(p);
        // With "i3" added, the folder holds places 0, 2 and 3 but not 1. The hole must be
        // reported; ending the count at it would leave a puzzle of one piece that could be solved.
        if (std::string(c.what) == "a gap in the numbers") pics.push_back({"i3", 300, 300, 60, 60, false});
        const std::string dir = "levels/photo" + std::to_string(++folder);
        Folder(dir, pics);
        // The puzzle gets a bare pointer into dir. As dir is declared first, it is destroyed last
        // and the characters stay valid for the puzzle's whole life.
        auto photo = std::make_unique<MinigamePhotoExt>(dir.c_str());
        EXPECT_TRUE(photo->closeRequested) << c.what;
        EXPECT_NE(LogText().find(c.log), std::string::npos) << c.what;
        // Input may still arrive after the puzzle has asked to be closed, and it must not turn the
        // failure into a solve.
        Drag(*photo, 530, 130, 130, 130);
        Drag(*photo, 575, 175, 190, 130);
        photo->OnMouseLeave();
        EXPECT_FALSE(photo->IsSolved()) << c.what;
        EXPECT_FALSE(photo->IsDone()) << c.what;
    }
}

}  // namespace
}  // namespace game_test
