/*
 * Runs PackRectangles on lists of TImageInfo records and compares the returned count, the
 * rectangles and the turn flags. The packer works in place: it reorders the list so that placed
 * records come first, followed by those that found no room, and the tests read results by position
 * in that order. Small pages have their exact layout in a table, while a bulk run marks pixels to
 * find overlaps.
 */
#include "core/render/rectpacker.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace TS50 {
namespace {

struct Record {
    std::int32_t width, height;
    bool noRotate = false;
};

struct Expected {
    TRect placed;
    bool rotated;
};

struct PackCase {
    const char* label;
    std::int32_t pageW, pageH;
    std::vector<Record> records;
    int placed;
    std::vector<Expected> result;  // in the returned order; unplaced records keep their size
};

// Owns the records for the length of a test, because the lists given to PackRectangles hold raw
// pointers.
class Packer : public ::testing::Test {
protected:
    // May be called several times in one test: each record is its own heap object, so earlier
    // lists stay valid when mOwned grows.
    std::vector<TImageInfo*> Make(const std::vector<Record>& records) {
        std::vector<TImageInfo*> list;
        for (const Record& r : records) {
            mOwned.push_back(std::make_unique<TImageInfo>());
            mOwned.back()->placed = TRect(0, 0, r.width, r.height);
            mOwned.back()->noRotate = r.noRotate;
            list.push_back(mOwned.back().get());
        }
        return list;
    }

private:
    std::vector<std::unique_ptr<TImageInfo>> mOwned;
};

// As an array, all four edges can be compared and printed by one EXPECT_EQ.
std::array<std::int32_t, 4> RectEdges(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST_F(Packer, PlacesTurnsGapsAndRefuses) {
    const PackCase cases[] = {
        {"exact fit", 64, 64, {{64, 64}}, 1, {{{0, 0, 64, 64}, false}}},
        // The free area below a full-width record starts one pixel lower.
        {"rows under a wide record",
         64,
         64,
         {{64, 32}, {64, 31}},
         2,
         {{{0, 0, 64, 32}, false}, {{0, 33, 64, 64}, false}}},
        {"turned to fit", 64, 32, {{32, 64}}, 1, {{{0, 0, 64, 32}, true}}},
        {"must not turn", 64, 32, {{32, 64, true}}, 0, {{{0, 0, 32, 64}, false}}},
        {"gap between columns", 101, 50, {{50, 50}, {50, 50}}, 2, {{{0, 0, 50, 50}, false}, {{51, 0, 101, 50}, false}}},
        {"no room for the gap", 100, 50, {{50, 50}, {50, 50}}, 1, {{{0, 0, 50, 50}, false}, {{0, 0, 50, 50}, false}}},
        {"too large", 16, 16, {{17, 4}, {8, 8}}, 1, {{{0, 0, 8, 8}, false}, {{0, 0, 17, 4}, false}}},
        {"no-rotate record splits by its own sides", 64, 64, {{10, 60, true}}, 1, {{{0, 0, 10, 60}, false}}},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<TImageInfo*> list = Make(c.records);
        EXPECT_EQ(PackRectangles(TRect(0, 0, c.pageW, c.pageH), list), c.placed);
        // Stops here on a mismatch, before c.result[i] could be read past its end.
        ASSERT_EQ(list.size(), c.result.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(RectEdges(list[i]->placed), RectEdges(c.result[i].placed)) << "record " << i;
            EXPECT_EQ(list[i]->rotated, c.result[i].rotated) << "record " << i;
        }
    }
}

// CompareRectsForPacking returns true when its first argument is the smaller one, so the record
// inserted first is the last in that order.
TEST_F(Packer, LargestFirstByLongerThenShorterSide) {
    std::vector<TImageInfo*> list = Make({{40, 10}, {20, 20}, {30, 40}});
    // Keys (40, 10), (20, 20), (40, 30): inserted (40, 30), (40, 10), (20, 20).
    EXPECT_TRUE(CompareRectsForPacking(list[0], list[2]));
    EXPECT_TRUE(CompareRectsForPacking(list[1], list[0]));
    EXPECT_FALSE(CompareRectsForPacking(list[2], list[0]));
    // A record that must not turn sorts by height first.
    std::vector<TImageInfo*> fixed = Make({{40, 10, true}, {20, 20}});
    // The keys are (10, 40) and (20, 20), and 10 is below 20. If the record could turn, its key
    // would be (40, 10) and the answer false.
    EXPECT_TRUE(CompareRectsForPacking(fixed[0], fixed[1]));

    // In a page with room for only the first, the largest one is placed.
    std::vector<TImageInfo*> tight = Make({{40, 10}, {20, 20}, {30, 40}});
    EXPECT_EQ(PackRectangles(TRect(0, 0, 40, 30), tight), 1);
    EXPECT_EQ(RectEdges(tight[0]->placed), RectEdges(TRect(0, 0, 40, 30)));
    EXPECT_TRUE(tight[0]->rotated);
    EXPECT_EQ(RectEdges(tight[1]->placed), RectEdges(TRect(0, 0, 40, 10)));  // tried second
    EXPECT_EQ(RectEdges(tight[2]->placed), RectEdges(TRect(0, 0, 20, 20)));
}

TEST_F(Packer, ManyRecordsNeverOverlap) {
    std::vector<Record> records;
    // Widths run from 1 to 7 and heights from 1 to 9; every third record must not turn.
    for (int i = 0; i < 3000; ++i) records.push_back({1 + i % 7, 1 + (i * 5) % 9, i % 3 == 0});
    std::vector<TImageInfo*> list = Make(records);
    const int placed = PackRectangles(TRect(0, 0, 512, 512), list);
    // Without a minimum, the loop below would pass on an empty result.
    ASSERT_GT(placed, 1000);
    std::vector<std::uint8_t> used(512 * 512, 0);
    for (int i = 0; i < placed; ++i) {
        const TRect& r = list[static_cast<std::size_t>(i)]->placed;
        // Tested before the pixels because it keeps the index into used within the array; right
        // and bottom are exclusive, so 512 is allowed.
        ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 512 && r.bottom <= 512);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                ASSERT_EQ(used[y * 512 + x], 0) << "overlap at " << x << "," << y;
                used[y * 512 + x] = 1;
            }
    }
}

}  // namespace
}  // namespace TS50
