/*
 * Checks how an AniLayer reads its key tracks at a time t, and how the smoothing functions add
 * keys to a track. The evaluation tests fill a layer's tracks by hand, call the Eval methods and
 * compare with values worked out from the keys. Float and vector tracks are passed in together
 * with the default to use before the first key, while EvalImage and EvalColor take just the time.
 * The smoothing tests change a std::map in place and then compare times as well as values.
 */
#include "game/scene/ani/anilayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace {

using Brassmoor::AniLayer;
using TS50::TColor;
using TS50::TString;
using TS50::TVec2;

const TVec2 kOrigin(0.0f, 0.0f);

// EXPECT_FLOAT_EQ allows a few units in the last place, which interpolated values need. The time
// goes into the message because callers run through tables of times, and a bare mismatch would not
// tell which one failed.
void ExpectVec2(const TVec2& actual, const TVec2& expected, int t) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << "t = " << t;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << "t = " << t;
}

void ExpectColor(const TColor& actual, const TColor& expected, int t) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << "t = " << t;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << "t = " << t;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << "t = " << t;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << "t = " << t;
}

TEST(AniLayerEval, PositionIsLinearBetweenKeysAndHeldAfterTheLast) {
    AniLayer layer;
    layer.posKeys = {{0, {0, 0}}, {1000, {100, 0}}, {2000, {100, 100}}};
    layer.length = 2000;
    const std::pair<int, TVec2> cases[] = {
        {-1, {0, 0}},      {0, {0, 0}},          {250, {25, 0}},     {500, {50, 0}},     {1000, {100, 0}},
        {1500, {100, 50}}, {1999, {100, 99.9f}}, {2000, {100, 100}}, {5000, {100, 100}}, {INT_MAX, {100, 100}},
    };
    for (const auto& [t, value] : cases) ExpectVec2(layer.EvalVec2Keys(t, layer.posKeys, kOrigin), value, t);
}

// At 125 the rotation is 90 + 90 * 25 / 100 = 112.5. The scale has a single key, so it jumps from
// the default (1, 1) to (2, 4) at 100. The caller chooses the default: 0 for rotation, 1 for
// scale.
TEST(AniLayerEval, RotationAndScaleUseTheirOwnTracksAndDefaults) {
    AniLayer layer;
    layer.rotKeys = {{100, 90.0f}, {200, 180.0f}};
    layer.scaleKeys = {{100, {2, 4}}};
    const struct {
        int t;
        float rotation;
        TVec2 scale;
    } cases[] = {{0, 0.0f, {1, 1}}, {100, 90.0f, {2, 4}}, {125, 112.5f, {2, 4}}, {300, 180.0f, {2, 4}}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(layer.EvalFloatKeys(c.t, layer.rotKeys, 0.0f), c.rotation) << c.t;
        ExpectVec2(layer.EvalVec2Keys(c.t, layer.scaleKeys, TVec2(1, 1)), c.scale, c.t);
    }
}

// A picture holds until the time of the next key: 99 still reads "a" and 100 reads "b". The name
// "none" is both an ordinary key value, here from 200 on, and the answer before the first key.
TEST(AniLayerEval, PicturesStepAndTheLastPictureStays) {
    AniLayer layer;
    layer.imageKeys = {{0, "a"}, {100, "b"}, {200, "none"}, {300, "c"}};
    const std::pair<int, const char*> cases[] = {{-1, "none"}, {0, "a"},      {99, "a"},  {100, "b"},
                                                 {199, "b"},   {250, "none"}, {300, "c"}, {9999, "c"}};
    for (const auto& [t, picture] : cases) EXPECT_EQ(layer.EvalImage(t), TString(picture)) << t;
}

TEST(AniLayerEval, ColourIsWhiteBeforeTheFirstKeyAndLinearBetweenKeys) {
    AniLayer layer;
    layer.colourKeys = {{0, {0, 0, 0, 0}}, {100, {1, 0.5f, 1, 1}}};
    const std::pair<int, TColor> cases[] = {
        {-10, {1, 1, 1, 1}},    {0, {0, 0, 0, 0}},      {50, {0.5f, 0.25f, 0.5f, 0.5f}},
        {100, {1, 0.5f, 1, 1}}, {400, {1, 0.5f, 1, 1}},
    };
    // Alpha is interpolated like the other channels, so halfway between the keys all four are half
    // of the second key's values.
    for (const auto& [t, colour] : cases) ExpectColor(layer.EvalColor(t), colour, t);
}

// One key: the default before it, the key's value from its time on, for every kind of track.
TEST(AniLayerEval, AnOnlyKeyHoldsFromItsTimeOn) {
    AniLayer layer;
    layer.imageKeys = {{500, "door"}};
    layer.rotKeys = {{500, 30.0f}};
    layer.posKeys = {{500, {7, 8}}};
    layer.colourKeys = {{500, {0.5f, 0.5f, 0.5f, 0.25f}}};
    layer.length = 500;
    // 499 and 500 lie on either side of the key, so a comparison that is off by one shows up.
    for (int t : {0, 499}) {
        EXPECT_EQ(layer.EvalImage(t), TString("none"));
        EXPECT_FLOAT_EQ(layer.EvalFloatKeys(t, layer.rotKeys, 0.0f), 0.0f);
        ExpectVec2(layer.EvalVec2Keys(t, layer.posKeys, kOrigin), kOrigin, t);
        ExpectColor(layer.EvalColor(t), {1, 1, 1, 1}, t);
    }
    for (int t : {500, 501, 100000}) {
        EXPECT_EQ(layer.EvalImage(t), TString("door"));
        EXPECT_FLOAT_EQ(layer.EvalFloatKeys(t, layer.rotKeys, 0.0f), 30.0f);
        ExpectVec2(layer.EvalVec2Keys(t, layer.posKeys, kOrigin), TVec2(7, 8), t);
        ExpectColor(layer.EvalColor(t), {0.5f, 0.5f, 0.5f, 0.25f}, t);
    }
}

TEST(AniLayerEval, EmptyTracksGiveTheirDefaults) {
    const AniLayer layer;
    for (int t : {-5, 0, 1000}) {
        EXPECT_EQ(layer.EvalImage(t), TString("none"));
        EXPECT_FLOAT_EQ(layer.EvalFloatKeys(t, layer.rotKeys, 0.0f), 0.0f);
        ExpectVec2(layer.EvalVec2Keys(t, layer.posKeys, kOrigin), kOrigin, t);
        ExpectVec2(layer.EvalVec2Keys(t, layer.scaleKeys, TVec2(1, 1)), TVec2(1, 1), t);
        ExpectColor(layer.EvalColor(t), {1, 1, 1, 1}, t);
    }
}

// 1999 % 1000 is 999, which gives 99.9, while 1000 wraps to 0. The value 100 of the key at the
// length itself is therefore approached but not reached while looping.
TEST(AniLayerEval, ALoopingLayerReadsTimesModuloItsLength) {
    AniLayer layer;
    layer.loop = true;
    layer.length = 1000;
    layer.rotKeys = {{0, 0.0f}, {1000, 100.0f}};
    const std::pair<int, float> cases[] = {
        {0, 0.0f},     {500, 50.0f},  {999, 99.9f}, {1000, 0.0f},
        {1999, 99.9f}, {2500, 50.0f}, {-1, 0.0f},  // stays negative after the remainder, so it reads the default
    };
    for (const auto& [t, rotation] : cases) EXPECT_FLOAT_EQ(layer.EvalFloatKeys(t, layer.rotKeys, 0.0f), rotation) << t;
    // The default is -1 here because the first key's value is 0 as well; a different default shows
    // which of the two was read.
    EXPECT_FLOAT_EQ(layer.EvalFloatKeys(-500, layer.rotKeys, -1.0f), -1.0f);

    layer.loop = false;
    EXPECT_FLOAT_EQ(layer.EvalFloatKeys(1999, layer.rotKeys, 0.0f), 100.0f);
    layer.loop = true;
    layer.length = 0;  // every time reads as 0
    EXPECT_FLOAT_EQ(layer.EvalFloatKeys(1999, layer.rotKeys, 0.0f), 0.0f);
}

// A new key between b and c, with outer neighbours a and d, is (9b + 9c - a - d) / 16, for times
// and values alike. Between 0 and 1000 the time is (9000 - 2000) / 16 = 437.5, cut to 437, and y
// is -100 / 16 = -6.25.
TEST(KeySmoothing, APassAddsOneKeyBetweenEveryTwoNeighbours) {
    std::map<int, TVec2> positions = {{0, {0, 0}}, {1000, {100, 0}}, {2000, {100, 100}}};
    Brassmoor::SmoothVec2Keys(positions);
    const std::vector<std::pair<int, TVec2>> expected = {
        {0, {0, 0}}, {437, {50, -6.25f}}, {1000, {100, 0}}, {1562, {106.25f, 50}}, {2000, {100, 100}}};
    ASSERT_EQ(positions.size(), expected.size());
    auto key = positions.begin();
    for (const auto& [t, value] : expected) {
        EXPECT_EQ(key->first, t);
        ExpectVec2(key->second, value, t);
        ++key;
    }

    // Four keys: the end keys stand in for the missing outer neighbours; times truncate.
    std::map<int, float> rotations = {{0, 0.0f}, {100, 10.0f}, {200, 20.0f}, {300, 30.0f}};
    Brassmoor::SmoothFloatKeys(rotations);
    const std::map<int, float> smoothed = {{0, 0.0f},    {43, 4.375f},   {100, 10.0f}, {150, 15.0f},
                                           {200, 20.0f}, {256, 25.625f}, {300, 30.0f}};
    EXPECT_EQ(rotations, smoothed);
}

TEST(KeySmoothing, NewKeysAtAnOldTimeReplaceItsValueAndTimesTruncateTowardZero) {
    // The first new key falls at 7 / 16, cut to 0, and the second at 25 / 16, cut to 1, so both
    // overwrite old keys. The second value is 9 * 16 / 16 = 9 only if the old value 0 at time 0 is
    // used, not the 9 just computed.
    std::map<int, float> dense = {{0, 0.0f}, {1, 16.0f}, {2, 0.0f}};
    Brassmoor::SmoothFloatKeys(dense);
    EXPECT_EQ(dense, (std::map<int, float>{{0, 9.0f}, {1, 9.0f}, {2, 0.0f}}));

    // (9 * 0 + 9 * 1 - 0 - 100) / 16 = -5.69, which truncates to -5.
    std::map<int, float> uneven = {{0, 0.0f}, {1, 0.0f}, {100, 0.0f}};
    Brassmoor::SmoothFloatKeys(uneven);
    EXPECT_EQ(uneven.begin()->first, -5);
}

TEST(KeySmoothing, TracksOfTwoKeysOrFewerAreLeftAlone) {
    for (const std::map<int, float>& track :
         {std::map<int, float>{}, std::map<int, float>{{5, 1.0f}}, std::map<int, float>{{0, 1.0f}, {10, 2.0f}}}) {
        std::map<int, float> copy = track;
        Brassmoor::SmoothFloatKeys(copy);
        EXPECT_EQ(copy, track);
    }
}

// Key times near the ends of the int range once overflowed in the time arithmetic; they are now worked out wide
// and a new key beyond the range lands on its edge.
TEST(KeySmoothing, KeyTimesFarApartNeitherOverflowNorWrap) {
    AniLayer layer;
    // The two times are symmetric about 0, so 0 reads the midpoint 50. Their distance does not fit
    // in an int.
    layer.rotKeys = {{INT_MIN + 1, 0.0f}, {INT_MAX, 100.0f}};
    EXPECT_NEAR(layer.EvalFloatKeys(0, layer.rotKeys, -1.0f), 50.0f, 1e-3f);

    // The first new time is (18000000000 - 2100000000) / 16 = 993750000. The second would be
    // 34800000000 / 16 = 2175000000, above INT_MAX, so it becomes INT_MAX and sorts after the old
    // last key.
    std::map<int, float> far = {{0, 0.0f}, {2000000000, 16.0f}, {2100000000, 32.0f}};
    Brassmoor::SmoothFloatKeys(far);
    const std::vector<int> times = {0, 993750000, 2000000000, 2100000000, INT_MAX};
    std::vector<int> actual;
    for (const auto& key : far) actual.push_back(key.first);
    EXPECT_EQ(actual, times);
}

}  // namespace
