#include "core/text/vecdraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/core/text/mvecbuilder.h"
#include "tests/core/text/pixeltexture.h"

namespace TS50::testing {
namespace {

const TColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The rasteriser drawing into a memory texture, one font unit per pixel, replacing pixels so that each pixel
// shows the coverage of the glyph as its alpha.
class VecDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        draw_ = TVtMiniVecDraw::Instance();
        draw_->ClearGlyphCache();
        draw_->ResetCacheCounters();
        draw_->xScale = draw_->yScale = 4.0f;
        draw_->strokeWidth[0] = draw_->strokeWidth[1] = 0.0f;
        draw_->italic = false;
        draw_->rotCos = 1.0f;
        draw_->rotSin = 0.0f;
        draw_->replacePixels = true;
        draw_->accumulateAlpha = false;
        draw_->SetColor(1, kWhite, 1.0f);
    }
    void TearDown() override { TVtMiniVecDraw::DestroyInstance(); }

    // Draws the outline with its origin at (x, y) pixels into a fresh 64 x 64 texture.
    std::shared_ptr<PixelTexture> Draw(const std::vector<std::uint8_t>& outline, float x = 8.0f, float y = 40.0f) {
        auto texture = std::make_shared<PixelTexture>(64, 64);
        draw_->Begin(x, y, texture);
        draw_->DrawGlyph(outline.data(), 0, 0);
        draw_->End();
        EXPECT_FALSE(texture->locked);
        return texture;
    }

    TVtMiniVecDraw* draw_ = nullptr;
};

// A box 10.25 units wide and 20 high standing on the baseline.
std::vector<std::uint8_t> Box() { return PolygonOutline({{0, -20}, {10.25f, -20}, {10.25f, 0}, {0, 0}}); }

TEST_F(VecDrawTest, CoverageReachesTheRampAtKeyPixels) {
    const auto texture = Draw(Box());
    EXPECT_EQ(texture->At(12, 30), 0xFFFFFFFFu) << "fully inside: ramp entry 15, the whole alpha";
    EXPECT_EQ(texture->AlphaAt(18, 30), 127) << "half the columns of all four sub-rows: entry 7";
    EXPECT_EQ(texture->At(19, 30), 0u) << "right of the glyph";
    EXPECT_EQ(texture->At(7, 30), 0u) << "left of the glyph";
    EXPECT_EQ(texture->At(12, 15), 0u) << "above the glyph";
    EXPECT_EQ(texture->At(12, 45), 0u) << "below the baseline";
}

TEST_F(VecDrawTest, ASecondDrawReplaysTheSameRuns) {
    const auto outline = Box();
    const auto first = Draw(outline);
    EXPECT_EQ(draw_->GetCacheMisses(), 1u);
    const std::size_t runs = draw_->GetStoredRunCount();
    const auto second = Draw(outline);
    EXPECT_EQ(draw_->GetCacheHits(), 1u);
    EXPECT_EQ(draw_->GetStoredRunCount(), runs);
    EXPECT_EQ(first->pixels, second->pixels);
}

TEST_F(VecDrawTest, AQuarterPixelFurtherIsRasterisedAnew) {
    const auto outline = Box();
    Draw(outline, 8.0f);
    Draw(outline, 8.25f);
    EXPECT_EQ(draw_->GetCacheMisses(), 2u);
    EXPECT_EQ(draw_->GetCacheHits(), 0u);
}

TEST_F(VecDrawTest, ReplayUsesTheColourInForceNow) {
    const auto outline = Box();
    Draw(outline);
    draw_->SetColor(1, TColor(1.0f, 0.0f, 0.0f, 1.0f), 1.0f);
    const auto red = Draw(outline);
    EXPECT_EQ(draw_->GetCacheHits(), 1u);
    EXPECT_EQ(red->At(12, 30), 0xFFFF0000u);
}

TEST_F(VecDrawTest, AnOutlineOfTheEndCommandDrawsNothing) {
    const std::vector<std::uint8_t> empty = {8};
    const auto texture = Draw(empty);
    for (std::uint32_t p : texture->pixels) ASSERT_EQ(p, 0u);
    EXPECT_EQ(draw_->GetCachedGlyphCount(), 1u);
    Draw(empty);
    EXPECT_EQ(draw_->GetCacheHits(), 1u);
}

TEST_F(VecDrawTest, NeutralParametersDrawAsTheirDefaults) {
    const auto outline = Box();
    const auto plain = Draw(outline);
    draw_->rotCos = 0.5f;  // no rotation while the sine is exactly 0
    const auto cosineOnly = Draw(outline);
    draw_->rotCos = 1.0f;
    draw_->strokeWidth[1] = 5.0f;  // the second stroke only counts with a first
    const auto secondOnly = Draw(outline);
    EXPECT_EQ(plain->pixels, cosineOnly->pixels);
    EXPECT_EQ(plain->pixels, secondOnly->pixels);
}

TEST_F(VecDrawTest, AnOutlineStrokeSurroundsTheFill) {
    draw_->strokeWidth[0] = 2.0f;
    draw_->SetColor(255, TColor(0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    const auto texture = Draw(Box());
    EXPECT_EQ(texture->At(12, 30), 0xFFFFFFFFu) << "the fill wins inside";
    EXPECT_EQ(texture->At(6, 30) & 0x00FFFFFFu, 0x0000FFu) << "the stroke outside the left edge";
    EXPECT_GT(texture->AlphaAt(6, 30), 0);
    EXPECT_EQ(texture->At(2, 30), 0u) << "beyond the stroke";
}

TEST_F(VecDrawTest, ItalicShearsTheTopToTheRight) {
    draw_->italic = true;
    const auto texture = Draw(Box());
    // x -= y / 3: at 18 units above the baseline the box starts 6 pixels further right.
    EXPECT_EQ(texture->At(9, 22), 0u);
    EXPECT_EQ(texture->AlphaAt(16, 22), 255);
}

TEST_F(VecDrawTest, OutlineColoursNeverReachTheStrokeSlots) {
    draw_->SetColor(254, TColor(1.0f, 0.0f, 0.0f, 1.0f), 1.0f);
    std::vector<std::uint8_t> outline;
    for (int i = 0; i < 260; ++i) outline.insert(outline.end(), {7, 0, 0xFF, 0});  // 260 green colours
    const auto box = Box();
    outline.insert(outline.end(), box.begin(), box.end());
    outline[260 * 4 + 6] = 254;  // fill 0 of the box: colour 254
    const auto texture = Draw(outline);
    EXPECT_EQ(texture->At(12, 30), 0xFF00FF00u);
}

TEST_F(VecDrawTest, TheGlyphCacheIsBounded) {
    const auto outline = Box();
    auto texture = std::make_shared<PixelTexture>(64, 64);
    draw_->Begin(8.0f, 40.0f, texture);
    for (std::size_t i = 0; i <= TVtMiniVecDraw::kMaxCachedGlyphs + 10; ++i) {
        draw_->xScale = 1.0f + static_cast<float>(i) / 65536.0f;
        draw_->DrawGlyph(outline.data(), 0, 0);
    }
    draw_->End();
    EXPECT_LE(draw_->GetCachedGlyphCount(), TVtMiniVecDraw::kMaxCachedGlyphs);
    EXPECT_LE(draw_->GetStoredRunCount(), TVtMiniVecDraw::kMaxStoredRuns);
}

TEST_F(VecDrawTest, AHugeScaleIsClippedNotScannedWhole) {
    draw_->yScale = 1.0e6f;
    const auto texture = Draw(Box(), 8.0f, 63.0f);
    EXPECT_EQ(texture->AlphaAt(12, 10), 255);
}

// Coordinates far beyond int still give rows and columns inside the coverage window: a glyph reaching down or
// right past them covers the texture to its edge.
TEST_F(VecDrawTest, ScalesBeyondIntReachTheEdgeOfTheWindow) {
    const auto below = PolygonOutline({{0, 0}, {10.25f, 0}, {10.25f, 20}, {0, 20}});
    draw_->yScale = 1.0e30f;
    const auto down = Draw(below, 8.0f, 10.0f);
    EXPECT_EQ(down->AlphaAt(12, 12), 255);
    EXPECT_EQ(down->AlphaAt(12, 63), 255);
    draw_->yScale = 4.0f;
    draw_->xScale = 2147480000.0f / 10.25f;  // the right edge just short of the largest int
    const auto right = Draw(Box());
    EXPECT_EQ(right->AlphaAt(12, 30), 255);
    EXPECT_EQ(right->AlphaAt(63, 30), 255);
}

TEST_F(VecDrawTest, BlendingModesOfTextureDrawing) {
    draw_->SetColor(1, TColor(1.0f, 0.0f, 0.0f, 1.0f), 0.5f);
    draw_->replacePixels = false;
    struct Case {
        bool accumulate;
        std::uint32_t background, expected;
    };
    const auto box = Box();
    const Case cases[] = {
        {false, 0xFF0000FFu, 0xFF7F0080u},  // blended over, destination alpha kept
        {true, 0x7F0000FFu, 0xFE7F007Fu},   // coverage merged into the alpha
        {true, 0x00000000u, 0x7FFF0000u},
    };
    for (const Case& c : cases) {
        draw_->accumulateAlpha = c.accumulate;
        auto texture = std::make_shared<PixelTexture>(64, 64, c.background);
        draw_->Begin(8.0f, 40.0f, texture);
        draw_->DrawGlyph(box.data(), 0, 0);
        draw_->End();
        EXPECT_EQ(texture->At(12, 30), c.expected) << std::hex << c.background;
    }
}

}  // namespace
}  // namespace TS50::testing
