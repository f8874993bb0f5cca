/*
 * Checks the conversion between 32-bit pixels and Direct3D surface formats, in both directions.
 * Plain vectors serve as locked surfaces, so no device is needed: ConvertToDeviceFormat writes a
 * source image through a D3DLOCKED_RECT, and ExtractSurface reads the same rectangle back. Images
 * are tightly packed at four bytes a pixel, while surfaces follow their pitch. Sentinel values
 * around the written area show whether a conversion strayed.
 */
#include "platform/render/pixelformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace TS50 {
namespace pixelformat_test {

using namespace host;
using Bytes = std::vector<std::uint8_t>;

D3DSURFACE_DESC Desc(D3DFORMAT format, std::uint32_t width, std::uint32_t height) {
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

// One pixel (bytes blue, green, red, alpha) through a 1 x 1 surface of each format and back.
struct FormatCase {
    D3DFORMAT format;
    // Passed to both conversions. With false, alpha bits are written as ones and alpha reads back
    // as 0xFF; with true, the source alpha is kept as far as the format has bits for it.
    bool alpha;
    std::uint32_t written;  // the raw surface value
    Bytes readBack;         // blue, green, red, alpha
};

// The top four bits differ in all four bytes, so swapped channels show even in the 4-bit formats.
// Green 0x9C is 10011100: six bits keep 0x27 and read back 0x9C, five keep 0x13 and give 0x98,
// four keep 9 and give 0x90. In ten bits it becomes 0x9C << 2 | 0x9C >> 6 = 0x272.
const Bytes kPixel = {0x12, 0x9C, 0xF0, 0x5A};  // blue 0x12, green 0x9C, red 0xF0, alpha 0x5A

TEST(PixelFormat, OnePixelBothWays) {
    const FormatCase cases[] = {
        {D3DFMT_A8R8G8B8, true, 0x5AF09C12, {0x12, 0x9C, 0xF0, 0x5A}},
        {D3DFMT_A8R8G8B8, false, 0xFFF09C12, {0x12, 0x9C, 0xF0, 0xFF}},
        {D3DFMT_X8R8G8B8, true, 0x00F09C12, {0x12, 0x9C, 0xF0, 0x00}},
        {D3DFMT_A8B8G8R8, true, 0x5A129CF0, {0x12, 0x9C, 0xF0, 0x5A}},
        {D3DFMT_X8B8G8R8, false, 0x00129CF0, {0x12, 0x9C, 0xF0, 0xFF}},
        {D3DFMT_R8G8B8, true, 0xF09C12, {0x12, 0x9C, 0xF0, 0xFF}},
        // 16-bit fields keep the byte's top bits and read back with the field's top bit on bit 7.
        {D3DFMT_R5G6B5, false, (0x1Eu << 11) | (0x27u << 5) | 0x02u, {0x10, 0x9C, 0xF0, 0xFF}},
        {D3DFMT_R5G6B5, true, (0x1Eu << 11) | (0x27u << 5) | 0x02u, {0x10, 0x9C, 0xF0, 0x00}},
        {D3DFMT_X1R5G5B5, false, (0x1Eu << 10) | (0x13u << 5) | 0x02u, {0x10, 0x98, 0xF0, 0xFF}},
        {D3DFMT_A1R5G5B5, true, (0x1Eu << 10) | (0x13u << 5) | 0x02u, {0x10, 0x98, 0xF0, 0x00}},
        {D3DFMT_A1R5G5B5, false, 0x8000u | (0x1Eu << 10) | (0x13u << 5) | 0x02u, {0x10, 0x98, 0xF0, 0xFF}},
        {D3DFMT_A4R4G4B4, true, 0x5F91, {0x10, 0x90, 0xF0, 0x50}},
        {D3DFMT_A4R4G4B4, false, 0xFF91, {0x10, 0x90, 0xF0, 0xFF}},
        {D3DFMT_X4R4G4B4, true, 0x0F91, {0x10, 0x90, 0xF0, 0x00}},
        // 10-bit fields are filled by repeating the byte's top bits; the 2-bit alpha keeps the byte's top bits.
        {D3DFMT_A2R10G10B10, true, (1u << 30) | (0x3C3u << 20) | (0x272u << 10) | 0x048u, {0x12, 0x9C, 0xF0, 0x40}},
        {D3DFMT_A2B10G10R10, false, (3u << 30) | (0x048u << 20) | (0x272u << 10) | 0x3C3u, {0x12, 0x9C, 0xF0, 0xFF}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " alpha " << c.alpha);
        const TFormatMasks masks = FormatMasks(c.format);
        const std::uint32_t bytes = masks.bits / 8;
        // The widest pixel here takes four bytes, so there is a byte after the pixel in every
        // case, and it must still hold 0xCC.
        Bytes surface(8, 0xCC);
        const D3DLOCKED_RECT locked{static_cast<std::int32_t>(bytes), surface.data()};
        ASSERT_TRUE(ConvertToDeviceFormat(locked, Desc(c.format, 1, 1), 1, 1, c.alpha, kPixel.data()));
        // Starts at zero because a 16- or 24-bit pixel fills just the low two or three bytes on a
        // little-endian host.
        std::uint32_t raw = 0;
        std::memcpy(&raw, surface.data(), bytes);
        EXPECT_EQ(raw, c.written) << std::hex << raw;
        EXPECT_EQ(surface[bytes], 0xCC) << "wrote past the pixel";

        Bytes out(4, 0);
        ASSERT_TRUE(ExtractSurface(Desc(c.format, 1, 1), 1, 1, c.alpha, out.data(), locked));
        EXPECT_EQ(out, c.readBack);
    }
}

// Short fields are shifted up, not stretched: 31 << 3 is 248, 63 << 2 is 252 and 15 << 4 is 240.
// Alpha is 255 because the alpha flag is false.
TEST(PixelFormat, WhiteAndFullFieldsRoundTrip) {
    const Bytes white = {0xFF, 0xFF, 0xFF, 0xFF};
    const struct {
        D3DFORMAT format;
        Bytes readBack;
    } cases[] = {
        {D3DFMT_R5G6B5, {248, 252, 248, 255}},
        {D3DFMT_A2R10G10B10, {255, 255, 255, 255}},
        {D3DFMT_A4R4G4B4, {240, 240, 240, 255}},
    };
    for (const auto& c : cases) {
        std::uint32_t raw = 0;
        const D3DLOCKED_RECT locked{4, &raw};
        ASSERT_TRUE(ConvertToDeviceFormat(locked, Desc(c.format, 1, 1), 1, 1, false, white.data()));
        Bytes out(4);
        ASSERT_TRUE(ExtractSurface(Desc(c.format, 1, 1), 1, 1, false, out.data(), locked));
        EXPECT_EQ(out, c.readBack) << c.format;
    }
}

TEST(PixelFormat, PaddingRepeatsTheLastColumnAndRow) {
    const std::uint32_t width = 100, height = 60, surfaceW = 128, surfaceH = 64;
    Bytes source(width * height * 4);
    // One source row is 400 bytes, so i / 400 is the row number. With it, successive rows start
    // 113 apart modulo 256, and no two of the 60 rows are alike.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 31 + i / 400);
    const std::uint32_t untouched = 0xDEADBEEF;
    std::vector<std::uint32_t> surface(surfaceW * surfaceH, untouched);
    const D3DLOCKED_RECT locked{static_cast<std::int32_t>(surfaceW * 4), surface.data()};
    ASSERT_TRUE(
        ConvertToDeviceFormat(locked, Desc(D3DFMT_A8R8G8B8, surfaceW, surfaceH), width, height, true, source.data()));
    auto at = [&](std::uint32_t x, std::uint32_t y) { return surface[y * surfaceW + x]; };
    auto sourceAt = [&](std::uint32_t x, std::uint32_t y) {
        std::uint32_t v;
        std::memcpy(&v, &source[(y * width + x) * 4], 4);
        return v;
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        EXPECT_EQ(at(0, y), sourceAt(0, y));
        EXPECT_EQ(at(99, y), sourceAt(99, y));
        EXPECT_EQ(at(100, y), at(99, y)) << "row " << y;
        // Padding is one column wide, although 28 columns are free.
        EXPECT_EQ(at(101, y), untouched);
    }
    // x runs up to width itself to cover the corner at (100, 60), where the padding column and the
    // padding row meet.
    for (std::uint32_t x = 0; x <= width; ++x) EXPECT_EQ(at(x, 60), at(x, 59)) << "column " << x;
    for (std::uint32_t x = 0; x < surfaceW; ++x) EXPECT_EQ(at(x, 61), untouched);

    // Read back from a pitch wider than the image.
    Bytes back(width * height * 4);
    ASSERT_TRUE(ExtractSurface(Desc(D3DFMT_A8R8G8B8, surfaceW, surfaceH), width, height, true, back.data(), locked));
    EXPECT_EQ(back, source);
}

TEST(PixelFormat, FullSizeImageWritesNoPadding) {
    const Bytes source(2 * 2 * 4, 0x40);
    std::vector<std::uint16_t> surface(2 * 3, 0x1234);
    const D3DLOCKED_RECT locked{6, surface.data()};  // pitch of three pixels, two used
    ASSERT_TRUE(ConvertToDeviceFormat(locked, Desc(D3DFMT_R5G6B5, 2, 2), 2, 2, false, source.data()));
    // Indices 2 and 5 are the third pixel of each row. The pitch has room for a padding column,
    // but the surface is declared two pixels wide.
    EXPECT_EQ(surface[2], 0x1234);
    EXPECT_EQ(surface[5], 0x1234);
}

TEST(PixelFormat, UnknownFormatsAndOversizedRegionsFail) {
    Bytes pixels(16, 0x77);
    Bytes surface(64, 0xCC);
    // The buffer itself could take the larger regions tried below, as three rows of 16 bytes fit
    // into 64; it is the size in the descriptor that rules them out.
    const D3DLOCKED_RECT locked{16, surface.data()};
    for (D3DFORMAT format : {D3DFMT_A8R3G3B2, static_cast<D3DFORMAT>(41) /* 8-bit palette */, D3DFMT_D16}) {
        EXPECT_EQ(FormatMasks(format).bits, 0u);
        EXPECT_FALSE(ConvertToDeviceFormat(locked, Desc(format, 2, 2), 2, 2, true, pixels.data()));
        EXPECT_FALSE(ExtractSurface(Desc(format, 2, 2), 2, 2, true, pixels.data(), locked));
    }
    EXPECT_EQ(surface, Bytes(64, 0xCC));
    EXPECT_EQ(pixels, Bytes(16, 0x77));
    // More pixels than the surface holds.
    EXPECT_FALSE(ConvertToDeviceFormat(locked, Desc(D3DFMT_A8R8G8B8, 2, 2), 3, 2, true, pixels.data()));
    EXPECT_FALSE(ExtractSurface(Desc(D3DFMT_A8R8G8B8, 2, 2), 2, 3, true, pixels.data(), locked));
    EXPECT_EQ(surface, Bytes(64, 0xCC));
}

// Zero has no lowest bit and yields 0, the same as a mask that starts at bit 0, so CountBits is
// what tells the two apart. 0x07E0 covers bits 5 to 10.
TEST(PixelFormat, BitHelpers) {
    EXPECT_EQ(CountBits(0), 0);
    EXPECT_EQ(CountBits(0x07E0), 6);
    EXPECT_EQ(CountBits(0xC0000000), 2);
    EXPECT_EQ(LowestBitIndex(0), 0);
    EXPECT_EQ(LowestBitIndex(0x07E0), 5);
    EXPECT_EQ(LowestBitIndex(0x80000000), 31);
}

}  // namespace pixelformat_test
}  // namespace TS50
