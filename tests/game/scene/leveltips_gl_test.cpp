#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/scene/leveltips.h"
#include "tests/game/scene/leveltipstest.h"
#include "tests/support/rgbnear.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

using Brassmoor::LevelTips;
using TS50::testing::RgbNear;

constexpr std::uint32_t kBackground = 0xFF000000u, kMarker = 0xFFFF00FFu, kGlass = 0xFFFFFFFFu;
constexpr std::uint32_t kFly = 0xFF00FF00u, kFly2 = 0xFF0000FFu, kCard = 0xFFFF8000u, kNotFull = 0xFF00FFFFu;
// The first card's middle and the middle of the answer to a click on a meter that is not full.
constexpr int kCardX = 836, kCardY = 140, kNotFullX = 846, kNotFullY = 110;
// The glass is clear but for its middle column, x 983 on the screen.
constexpr int kGlassColumn = 983;
// Left of the marker, which covers x 979..987 and y 51..59 at its home (983.5, 55.5).
constexpr int kMeterColumn = 972;

// The hint system drawn on the offscreen GL device. The marker animation "flyred" shows a 9 x 9 magenta square,
// the flyers' "fly" and "fly2" 5 x 5 green and blue ones; the first card and the answer to a click on a meter not
// full are 40 x 20 orange and cyan ones.
class LevelTipsGlTest : public LevelTipsTest {
protected:
    LevelTipsGlTest() : LevelTipsTest(Device::kGl) {}

    void SetUp() override {
        LevelTipsTest::SetUp();
        if (HasFatalFailure()) return;
        Put("levels/tips/marker.png", Png(9, 9, std::vector<std::uint32_t>(81, kMarker)));
        Put("levels/tips/flyred.ani", R"(
            addLayer("marker", true, 0)
            addKeyImage(0, "marker")
        )");
        Put("levels/tips/green.png", Png(5, 5, std::vector<std::uint32_t>(25, kFly)));
        Put("levels/tips/blue.png", Png(5, 5, std::vector<std::uint32_t>(25, kFly2)));
        Put("levels/tips/fly.ani", "addLayer(\"a\", true, 0) addKeyImage(0, \"green\")");
        Put("levels/tips/fly2.ani", "addLayer(\"b\", true, 0) addKeyImage(0, \"blue\")");
        std::vector<std::uint32_t> glass(std::size_t{kTipWidth} * kTipHeight, 0x00000000u);
        for (std::uint32_t y = 0; y < kTipHeight; ++y) glass[y * kTipWidth + kTipWidth / 2] = kGlass;
        Put("qen/tipglass.png", Png(kTipWidth, kTipHeight, glass));
        Put("qen/tipcard.png", Png(40, 20, std::vector<std::uint32_t>(800, kCard)));
        Put("qen/tipnotfull.png", Png(40, 20, std::vector<std::uint32_t>(800, kNotFull)));
    }

    std::vector<std::uint32_t> Draw(LevelTips& tips) {
        return Frame([&] { tips.Draw(); });
    }

    // Saved beside the test programs for a person to look at.
    void SaveShot(const std::vector<std::uint32_t>& pixels, const std::string& name) {
        const std::string folder = BRASSMOOR_TEST_SHOTS;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << Png(static_cast<std::uint32_t>(screen_.width), static_cast<std::uint32_t>(screen_.height), pixels);
        EXPECT_TRUE(out.good()) << folder << "/" << name;
    }

    // Screen row y of the meter column shows the picture's row y - top when the meter reaches that high, else
    // the background.
    void ExpectMeter(const std::vector<std::uint32_t>& frame, std::uint32_t visibleRows) {
        const int meterTop = kTipTop + static_cast<int>(kTipHeight - visibleRows);
        for (int y = 0; y < kTipTop + static_cast<int>(kTipHeight) + 4; ++y) {
            const bool inMeter = y >= meterTop && y < kTipTop + static_cast<int>(kTipHeight);
            const std::uint32_t expected = inMeter ? TipRow(static_cast<std::uint32_t>(y - kTipTop)) : kBackground;
            EXPECT_TRUE(RgbNear(At(frame, kMeterColumn, y), expected)) << "row " << y;
        }
        EXPECT_TRUE(RgbNear(At(frame, kTipLeft, kTipTop + kTipHeight - 1), TipRow(kTipHeight - 1)));
        EXPECT_TRUE(RgbNear(At(frame, kTipLeft - 1, kTipTop + kTipHeight - 1), kBackground));
        EXPECT_TRUE(RgbNear(At(frame, kTipLeft + kTipWidth - 1, kTipTop + kTipHeight - 1), TipRow(kTipHeight - 1)));
        EXPECT_TRUE(RgbNear(At(frame, kTipLeft + kTipWidth, kTipTop + kTipHeight - 1), kBackground));
    }
};

TEST_F(LevelTipsGlTest, TheMeterShowsTheBottomOfItsPictureForTheCountWithTheMarkerAtHome) {
    const struct {
        int count;
        std::uint32_t rows;
        const char* shot;
    } cases[] = {{0, 3, "leveltips_meter_00.png"},
                 {15, 25, "leveltips_meter_15.png"},
                 {29, 47, "leveltips_meter_29.png"},
                 {30, 63, "leveltips_meter_30.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        StoreCount(c.count);
        LevelTips tips(*prefs_);
        const std::vector<std::uint32_t> frame = Draw(tips);
        SaveShot(frame, c.shot);
        ExpectMeter(frame, c.rows);
        for (const auto& [x, y] : {std::pair{980, 55}, {979, 51}, {987, 59}})
            EXPECT_TRUE(RgbNear(At(frame, x, y), kMarker)) << "the marker at " << x << ", " << y;
        for (const int y : {kTipTop, 55, kTipTop + static_cast<int>(kTipHeight) - 1})
            EXPECT_TRUE(RgbNear(At(frame, kGlassColumn, y), kGlass)) << "the glass over everything at row " << y;
        EXPECT_TRUE(RgbNear(At(frame, kGlassColumn, kTipTop - 1), kBackground));
    }
}

TEST_F(LevelTipsGlTest, ACountGrownInPlayRebuildsTheMeter) {
    StoreCount(14);
    LevelTips tips(*prefs_);
    tips.AddFlyer(TS50::TVec2(512.0f, 400.0f), 250.0f);
    ASSERT_TRUE(CatchAndDeliver(tips));
    EXPECT_EQ(tips.count, 15);
    ExpectMeter(Draw(tips), 25);
}

// The renderer cannot fill a render target inside a frame, so a meter rebuilt there waits for the next tick.
TEST_F(LevelTipsGlTest, AMeterRebuiltDuringAFrameIsDrawnFromTheNextTickOn) {
    LevelTips tips(*prefs_);
    const std::vector<std::uint32_t> during = Frame([&] {
        tips.count = 30;
        tips.RefreshMeter();
        tips.Draw();
    });
    EXPECT_TRUE(RgbNear(At(during, kMeterColumn, 40), kBackground)) << "not drawn before it has its rows";
    EXPECT_TRUE(RgbNear(At(during, kMeterColumn, 70), kBackground));
    tips.Update();
    ExpectMeter(Draw(tips), kTipHeight);
}

// Taken as 30, a stored count of 1000 shows exactly the whole picture: the meter is no taller than its picture
// and nothing around it is drawn.
TEST_F(LevelTipsGlTest, AStoredCountOf1000DrawsTheFullMeterAndNothingElse) {
    StoreCount(1000);
    LevelTips tips(*prefs_);
    const std::vector<std::uint32_t> frame = Draw(tips);
    ExpectMeter(frame, kTipHeight);
    for (int y = 0; y < 768; y += 7) {
        for (int x = 0; x < 1024; x += 7) {
            const bool meter = x >= kTipLeft && x < kTipLeft + static_cast<int>(kTipWidth) && y >= kTipTop &&
                               y < kTipTop + static_cast<int>(kTipHeight);
            if (meter || (x >= 979 && x <= 987 && y >= 51 && y <= 59)) continue;
            ASSERT_EQ(At(frame, x, y), kBackground) << x << ", " << y;
        }
    }
}

// The first flyer a player ever brings in shows the card that says what the meter is for, until the next click,
// which it does not take; later flyers, also in another scene's hint system, show it no more.
TEST_F(LevelTipsGlTest, TheFirstFlyerBroughtInShowsTheCardOnceUntilTheNextClick) {
    LevelTips tips(*prefs_);
    tips.AddFlyer(TS50::TVec2(512.0f, 400.0f), 250.0f);
    std::vector<std::uint32_t> frame = Draw(tips);
    EXPECT_TRUE(RgbNear(At(frame, kCardX, kCardY), kBackground)) << "no card before a flyer is in";
    ASSERT_TRUE(CatchAndDeliver(tips));
    frame = Draw(tips);
    SaveShot(frame, "leveltips_card.png");
    EXPECT_TRUE(RgbNear(At(frame, kCardX, kCardY), kCard));
    const int elsewhere[2] = {100, 700};
    EXPECT_FALSE(tips.OnClick(elsewhere)) << "the click goes on to the scene";
    EXPECT_TRUE(RgbNear(At(Draw(tips), kCardX, kCardY), kBackground));

    ASSERT_TRUE(CatchAndDeliver(tips));
    EXPECT_TRUE(RgbNear(At(Draw(tips), kCardX, kCardY), kBackground)) << "shown once";
    LevelTips next(*prefs_);
    next.AddFlyer(TS50::TVec2(512.0f, 400.0f), 250.0f);
    ASSERT_TRUE(CatchAndDeliver(next));
    EXPECT_EQ(next.count, 3);
    EXPECT_TRUE(RgbNear(At(Draw(next), kCardX, kCardY), kBackground)) << "shown once for the player";
}

// A click on a meter that is not full is taken and answered for a while; on a full meter it is left to the game
// window's hint button, and beside the meter to the scene.
TEST_F(LevelTipsGlTest, AClickOnAMeterNotFullIsAnsweredForAWhile) {
    const struct {
        int count, x, y;
        bool answered;
        const char* what;
    } cases[] = {{29, 983, 40, true, "one short"},
                 {0, 970, 68, true, "empty, near its bottom corner"},
                 {30, 983, 40, false, "full"},
                 {29, 940, 40, false, "beside the meter"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreCount(c.count);
        LevelTips tips(*prefs_);
        const int point[2] = {c.x, c.y};
        EXPECT_EQ(tips.OnClick(point), c.answered);
        std::vector<std::uint32_t> frame = Draw(tips);
        if (c.answered) SaveShot(frame, "leveltips_notfull.png");
        EXPECT_TRUE(RgbNear(At(frame, kNotFullX, kNotFullY), c.answered ? kNotFull : kBackground));
        for (int tick = 0; tick < 100; ++tick) tips.Update();
        EXPECT_TRUE(RgbNear(At(Draw(tips), kNotFullX, kNotFullY), kBackground)) << "put away after two seconds";
    }
}

TEST_F(LevelTipsGlTest, TheMarkerIsDrawnWhereItCirclesAHint) {
    LevelTips tips(*prefs_);
    tips.ShowTip(TS50::TVec2(300.0f, 300.0f));
    for (int tick = 0; tick < 400; ++tick) tips.Update();
    const std::vector<std::uint32_t> frame = Draw(tips);
    const int x = static_cast<int>(tips.markerPos.x), y = static_cast<int>(tips.markerPos.y);
    EXPECT_TRUE(RgbNear(At(frame, x, y), kMarker)) << x << ", " << y;
    EXPECT_TRUE(RgbNear(At(frame, 980, 55), kBackground)) << "it has left the meter";
}

TEST_F(LevelTipsGlTest, FlyersAreDrawnWithTheSceneOffsetInTheirAnimationPhase) {
    LevelTips tips(*prefs_);
    tips.AddFlyer(TS50::TVec2(512.0f, 400.0f), 250.0f);
    tips.AddFlyer(TS50::TVec2(512.0f, 400.0f), 250.0f);
    PlaceFlyer(tips.flyers[0], 300.0f, 300.0f);
    PlaceFlyer(tips.flyers[1], 600.0f, 500.0f);
    tips.flyers[1].frame = 150;
    tips.screenOffset = TS50::TVec2(-20.0f, 10.0f);
    const std::vector<std::uint32_t> frame = Draw(tips);
    EXPECT_TRUE(RgbNear(At(frame, 280, 310), kFly));
    EXPECT_TRUE(RgbNear(At(frame, 580, 510), kFly2)) << "the second half of the phase";
    EXPECT_TRUE(RgbNear(At(frame, 300, 300), kBackground));
}

}  // namespace
}  // namespace game_test
