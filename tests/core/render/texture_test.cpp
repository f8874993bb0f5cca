/*
 * Tests the quad that TTexture::BuildVertices computes from a TDrawSpec, using stub textures that
 * have a size but need no device. Expected corners are worked out by hand from the texture size,
 * anchor, flip flags, source rectangle, scale and position. Two further tests cover DrawSprite
 * outside a 2D block and the log line for a missing file.
 */
#include "core/render/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/core/file/filetestsupport.h"
#include "tests/support/stubtexture.h"

namespace TS50 {
namespace {

// A texture of a given size that only builds vertices.
using SizedTexture = testing::StubTexture;

// Unflipped and unturned, c runs left top, right top, right bottom, left bottom; uv holds the
// coordinates of the first and third of these.
struct Corners {
    TVec2 c[4];
    TVec2 uv[2];
};

Corners Build(const TTexture& texture, const TDrawSpec& spec) {
    Corners out;
    texture.BuildVertices(spec, out.c, out.uv);
    return out;
}

void ExpectCorners(const Corners& got, const float (&expected)[4][2], const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(got.c[i].x, expected[i][0]) << what << " corner " << i;
        EXPECT_FLOAT_EQ(got.c[i].y, expected[i][1]) << what << " corner " << i;
    }
}

TEST(TextureVertices, CornersAndCoordinatesFollowTheFlags) {
    const SizedTexture texture(100, 50);
    TDrawSpec spec(TVec2(0, 0), 1.0f, 1.0f, 0);
    Corners got = Build(texture, spec);
    // Without kAnchor the image is centred on the position, so 100 x 50 reaches 50 and 25 to each
    // side.
    ExpectCorners(got, {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}}, "centred");
    EXPECT_FLOAT_EQ(got.uv[0].x, 0.0f);
    EXPECT_FLOAT_EQ(got.uv[1].y, 1.0f);

    spec.flags = TDrawSpec::kAnchor;
    spec.anchor = TVec2(10, 20);
    // The anchor is the image point that lands on the position: left is -10, right 100 - 10 = 90,
    // top -20, bottom 50 - 20 = 30.
    ExpectCorners(Build(texture, spec), {{-10, -20}, {90, -20}, {90, 30}, {-10, 30}}, "anchored");

    // Flip about the origin and flip in place agree for a centred image, not for an anchored one.
    spec.flags = TDrawSpec::kFlipX;
    // The anchor (10, 20) is still in the spec but has no effect until kAnchor is set again below.
    const Corners aboutOrigin = Build(texture, spec);
    spec.flags = TDrawSpec::kFlipX | TDrawSpec::kFlipInPlace;
    const Corners inPlace = Build(texture, spec);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(aboutOrigin.c[i].x, -Build(texture, TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, 0)).c[i].x);
    }
    // Compares the leftmost edge instead of single corners, so the two flips may order their
    // corners differently.
    float minA = 1e9f, minB = 1e9f;
    for (int i = 0; i < 4; ++i) {
        minA = std::min(minA, aboutOrigin.c[i].x);
        minB = std::min(minB, inPlace.c[i].x);
    }
    EXPECT_FLOAT_EQ(minA, minB);
    spec.flags = TDrawSpec::kFlipX | TDrawSpec::kAnchor;
    const Corners anchoredFlip = Build(texture, spec);
    spec.flags = TDrawSpec::kFlipX | TDrawSpec::kAnchor | TDrawSpec::kFlipInPlace;
    EXPECT_NE(anchoredFlip.c[0].x, Build(texture, spec).c[0].x);

    const SizedTexture page(128, 64);
    TDrawSpec source(TVec2(0, 0), 1.0f, 1.0f, TDrawSpec::kSourceRect);
    source.sourceLeft = 32;
    source.sourceRight = 64;
    source.sourceBottom = 16;
    got = Build(page, source);
    ExpectCorners(got, {{-16, -8}, {16, -8}, {16, 8}, {-16, 8}}, "source rectangle");
    // Coordinates are fractions of the whole 128 x 64 page: 32 / 128, 64 / 128 and 16 / 64.
    EXPECT_FLOAT_EQ(got.uv[0].x, 0.25f);
    EXPECT_FLOAT_EQ(got.uv[1].x, 0.5f);
    EXPECT_FLOAT_EQ(got.uv[1].y, 0.25f);
    source.flags |= TDrawSpec::kRotatedSource;
    // A quarter turn takes each corner (x, y) to (-y, x): (-16, -8) becomes (8, -16), and the 32 x
    // 16 piece is drawn 16 wide and 32 high.
    ExpectCorners(Build(page, source), {{8, -16}, {8, 16}, {-8, 16}, {-8, -16}}, "turned source");

    // The third argument scales both axes: 100 x 50 becomes 200 x 100, centred on (200, 100).
    TDrawSpec moved(TVec2(200, 100), 1.0f, 2.0f, 0);
    ExpectCorners(Build(texture, moved), {{100, 50}, {300, 50}, {300, 150}, {100, 150}}, "scaled and moved");
}

TEST(TextureVertices, NoFlipCenterMirrorsInsideTheImage) {
    const SizedTexture texture(100, 50);
    TDrawSpec spec(TVec2(0, 0), 1.0f, 1.0f, TDrawSpec::kFlipY | TDrawSpec::kAnchor);
    const Corners aboutOrigin = Build(texture, spec);
    // This switch is static and shared by all textures, so it is turned off again before the test
    // ends. With it on, y becomes 50 - y instead of -y.
    TTexture::EnableNoFlipCenter(true);
    const Corners inside = Build(texture, spec);
    TTexture::EnableNoFlipCenter(false);
    EXPECT_FLOAT_EQ(aboutOrigin.c[0].y, 0.0f);
    EXPECT_FLOAT_EQ(aboutOrigin.c[2].y, -50.0f);
    EXPECT_FLOAT_EQ(inside.c[0].y, 50.0f);
    EXPECT_FLOAT_EQ(inside.c[2].y, 0.0f);
}

TEST(TextureVertices, DrawSpriteOutsideA2dBlockDrawsNothing) {
    struct Counting : SizedTexture {
        Counting() : SizedTexture(4, 4) {}
        // Counts calls instead of drawing, so a sprite that got through would show in draws.
        void Draw(const TDrawSpec&) override { ++draws; }
        int draws = 0;
    } texture;
    texture.DrawSprite(1, 2, 1.0f, 1.0f, 0.5f, 0);
    EXPECT_EQ(texture.draws, 0);
}

using MissingTextureFile = file_test::FileLayerTest;

// The game asks for its pictures by name every frame; a missing one is named in the log once, not never or every time.
TEST_F(MissingTextureFile, IsLoggedOnceHoweverOftenItIsAskedFor) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TTexture::Get("pictures/testcard.png"), nullptr);
    std::ifstream in(GetLogFileName().CStr(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "Texture file not found: pictures/testcard.png";
    const std::size_t first = log.find(line);
    // Has to stop the test: with first at npos, first + 1 wraps to 0 and the search below would
    // pass although the line was never logged.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

}  // namespace
}  // namespace TS50
