#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/tools/sample/samplegeometrytest.h"

namespace sample_test {
namespace {

// The geometry that the chapter-four puzzles fix, as the generated folders hold it.
class Chapter4GeometryTest : public SampleGeometryTest {
protected:
    std::vector<PictureRecord> Family(const std::string& dir, char letter) const {
        std::vector<PictureRecord> family;
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, dir))
            if (LeafOf(p.name)[0] == letter) family.push_back(p);
        return family;
    }
    static PictureRecord Rect(int x, int y, int w, int h) {
        PictureRecord r;
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        return r;
    }
};

// Ten weights lie apart on the ground below the pans' limit (y 575), each tall enough (64 pixels) to stand above
// the limit on a pan sunk by its whole load; the pans' surface is y 570 within their drop ranges.
TEST_F(Chapter4GeometryTest, TheBalanceWeightsLieOnTheGroundAndStandOnTheirPans) {
    const std::vector<PictureRecord> weights = Family("levels/41wt", 'c');
    ASSERT_EQ(weights.size(), 10u);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const PictureRecord& w = weights[i];
        EXPECT_EQ(w.state, "hidden") << w.name;
        EXPECT_GE(w.h, 64) << w.name;
        EXPECT_GT(Cy(w), 575.0) << w.name;
        EXPECT_LE(w.y + w.h, 752) << w.name << " inside the frame";
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(w, weights[j])) << w.name << " " << weights[j].name;
    }
    const PictureRecord& left = P("levels/41wt/bgl");
    const PictureRecord& right = P("levels/41wt/bgr");
    EXPECT_EQ(left.y, 570);
    EXPECT_EQ(right.y, 570);
    EXPECT_TRUE(left.x >= 50 && left.x + left.w <= 430) << "the left pan spans its drop range";
    EXPECT_TRUE(right.x >= 630 && right.x + right.w <= 950) << "the right pan spans its drop range";
    EXPECT_EQ(P("levels/41wt/arr").state, "hidden");
}

// The four places stand apart from each other and from the centre (their average), inside the small frame.
TEST_F(Chapter4GeometryTest, TheSlidePlacesStandApartInsideTheSmallFrame) {
    std::vector<PictureRecord> places;
    double sumX = 0, sumY = 0;
    for (int i = 0; i < 4; ++i) {
        places.push_back(P("levels/42romb/s0" + std::to_string(i)));
        sumX += Cx(places.back());
        sumY += Cy(places.back());
        EXPECT_EQ(places.back().state, "shown");
    }
    PictureRecord centre = places[0];
    centre.x = static_cast<int>(sumX / 4 - centre.w / 2.0);
    centre.y = static_cast<int>(sumY / 4 - centre.h / 2.0);
    places.push_back(centre);
    const PictureRecord frame = Rect(112 + 16, 84 + 16, 800 - 32, 560 - 32);
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(places[i].x >= frame.x && places[i].y >= frame.y &&
                    places[i].x + places[i].w <= frame.x + frame.w && places[i].y + places[i].h <= frame.y + frame.h)
            << "place " << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(places[i], places[j])) << i << " " << j;
    }
}

// Ten pieces of whole 60-pixel cells, each over its shadow, lie in the tray apart from each other, off the board
// and clear of the close button.
TEST_F(Chapter4GeometryTest, TheShapeBoardPiecesLieInTheTrayOverTheirShadows) {
    const std::vector<PictureRecord> pieces = Family("levels/44pento", 'i');
    const std::vector<PictureRecord> shadows = Family("levels/44pento", 's');
    ASSERT_EQ(pieces.size(), 10u);
    ASSERT_EQ(shadows.size(), pieces.size());
    const PictureRecord board = Rect(270, 160, 480, 360);
    const PictureRecord button = Rect(900, 20, 48, 48);
    int squares = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PictureRecord& p = pieces[i];
        EXPECT_EQ(p.state, "hidden") << p.name;
        EXPECT_EQ(shadows[i].state, "shown") << shadows[i].name;
        EXPECT_EQ(std::vector<int>({p.x, p.y, p.w, p.h}),
                  std::vector<int>({shadows[i].x, shadows[i].y, shadows[i].w, shadows[i].h}))
            << p.name;
        EXPECT_EQ(p.w % 60, 0) << p.name;
        EXPECT_EQ(p.h % 60, 0) << p.name;
        squares += p.w / 60 * (p.h / 60);
        EXPECT_FALSE(Overlap(p, board)) << p.name;
        EXPECT_FALSE(Overlap(p, button)) << p.name;
        EXPECT_TRUE(p.x >= 16 && p.y >= 16 && p.x + p.w <= 1008 && p.y + p.h <= 752) << p.name;
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(p, pieces[j])) << p.name << " " << pieces[j].name;
    }
    EXPECT_GE(squares, 48) << "the pieces' rectangles hold at least the board's cells";
    EXPECT_EQ(std::vector<int>({P("levels/44pento/board").x, P("levels/44pento/board").y}),
              std::vector<int>({270, 160}));
}

// The endpoint overlay covers the 13 x 13 grid of 50-pixel cells from (175, 80); the link pictures are hidden.
TEST_F(Chapter4GeometryTest, TheLinkBoardOverlayCoversTheGrid) {
    const PictureRecord& points = P("levels/43path/points");
    EXPECT_EQ(std::vector<int>({points.x, points.y, points.w, points.h}), std::vector<int>({175, 80, 650, 650}));
    EXPECT_EQ(points.state, "hidden");
    EXPECT_EQ(P("levels/43path/link01").state, "hidden");
    EXPECT_EQ(P("levels/43path/link02").state, "hidden");
}

}  // namespace
}  // namespace sample_test
