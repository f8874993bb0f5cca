/*
 * Checks how TVtMiniVecFont reads a font image, derives its metrics, finds glyphs by code and
 * turns down damaged data. A test puts the built-in font or a small image from BuildMvec into a
 * vector, constructs the font from it and queries the result. Validation happens during
 * construction: a refused image leaves a font with no glyphs, so the damaged cases look at the
 * glyph count and the log. In the box glyphs y grows downwards, so tops are negative and descents
 * positive.
 */
#include "core/text/vecfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/text/defaultfont.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/core/text/mvecbuilder.h"

namespace TS50::testing {
namespace {

TVtMiniVecFont BuiltIn() {
    return TVtMiniVecFont(std::vector<std::uint8_t>(kDefaultFontData, kDefaultFontData + kDefaultFontSize));
}

TEST(VecFontBuiltIn, CoversEveryListedCodePointWithValidOutlines) {
    const TVtMiniVecFont font = BuiltIn();
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x20, 0x7E},     {0xA1, 0xFF},     {0x2C6, 0x2C6},   {0x2DC, 0x2DC},
        {0x200E, 0x2027}, {0x202A, 0x206F}, {0x20A0, 0x20CF}, {0x2100, 0x2183},
    };
    // Advances together with code, so it ends as the sum of the range lengths: 95 + 95 + 1 + 1 +
    // 26 + 70 + 48 + 132 = 468.
    int listed = 0;
    for (const auto& range : ranges) {
        for (std::uint32_t code = range.first; code <= range.second; ++code, ++listed) {
            const int index = font.FindGlyph(code);
            ASSERT_GE(index, 0) << std::hex << code;
            ASSERT_NE(font.GetOutline(index), nullptr);
        }
    }
    // The font may also hold glyphs outside these ranges, hence a lower bound here.
    EXPECT_GE(font.GetGlyphCount(), listed);
    EXPECT_EQ(listed, 468);
}

TEST(VecFontBuiltIn, HasTheDefaultFontMetrics) {
    const TVtMiniVecFont font = BuiltIn();
    EXPECT_NEAR(font.GetAscent(), 137.234375f, 1.0f / 128);
    // The descent is the source font's own (its deepest ASCII glyph), near the 40.25 units the layout was made for.
    EXPECT_GT(font.GetDescent(), 36.0f);
    EXPECT_LT(font.GetDescent(), 48.0f);
    const int a = font.FindGlyph('A');
    EXPECT_GT(font.GetAdvance(a), 0.0f);
    EXPECT_LT(font.GetLeft(a), font.GetRight(a));
    EXPECT_EQ(font.GetFitScale(a), 1.0f);
    EXPECT_EQ(font.GetOutline(font.FindGlyph(' '))[0], 8) << "a space is the end command alone";
}

TEST(VecFontMetrics, LineBoxIsContentOverEightTenths) {
    const TVtMiniVecFont font = BuiltIn();
    const float h = font.GetAscent() + font.GetDescent();
    // With h = 100 the box is 125 units high and the two paddings share the remaining 25.
    EXPECT_FLOAT_EQ(font.GetPadding(true) + font.GetPadding(false) + h, h / 0.8f);
    EXPECT_FLOAT_EQ(TVtMiniVecFont::GetContentFraction(), 0.8f);
}

// 'W' gives the ascent of 100 and 'g' the descent of 20, while '_' at 60 and 0xE9 at 80 are passed
// over. 0xE9 then sticks out of the line box, so its fit scale drops below 1.
TEST(VecFontMetrics, UnderscoreAndCodesAbove127NeverRaiseTheDescent) {
    const TVtMiniVecFont font(BuildMvec({
        BoxGlyph('W', 0, -100, 50, 0, 60),
        BoxGlyph('_', 0, 0, 50, 60, 60),
        BoxGlyph('g', 0, -50, 40, 20, 50),
        BoxGlyph(0xE9, 0, -50, 40, 80, 50),
    }));
    EXPECT_FLOAT_EQ(font.GetAscent(), 100.0f);
    EXPECT_FLOAT_EQ(font.GetDescent(), 20.0f);
    EXPECT_LT(font.GetFitScale(font.FindGlyph(0xE9)), 1.0f);
    EXPECT_EQ(font.GetFitScale(font.FindGlyph('g')), 1.0f);
}

TEST(VecFontMetrics, FontWithoutWOrDescentStillHasALineBox) {
    // Without a 'W' the ascent comes from the taller glyph, 'A' at 90, not from 'x' at 40.
    const TVtMiniVecFont noW(BuildMvec({BoxGlyph('A', 0, -90, 50, 0, 60), BoxGlyph('x', 0, -40, 40, 0, 50)}));
    EXPECT_FLOAT_EQ(noW.GetAscent(), 90.0f);
    EXPECT_EQ(noW.GetDescent(), 0.0f);
    EXPECT_GT(noW.GetPadding(false), 0.0f);
    EXPECT_EQ(noW.GetFitScale(0), 1.0f);

    const TVtMiniVecFont noInk(BuildMvec({{' ', 0, 0, 0, 0, 30, {}}}));
    EXPECT_GT(noInk.GetAscent() + noInk.GetDescent(), 0.0f);
    EXPECT_EQ(noInk.GetFitScale(0), 1.0f);
}

TEST(VecFontSearch, OutOfRangeIndicesGiveNeutralAnswers) {
    const TVtMiniVecFont font(BuildMvec({BoxGlyph('W', 0, -100, 50, 0, 60)}));
    EXPECT_EQ(font.FindGlyph('Q'), -1);
    // -1 is also FindGlyph's answer for a missing code, so a failed lookup can be passed straight
    // on; 1 is the first index past this one-glyph font.
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(font.GetOutline(index), nullptr);
        EXPECT_EQ(font.GetFitScale(index), 1.0f);
        EXPECT_EQ(font.GetAdvance(index), 0.0f);
        EXPECT_EQ(font.GetLeft(index), 0.0f);
        EXPECT_EQ(font.GetRight(index), 0.0f);
    }
}

// Damaged images: each one is refused with a log line and gives an empty font.
class VecFontCorrupt : public file_test::FileLayerTest {};

// The patches below rely on this layout: 12 header bytes, two records of 18 bytes with the outline
// offset in bytes 14 to 17, low byte first, then the outlines from byte 48. Another glyph here
// would move them. 'A' precedes 'W' because codes must ascend.
std::vector<std::uint8_t> Valid() {
    return BuildMvec({BoxGlyph('A', 0, -90, 50, 0, 60), BoxGlyph('W', 0, -100, 50, 0, 60)});
}

TEST_F(VecFontCorrupt, DamagedImagesAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* log;
    };
    std::vector<Case> cases;
    {
        auto image = Valid();
        image.resize(8);
        cases.push_back({"header cut short", image, "shorter than its header"});
    }
    {
        auto image = Valid();
        image[4] = 200;
        cases.push_back({"count beyond the file", image, "do not fit"});
    }
    {
        auto image = Valid();
        image.resize(image.size() - 3);
        cases.push_back({"outline cut short", image, "is damaged"});
    }
    {
        auto image = Valid();
        image[12 + 14] = 0xF0;
        image[12 + 15] = 0xFF;
        cases.push_back({"offset beyond the file", image, "is damaged"});
    }
    {
        auto image = Valid();
        image[12 + 14] = 4;
        image[12 + 15] = image[12 + 16] = image[12 + 17] = 0;
        cases.push_back({"offset inside the table", image, "is damaged"});
    }
    {
        auto image = Valid();
        // 12 + 36 skips the header and both records and lands on the first command of the outline
        // of 'A'.
        image[12 + 36] = 9;
        cases.push_back({"unknown command", image, "is damaged"});
    }
    {
        auto glyph = BoxGlyph('A', 0, -90, 50, 0, 60);
        glyph.outline.insert(glyph.outline.begin(), {1, 1});
        cases.push_back({"two style groups", BuildMvec({glyph, BoxGlyph('W', 0, -100, 50, 0, 60)}), "is damaged"});
    }
    cases.push_back({"codes out of order",
                     BuildMvec({BoxGlyph('W', 0, -100, 50, 0, 60), BoxGlyph('A', 0, -90, 50, 0, 60)}),
                     "out of code order"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVtMiniVecFont font(c.image);
        EXPECT_EQ(font.GetGlyphCount(), 0);
        EXPECT_EQ(font.FindGlyph('A'), -1);
        EXPECT_EQ(font.GetAscent(), 0.0f);
        EXPECT_TRUE(file_test::LogContains(c.log));
    }
    // The undamaged image loads, so the refusals above come from the damage and not from Valid()
    // itself.
    EXPECT_EQ(TVtMiniVecFont(Valid()).GetGlyphCount(), 2);
}

TEST(VecFontCorruptMagic, WrongMagicGivesAnEmptyFont) {
    std::vector<std::uint8_t> image = Valid();
    image[3] = '3';
    const TVtMiniVecFont font(image);
    EXPECT_EQ(font.GetGlyphCount(), 0);
    EXPECT_EQ(TVtMiniVecFont({}).GetGlyphCount(), 0);
}

}  // namespace
}  // namespace TS50::testing
