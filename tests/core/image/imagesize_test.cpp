/*
 * Checks that an image's size can be probed from its first bytes, using pictures encoded in memory
 * and then cut short. A probe that fails must answer 0 x 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image/imagecodec.h"

namespace TS50 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One solid colour is enough, since only the size is read back.
Bytes Encoded(bool jpeg, std::uint32_t width, std::uint32_t height) {
    const std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0xFF336699u);
    TMemoryImageSink sink;
    const auto* data = reinterpret_cast<const std::uint8_t*>(pixels.data());
    const bool ok = jpeg ? EncodeJpeg(sink, "probe", 0.9f, width, height, width * 4, data)
                         : EncodePng(sink, "probe", width, height, width * 4, data);
    EXPECT_TRUE(ok);
    return sink.Bytes();
}

Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(ImageSize, ReadsTheSizeFromTheHeaderOnly) {
    struct Case {
        const char* label;
        Bytes file;
        std::uint32_t width, height;  // 0 x 0: refused
    };
    const Bytes png = Encoded(false, 37, 21);
    const Bytes jpeg = Encoded(true, 45, 17);
    // A PNG has 8 signature bytes, 8 of chunk header, then 4 each for width and height. The size
    // is therefore complete at byte 24, while a cut at 20 loses the height.
    const Case cases[] = {
        {"png", png, 37, 21},
        {"png header alone", Cut(png, 24), 37, 21},
        {"jpeg", jpeg, 45, 17},
        {"png cut in its header", Cut(png, 20), 0, 0},
        {"jpeg cut before its frame", Cut(jpeg, 10), 0, 0},
        {"no picture", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 0, 0},
        {"empty", Bytes{}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TMemoryImageSource source(c.file);
        // Starting at 99 shows that a refusal writes the zeros itself.
        std::uint32_t width = 99, height = 99;
        EXPECT_EQ(ProbeImageSize(source, &width, &height), c.width != 0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

}  // namespace
}  // namespace TS50
