/*
 * Runs the image readers and writers by file name, through the file layer, rather than on streams.
 * Pictures are written to a folder of the test's own or registered as memory files, then read back
 * and compared. Buffers returned by a reader are released through the free functions, and failed
 * reads must reset their outputs.
 */
#include "core/image/imagefile.h"

#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "tests/core/image/imagetestsupport.h"

namespace TS50 {
namespace {

using imagetest::LoggedTest;
using Bytes = std::vector<std::uint8_t>;

// Files go to a user folder of the test's own.
class ImageFile : public LoggedTest {
protected:
    // All three data folders point at the log's temporary folder, so nothing is written outside
    // it. The file table is process-wide and is emptied on both sides of a test.
    void SetUp() override {
        LoggedTest::SetUp();
        SetFileDataFolders(Folder().c_str(), Folder().c_str(), Folder().c_str());
        ClearFileTable();
    }
    void TearDown() override {
        ClearFileTable();
        LoggedTest::TearDown();
    }
    static TString DiskName(const char* file) { return TString((std::string("user:") + file).c_str()); }
};

// Gives every channel its own offset: pixel 0 is 0, 60, 120, 180 and pixel 1 is 3, 63, 123, 183,
// wrapping at 256. Alpha varies as well, so swapped channels or a lost alpha would show.
Bytes Gradient(std::uint32_t width, std::uint32_t height) {
    Bytes pixels(width * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i / 4) * 3 + (i % 4) * 60);
    return pixels;
}

TEST_F(ImageFile, WritesAndReadsThroughTheFileLayer) {
    const Bytes source = Gradient(24, 16);
    ASSERT_TRUE(WritePng(DiskName("shot.png"), 0.0f, 24, 16, 24 * 4, source.data()));
    ASSERT_TRUE(WriteJpeg(DiskName("shot.jpg"), 0.9f, 24, 16, 24 * 4, source.data()));

    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    bool hasAlpha = false;
    ASSERT_TRUE(ReadPng(DiskName("shot.png"), &pixels, &width, &height, &hasAlpha));
    EXPECT_TRUE(hasAlpha);
    // PNG is lossless, so the bytes must match exactly. For the JPEG below only the size is
    // compared.
    EXPECT_EQ(Bytes(pixels, pixels + source.size()), source);
    // Every release function frees every decoder's buffer, whatever the name says.
    FreeDecodedPixels(pixels, "pictures.jpg/not-a.jp2");

    ASSERT_TRUE(ReadJpeg(DiskName("shot.jpg"), &pixels, &width, &height));
    EXPECT_EQ(width, 24u);
    EXPECT_EQ(height, 16u);
    FreePngPixels(pixels);
}

TEST_F(ImageFile, ReadsMemoryFilesAndJp2ThroughSeeks) {
    const Bytes source = Gradient(8, 8);
    TMemoryImageSink sink;
    ASSERT_TRUE(EncodePng(sink, "mem.png", 8, 8, 32, source.data()));
    const Bytes png = sink.Bytes();
    RegisterMemoryFile("imagefile_test/mem.png", png.data(), static_cast<std::uint32_t>(png.size()));

    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    // The alpha output is optional; null is passed for it here.
    ASSERT_TRUE(ReadPng("imagefile_test/mem.png", &pixels, &width, &height, nullptr));
    EXPECT_EQ(Bytes(pixels, pixels + source.size()), source);
    FreeJp2Pixels(pixels);

    // The JPEG-2000 reader needs the source to seek; a PNG under that name is refused cleanly.
    bool hasAlpha = true;
    EXPECT_FALSE(ReadJp2("imagefile_test/mem.png", &pixels, &width, &height, &hasAlpha));
    // The pointer still held the address released above, so null proves that the refusal resets
    // it.
    EXPECT_EQ(pixels, nullptr);
    EXPECT_FALSE(hasAlpha);
}

TEST_F(ImageFile, MissingFilesFailQuietly) {
    // The outputs start as junk, which is never dereferenced, so that a reader leaving them
    // untouched would fail the checks.
    std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(this);
    std::uint32_t width = 7, height = 7;
    bool hasAlpha = true;
    EXPECT_FALSE(ReadPng(DiskName("none.png"), &pixels, &width, &height, &hasAlpha));
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(width, 0u);
    EXPECT_FALSE(ReadJpeg(DiskName("none.jpg"), &pixels, &width, &height));
    EXPECT_FALSE(ReadJp2(DiskName("none.jp2"), &pixels, &width, &height, &hasAlpha));
    EXPECT_EQ(pixels, nullptr);
    const Bytes source(16, 0);
    // The name has no folder prefix and was never registered, so there is nowhere to write it.
    EXPECT_FALSE(WritePng("unregistered/x.png", 0, 2, 2, 8, source.data()));
    EXPECT_EQ(Log().find("none."), std::string::npos) << Log();
}

}  // namespace
}  // namespace TS50
