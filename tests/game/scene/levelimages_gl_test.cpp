#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/scene/levelimages.h"
#include "tests/platform/render/texturetest.h"

namespace Brassmoor {
namespace {

using TS50::TVec2;

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// A picture set of real image files, drawn on the offscreen GL device.
class LevelImagesGlTest : public TS50::testing::TextureGlTest {
protected:
    void WritePicture(const char* name, std::uint32_t color) {
        WritePngFile(std::string("assets/levels/t/") + name + ".png", 8, 8, std::vector<std::uint32_t>(64, color));
    }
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

}  // namespace
}  // namespace Brassmoor
