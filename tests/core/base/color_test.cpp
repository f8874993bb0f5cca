/*
 * Pins down how colours convert between float channels, single bytes and one packed 32-bit value,
 * and how hue, saturation and lightness become a float colour. Packed results are compared exactly
 * because one wrong rounding step changes a byte; the table of known hues allows a small tolerance
 * instead.
 */
#include "core/base/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace TS50 {
namespace {

static_assert(std::is_trivially_copyable<TColor>::value && std::is_trivially_copyable<TColor32>::value,
              "colours are plain values");

TEST(Color32, PacksChannelsAlphaOnTop) {
    TColor32 c;
    EXPECT_EQ(c.value, 0u);
    c.Set(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.value, 0x44112233u);
    EXPECT_EQ(c.GetA(), 0x44);
    EXPECT_EQ(c.GetR(), 0x11);
    EXPECT_EQ(c.GetG(), 0x22);
    EXPECT_EQ(c.GetB(), 0x33);
    EXPECT_EQ(TColor32(0x11, 0x22, 0x33, 0x44).value, 0x44112233u);

    // Each setter must replace its own byte and leave the other three as they were: only 22
    // becomes FF here.
    c.SetG(0xFF);
    EXPECT_EQ(c.value, 0x4411FF33u);
    c.SetA(0);
    c.SetR(0xAB);
    c.SetB(0x01);
    EXPECT_EQ(c.value, 0x00ABFF01u);
    c.SetValue(0xDEADBEEFu);
    EXPECT_EQ(c.GetR(), 0xAD);
}

TEST(Color32, FromColorTruncatesAndKeepsChannelsApart) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels scale by 255 and lose the fraction: 0.5 gives 127.5, stored as 0x7F, not 0x80. NaN
    // ends up as 0.
    struct Case {
        TColor color;
        std::uint32_t packed;
    } cases[] = {
        {TColor(1, 0.5f, 0, 1), 0xFFFF7F00u},
        {TColor(0, 0, 0, 0), 0u},
        {TColor(1, 1, 1, 1), 0xFFFFFFFFu},
        {TColor(0.2f, 0.4f, 0.6f, 0.8f), 0xCC336699u},
        // Out of range: clamped instead of spilling into the neighbouring byte.
        {TColor(2, -1, 0.5f, 1.5f), 0xFFFF007Fu},
        {TColor(nan, 0, 0, 1), 0xFF000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TColor32::FromColor(c.color).value, c.packed)
            << c.color.r << "," << c.color.g << "," << c.color.b << "," << c.color.a;
    }
}

TEST(Color, BytesAndPackedToFloat) {
    TColor c;
    c.SetFromColor32(TColor32(0xFF, 0, 0, 0x80));
    EXPECT_EQ(c, TColor(1, 0, 0, 128.0f / 255.0f));
    // 51 / 255 is 0.2, and the comparison is exact, so the division must round to the same float
    // as the literal.
    c.SetBytes(0, 51, 255, 255);
    EXPECT_EQ(c, TColor(0, 0.2f, 1, 1));
    EXPECT_NE(c, TColor(0, 0.2f, 1, 0.999f));

    // Every byte survives the round trip through float.
    for (unsigned v = 0; v < 256; ++v) {
        TColor f;
        f.SetBytes(v, v, v, v);
        // Multiplying by 0x01010101 repeats the byte in all four places, so 0x7F becomes
        // 0x7F7F7F7F. As packing truncates, a product even slightly below v would come back one
        // too low.
        EXPECT_EQ(TColor32::FromColor(f).value, v * 0x01010101u);
    }
}

TEST(Color, HslKnownColours) {
    const float third = 1.0f / 3.0f, sixth = 1.0f / 6.0f;
    // Worked case, the orange: lightness 0.5 with saturation 0.5 spreads the channels from 0.25 to
    // 0.75, and hue 1/12, halfway from red to yellow, puts green in the middle at 0.5. At
    // lightness 1 or 0, hue and saturation no longer matter.
    struct Case {
        const char* name;
        float h, s, l;
        float r, g, b;
    } cases[] = {
        {"red", 0, 1, 0.5f, 1, 0, 0},
        {"red at hue 1", 1, 1, 0.5f, 1, 0, 0},
        {"yellow", sixth, 1, 0.5f, 1, 1, 0},
        {"green", third, 1, 0.5f, 0, 1, 0},
        {"cyan", 0.5f, 1, 0.5f, 0, 1, 1},
        {"blue", 2 * third, 1, 0.5f, 0, 0, 1},
        {"magenta", 5 * sixth, 1, 0.5f, 1, 0, 1},
        {"maroon", 0, 1, 0.25f, 0.5f, 0, 0},
        {"pink", 0, 1, 0.75f, 1, 0.5f, 0.5f},
        {"olive", sixth, 1, 0.25f, 0.5f, 0.5f, 0},
        {"white", 0.3f, 0.7f, 1, 1, 1, 1},
        {"black", 0.7f, 0.3f, 0, 0, 0, 0},
        {"desaturated orange", 1.0f / 12, 0.5f, 0.5f, 0.75f, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TColor got = HslToColor(c.h, c.s, c.l, 0.25f);
        EXPECT_NEAR(got.r, c.r, 1e-6f);
        EXPECT_NEAR(got.g, c.g, 1e-6f);
        EXPECT_NEAR(got.b, c.b, 1e-6f);
        EXPECT_EQ(got.a, 0.25f);
    }
    // Without saturation the hue must drop out entirely, so the grey is compared exactly.
    for (float hue : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
        EXPECT_EQ(HslToColor(hue, 0, 0.5f, 1), TColor(0.5f, 0.5f, 0.5f, 1));
}

}  // namespace
}  // namespace TS50
