/*
 * Draws a LevelImages set and a RopeWorld on an offscreen device and checks single pixels of the
 * finished frame. Both tests write their picture files, call Mount, build the object and then draw
 * between BeginFrame and EndFrame, which hands back the pixels that At reads. Many probe points
 * sit close to an expected edge, so a wrong offset, order or size shows as a wrong colour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/scene/levelimages.h"
#include "game/scene/world/ropeworld.h"
#include "tests/game/scene/scenegltest.h"
#include "tests/support/rgbnear.h"

namespace Brassmoor {
namespace {

using TS50::testing::kBlue;
using TS50::testing::kGreen;
using TS50::testing::kRed;

using TS50::TVec2;

// A picture set of real image files, drawn on the offscreen GL device.
class LevelImagesGlTest : public game_test::SceneGlTest {
protected:
    void WritePicture(const char* name, std::uint32_t color) { WriteLevelPicture(name, 8, 8, color); }
};

TEST_F(LevelImagesGlTest, PicturesDrawInTheirOrderAtTheOffsetAndHiddenOnesOnlyByName) {
    WritePicture("red", kRed);
    WritePicture("blue", kBlue);
    WritePicture("green", kGreen);
    Write("assets/levels/t/images.lua", R"(
        addImage("red", 10, 10, true)
        addImage("blue", 14, 14, true)
        addImage("green", 40, 10, false)
    )");
    Mount();
    // With the offset (2, 3) red covers x 12..19 and y 13..20, and blue x 16..23 and y 17..24. So
    // (18, 19) lies in both, and (24, 25) is just past blue's last corner.
    LevelImages set("levels/t");
    set.offset = TVec2(2.0f, 3.0f);

    BeginFrame();
    set.DrawImages();
    std::vector<std::uint32_t> frame = EndFrame();
    EXPECT_EQ(At(frame, 13, 14), kRed);
    EXPECT_EQ(At(frame, 18, 19), kBlue) << "the picture added later lies on top";
    EXPECT_EQ(At(frame, 23, 24), kBlue);
    EXPECT_EQ(At(frame, 24, 25), kBackground);
    EXPECT_EQ(At(frame, 45, 16), kBackground) << "a hidden picture at alpha 0 is not drawn";

    BeginFrame();
    set.DrawImageList({"green"});
    frame = EndFrame();
    EXPECT_EQ(At(frame, 42, 13), kGreen) << "listed pictures are drawn whatever their visibility";
    EXPECT_EQ(At(frame, 49, 20), kGreen);
    EXPECT_EQ(At(frame, 13, 14), kBackground) << "only the listed pictures";
}

TEST_F(LevelImagesGlTest, RopeSegmentsDrawTintedAtTheOffsetAndAVerticalRopesLastIsLeftOut) {
    WritePngFile("assets/qen/box.png", 10, 2, std::vector<std::uint32_t>(20, 0xFFFFFFFFu));
    Mount();
    RopeWorld ropes;
    ropes.AddRope(TVec2(20, 20), TVec2(60, 20));
    ropes.AddVerticalRope(35.0f, TVec2(90, 10));  // 3 segments, the last one at y 30..40 not drawn

    BeginFrame();
    // Nothing steps the rope world before this, so the level rope still lies straight and shows at
    // y 20 + 30 = 50. The upright rope starts at y 40 on the screen, and its undrawn third segment
    // would cover y 60..70.
    ropes.Draw(TVec2(2.0f, 30.0f));
    const std::vector<std::uint32_t> frame = EndFrame();
    constexpr std::uint32_t kRope = 0xFF664C4Cu;  // white tinted by (0.4, 0.3, 0.3)
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 27, 50), kRope));
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 57, 50), kRope));
    EXPECT_EQ(At(frame, 27, 53), kBackground) << "segments lie along the rope, 2 pixels thick";
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 92, 45), kRope)) << "upright segments";
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 92, 58), kRope));
    EXPECT_EQ(At(frame, 95, 50), kBackground);
    EXPECT_EQ(At(frame, 92, 65), kBackground) << "the heavy last segment of a vertical rope is not drawn";
}

}  // namespace
}  // namespace Brassmoor
