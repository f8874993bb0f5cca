/*
 * Drives the hint system without checking drawn pixels: each test stores a hint count, builds a
 * LevelTips that takes it over, places flyers or hints by hand, then steps Update and reads the
 * public fields, the sounds heard and the effects' activity. StoreCount has to come before
 * construction, because a live LevelTips looks at the stored count again only on a delivery or
 * when asked. A caught flyer heads for the meter, raises the count on arrival and is replaced by a
 * new one. Flyer positions are always base plus offset, and random choices come from the engine's
 * generator, which one test seeds to predict them.
 */
#include "game/scene/leveltips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/base/random.h"
#include "tests/game/scene/leveltipstest.h"

namespace game_test {
namespace {

using Brassmoor::LevelTips;
using TS50::TVec2;

const TVec2 kHome(512.0f, 400.0f);

// Entry points lie 20 pixels outside the 1024 x 768 screen, hence -20, 1044 and 788. Exact float
// comparison works because home and entry offset are whole numbers: 512 + (-532) is exactly -20.
// It holds only until the flyer first moves.
bool OnScreenEdge(const LevelTips::TipFlyer& flyer) {
    const TVec2 at(flyer.base.x + flyer.offset.x, flyer.base.y + flyer.offset.y);
    return at.x == -20.0f || at.x == 1044.0f || at.y == -20.0f || at.y == 788.0f;
}

TEST_F(LevelTipsTest, AClickCatchesAFlyerWithinTenPixelsOnly) {
    // The limit includes ten itself: (504, 392) is 6 and 8 pixels off, a distance of exactly 10,
    // and is caught, while 10.1 along either axis is not.
    const struct {
        float x, y;  // the flyer, with the click at (510, 400)
        bool caught;
    } cases[] = {{500.0f, 400.0f, true}, {504.0f, 392.0f, true}, {499.9f, 400.0f, false}, {510.0f, 410.1f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flyer at " << c.x << ", " << c.y);
        LevelTips tips(*prefs_);
        tips.AddFlyer(kHome, 250.0f);
        PlaceFlyer(tips.flyers[0], c.x, c.y);
        const int click[2] = {510, 400};
        EXPECT_EQ(tips.OnClick(click), c.caught);
        const LevelTips::TipFlyer& flyer = tips.flyers[0];
        EXPECT_EQ(flyer.caught, c.caught);
        EXPECT_EQ(Heard(), c.caught ? kClick : 0);
        if (!c.caught) continue;
        // Catching moves the base to the meter and recomputes the offset so that the sum stays
        // put. For the flyer at (500, 400) the offset becomes (-490, 370). Without that the flyer
        // would jump on the click.
        EXPECT_FLOAT_EQ(flyer.base.x, 990.0f);
        EXPECT_FLOAT_EQ(flyer.base.y, 30.0f);
        EXPECT_FLOAT_EQ(flyer.base.x + flyer.offset.x, c.x) << "caught where it was";
        EXPECT_FLOAT_EQ(flyer.base.y + flyer.offset.y, c.y);
        EXPECT_FLOAT_EQ(flyer.speed, 10.0f);
        EXPECT_FLOAT_EQ(flyer.targetRadius, 1.0f);
    }
}

TEST_F(LevelTipsTest, AFullMeterOnlySendsTheClickedFlyerElsewhereAndStillTakesTheClick) {
    StoreCount(30);
    LevelTips tips(*prefs_);
    tips.AddFlyer(kHome, 250.0f);
    PlaceFlyer(tips.flyers[0], 300.0f, 300.0f);
    const int click[2] = {300, 300};
    EXPECT_TRUE(tips.OnClick(click));
    EXPECT_FALSE(tips.flyers[0].caught);
    // A timer of 150 is past the 100 at which a flyer picks a new target, so the next Update draws
    // a fresh timer from 0 to 59. That drop below 60 is how the test sees that the flyer was sent
    // elsewhere.
    EXPECT_FLOAT_EQ(tips.flyers[0].timer, 150.0f);
    EXPECT_EQ(Heard(), 0);
    tips.Update();
    EXPECT_LT(tips.flyers[0].timer, 60.0f) << "a new wander target on the next tick";
    EXPECT_EQ(tips.count, 30);
}

// From 28 a delivery adds one; from 29 it fills the meter, sounds ready and lights the full-meter effect.
TEST_F(LevelTipsTest, ADeliveredFlyerAddsAHintAndTheThirtiethLightsTheFullMeter) {
    const struct {
        int before, after, sound;
        double fullActive;
    } cases[] = {{0, 1, kAdd, 0.0}, {28, 29, kAdd, 0.0}, {29, 30, kReady, 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.before);
        StoreCount(c.before);
        LevelTips tips(*prefs_);
        tips.AddFlyer(kHome, 250.0f);
        // This second flyer has another home and radius so that the two can be told apart: once
        // the caught one is removed it moves down to index 0, and the replacement is appended at
        // index 1.
        tips.AddFlyer(TVec2(100.0f, 100.0f), 40.0f);
        ASSERT_TRUE(CatchAndDeliver(tips));
        EXPECT_EQ(Heard(), kClick + c.sound) << "the catch and the arrival";
        EXPECT_EQ(tips.count, c.after);
        EXPECT_EQ(StoredCount(), c.after);
        EXPECT_DOUBLE_EQ(Active(*tips.helpFullFx), c.fullActive);
        ASSERT_EQ(tips.flyers.size(), 2u) << "the caught flyer is replaced";
        const LevelTips::TipFlyer& replacement = tips.flyers[1];
        EXPECT_FLOAT_EQ(replacement.home.x, kHome.x);
        EXPECT_FLOAT_EQ(replacement.home.y, kHome.y);
        EXPECT_FLOAT_EQ(replacement.radius, 250.0f);
        EXPECT_FALSE(replacement.caught);
        EXPECT_TRUE(OnScreenEdge(replacement)) << "it enters from an edge";
        EXPECT_FLOAT_EQ(tips.flyers[0].home.x, 100.0f) << "the other flyer stays";
    }
}

TEST_F(LevelTipsTest, AFlyerCaughtAt29ThatArrivesAfterTheMeterFilledAddsNothingButLightsItAgain) {
    StoreCount(29);
    LevelTips tips(*prefs_);
    tips.AddFlyer(kHome, 250.0f);
    tips.AddFlyer(kHome, 250.0f);
    // The flyers start about 114 and 1036 pixels from the meter's (990, 30), so they arrive on
    // different ticks and the near one fills the meter first.
    PlaceFlyer(tips.flyers[0], 900.0f, 100.0f);
    PlaceFlyer(tips.flyers[1], 200.0f, 700.0f);
    const int clicks[2][2] = {{900, 100}, {200, 700}};
    for (const auto& click : clicks) ASSERT_TRUE(tips.OnClick(click));
    EXPECT_EQ(Heard(), 2 * kClick);

    int sounds[2] = {};
    double lit[2] = {};
    int arrived = 0;
    for (int tick = 0; tick < 200 && arrived < 2; ++tick) {
        // An arrival shows as a drop in the number of caught flyers. The size of the list would
        // not tell, since each delivered flyer is replaced by an uncaught one.
        const auto caught = std::count_if(tips.flyers.begin(), tips.flyers.end(), [](auto& f) { return f.caught; });
        tips.Update();
        if (std::count_if(tips.flyers.begin(), tips.flyers.end(), [](auto& f) { return f.caught; }) == caught) continue;
        // Heard covers the sounds since it was last read, so reading it here keeps the two
        // arrivals apart.
        sounds[arrived] = Heard();
        lit[arrived] = Active(*tips.helpFullFx);
        // Switched off by hand, so that a second reading of 10 proves the late arrival lit the
        // effect again rather than left it on.
        tips.helpFullFx->SetActive(0.0);
        ++arrived;
    }
    ASSERT_EQ(arrived, 2);
    EXPECT_EQ(sounds[0], kReady);
    EXPECT_DOUBLE_EQ(lit[0], 10.0);
    EXPECT_EQ(sounds[1], kAdd) << "the late one";
    EXPECT_DOUBLE_EQ(lit[1], 10.0);
    EXPECT_EQ(tips.count, 30);
    EXPECT_EQ(tips.flyers.size(), 2u);
}

// Entry sides and wander choices come from the engine's one generator, so a seeded run repeats.
TEST_F(LevelTipsTest, FlyersEnterAndWanderByTheEngineGenerator) {
    LevelTips tips(*prefs_);
    bool sides[4] = {};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // These draws repeat the order in which the code under test draws: side and position along
        // the edge in AddFlyer, then timer, target x, target y and speed in the first Update. One
        // draw more, less or in another order there shifts the later values and fails the test.
        TS50::srand(seed);
        const int side = TS50::rand() % 4;
        const float r = static_cast<float>(TS50::rand() % 400 - 200);
        const float timer = static_cast<float>(TS50::rand() % 60);
        // With radius 250 a draw of 0 gives -250 and 999 gives 249.5, so targets span the radius
        // either side of home. Speeds run from 1 to just under 6.
        const float tx = static_cast<float>(TS50::rand() % 1000) * 250.0f / 500.0f - 250.0f;
        const float ty = static_cast<float>(TS50::rand() % 1000) * 250.0f / 500.0f - 250.0f;
        const float speed = static_cast<float>(TS50::rand() % 1000) / 200.0f + 1.0f;
        // Offsets from home, not screen positions, in the order left, top, right, bottom: -532 and
        // 532 across, -420 and 388 down.
        const TVec2 entries[4] = {
            {-kHome.x - 20.0f, r}, {r, -kHome.y - 20.0f}, {1044.0f - kHome.x, r}, {r, 788.0f - kHome.y}};
        sides[side] = true;

        // The same seed again, so that the flyer gets the very numbers drawn above.
        TS50::srand(seed);
        tips.flyers.clear();
        tips.AddFlyer(kHome, 250.0f);
        const LevelTips::TipFlyer& flyer = tips.flyers[0];
        EXPECT_FLOAT_EQ(flyer.offset.x, entries[side].x) << "seed " << seed;
        EXPECT_FLOAT_EQ(flyer.offset.y, entries[side].y) << "seed " << seed;
        // A new flyer starts with its timer at 100 and no speed, so its first Update picks a
        // target at once.
        EXPECT_FLOAT_EQ(flyer.timer, 100.0f);
        EXPECT_FLOAT_EQ(flyer.speed, 0.0f);

        tips.Update();
        EXPECT_FLOAT_EQ(flyer.timer, timer) << "seed " << seed;
        EXPECT_FLOAT_EQ(flyer.target.x, tx);
        EXPECT_FLOAT_EQ(flyer.target.y, ty);
        EXPECT_FLOAT_EQ(flyer.speed, speed);
        EXPECT_EQ(flyer.frame, 1);
    }
    EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3]) << "every edge is used";
}

TEST_F(LevelTipsTest, AFlyerAtNoNumberIsNotAdded) {
    LevelTips tips(*prefs_);
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        TVec2 home;
        float radius;
    } cases[] = {{{nan, 400.0f}, 250.0f}, {{512.0f, inf}, 250.0f}, {kHome, nan}, {kHome, -inf}};
    for (const auto& c : cases) tips.AddFlyer(c.home, c.radius);
    EXPECT_TRUE(tips.flyers.empty());
    EXPECT_TRUE(LogHas("not added")) << LogText();
    // Only values that are not finite are refused; a negative radius still makes a flyer.
    tips.AddFlyer(kHome, -250.0f);
    EXPECT_EQ(tips.flyers.size(), 1u);
}

TEST_F(LevelTipsTest, AWanderingFlyerReachesItsTargetAndRests) {
    LevelTips tips(*prefs_);
    tips.AddFlyer(kHome, 250.0f);
    LevelTips::TipFlyer& flyer = tips.flyers[0];
    flyer.offset = TVec2(100.0f, 0.0f);
    flyer.target = TVec2(-100.0f, 50.0f);
    flyer.speed = 4.0f;
    // A timer of 0 keeps the target set here; at its starting 100 the flyer would pick another on
    // the first tick.
    flyer.timer = 0.0f;
    int moving = 0;
    while (flyer.timer < 80.0f && moving < 160) {
        tips.Update();
        ++moving;
    }
    EXPECT_LT(moving, 160) << "it gets there before its time runs out";
    const TVec2 rested = flyer.offset;
    // The flyer stops near its target, not on it: the slack is 4 + 6.8 = 10.8 pixels at speed 4.
    EXPECT_LT(std::hypot(rested.x - flyer.target.x, rested.y - flyer.target.y), 4.0f + 4.0f * 1.7f);
    for (int tick = 0; tick < 30; ++tick) tips.Update();
    EXPECT_FLOAT_EQ(flyer.offset.x, rested.x) << "it hovers until its timer reaches 100";
    EXPECT_FLOAT_EQ(flyer.offset.y, rested.y);
}

TEST_F(LevelTipsTest, AHintIsCircledAndTheDrawnMarkerStaysInsideTheScreen) {
    const TVec2 targets[] = {{400.0f, 300.0f}, {5.0f, 5.0f}, {1020.0f, 760.0f}, {0.0f, 768.0f}};
    for (const TVec2& target : targets) {
        SCOPED_TRACE(testing::Message() << "hint at " << target.x << ", " << target.y);
        LevelTips tips(*prefs_);
        tips.ShowTip(target);
        EXPECT_TRUE(tips.showing);
        EXPECT_DOUBLE_EQ(Active(*tips.helpFx), 1.0);
        EXPECT_DOUBLE_EQ(Active(*tips.tipFx), 1.0);
        bool leftTheBox = false;
        for (int tick = 0; tick < 600; ++tick) {
            tips.Update();
            const TVec2 drawn = tips.markerPos;
            // The box is the screen less 20 pixels on each side. markerPos is held inside it,
            // while tipPos follows the true path and may leave it.
            ASSERT_TRUE(drawn.x >= 20.0f && drawn.x <= 1004.0f && drawn.y >= 20.0f && drawn.y <= 748.0f)
                << drawn.x << ", " << drawn.y << " at tick " << tick;
            EXPECT_FLOAT_EQ(Position(*tips.helpFx).x, drawn.x);
            EXPECT_FLOAT_EQ(Position(*tips.helpFx).y, drawn.y);
            const TVec2& pos = tips.tipPos;
            leftTheBox |= pos.x < 20.0f || pos.x > 1004.0f || pos.y < 20.0f || pos.y > 748.0f;
        }
        // Measured from tipPos, because the held-in marker has no even circle near an edge. Around
        // (400, 300) the circle of 80 stays in the box; around (5, 5) it reaches about -75.
        const float radius = std::hypot(tips.tipPos.x - target.x, tips.tipPos.y - target.y);
        EXPECT_NEAR(radius, 80.0f, 5.0f) << "it circles the point";
        EXPECT_EQ(leftTheBox, target.x != 400.0f) << "only a hint near the edge takes the marker past the box";

        tips.EndTip();
        EXPECT_FALSE(tips.showing);
        EXPECT_DOUBLE_EQ(Active(*tips.helpFx), 0.0);
        for (int tick = 0; tick < 200; ++tick) tips.Update();
        EXPECT_NEAR(tips.markerPos.x, 983.5f, 0.5f) << "the marker flies home";
        EXPECT_NEAR(tips.markerPos.y, 55.5f, 0.5f);
        // With the marker home again, the effect that followed it is parked off the screen.
        EXPECT_FLOAT_EQ(Position(*tips.helpFx).x, -100.0f);
    }
}

// A stored count past the meter (a hand-edited or damaged preferences file) or below it is taken as the nearest
// end, so the meter never grows past its picture. Below full the fill rises to three quarters of the picture, so
// that one hint short is told from full.
TEST_F(LevelTipsTest, TheStoredCountIsKeptWithinTheMeter) {
    // Below full the rows are 189 * (count + 2) / 124, rounded down: 3 for 0, 25 for 15 and 47 for
    // 29. Full is a case of its own, as the same formula would give only 48 for 30 instead of 63.
    const struct {
        int stored, count;
        std::uint32_t rows;
    } cases[] = {{0, 0, 63 * 3 * 2 / 124}, {15, 15, 63 * 3 * 17 / 124}, {29, 29, 63 * 3 * 31 / 124}, {30, 30, 63},
                 {1000, 30, 63},           {-5, 0, 63 * 3 * 2 / 124}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        StoreCount(c.stored);
        LevelTips tips(*prefs_);
        EXPECT_EQ(tips.count, c.count);
        EXPECT_EQ(StoredCount(), c.count);
        ASSERT_TRUE(tips.meterTexture);
        EXPECT_TRUE(tips.meterTexture->IsRenderTarget());
        EXPECT_EQ(tips.meterTexture->GetWidth(), kTipWidth);
        EXPECT_EQ(tips.meterTexture->GetHeight(), c.rows);
    }
}

// Two hint systems of one player (the scene sliding out and the one sliding in, a peep view's scene and the scene
// under it): a delivery adds to what is stored, and the other takes the stored count, meter and all, when asked.
TEST_F(LevelTipsTest, ADeliveryAddsToTheStoredCountWhichAnotherHintSystemReadsWhenAsked) {
    StoreCount(10);
    LevelTips first(*prefs_);
    LevelTips second(*prefs_);
    first.AddFlyer(kHome, 250.0f);
    second.AddFlyer(kHome, 250.0f);
    ASSERT_TRUE(CatchAndDeliver(second));
    EXPECT_EQ(StoredCount(), 11);
    // The first system still holds 10 here. Adding to its own count would store 11 and lose the
    // other's delivery; adding to the stored 11 gives 12.
    ASSERT_TRUE(CatchAndDeliver(first));
    EXPECT_EQ(first.count, 12);
    EXPECT_EQ(StoredCount(), 12);
    EXPECT_EQ(second.count, 11);
    second.ReadStoredCount();
    EXPECT_EQ(second.count, 12);
    ASSERT_TRUE(second.meterTexture);
    // For 12 hints this is 189 * 14 / 124, so 21 rows: the meter was rebuilt along with the count.
    EXPECT_EQ(second.meterTexture->GetHeight(), kTipHeight * 3 * 14 / 124);
}

TEST_F(LevelTipsTest, MissingPicturesLeaveTheMeterUndrawnWithALogLine) {
    LevelTips tips(*prefs_);
    EXPECT_TRUE(tips.tipTexture);
    EXPECT_FALSE(tips.glassTexture);
    EXPECT_TRUE(LogHas("qen/tipglass")) << LogText();
    tips.tipTexture.reset();
    tips.RefreshMeter();
    EXPECT_FALSE(tips.meterTexture);
    // Nothing is compared here; drawing just has to get through with the meter and glass textures
    // null.
    Frame([&] { tips.Draw(); });
}

}  // namespace
}  // namespace game_test
