/*
 * Draws the water puzzle and reads pixels back to see which tiles are full, how they are turned
 * and when the outlet and the streams appear. The fixture paints dry and full tiles in different
 * colours, and the tests choose each starting rotation by feeding the board's random source. From
 * the solved board they turn one or two tiles wrong, so the leaks are known and few clicks finish
 * it. Ticks come before each shot, since turning and fading take several of them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamewater.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/waterboard.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using Brassmoor::MinigameWater;
using TS50::testing::RgbNear;

constexpr std::uint32_t kWaterBack = 0xFF303030u, kDry = 0xFF808080u, kWet = 0xFF0000FFu, kMark = 0xFFFFFF00u;
constexpr std::uint32_t kOutletDry = 0xFF804000u, kOutletWet = 0xFF00FFFFu, kStream = 0xFF00FF00u;

using water_board::Centre;
using water_board::DrawsFor;
using water_board::kSolved;
using water_board::Rotations;

// Tiles of 80 x 80 in one colour, dry or full; the elbows carry a mark in their right-bottom quarter, where their
// openings are at rotation 0, so the read-back shows which way a tile is turned.
class MinigameWaterGlTest : public PuzzleGlTest {
protected:
    void SetUp() override {
        PuzzleGlTest::SetUp();
        if (HasFatalFailure()) return;
        // An empty list leaves the frame without pictures, so none of them can cover the points
        // read back.
        Put("levels/mgbig/images.lua", "");
        PutPicture("levels/glwater/back", 1024, 768, kWaterBack);
        std::string lua = "addImage(\"back\", 0, 0, true)\n";
        for (int i = 1; i <= 4; ++i) {
            // The four stream pictures start hidden. The first covers (900, 100) to (940, 140),
            // which is why (920, 120) is the point read for it.
            PutPicture("levels/glwater/water" + std::to_string(i), 40, 40, kStream);
            lua += "addImage(\"water" + std::to_string(i) + "\", 900, " + std::to_string(100 * i) + ", false)\n";
        }
        Put("levels/glwater/images.lua", lua);
        PutPicture("qen/mgwater/t0", 80, 80, kOutletDry);
        PutPicture("qen/mgwater/t0f", 80, 80, kOutletWet);
        for (int kind = 1; kind <= 4; ++kind) {
            for (const bool full : {false, true}) {
                std::vector<std::uint32_t> pixels(80 * 80, full ? kWet : kDry);
                // Both the dry and the full elbow get the mark, so its direction can be read
                // whether or not the water has arrived. The pixels are set one by one because the
                // picture has two colours.
                if (kind == 1)
                    for (int y = 48; y < 80; ++y)
                        for (int x = 48; x < 80; ++x) pixels[static_cast<std::size_t>(y * 80 + x)] = kMark;
                Put("qen/mgwater/t" + std::to_string(kind) + "_1" + (full ? "f" : "") + ".png", Png(80, 80, pixels));
            }
        }
    }
    std::uint32_t Pixel(const std::vector<std::uint32_t>& frame, std::pair<int, int> at) const {
        return At(frame, at.first, at.second);
    }
};

// The outlet shows the water as soon as it arrives, also while a leak elsewhere keeps the board unsolved, and stays
// dry while it is turned away from the pipe that brings the water.
TEST_F(MinigameWaterGlTest, TheOutletIsDrawnFullOnceTheWaterReachesItLeakOrNot) {
    const struct {
        int column, row, rotation;
        bool reached;
        const char* what;
    } cases[] = {{7, 0, 3, false, "the outlet turned away"}, {4, 6, 0, true, "a straight across the way far off"}};
    // Each case turns a single tile of the solved board. The rotations are indexed row first,
    // while Centre takes the column first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rotations start = kSolved;
        start[c.row][c.column] = c.rotation;
        MinigameWater water("levels/glwater", DrawsFor(start));
        Tick(water, 5);
        const MinigameWater::View view = water.GetView();
        // Both cases leak, so the outlet's colour must follow the water and not the solved state.
        EXPECT_GT(view.leaks, 0);
        EXPECT_FALSE(view.done);
        EXPECT_EQ(view.outletFilled, c.reached);
        const std::vector<std::uint32_t> frame = Frame([&] { water.Draw(); });
        EXPECT_TRUE(RgbNear(Pixel(frame, Centre(7, 0)), c.reached ? kOutletWet : kOutletDry));
        EXPECT_TRUE(RgbNear(At(frame, 920, 120), kWaterBack)) << "no stream while unsolved";
    }
}

TEST_F(MinigameWaterGlTest, TilesFillTurnToTheirOpeningsAndTheOutletFillsWhenSolved) {
    Rotations start = kSolved;
    start[6][4] = 0;  // one straight turned across the water's way
    // A quarter turn moves the mark from right-bottom to left-bottom. The elbow belongs at
    // rotation 0, so three clicks bring it home: 1 to 2, 2 to 3, 3 to 0.
    start[0][0] = 1;  // the top-left elbow opens bottom and left
    MinigameWater water("levels/glwater", DrawsFor(start));
    Tick(water, 5);
    std::vector<std::uint32_t> frame = Frame([&] { water.Draw(); });
    SaveShot(frame, "minigamewater_start.png");
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(0, 2)), kWet)) << "a source tile is full";
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(7, 0)), kOutletWet)) << "reached, though a leak keeps it unsolved";
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(0, 0, -25, 25)), kMark)) << "turned a quarter: the mark lies bottom-left";
    // At rotation 0 the mark would cover this point, so the full colour here also shows that it
    // has turned away.
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(0, 0, 25, 25)), kWet)) << "filled from below";
    EXPECT_TRUE(RgbNear(At(frame, 920, 120), kWaterBack)) << "no stream yet";

    // The tile turns in over four ticks: halfway its mark points left.
    const auto [x, y] = Centre(0, 0);
    water.OnMouseDown(x, y);
    Tick(water, 2);
    frame = Frame([&] { water.Draw(); });
    SaveShot(frame, "minigamewater_middle.png");
    // Half way through the turn the mark's middle lies straight left of the tile's centre, about
    // 34 pixels out, so the probe sits at (-35, 0) and not in a corner.
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(0, 0, -35, 0)), kMark)) << "half way from bottom-left to top-left";
    EXPECT_FALSE(RgbNear(Pixel(frame, Centre(0, 0, 35, 0)), kMark));
    Tick(water, 2);
    frame = Frame([&] { water.Draw(); });
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(0, 0, -25, -25)), kMark)) << "turned a half";
    // Two clicks without a tick between them must both count, though the first turn has not been
    // drawn yet.
    water.OnMouseDown(x, y);
    water.OnMouseDown(x, y);
    Tick(water, 4);

    const auto [sx, sy] = Centre(4, 6);
    water.OnMouseDown(sx, sy);
    // The board is done with the click itself, before the tile has finished turning. The ticks
    // that follow are for the pictures: the last turn and the fade of the streams.
    ASSERT_TRUE(water.IsDone());
    Tick(water, 25);
    frame = Frame([&] { water.Draw(); });
    SaveShot(frame, "minigamewater_solved.png");
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(7, 0)), kOutletWet));
    EXPECT_TRUE(RgbNear(Pixel(frame, Centre(6, 0)), kWet));
    EXPECT_TRUE(RgbNear(At(frame, 920, 120), kStream)) << "the streams have faded in";
}

}  // namespace
}  // namespace game_test
