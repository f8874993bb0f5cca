/*
 * Draws the bubble puzzle for real and reads single pixels to see what lies on top of what. The
 * test ticks until a bubble with a piece is well in view, checks the picture, pops that bubble,
 * follows the piece in flight and ends with the finished puzzle. Since one piece is asked for, a
 * single pop goes through the whole course. The need drops at the click, while the solved state is
 * checked only after the flight and a further tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/minigames/minigamebubbles.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using Brassmoor::MinigameBubbles;
using TS50::testing::RgbNear;

// Every picture is filled with one colour of its own, so a single pixel tells which picture is
// uppermost there.
constexpr std::uint32_t kSky = 0xFF102040u, kBubble = 0xFFC0C0C0u, kDecoration = 0xFF00FF00u,
                        kBubblesPiece = 0xFFFF0000u;
constexpr std::uint32_t kBubblesFrame = 0xFF806040u, kBubblesDone = 0xFF00FFFFu;

// A dark sky, a 16-pixel frame strip along the top, 40 x 40 bubbles carrying a 10 x 10 green decoration or red
// piece at their centre, and the big frame's done button at (900, 700). The task asks for one piece.
class MinigameBubblesGlTest : public PuzzleGlTest {
protected:
    void SetUp() override {
        PuzzleGlTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before anything builds on it.
        if (HasFatalFailure()) return;
        PutPicture("levels/glbubbles/sky", 1024, 768, kSky);
        PutPicture("levels/glbubbles/frame", 1024, 16, kBubblesFrame);
        PutPicture("levels/glbubbles/bubble", 40, 40, kBubble);
        PutPicture("levels/glbubbles/_sector", 40, 40, kBubble);
        PutPicture("levels/glbubbles/e1", 10, 10, kDecoration);
        PutPicture("levels/glbubbles/i1", 10, 10, kBubblesPiece);
        // The contents are 10 x 10 at 115, so their centre is 120, the same as that of the 40 x 40
        // bubble at 100. The pixel checks count on this shared centre.
        Put("levels/glbubbles/images.lua", R"(
            addImage("sky", 0, 0, true)
            addImage("frame", 0, 0, true)
            addImage("bubble", 100, 100, true)
            addImage("_sector", 100, 100, true)
            addImage("e1", 115, 115, true)
            addImage("i1", 115, 115, true)
        )");
        PutPicture("levels/mgbig/bclose", 40, 40, 0xFFFF00FFu);
        PutPicture("levels/mgbig/bdone", 40, 40, kBubblesDone);
        Put("levels/mgbig/images.lua", R"(
            addImage("bclose", 900, 700, true)
            addImage("bdone", 900, 700, false)
        )");
        items_->actionTaskAdd("diver", "scoba", 1, "", 0);
    }
    static bool OnScreen(const MinigameBubbles::Bubble& b) {
        // With half a bubble being 20 pixels, these limits keep the bubble wholly inside the 1024
        // x 768 picture and its top edge below the 16-pixel frame strip.
        return b.pos.x > 30 && b.pos.x < 994 && b.pos.y > 40 && b.pos.y < 738;
    }
};

TEST_F(MinigameBubblesGlTest, BubblesCarryTheirContentsUnderTheFrameAndAPoppedPieceFliesOverIt) {
    // A fixed seed makes the bubbles come up the same way on each run with the same library.
    std::srand(11);
    MinigameBubbles game("levels/glbubbles", items_.get(), "scoba");
    int lastOnScreen = -1;
    for (int tick = 0; tick < 400 && lastOnScreen < 0; ++tick) {
        Tick(game, 1);
        const auto& bubbles = *game.GetView().bubbles;
        for (std::size_t i = 0; i < bubbles.size(); ++i) {
            if (OnScreen(bubbles[i]) && bubbles[i].piece) lastOnScreen = static_cast<int>(i);
        }
    }
    ASSERT_GE(lastOnScreen, 0) << "no piece bubble came up";
    // The piece bubble that is drawn last among those on screen lies on top of any it overlaps.
    const auto& bubbles = *game.GetView().bubbles;
    // The index is unsigned, so it is compared before it is lowered; that way 0 is still visited
    // and the loop ends without wrapping round.
    for (std::size_t i = bubbles.size(); i-- > 0;) {
        if (OnScreen(bubbles[i]) && bubbles[i].piece) {
            lastOnScreen = static_cast<int>(i);
            break;
        }
    }
    // This is a copy because the list itself changes once the bubble is popped and the game ticks
    // on.
    const MinigameBubbles::Bubble top = bubbles[static_cast<std::size_t>(lastOnScreen)];
    std::vector<std::uint32_t> frame = Draw(game);
    SaveShot(frame, "minigamebubbles_start.png");
    const int cx = static_cast<int>(top.pos.x), cy = static_cast<int>(top.pos.y);
    bool coveredByLater = false;
    for (std::size_t i = static_cast<std::size_t>(lastOnScreen) + 1; i < bubbles.size(); ++i) {
        // Bubbles are 40 pixels wide, so one whose centre is 45 or more away along either axis
        // cannot cover this one's centre or the point 12 pixels beside it.
        coveredByLater |= std::abs(bubbles[i].pos.x - top.pos.x) < 45 && std::abs(bubbles[i].pos.y - top.pos.y) < 45;
    }
    if (!coveredByLater) {
        EXPECT_TRUE(RgbNear(At(frame, cx, cy), kBubblesPiece)) << "the piece at the bubble's centre";
        // Twelve pixels from the centre is past the piece, which reaches 5, and still within the
        // bubble, which reaches 20.
        EXPECT_TRUE(RgbNear(At(frame, cx + 12, cy), kBubble));
    }
    EXPECT_TRUE(RgbNear(At(frame, 512, 5), kBubblesFrame)) << "the frame over the sky";
    EXPECT_TRUE(RgbNear(At(frame, 920, 720), 0xFFFF00FFu)) << "the big frame's close button";

    game.OnMouseDown(cx, cy);
    game.OnMouseUp(cx, cy);
    // The need is already met by the click itself, before the piece has flown anywhere.
    ASSERT_EQ(game.GetRemaining(), 0);
    Tick(game, 20);
    frame = Draw(game);
    SaveShot(frame, "minigamebubbles_middle.png");
    const std::vector<TS50::TVec2> flights = game.GetView().flights;
    // The check has to be a fatal one, as the next line reads the first flight.
    ASSERT_EQ(flights.size(), 1u);
    EXPECT_TRUE(RgbNear(At(frame, static_cast<int>(flights[0].x), static_cast<int>(flights[0].y)), kBubblesPiece))
        << "the piece on its way";

    Tick(game, 40);
    frame = Draw(game);  // the piece arrives and is counted
    EXPECT_EQ(items_->GetItemCount("scoba"), 1);
    Tick(game, 1);
    EXPECT_TRUE(game.IsSolved());
    frame = Draw(game);
    SaveShot(frame, "minigamebubbles_solved.png");
    EXPECT_TRUE(RgbNear(At(frame, 920, 720), kBubblesDone)) << "the done button in place of the close button";
}

}  // namespace
}  // namespace game_test
