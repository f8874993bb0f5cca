/*
 * Draws the photo jigsaw and reads single pixels to see which picture is on top at a given point.
 * Pieces, finished picture and backdrop are plain colours that all differ, so one pixel tells them
 * apart. The test follows one game from the scattered start through two placed pieces to the
 * finished picture, ticking before each drawn frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/minigames/minigamephoto.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using Brassmoor::MinigamePhoto;
using TS50::testing::RgbNear;

constexpr std::uint32_t kPieceColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
constexpr std::uint32_t kPhotoFinal = 0xFFFFFFFFu, kPhotoBack = 0xFF303030u;
// Centres of the four places: a 40 x 40 piece whose corner is at (140, 100) has its centre at
// (160, 120).
constexpr int kTargets[4][2] = {{120, 120}, {160, 120}, {120, 160}, {160, 160}};

// Four 40 x 40 pieces of their own colours making an 80 x 80 picture from (100, 100) on a dark backdrop.
class MinigamePhotoGlTest : public PuzzleGlTest {
protected:
    void SetUp() override {
        PuzzleGlTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before any pictures are written.
        if (HasFatalFailure()) return;
        PutPicture("levels/glphoto/back", 1024, 768, kPhotoBack);
        for (int i = 0; i < 4; ++i) PutPicture("levels/glphoto/p0" + std::to_string(i + 1), 40, 40, kPieceColours[i]);
        PutPicture("levels/glphoto/final", 80, 80, kPhotoFinal);
        Put("levels/glphoto/images.lua", R"(
            addImage("back", 0, 0, true)
            addImage("p01", 100, 100, true)
            addImage("p02", 140, 100, true)
            addImage("p03", 100, 140, true)
            addImage("p04", 140, 140, true)
            addImage("final", 100, 100, true)
        )");
    }
    // Moves piece i from where it lies (by a point that hits it) onto its place.
    static void Place(MinigamePhoto& photo, int i) {
        // Pieces are found by name because a press can change their order. The function returns
        // right after the drag, so the walk does not go on once a snap has changed which pieces
        // are loose.
        for (const MinigamePhoto::Piece& piece : photo.GetView().loose) {
            if (piece.name != ("p0" + std::to_string(i + 1)).c_str()) continue;
            photo.OnMouseDown(static_cast<int>(piece.pos.x), static_cast<int>(piece.pos.y));
            photo.OnMouseMove(kTargets[i][0], kTargets[i][1]);
            photo.OnMouseUp(kTargets[i][0], kTargets[i][1]);
            return;
        }
        ADD_FAILURE() << "piece " << i << " is not loose";
    }
};

TEST_F(MinigamePhotoGlTest, LoosePiecesLieScatteredOnTopThenGiveWayToTheFinishedPicture) {
    // A fixed seed makes the scattering repeatable, and with it the frames.
    std::srand(4);
    MinigamePhoto photo("levels/glphoto", 0);
    Tick(photo, 25);
    std::vector<std::uint32_t> frame = Draw(photo);
    SaveShot(frame, "minigamephoto_start.png");
    EXPECT_TRUE(RgbNear(At(frame, 120, 120), kPhotoBack)) << "no piece on its place, no finished picture";
    const MinigamePhoto::View view = photo.GetView();
    ASSERT_EQ(view.loose.size(), 4u);
    // Loose pieces are drawn in list order, so the last one, p04 at the start, must show its
    // colour at its own centre.
    const MinigamePhoto::Piece& top = view.loose.back();
    EXPECT_TRUE(RgbNear(At(frame, static_cast<int>(top.pos.x), static_cast<int>(top.pos.y)), kPieceColours[3]))
        << "the last loose piece lies on top";
    for (const MinigamePhoto::Piece& piece : view.loose) {
        // The scatter area begins at x 300 and ends at y 650. With half a piece, 20, taken off,
        // centres stay at 320 or more and 630 or less, clear of the places on the left.
        EXPECT_GE(piece.pos.x, 320.0f);
        EXPECT_LE(piece.pos.y, 630.0f);
    }

    photo.OnMouseDown(static_cast<int>(top.pos.x), static_cast<int>(top.pos.y));
    // Grabbed by its centre and released 3 and 2 pixels off, about 3.6 away, which is near enough
    // to snap.
    photo.OnMouseMove(kTargets[3][0] + 3, kTargets[3][1] - 2);
    photo.OnMouseUp(kTargets[3][0] + 3, kTargets[3][1] - 2);
    Place(photo, 0);
    Tick(photo, 25);
    frame = Draw(photo);
    SaveShot(frame, "minigamephoto_middle.png");
    EXPECT_TRUE(RgbNear(At(frame, 161, 161), kPieceColours[3])) << "snapped onto its place, drawn by the set";
    // One pixel inside the corner of p01's place, so a piece left a few pixels to the right or
    // below would show the backdrop here.
    EXPECT_TRUE(RgbNear(At(frame, 101, 101), kPieceColours[0]));
    EXPECT_TRUE(RgbNear(At(frame, 161, 121), kPhotoBack)) << "p02 still loose elsewhere";

    Place(photo, 1);
    Place(photo, 2);
    ASSERT_TRUE(photo.IsSolved());
    Tick(photo, 25);
    frame = Draw(photo);
    SaveShot(frame, "minigamephoto_solved.png");
    for (const auto& target : kTargets) EXPECT_TRUE(RgbNear(At(frame, target[0], target[1]), kPhotoFinal));
    // The finished picture covers 100 to 179 both ways, so (99, 99) and (180, 180) are the nearest
    // diagonal pixels outside it.
    EXPECT_TRUE(RgbNear(At(frame, 99, 99), kPhotoBack));
    EXPECT_TRUE(RgbNear(At(frame, 180, 180), kPhotoBack));
}

}  // namespace
}  // namespace game_test
