/*
 * Plays one level of the photo puzzle with its sample pictures and judges it by the pixels drawn.
 * One puzzle object goes through three frames, as opened, with a piece on the pointer and after a
 * solver has played it, and each frame is searched for the recorded pictures of the loose and the
 * placed pieces. The order matters, because the solver starts from whatever board the hand-made
 * drag leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/minigames/minigamephotoext.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigamePhotoExt;
using PuzzlePhotoExtTest = PuzzleSampleTest;

// "11train": the loose pieces at their keys, one piece under the pointer half way to its place, and the finished
// picture once the solver has placed every piece; the counter's dark text at (830, 270).
TEST_F(PuzzlePhotoExtTest, TheTrainPiecesLieLooseFollowThePointerAndFormThePicture) {
    auto puzzle = Open("MinigamePhotoExt", "11train");
    ASSERT_NE(puzzle, nullptr);
    auto& photo = dynamic_cast<MinigamePhotoExt&>(*puzzle);
    EXPECT_FALSE(photo.closeRequested);
    EXPECT_EQ(photo.GetView().pieces.size(), 6u);
    // Counts the pixels close to the dark text colour in the box x 825-999, y 265-339. The checks
    // ask only for more than 20 of them, so they prove that something is written there, not which
    // numbers it shows.
    const auto counterInk = [&](const std::vector<std::uint32_t>& frame) {
        int ink = 0;
        for (int y = 265; y < 340; ++y)
            for (int x = 825; x < 1000; ++x) ink += TS50::testing::RgbNear(At(frame, x, y), 0xFF2F354Cu, 40) ? 1 : 0;
        return ink;
    };

    std::vector<std::uint32_t> frame = Draw(photo);
    Keep(frame, "11train_start");
    for (int i = 0; i < 6; ++i) {
        const PictureRecord& loose = Record("levels/11train/p" + std::to_string(i) + "a");
        EXPECT_TRUE(Shows(frame, loose.keyX, loose.keyY, loose.name));
        const PictureRecord& place = Record("levels/11train/i" + std::to_string(i));
        EXPECT_FALSE(Shows(frame, place.keyX, place.keyY, place.name)) << "not placed yet";
    }
    EXPECT_GT(counterInk(frame), 20) << "the counter is written";

    const PictureRecord& first = Record("levels/11train/p0a");
    photo.OnMouseMove(first.keyX, first.keyY);
    photo.OnMouseDown(first.keyX, first.keyY);
    // The press was on the piece's key point, so moving the pointer 150 left and 40 down must
    // shift the drawn picture by exactly as much.
    photo.OnMouseMove(first.keyX - 150, first.keyY + 40);
    Tick(photo);
    frame = Draw(photo);
    Keep(frame, "11train_dragging");
    EXPECT_TRUE(Shows(frame, first.keyX - 150, first.keyY + 40, first.name)) << "the piece follows the pointer";
    // Ends the drag, so that the solver does not begin with a piece still held.
    photo.OnMouseUp(first.keyX - 150, first.keyY + 40);

    auto solver = Brassmoor::MakeSolver("MinigamePhotoExt", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(photo, *solver, [&] { Tick(photo); }), 0);
    EXPECT_TRUE(photo.IsDone());
    Tick(photo, 20);
    frame = Draw(photo);
    Keep(frame, "11train_solved");
    for (int i = 0; i < 6; ++i) {
        const PictureRecord& place = Record("levels/11train/i" + std::to_string(i));
        EXPECT_TRUE(Shows(frame, place.keyX, place.keyY, place.name));
        // The loose picture must be gone as well; a piece drawn both at its place and where it
        // first lay would pass the check above.
        const PictureRecord& loose = Record("levels/11train/p" + std::to_string(i) + "a");
        EXPECT_FALSE(Shows(frame, loose.keyX, loose.keyY, loose.name)) << "no loose piece is left";
    }
    EXPECT_GT(counterInk(frame), 20);
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
