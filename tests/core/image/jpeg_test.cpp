/*
 * Checks EncodeJpeg and DecodeJpeg by sending a generated four-colour picture through both in
 * memory and comparing what comes back. Where that pair alone cannot prove a point, libjpeg is
 * called directly, to write a one-component file or to read the quantisation table of an encoded
 * one. The failure tests damage a good file or encode into a failing sink, then look at the result
 * and the log text.
 */
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstdlib>

#include "core/image/imagecodec.h"
#include "tests/core/image/imagetestsupport.h"

namespace TS50 {
namespace {

using imagetest::Decoded;
using imagetest::DecodeWith;
using imagetest::FailingSink;
using imagetest::LoggedTest;
using Bytes = std::vector<std::uint8_t>;

// 32 x 32 pixels in four flat 16 x 16 blocks (one subsampled colour block each), with an alpha ramp that JPEG
// must drop.
Bytes Blocks() {
    const std::uint8_t colours[4][3] = {{200, 30, 40}, {20, 220, 60}, {250, 250, 250}, {0, 0, 120}};
    Bytes pixels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Picks the block's colour: pixel (20, 5) gives 0 * 2 + 1 = 1, and (3, 16) gives 1 * 2
            // + 0 = 2.
            const std::uint8_t* c = colours[(y / 16) * 2 + x / 16];
            std::uint8_t* p = &pixels[(y * 32 + x) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            // Runs from 0 to 248 at x = 31 and never reaches 255, so source alpha that slipped
            // through would fail the opaque check.
            p[3] = static_cast<std::uint8_t>(x * 8);
        }
    return pixels;
}

Bytes Encode(float quality, const Bytes& pixels, std::uint32_t width, std::uint32_t height) {
    TMemoryImageSink sink;
    // Rows are tightly packed, four bytes a pixel. ASSERT cannot be used in a function that
    // returns a value, so after a failure the caller still gets whatever the sink holds.
    EXPECT_TRUE(EncodeJpeg(sink, "test.jpg", quality, width, height, width * 4, pixels.data()));
    return sink.Bytes();
}

// JPEG has no alpha to report.
Decoded DecodeJpegFile(const Bytes& file) {
    // DecodeJpeg takes no alpha pointer, so the lambda accepts the one DecodeWith passes and
    // leaves it untouched.
    return DecodeWith([](TImageSource& source, const char* name, std::uint8_t** pixels, std::uint32_t* width,
                         std::uint32_t* height, bool*) { return DecodeJpeg(source, name, pixels, width, height); },
                      file, "test.jpg");
}

TEST(Jpeg, RoundTripKeepsColoursAndMakesEveryPixelOpaque) {
    const Bytes source = Blocks();
    const Decoded d = DecodeJpegFile(Encode(0.95f, source, 32, 32));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 32u);
    ASSERT_EQ(d.height, 32u);
    for (std::size_t i = 0; i < d.pixels.size(); i += 4) {
        // i counts bytes: i = 132 is pixel 33, so x = 1 and y = 1.
        const std::size_t x = i / 4 % 32, y = i / 4 / 32;
        // Colour is smoothed across the one-pixel seams between blocks.
        const bool seam = x % 16 == 0 || x % 16 == 15 || y % 16 == 0 || y % 16 == 15;
        // A seam pixel skips only the colour check; its alpha is still tested below.
        for (int c = 0; c < 3 && !seam; ++c) EXPECT_NEAR(d.pixels[i + c], source[i + c], 6) << x << "," << y;
        EXPECT_EQ(d.pixels[i + 3], 0xFF);
    }
}

TEST(Jpeg, GreyFileTurnsIntoEqualChannels) {
    // A one-component file, written with libjpeg directly.
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // Must be set before jpeg_create_compress, which can already report errors through it. The
    // standard manager ends the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one with malloc and leaves it to the caller, hence
    // the free() below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // Derives its settings from in_color_space, which must be set by now, and resets the quality,
    // which must therefore be set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char row[8];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) row[x] = 90;
        JSAMPROW r = row;
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The size is final only after jpeg_finish_compress, and the bytes are copied before the
    // buffer is freed.
    const Bytes file(buffer, buffer + size);
    std::free(buffer);

    const Decoded d = DecodeJpegFile(file);
    ASSERT_TRUE(d.ok);
    for (std::size_t i = 0; i < d.pixels.size(); i += 4) {
        EXPECT_NEAR(d.pixels[i], 90, 1);
        EXPECT_EQ(d.pixels[i], d.pixels[i + 1]);
        EXPECT_EQ(d.pixels[i], d.pixels[i + 2]);
        EXPECT_EQ(d.pixels[i + 3], 0xFF);
    }
}

// The luminance quantisation table a file was written with.
std::vector<unsigned> QuantTable(const Bytes& file) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // The table belongs to info and goes away with it, so it is copied before the destroy call.
    std::vector<unsigned> table(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_decompress(&info);
    return table;
}

// The table libjpeg makes for a whole-number quality.
std::vector<unsigned> ReferenceTable(int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    // Fills the tables at once, so no destination or image data is needed.
    jpeg_set_quality(&info, quality, TRUE);
    std::vector<unsigned> table(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_compress(&info);
    return table;
}

TEST(Jpeg, QualityIsTruncatedToWholePercent) {
    const Bytes source = Blocks();
    // 0.999 tells truncation from rounding, which would give 100. The last two show values outside
    // the range being limited to 100 and 1.
    const struct {
        float quality;
        int percent;
    } cases[] = {{0.85f, 85}, {0.999f, 99}, {0.5f, 50}, {1.5f, 100}, {-1.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(QuantTable(Encode(c.quality, source, 32, 32)), ReferenceTable(c.percent));
    }
}

class JpegFailure : public LoggedTest {};

TEST_F(JpegFailure, WriteErrorFails) {
    const Bytes source = Blocks();
    FailingSink sink(100);
    EXPECT_FALSE(EncodeJpeg(sink, "full.jpg", 0.9f, 32, 32, 128, source.data()));
    EXPECT_NE(Log().find("WriteJpeg: full.jpg:"), std::string::npos) << Log();
    TMemoryImageSink ok;
    // A height of zero is refused even though this sink works and the pitch fits the width.
    EXPECT_FALSE(EncodeJpeg(ok, "none.jpg", 0.9f, 16, 0, 64, source.data()));
}

// Sets the frame size in the first start-of-frame marker.
Bytes WithSize(Bytes file, std::uint16_t width, std::uint16_t height) {
    // Writing the bound as i + 9 avoids the unsigned wrap that size() - 9 would have on a short
    // file, and keeps i + 8 in range.
    for (std::size_t i = 0; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            // After the marker come two length bytes and one precision byte, then height before
            // width, high byte first: 60000 is stored as 0xEA, 0x60.
            file[i + 5] = static_cast<std::uint8_t>(height >> 8);
            file[i + 6] = static_cast<std::uint8_t>(height);
            file[i + 7] = static_cast<std::uint8_t>(width >> 8);
            file[i + 8] = static_cast<std::uint8_t>(width);
            return file;
        }
    ADD_FAILURE() << "no frame marker";
    return file;
}

TEST_F(JpegFailure, BadInputGivesNoPixels) {
    const Bytes good = Encode(0.9f, Blocks(), 32, 32);
    const std::vector<BadFile> cases = {
        {"empty", {}, "ReadJpeg: test.jpg:"},
        {"not jpeg", Bytes(200, 'x'), "ReadJpeg: test.jpg:"},
        {"header cut", Bytes(good.begin(), good.begin() + 30), "ReadJpeg: test.jpg:"},
        {"too large", WithSize(good, 60000, 60000), "image too large (60000 x 60000)"},
        {"empty frame", WithSize(good, 0, 16), "ReadJpeg: test.jpg:"},
    };
    ExpectRefused(DecodeJpegFile, cases);
}

TEST_F(JpegFailure, CutImageDataStillDecodesWithAWarning) {
    const Bytes good = Encode(0.9f, Blocks(), 32, 32);
    // The last 40 bytes go, the end-of-image marker among them, yet the picture must keep its full
    // size.
    const Decoded d = DecodeJpegFile(Bytes(good.begin(), good.end() - 40));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels.size(), 32u * 32 * 4);
    EXPECT_NE(Log().find("ReadJpeg: test.jpg:"), std::string::npos);
}

}  // namespace
}  // namespace TS50
