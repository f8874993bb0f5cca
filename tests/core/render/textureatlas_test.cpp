/*
 * Tests three steps of building a texture atlas: choosing the size of the first page, clamping a
 * record's source rectangle to its texture, and copying a picture into a page with a quarter turn.
 * MemoryTexture stands in for device textures, so copied pixels can be read back directly. The
 * clamping and clipping tests also read the log, since bad rectangles are reported there as well
 * as corrected.
 */
#include "core/render/textureatlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/core/image/imagetestsupport.h"
#include "tests/support/stubtexture.h"

namespace TS50 {
namespace {

// Pixels in memory, locked without a device.
class MemoryTexture : public testing::StubTexture {
public:
    // The name "memory" is what the expected log lines show in brackets.
    MemoryTexture(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> texels)
        : StubTexture(width, height, "memory", true), mTexels(std::move(texels)) {}

    // Hands out the vector's own storage, so writes through the pointer are visible to At()
    // straight away. The pitch is counted in texels, not bytes.
    bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int) override {
        *pixels = mTexels.data();
        *pitch = static_cast<std::int32_t>(mWidth);
        return true;
    }
    bool IsSlow() const override { return true; }

    // Does no range check; x and y must lie inside the texture.
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return mTexels[y * mWidth + x]; }

private:
    std::vector<std::uint32_t> mTexels;
};

std::string RectText(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(AtlasPageSize, FirstPageFollowsAreaLargestSideAndLimits) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
        std::uint32_t width, height;
    };
    // In the first case 10000 / 128 is 78.125 and the height is 78, the fraction dropped. The 10 x
    // 10 picture still gets a 32 x 32 page. The two large pictures would need 3000 rows at width
    // 2048, but the height stops at 2048, so one page need not hold everything.
    const std::vector<Case> cases = {
        {"area 10000, largest side 40",
         {{40, 40}, {40, 40}, {40, 40}, {40, 40}, {40, 40}, {40, 20}, {20, 20}, {40, 20}},
         128,
         78},
        {"one small picture", {{10, 10}}, 32, 32},
        {"power of two past the largest side", {{2048, 1500}, {2048, 1500}}, 2048, 2048},
        {"a width that is already a power of two", {{64, 64}}, 64, 64},
    };
    for (const Case& c : cases) {
        // Keeps the records alive while list refers to them by raw pointer.
        std::vector<std::unique_ptr<TImageInfo>> owned;
        std::vector<TImageInfo*> list;
        for (const auto& [w, h] : c.sizes) {
            owned.push_back(std::make_unique<TImageInfo>());
            owned.back()->placed = TRect(0, 0, w, h);
            list.push_back(owned.back().get());
        }
        std::uint32_t width = 0, height = 0;
        TTextureAtlasData::ChoosePageSize(list, &width, &height);
        EXPECT_EQ(width, c.width) << c.label;
        EXPECT_EQ(height, c.height) << c.label;
    }
}

class AtlasRecordTest : public imagetest::LoggedTest {};

// Right and bottom may equal the texture size because they are exclusive. An all-zero rectangle is
// left as it is and not logged.
TEST_F(AtlasRecordTest, ValidateClampsSourceRectanglesToTheSource) {
    const struct {
        TRect given, expected;
        bool logged;
    } cases[] = {
        {TRect(-4, 0, 20, 20), TRect(0, 0, 16, 16), true},
        {TRect(2, -1, 10, 17), TRect(2, 0, 10, 16), true},
        {TRect(0, 0, 0, 0), TRect(0, 0, 0, 0), false},
        {TRect(4, 4, 16, 16), TRect(4, 4, 16, 16), false},
    };
    auto source = std::make_shared<MemoryTexture>(16, 16, std::vector<std::uint32_t>(256));
    for (const auto& c : cases) {
        TTextureImageInfo record;
        record.source = source;
        record.name = "frame";
        record.sourceRect = c.given;
        // The log keeps growing over the cases, so each one searches only what was added after
        // this point.
        const std::size_t before = Log().size();
        record.Validate();
        EXPECT_EQ(RectText(record.sourceRect), RectText(c.expected)) << RectText(c.given);
        const bool logged = Log().find("Bad TTextureInfo [frame] sourceRect", before) != std::string::npos;
        EXPECT_EQ(logged, c.logged) << RectText(c.given);
    }
    // The logged rectangle is the one given, before clamping.
    EXPECT_NE(Log().find("Bad TTextureInfo [frame] sourceRect[-4,0][20,20] sourceTexture 16,16"), std::string::npos);
}

// Source pixel (x, y) of a picture w wide goes to column y and row w - 1 - x, counted from the
// destination corner. The 3 at (2, 0) lands on (1, 1) and the 4 at (0, 1) on (2, 3). The zeros
// around the copy would reveal stray writes.
TEST_F(AtlasRecordTest, TurnedCopyPutsTheTopRowIntoTheLeftColumnBottomUp) {
    // 3 x 2 picture: top row 1 2 3, bottom row 4 5 6.
    auto source = std::make_shared<MemoryTexture>(3, 2, std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6});
    auto page = std::make_shared<MemoryTexture>(4, 4, std::vector<std::uint32_t>(16, 0));
    TTextureAtlasData::CopyPixelsRotated(1, 1, page, TRect(0, 0, 3, 2), source);
    // The turned picture is 2 wide and 3 tall at (1, 1).
    const std::uint32_t expected[4][4] = {{0, 0, 0, 0}, {0, 3, 6, 0}, {0, 2, 5, 0}, {0, 1, 4, 0}};
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(page->At(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(AtlasRecordTest, TurnedCopyClipsBadRectanglesWithALogLine) {
    auto source = std::make_shared<MemoryTexture>(3, 2, std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6});
    auto page = std::make_shared<MemoryTexture>(2, 1, std::vector<std::uint32_t>(2, 0));
    // Source reaches past the picture, destination past the page: only what lies inside both is written.
    TTextureAtlasData::CopyPixelsRotated(0, 0, page, TRect(1, 0, 5, 2), source);
    EXPECT_NE(Log().find("TTextureAtlasData::CopyPixelsRotated given bad source rect. [memory]"), std::string::npos);
    EXPECT_NE(Log().find("TTextureAtlasData::CopyPixelsRotated given bad dest rect. [memory]"), std::string::npos);
    // The source is first cut to columns 1 and 2. After the turn, source columns become page rows,
    // and the page has one row, so one column is left. It is the left one, with 2 above 5, which
    // ends up side by side.
    EXPECT_EQ(page->At(0, 0), 2u);
    EXPECT_EQ(page->At(1, 0), 5u);

    auto untouched = std::make_shared<MemoryTexture>(2, 2, std::vector<std::uint32_t>(4, 0));
    // A negative destination is not clipped like the overhang above; the page stays entirely
    // unwritten, although the source rectangle is valid.
    TTextureAtlasData::CopyPixelsRotated(-1, 0, untouched, TRect(0, 0, 1, 1), source);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(untouched->At(i % 2, i / 2), 0u) << "negative destination";
}

}  // namespace
}  // namespace TS50
