/*
 * Registers the system cursor's picture as a memory file, reads it back through the file layer and
 * decodes it to compare its size and chosen pixels. A second test registers other bytes under the
 * same name first and expects them to stay. The fixture clears the file table around each test, so
 * neither sees the other's registration.
 */
#include "core/system/systemcursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/file/file.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"

namespace systemcursor_test {

using namespace TS50;

std::string ReadAll(const char* name) {
    TFile* file = FileOpen(name, kFileRead);
    if (!file) return std::string();
    std::string bytes(file->Size(), '\0');
    // Cut to the count really read, so a short read gives a shorter string without padding zeros.
    bytes.resize(FileRead(file, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    FileClose(file);
    return bytes;
}

class SystemCursor : public ::testing::Test {
protected:
    void SetUp() override { ClearFileTable(); }
    void TearDown() override { ClearFileTable(); }
};

// The picture is the arrow: black edge, white inside, transparent around it, tip at the top-left corner.
TEST_F(SystemCursor, PictureIsAThirtyTwoPixelArrowWithItsTipAtTheOrigin) {
    RegisterSystemCursorImage();
    const std::string png = ReadAll(kSystemCursorImageName);
    ASSERT_FALSE(png.empty());
    TMemoryImageSource source(png.data(), png.size());
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    bool hasAlpha = false;
    ASSERT_TRUE(DecodePng(source, "cursor", &pixels, &width, &height, &hasAlpha));
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 32u);
    EXPECT_TRUE(hasAlpha);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = pixels + (y * 32 + x) * 4;
        // The fourth byte lands on top, so 0xFF000000 is opaque black. It is widened to unsigned
        // before the shift because 0xFF << 24 does not fit an int.
        return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    };
    struct Case {
        int x, y;
        std::uint32_t colour;
    } cases[] = {{0, 0, 0xFF000000u}, {1, 2, 0xFFFFFFFFu}, {1, 0, 0}, {31, 31, 0}, {0, 17, 0xFF000000u}};
    for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << ", " << c.y;
    std::free(pixels);
}

TEST_F(SystemCursor, AFileOfThatNameAlreadyThereIsKept) {
    static const char kOwn[] = "own picture";
    // The size less one leaves out the terminator: 11 bytes.
    RegisterMemoryFile(kSystemCursorImageName, kOwn, sizeof kOwn - 1);
    RegisterSystemCursorImage();
    EXPECT_EQ(ReadAll(kSystemCursorImageName), "own picture");
}

}  // namespace systemcursor_test
