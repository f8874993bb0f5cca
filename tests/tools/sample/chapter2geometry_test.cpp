#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/sample/samplegeometrytest.h"

namespace sample_test {
namespace {

// The geometry that chapter 2's puzzles fix, as the generated folders hold it.
class Chapter2GeometryTest : public SampleGeometryTest {};

// Both discs turn about one centre, the hub; the inner places lie on the inner disc, the middle ones on the middle
// disc but off the inner one (a click there would turn the wrong disc), the outer ones off both, and every place
// on the screen. The puzzle draws the discs and balls itself, so they are hidden.
TEST_F(Chapter2GeometryTest, TheBallRingsPlacesLieOnTheirDiscs) {
    const PictureRecord& small = P("levels/23circle/csmall");
    const PictureRecord& big = P("levels/23circle/cbig");
    EXPECT_EQ(Cx(small), Cx(big));
    EXPECT_EQ(Cy(small), Cy(big));
    EXPECT_EQ(Cx(P("levels/23circle/but")), Cx(small));
    const double radius[3] = {325, 223, 117};
    const double half = P("levels/23circle/red").w / 2.0;
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 8; ++s) {
            const double a = s * 0.7853982 + 0.3926991;
            const double x = Cx(small) + radius[r] * std::cos(a), y = Cy(small) + radius[r] * std::sin(a);
            EXPECT_EQ(Inside(x, y, small), r == 2) << r << s;
            EXPECT_EQ(Inside(x, y, big), r >= 1) << r << s;
            EXPECT_TRUE(x - half >= 16 && x + half <= 1008 && y - half >= 16 && y + half <= 752) << r << s;
        }
    for (const char* name : {"csmall", "cbig", "but", "green", "blue", "red"})
        EXPECT_EQ(P(std::string("levels/23circle/") + name).state, "hidden") << name;
}

// The boards' pictures hold at least their tiles, and the board lies inside its frame's opening: the small frame's
// (128-895, 100-627) for "24photo", and under the screen's opening for "32photo".
TEST_F(Chapter2GeometryTest, TheSlidingPicturesHoldTheirTilesInsideTheirFrames) {
    const PictureRecord& pic = P("levels/24photo/pic");
    EXPECT_GE(pic.w, 6 * 90);
    EXPECT_GE(pic.h, 4 * 90);
    EXPECT_GE(pic.x, 128);
    EXPECT_LE(pic.x + 6 * 90, 896);
    EXPECT_GE(pic.y, 100);
    EXPECT_LE(pic.y + 4 * 90, 628);
    EXPECT_EQ(pic.state, "hidden");

    const PictureRecord& pic2 = P("levels/32photo/pic");
    const PictureRecord& screen = P("levels/32photo/screen");
    EXPECT_GE(pic2.w, 6 * 60);
    EXPECT_GE(pic2.h, 5 * 60);
    EXPECT_LE(screen.x + 16, pic2.x) << "the screen's border stays clear of the tiles";
    EXPECT_LE(screen.y + 16, pic2.y);
    EXPECT_GE(screen.x + screen.w - 16, pic2.x + 6 * 60);
    EXPECT_GE(screen.y + screen.h - 16, pic2.y + 5 * 60);
    EXPECT_EQ(P("levels/32photo/hover").w, 60);
    EXPECT_EQ(P("levels/32photo/picfinal").state, "hidden");
    int lamps = 0;
    for (const Named& anim : index_.anims) lamps += anim.first == "levels/32photo" && anim.second == "lamp";
    EXPECT_EQ(lamps, 1);
}

// The cards are the pictures beginning with 'n'; each has its sector and highlight; the clue cards have no partner,
// every other card exactly one, so the table always comes down to the clue.
TEST_F(Chapter2GeometryTest, TheCardPairsComeDownToTheClue) {
    std::vector<std::string> cards;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/22pair"))
        if (LeafOf(p.name)[0] == 'n') cards.push_back(LeafOf(p.name));
    EXPECT_EQ(cards.size(), 11u);
    for (const std::string& card : cards) {
        int partners = 0;
        for (const std::string& other : cards)
            partners += other != card && other[other.size() - 2] == card[card.size() - 2];
        const bool clue = card == "n1a" || card == "n3a" || card == "n7a";
        EXPECT_EQ(partners, clue ? 0 : 1) << card;
        EXPECT_EQ(sectors_.count("levels/22pair/_" + card), 1u) << card;
        EXPECT_TRUE(sectors_["levels/22pair/_" + card].enabled) << card;
        EXPECT_EQ(P("levels/22pair/s" + card).state, "hidden") << card;
    }
}

// The rows of units stand on their vessels' pictures, clear of the words on them, each unit apart from the next
// (15 pixels on) so that they can be counted, with the number a vessel holds left of its row; the buttons stand
// apart, clear of the big frame's close button.
TEST_F(Chapter2GeometryTest, ThePouringVesselsHoldTheirRowsOfUnits) {
    const PictureRecord& unit = P("levels/41box/c01");
    const double points[3][2] = {{200, 465}, {750, 465}, {550, 635}};
    const int capacity[3] = {10, 7, 3};
    EXPECT_LT(unit.w, 15) << "units side by side stand apart";
    const PictureRecord& number = P("levels/41box/amount10");
    for (int k = 0; k < 3; ++k) {
        const PictureRecord& vessel = P("levels/41box/vessel" + std::to_string(k + 1));
        for (const int i : {0, capacity[k] - 1}) {
            const double x = points[k][0] - (unit.w - 30.0 * i) / 2.0, y = points[k][1] - unit.h / 2.0;
            EXPECT_TRUE(x - unit.w / 2.0 >= vessel.x && x + unit.w / 2.0 <= vessel.x + vessel.w)
                << "vessel " << k + 1 << " unit " << i << " over its vessel";
            const double bottom = y + unit.h / 2.0;
            EXPECT_TRUE(bottom <= vessel.y && vessel.y - bottom <= 12)
                << "vessel " << k + 1 << " unit " << i << " stands on its vessel, off its words";
        }
        const double firstLeft = points[k][0] - unit.w;
        EXPECT_LT(points[k][0] - 40.0 + number.w / 2.0, firstLeft) << "vessel " << k + 1 << "'s number left of its row";
    }
    const char* const buttons[] = {"b12", "b21", "b13", "b31", "b32", "b23"};
    for (const char* a : buttons) {
        const PictureRecord& pa = P(std::string("levels/41box/") + a);
        EXPECT_TRUE(pa.x + pa.w < 900 || pa.y > 68) << a << " clear of the close button";
        for (const char* b : buttons) {
            const PictureRecord& pb = P(std::string("levels/41box/") + b);
            const bool overlap = pa.x < pb.x + pb.w && pb.x < pa.x + pa.w && pa.y < pb.y + pb.h && pb.y < pa.y + pa.h;
            EXPECT_EQ(overlap, a == b) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace sample_test
