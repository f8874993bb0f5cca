#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "tests/tools/sample/samplegeometrytest.h"

namespace sample_test {
namespace {

// The geometry that the code locks, the lamp square and the train picture fix, as the generated folders hold it.
class PuzzleGeometryTest : public SampleGeometryTest {};

// Each wheel's sector is its digit window: the digits' rectangle at the wheel's column ("inum1", "bg2", "bg3"),
// and every digit shares that rectangle so that a rolling digit comes to rest in the window.
TEST_F(PuzzleGeometryTest, TheBoxLockWheelsRollInTheirSectors) {
    const PictureRecord& digit = P("levels/11code/inum1");
    for (int d = 0; d < 10; ++d) {
        const PictureRecord& other = P("levels/11code/inum" + std::to_string(d));
        EXPECT_EQ(std::make_tuple(other.x, other.y, other.w, other.h),
                  std::make_tuple(digit.x, digit.y, digit.w, digit.h));
    }
    const char* const columns[] = {"inum1", "bg2", "bg3"};
    for (int wheel = 0; wheel < 3; ++wheel) {
        const PictureRecord& column = P(std::string("levels/11code/") + columns[wheel]);
        const SectorRecord& sector = sectors_["levels/11code/_num" + std::to_string(wheel + 1)];
        EXPECT_EQ(sector.x + sector.w / 2.0, Cx(column)) << wheel;
        EXPECT_EQ(std::make_tuple(sector.y, sector.w, sector.h), std::make_tuple(digit.y, digit.w, digit.h)) << wheel;
        EXPECT_TRUE(sector.enabled);
    }
    EXPECT_EQ(P("levels/11code/but").state, "shown");
}

TEST_F(PuzzleGeometryTest, TheKnobLockDigitsStandAtTheirFixedPlacesAndTheKnobsApart) {
    const int places[] = {315, 440, 560, 685};
    for (int i = 1; i <= 4; ++i) {
        const PictureRecord& window = P("levels/34code/win" + std::to_string(i));
        EXPECT_EQ(Cx(window), places[i - 1]);
        EXPECT_EQ(Cy(window), 260);
        for (int j = i + 1; j <= 4; ++j)
            EXPECT_FALSE(Overlap(P("levels/34code/b0" + std::to_string(i)), P("levels/34code/b0" + std::to_string(j))));
    }
    EXPECT_EQ(Cx(P("levels/34code/n1")), 315);
    EXPECT_EQ(Cy(P("levels/34code/n1")), 260);
}

TEST_F(PuzzleGeometryTest, TheLeverLockSmallLeversLieOverTheirBigOnesAndNoneOverTheStick) {
    EXPECT_TRUE(Overlap(P("levels/53code/smalll"), P("levels/53code/bigl")));
    EXPECT_TRUE(Overlap(P("levels/53code/smallr"), P("levels/53code/bigr")));
    for (const char* lever : {"bigl", "smalll", "bigr", "smallr"})
        EXPECT_FALSE(Overlap(P(std::string("levels/53code/") + lever), P("levels/53code/stick"))) << lever;
}

// "nred" is lamp (0, 0), "nblue" one cell right of it, and each block mark is centred on its block.
TEST_F(PuzzleGeometryTest, TheLampSquareCellAndBlockMarksFitTheLamps) {
    const PictureRecord& red = P("levels/11lamp/nred");
    const double cell = Cx(P("levels/11lamp/nblue")) - Cx(red);
    EXPECT_GT(cell, red.w) << "lamps stand apart";
    EXPECT_EQ(Cy(P("levels/11lamp/nblue")), Cy(red));
    for (const char* mark : {"hover", "sel"}) {
        for (int b = 0; b < 4; ++b) {
            const PictureRecord& m =
                P(std::string("levels/11lamp/") + mark + std::to_string(b % 2) + std::to_string(b / 2));
            EXPECT_EQ(Cx(m), Cx(red) + cell * (b % 2 + 0.5)) << m.name;
            EXPECT_EQ(Cy(m), Cy(red) + cell * (b / 2 + 0.5)) << m.name;
        }
    }
}

// Pieces are counted by the 'i' pictures; each has its loose picture, and no loose piece covers the counter.
TEST_F(PuzzleGeometryTest, TheTrainPiecesAreCountedByTheirPlacesAndLeaveTheCounterFree) {
    int places = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/11train"))
        places += LeafOf(p.name)[0] == 'i';
    EXPECT_EQ(places, 6);
    PictureRecord counter;
    counter.x = 830;
    counter.y = 270;
    counter.w = 130;
    counter.h = 70;
    for (int i = 0; i < places; ++i) {
        const PictureRecord& loose = P("levels/11train/p" + std::to_string(i) + "a");
        EXPECT_FALSE(Overlap(loose, counter)) << loose.name;
        EXPECT_FALSE(Overlap(loose, P("levels/11train/i" + std::to_string(i)))) << "lies away from its place";
    }
}

// Every part of the two-wheel map stands on a cell of the 75-pixel grid round a wheel's centre, the centres left
// free; the first three fill the column both wheels share, inside the middle zone.
TEST_F(PuzzleGeometryTest, TheMapPartsFillTheGridsRoundBothWheels) {
    std::map<std::pair<double, double>, int> cells;
    for (int i = 1; i <= 13; ++i) {
        const PictureRecord& part = P("levels/34rot/p" + std::to_string(i));
        const double x = Cx(part), y = Cy(part);
        const bool onRight = x >= 515 && x <= 665, onLeft = x >= 365 && x <= 515;
        EXPECT_TRUE(onRight || onLeft) << part.name;
        EXPECT_EQ(static_cast<int>(2 * (x - 365)) % 150, 0) << part.name;
        EXPECT_EQ(static_cast<int>(2 * (y - 238.5)) % 150, 0) << part.name;
        EXPECT_TRUE(y >= 238.5 && y <= 388.5) << part.name;
        EXPECT_FALSE(y == 313.5 && (x == 590 || x == 440)) << part.name << " stands on a wheel's centre";
        EXPECT_EQ(x > 450 && x < 580, i <= 3) << part.name;
        EXPECT_LT(part.w, 75);
        EXPECT_LT(part.h, 75);
        ++cells[{x, y}];
    }
    EXPECT_EQ(cells.size(), 13u);
}

// The panel draws the shutters from the first lit face's truncated centre plus half its width, one pitch apart
// (the truncated distance to the second face plus one), so each shutter covers its face to within a pixel.
TEST_F(PuzzleGeometryTest, TheIndicatorShuttersFallOnTheirFaces) {
    const PictureRecord& first = P("levels/22ads/s01");
    const int base = static_cast<int>(Cx(first)) + first.w / 2;
    const int pitch = static_cast<int>(static_cast<int>(Cx(P("levels/22ads/s02"))) - Cx(first)) + 1;
    for (int i = 0; i < 7; ++i) {
        const PictureRecord& face = P("levels/22ads/s0" + std::to_string(i + 1));
        const PictureRecord& shutter = P("levels/22ads/a0" + std::to_string(i + 1));
        EXPECT_EQ(std::make_tuple(shutter.x, shutter.y, shutter.w, shutter.h),
                  std::make_tuple(face.x, face.y, face.w, face.h));
        EXPECT_NEAR(base + i * pitch - face.w / 2.0, Cx(face), 1.0) << face.name;
    }
}

// The goal frame marks where the table snaps on column 1, row 2, and the table opens on column 2, row 1.
TEST_F(PuzzleGeometryTest, TheTableOpensOnItsStartCellAndTheGoalFrameMarksItsGoal) {
    const PictureRecord& table = P("levels/34table/table");
    const auto snapped = [&](int column, int row) {
        return std::make_pair(306 + 50 * column + table.w / 2 - 2, 124 + 50 * row + table.h / 2 - 7);
    };
    EXPECT_EQ(std::make_pair(static_cast<int>(Cx(table)), static_cast<int>(Cy(table))), snapped(2, 1));
    const PictureRecord& goal = P("levels/34table/goal");
    EXPECT_EQ(std::make_pair(static_cast<int>(Cx(goal)), static_cast<int>(Cy(goal))), snapped(1, 2));
    EXPECT_EQ(std::make_pair(goal.w, goal.h), std::make_pair(table.w, table.h));
}

// The rings at rest touch in a chain below the big one: the pivot lies the small and middle radii below it.
TEST_F(PuzzleGeometryTest, TheGearedRingsTouchInAChainAtRest) {
    const PictureRecord& big = P("levels/34astro/rolb");
    const PictureRecord& middle = P("levels/34astro/rolm");
    const PictureRecord& small = P("levels/34astro/rols");
    const double rb = big.h / 2.0, rm = middle.h / 2.0, rs = small.h / 2.0;
    const double pivot = Cy(big) + rs + rm;
    EXPECT_EQ(Cx(middle), Cx(big));
    EXPECT_EQ(Cx(small), Cx(big));
    EXPECT_EQ(Cy(middle), pivot + rb - rs);
    EXPECT_EQ(Cy(small), pivot + rm + rb);
    EXPECT_EQ(Cx(P("levels/34astro/roll")), Cx(big));
    EXPECT_EQ(Cy(P("levels/34astro/roll")), pivot);
}

}  // namespace
}  // namespace sample_test
