/*
 * Draws a spy view through the real renderer and reads single pixels back to tell which picture
 * lies on top at a point. The fixture puts flat-coloured pictures, their image lists and a
 * one-line logic script into memory, then registers the item task. The test then takes three shots
 * in order: the view at rest, the piece in flight and the piece landed. Ticks between the shots
 * move the fades and the flight on, so their counts decide what each shot can show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/items/flyingitems.h"
#include "game/minigames/minigamespy.h"
#include "game/scene/levellogic.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using TS50::testing::RgbNear;

constexpr std::uint32_t kSpyFrame = 0xFF808080u, kSpyDone = 0xFF00FF00u, kSpyClose = 0xFFFF0000u;
constexpr std::uint32_t kView = 0xFF0000FFu, kSpyPiece = 0xFFFFFF00u;

// The small frame (600 x 500 from (212, 134), its buttons at (760, 140)) and a view whose backdrop (200 x 150 from
// (412, 309)) and piece (20 x 20, centre (510, 390)) lie over it.
class MinigameSpyGlTest : public PuzzleGlTest {
protected:
    void SetUp() override {
        PuzzleGlTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // checked here before more is built on it.
        if (HasFatalFailure()) return;
        PutPicture("levels/mgmini/frame", 600, 500, kSpyFrame);
        PutPicture("levels/mgmini/bclose", 40, 40, kSpyClose);
        PutPicture("levels/mgmini/bdone", 40, 40, kSpyDone);
        Put("levels/mgmini/images.lua", R"(
            addImage("frame", 212, 134, true)
            addImage("bclose", 760, 140, true)
            addImage("bdone", 760, 140, false)
        )");
        PutPicture("levels/glspy/view", 200, 150, kView);
        PutPicture("levels/glspy/ie03", 20, 20, kSpyPiece);
        Put("levels/glspy/images.lua", R"(
            addImage("view", 412, 309, true)
            addImage("ie03", 500, 380, true)
        )");
        Put("levels/glspy/logic.lua", R"(if logicImageClick("ie03") then actionImageToItem("ie03", "e11") end)");
        items_->actionTaskAdd("engine", "e11", 7, "", 0);
    }
};

TEST_F(MinigameSpyGlTest, TheViewLiesOverTheFrameAndItsPieceFliesToThePanel) {
    Brassmoor::MinigameSpy spy("levels/glspy", items_.get());
    for (int i = 0; i < 25; ++i) Tick(spy);  // the pictures fade in
    std::vector<std::uint32_t> frame = Draw(spy);
    SaveShot(frame, "minigamespy_start.png");
    EXPECT_TRUE(RgbNear(At(frame, 230, 150), kSpyFrame));
    EXPECT_TRUE(RgbNear(At(frame, 420, 320), kView)) << "the view over the frame";
    EXPECT_TRUE(RgbNear(At(frame, 510, 390), kSpyPiece));
    // Both buttons share the place (760, 140), and the list starts with "bclose" shown and "bdone"
    // hidden. The done colour here therefore proves that the view swapped them by itself.
    EXPECT_TRUE(RgbNear(At(frame, 780, 160), kSpyDone)) << "done from the start";
    EXPECT_TRUE(RgbNear(At(frame, 200, 120), screen_.background));

    spy.OnMouseDown(510, 390);
    spy.OnMouseUp(510, 390);
    EXPECT_EQ(items_->GetItemCount("e11"), 1) << "counted as it is taken";
    for (int i = 0; i < 25; ++i) Tick(spy);
    frame = Draw(spy);
    SaveShot(frame, "minigamespy_middle.png");
    EXPECT_TRUE(RgbNear(At(frame, 510, 390), kView)) << "the piece has left its place";
    const auto flights = spy.GetLogic().GetFlyingItems()->GetFlights();
    ASSERT_EQ(flights.size(), 1u);
    const int fx = static_cast<int>(flights[0].current.x);
    const int fy = static_cast<int>(flights[0].current.y);
    // The flight's path may leave the 1024 x 768 frame, and a pixel can be read back only inside
    // it.
    if (fx >= 0 && fx < 1024 && fy >= 0 && fy < 768) {
        EXPECT_TRUE(RgbNear(At(frame, fx, fy), kSpyPiece)) << "in flight";
    }

    // The flight is still under way 25 ticks after the click and must be over by tick 55.
    for (int i = 0; i < 30; ++i) Tick(spy);
    frame = Draw(spy);
    SaveShot(frame, "minigamespy_end.png");
    EXPECT_EQ(items_->GetItemCount("e11"), 1) << "not counted again when it arrives";
    EXPECT_TRUE(spy.GetLogic().GetFlyingItems()->GetFlights().empty()) << "landed";
}

}  // namespace
}  // namespace game_test
