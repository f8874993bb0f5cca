/*
 * Checks DecodePng and EncodePng against files built in memory. A PngRecipe describes a file,
 * MakePng has libpng write it, and the decoded pixels are compared with bytes worked out by hand
 * in blue, green, red, alpha order. Encoding is checked by decoding its output again. Headers that
 * libpng would refuse to write, such as absurd sizes, are put together byte by byte with their own
 * checksums, so that the size itself is what the decoder objects to.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/image/imagecodec.h"
#include "tests/core/image/imagetestsupport.h"

namespace TS50 {
namespace {

using imagetest::Decoded;
using imagetest::DecodeWith;
using imagetest::FailingSink;
using imagetest::LoggedTest;
using Bytes = std::vector<std::uint8_t>;

// What the test writer puts into a PNG file. rows holds the packed row bytes as libpng expects them.
struct PngRecipe {
    std::uint32_t width = 2, height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // Every row takes the same number of bytes, since MakePng finds the row length by dividing by
    // the height.
    Bytes rows;
    std::vector<png_color> palette;
    Bytes paletteAlpha;           // tRNS of a palette image
    // Has no default: Recipe() sets it to null, and WriteInner reads it. Only the pointer is kept,
    // so the key must outlive the recipe.
    const png_color_16* trnsKey;  // tRNS colour key of a grey or RGB image, or null
    double gamma = 0;             // gAMA when non-zero
    bool interlaced = false;
};

// libpng calls this for each piece of output, so it appends. The io pointer is the Bytes given to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Everything that can raise a libpng error while writing runs in here. Such an error jumps back to
// the setjmp and skips destructors, so the vectors live in MakePng and come in as pointers; keep
// local objects with destructors out of this function.
bool WriteInner(png_structp png, png_infop info, const PngRecipe* recipe, Bytes* out, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendBytes, nullptr);
    png_set_IHDR(png, info, recipe->width, recipe->height, recipe->bitDepth, recipe->colorType,
                 recipe->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!recipe->palette.empty())
        png_set_PLTE(png, info, recipe->palette.data(), static_cast<int>(recipe->palette.size()));
    if (!recipe->paletteAlpha.empty())
        png_set_tRNS(png, info, recipe->paletteAlpha.data(), static_cast<int>(recipe->paletteAlpha.size()), nullptr);
    if (recipe->trnsKey) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16p>(recipe->trnsKey));
    if (recipe->gamma > 0) png_set_gAMA(png, info, recipe->gamma);
    png_write_info(png, info);
    // Comes after png_write_info because libpng looks at the bit depth it has recorded by then.
    // PNG stores the high byte first, so the bytes 0x34, 0x12 go out as 0x1234.
    if (recipe->bitDepth == 16) png_set_swap(png);  // rows are given little-endian
    // Gives 7 passes for an Adam7 file and 1 otherwise. Each pass is handed every row, and libpng
    // picks the pixels it needs.
    const int passes = png_set_interlace_handling(png);
    for (int p = 0; p < passes; ++p)
        for (std::uint32_t y = 0; y < recipe->height; ++y) png_write_row(png, rows[y]);
    png_write_end(png, info);
    return true;
}

Bytes MakePng(const PngRecipe& recipe) {
    Bytes out;
    // Needs a height above zero. The 3 x 3 grey case has 9 bytes and gives 3 a row; three 1-bit
    // pixels share a single byte.
    const std::size_t rowBytes = recipe.rows.size() / recipe.height;
    std::vector<png_bytep> rows;
    // The pointers lead into the recipe itself; the cast is there because libpng's row type is not
    // const.
    for (std::uint32_t y = 0; y < recipe.height; ++y) rows.push_back(const_cast<png_bytep>(&recipe.rows[y * rowBytes]));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = WriteInner(png, info, &recipe, &out, rows.data());
    // Runs whether writing succeeded or not, and before the check, so a failed case frees its
    // structures too.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok);
    return out;
}

// The name passed here is the one the log texts in the failure cases contain.
Decoded DecodePngFile(const Bytes& file) { return DecodeWith(DecodePng, file, "test.png"); }

// The fields are palette index, red, green, blue and grey, so one key sets the middle three and
// the other only the last.
const png_color_16 kRgbKey = {0, 10, 20, 30, 0};
const png_color_16 kGreyKey = {0, 0, 0, 0, 7};

struct DecodeCase {
    const char* label;
    PngRecipe recipe;
    bool hasAlpha;
    Bytes bgra;
};

// GoogleTest finds this overload by argument type and prints the label in place of the raw bytes
// of the case.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.label; }

class PngDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecode, GivesEngineLayout) {
    const DecodeCase& c = GetParam();
    const Decoded d = DecodePngFile(MakePng(c.recipe));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, c.recipe.width);
    EXPECT_EQ(d.height, c.recipe.height);
    EXPECT_EQ(d.hasAlpha, c.hasAlpha);
    EXPECT_EQ(d.pixels, c.bgra);
}

// Starting point for the helpers below, which take a recipe by value and return the changed copy,
// so that calls can be nested inside one table entry.
PngRecipe Recipe(std::uint32_t w, std::uint32_t h, int type, int depth, Bytes rows) {
    PngRecipe s;
    s.width = w;
    s.height = h;
    s.colorType = type;
    s.bitDepth = depth;
    s.rows = std::move(rows);
    s.trnsKey = nullptr;
    return s;
}

PngRecipe WithPalette(PngRecipe s, Bytes alpha) {
    // The alpha list may be shorter than the palette: with {128, 0}, red and green get those
    // values and blue stays opaque.
    s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    s.paletteAlpha = std::move(alpha);
    return s;
}

PngRecipe WithKey(PngRecipe s, const png_color_16* key) {
    s.trnsKey = key;
    return s;
}

PngRecipe Interlaced(PngRecipe s) {
    s.interlaced = true;
    return s;
}

// Inputs are packed as in the file. In palette_trns the bytes 0x01, 0x20 are the 4-bit indices 0,
// 1, 2 and a spare; in grey1, 0xA0 begins with the bits 1, 0, 1, so white, black, white. The
// 16-bit cases keep the high byte of each value: rgba16 reads 0xABCD, 0x0201, 0x8000, 0x7FFF,
// which leaves AB, 02, 80, 7F and comes out as 80, 02, AB, 7F once red and blue trade places.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngDecode,
    ::testing::Values(
        DecodeCase{
            "rgba", Recipe(2, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), true, {3, 2, 1, 4, 7, 6, 5, 8}},
        DecodeCase{"rgb", Recipe(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), false, {3, 2, 1, 255, 6, 5, 4, 255}},
        DecodeCase{"palette_trns",
                   WithPalette(Recipe(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20}), {128, 0}),
                   true,
                   {0, 0, 0xFF, 128, 0, 0xFF, 0, 0, 0xFF, 0, 0, 255}},
        DecodeCase{"palette_opaque",
                   WithPalette(Recipe(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0}), {}),
                   false,
                   {0xFF, 0, 0, 255, 0, 0, 0xFF, 255}},
        DecodeCase{"grey16",
                   Recipe(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x34, 0x12, 0xFF, 0xAB}),
                   false,
                   {0x12, 0x12, 0x12, 255, 0xAB, 0xAB, 0xAB, 255}},
        DecodeCase{"grey1",
                   Recipe(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
                   false,
                   {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        DecodeCase{"grey_alpha", Recipe(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 77}), true, {9, 9, 9, 77}},
        DecodeCase{"rgba16",
                   Recipe(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0xCD, 0xAB, 0x01, 0x02, 0x00, 0x80, 0xFF, 0x7F}),
                   true,
                   {0x80, 0x02, 0xAB, 0x7F}},
        // A colour key makes pixels transparent, but such files do not count as having alpha.
        DecodeCase{"rgb_key",
                   WithKey(Recipe(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 10, 20, 31}), &kRgbKey),
                   false,
                   {30, 20, 10, 0, 31, 20, 10, 255}},
        DecodeCase{"grey_key",
                   WithKey(Recipe(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 8}), &kGreyKey),
                   false,
                   {7, 7, 7, 0, 8, 8, 8, 255}},
        DecodeCase{"interlaced",
                   Interlaced(Recipe(3, 3, PNG_COLOR_TYPE_GRAY, 8, {0, 10, 20, 30, 40, 50, 60, 70, 80})),
                   false,
                   {0,  0,   0,  255, 10, 10,  10, 255, 20, 20,  20, 255, 30, 30,  30, 255, 40, 40,
                    40, 255, 50, 50,  50, 255, 60, 60,  60, 255, 70, 70,  70, 255, 80, 80,  80, 255}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PngGamma, FileGammaCorrectsForScreen) {
    // A linear file (gamma 1.0) brightens on a 2.2 screen: 128 -> 255 * (128/255)^(1/2.2) = 186.
    PngRecipe linear = Recipe(1, 1, PNG_COLOR_TYPE_RGB, 8, {128, 0, 255});
    linear.gamma = 1.0;
    Decoded d = DecodePngFile(MakePng(linear));
    ASSERT_TRUE(d.ok);
    // Index 2 is red in the decoded order. The other two channels are the ends of the range, which
    // a power curve leaves alone.
    EXPECT_NEAR(d.pixels[2], 186, 1);
    EXPECT_EQ(d.pixels[1], 0);
    EXPECT_EQ(d.pixels[0], 255);

    // A file made for a 2.2 screen stays as it is.
    PngRecipe matched = Recipe(1, 1, PNG_COLOR_TYPE_RGB, 8, {128, 64, 200});
    // File gamma times screen gamma is 1, so the exponent is 1 and only rounding may move a value.
    matched.gamma = 1 / 2.2;
    d = DecodePngFile(MakePng(matched));
    ASSERT_TRUE(d.ok);
    EXPECT_NEAR(d.pixels[2], 128, 1);
    EXPECT_NEAR(d.pixels[1], 64, 1);
    EXPECT_NEAR(d.pixels[0], 200, 1);
}

TEST(PngWrite, RoundTripsRowsWithPitch) {
    const std::uint32_t width = 3, height = 2, pitch = 20;
    Bytes source(pitch * height, 0xEE);  // padding bytes must not leak into the file
    // Each row uses 12 of its 20 bytes. The largest value is 50 + 11 * 7 = 127, so no pixel byte
    // equals the 0xEE of the padding.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t i = 0; i < width * 4; ++i) source[y * pitch + i] = static_cast<std::uint8_t>(y * 50 + i * 7);
    TMemoryImageSink sink;
    ASSERT_TRUE(EncodePng(sink, "out.png", width, height, pitch, source.data()));

    const Decoded d = DecodePngFile(sink.Bytes());
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.hasAlpha);
    ASSERT_EQ(d.width, width);
    ASSERT_EQ(d.height, height);
    // Decoded rows are packed while source rows are 20 bytes apart: row 1 compares bytes 12 to 23
    // with bytes 20 to 31.
    for (std::uint32_t y = 0; y < height; ++y)
        EXPECT_TRUE(std::equal(d.pixels.begin() + y * width * 4, d.pixels.begin() + (y + 1) * width * 4,
                               source.begin() + y * pitch))
            << "row " << y;
}

class PngFailure : public LoggedTest {};

TEST_F(PngFailure, WriteErrorFails) {
    const Bytes pixels(16, 1);
    FailingSink sink(40);
    EXPECT_FALSE(EncodePng(sink, "full.png", 2, 2, 8, pixels.data()));
    EXPECT_NE(Log().find("WritePng: full.png: Write Error"), std::string::npos);
    TMemoryImageSink ok;
    // Arguments are refused although the sink works: first a width of zero, then a pitch of 8
    // where four pixels need 16 bytes.
    EXPECT_FALSE(EncodePng(ok, "none.png", 0, 2, 8, pixels.data()));
    EXPECT_FALSE(EncodePng(ok, "short pitch.png", 4, 2, 8, pixels.data()));
}

std::uint32_t Crc32(const Bytes& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the constant is
        // mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A signature, an IHDR chunk with the given size and an empty IDAT: enough for the header to be read.
Bytes HeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Writes length, type, data and checksum. The checksum covers type and data but not the
    // length, which is why those two are gathered in body first. Numbers go out high byte first: a
    // length of 13 becomes 0, 0, 0, 13.
    auto chunk = [&file](const char* type, const Bytes& data) {
        const std::uint32_t n = static_cast<std::uint32_t>(data.size());
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<std::uint8_t>(n >> s));
        file.insert(file.end(), body.begin(), body.end());
        const auto crc = Crc32(body);
        for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<std::uint8_t>(crc >> s));
    };
    Bytes ihdr;
    for (std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    // Eight bits a channel, colour type 6 (RGB with alpha), then the standard compression and
    // filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {});
    chunk("IEND", {});
    return file;
}

TEST_F(PngFailure, BadInputGivesNoPixels) {
    Bytes good = MakePng(Recipe(4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(48, 100)));
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes badCrc = good;
    // The file ends with a 12-byte IEND chunk, preceded by the 4-byte checksum of the image data,
    // so 20 from the end falls in the last four data bytes and that checksum no longer matches.
    badCrc[good.size() - 20] ^= 0x55;  // inside the image data
    // 16000 x 16000 is 256 million pixels and has a message of its own, unlike a single side over
    // the limit.
    const std::vector<BadFile> cases = {
        {"empty", {}, "not a PNG file"},
        {"not png", Bytes(64, 'x'), "not a PNG file"},
        {"cut short", cut, "Read Error"},
        {"bad crc", badCrc, "ReadPng: test.png:"},
        {"wider than the side limit", HeaderOnly(kMaxImageSide + 1, 4), "ReadPng: test.png:"},
        {"too many pixels", HeaderOnly(16000, 16000), "image too large (16000 x 16000)"},
        {"empty header", HeaderOnly(0, 0), "ReadPng: test.png:"},
    };
    ExpectRefused(DecodePngFile, cases);
}

}  // namespace
}  // namespace TS50
