#include "game/scene/world/sky.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "tests/support/game/gamedatatest.h"
#include "tests/support/game/gametest.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/rgbnear.h"

namespace {

using Brassmoor::Sky;
using TS50::TPrefsDB;
using TS50::TVec2;

class SkyTest : public game_test::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        prefs_ = game_test::OpenPlayerPrefs(UserFolder() + "/prefsdb.dat");
    }
    void TearDown() override {
        prefs_.reset();
        GameDataTest::TearDown();
    }

    int Saved(const char* key) { return prefs_->GetInt(key, 99999, TPrefsDB::kCurrentUser); }
    // One whole scene change with the slide vector d, as the game window makes it.
    void Change(Sky& sky, TVec2 d) {
        const TVec2 v(-d.x, -d.y);
        sky.Scroll(v);
        sky.SetSlide(TVec2(v.x * 0.25f, v.y * 0.25f));
        sky.SetSlide(TVec2(v.x * 0.5f, v.y * 0.5f));
        sky.Commit();
    }

    std::unique_ptr<TPrefsDB> prefs_;
};

TEST_F(SkyTest, ANewPlayerSeesTheSkyCentredAt512AndMinus192) {
    Sky sky(*prefs_);
    EXPECT_EQ(sky.x, 512.0f);
    EXPECT_EQ(sky.y, -192.0f);
    EXPECT_EQ(sky.slideX, 0.0f);
    EXPECT_EQ(sky.slideY, 0.0f);
}

TEST_F(SkyTest, SceneChangesScrollHalfTheSlideWrapAndSaveWhereTheSkyIsLeft) {
    const struct {
        const char* what;
        std::vector<TVec2> slides;
        float x, y;
        int savedX, savedY;
    } cases[] = {
        {"one change left", {{1024, 0}}, 0, -192, 0, -192},
        {"two changes left wrap at -511", {{1024, 0}, {1024, 0}}, 512, -192, 512, -192},
        {"two changes right wrap at 1535", {{-1024, 0}, {-1024, 0}}, 512, -192, 512, -192},
        {"one change up", {{0, 768}}, 512, -576, 512, -576},
        {"one change down", {{0, -768}}, 512, 192, 512, 192},
        {"odd slide rounds half up", {{-1023, 0}}, 1024, -192, 1024, -192},
        {"odd slide left", {{1023, 0}}, 1, -192, 1, -192},
    };
    for (const auto& c : cases) {
        prefs_->SetInt("SkyPosX", 512, TPrefsDB::kCurrentUser, false);
        prefs_->SetInt("SkyPosY", -192, TPrefsDB::kCurrentUser, false);
        Sky sky(*prefs_);
        for (const TVec2& d : c.slides) Change(sky, d);
        EXPECT_EQ(sky.x, c.x) << c.what;
        EXPECT_EQ(sky.y, c.y) << c.what;
        EXPECT_EQ(sky.slideX, 0.0f) << c.what;
        EXPECT_EQ(sky.slideY, 0.0f) << c.what;
        EXPECT_EQ(Saved("SkyPosX"), c.savedX) << c.what;
        EXPECT_EQ(Saved("SkyPosY"), c.savedY) << c.what;
        // The next opening of the game window finds the sky where it was left.
        Sky again(*prefs_);
        EXPECT_EQ(again.x, c.x) << c.what;
        EXPECT_EQ(again.y, c.y) << c.what;
    }
}

// At its start a change saves its end position plus a half, truncated toward zero: a pixel nearer to zero for a
// negative end. Its end saves where the sky really is.
TEST_F(SkyTest, ScrollSavesTheEndPositionAtTheStartOfTheChange) {
    Sky sky(*prefs_);
    sky.Scroll(TVec2(-1024, -768));
    EXPECT_EQ(Saved("SkyPosX"), 0);
    EXPECT_EQ(Saved("SkyPosY"), -575) << "int(-192 - 384 + 0.5)";
    EXPECT_EQ(sky.x, 512.0f);
    EXPECT_EQ(sky.y, -192.0f);
    sky.SetSlide(TVec2(-512, -384));
    sky.Commit();
    EXPECT_EQ(Saved("SkyPosX"), 0);
    EXPECT_EQ(Saved("SkyPosY"), -576);

    // The second change to the left ends at -512: its start saves int(-511.5), its end wraps to 512.
    sky.Scroll(TVec2(-1024, 0));
    EXPECT_EQ(Saved("SkyPosX"), -511);
    sky.SetSlide(TVec2(-512, 0));
    sky.Commit();
    EXPECT_EQ(sky.x, 512.0f);
    EXPECT_EQ(Saved("SkyPosX"), 512);
}

// The game window is made again (a new sky from the saved position) after every change: the sky must come back to
// where it started however often that happens, also over negative and odd positions.
TEST_F(SkyTest, TheSkyDoesNotCreepOverManyChangesAndReopenings) {
    const TVec2 there(1100, 768);
    for (int round = 0; round < 40; ++round) {
        {
            Sky sky(*prefs_);
            Change(sky, there);
        }
        Sky sky(*prefs_);
        EXPECT_EQ(sky.x, -38.0f) << round << ": 512 - 550, rounded half up";
        EXPECT_EQ(sky.y, -576.0f) << round;
        Change(sky, TVec2(-there.x, -there.y));
    }
    Sky sky(*prefs_);
    EXPECT_EQ(sky.x, 512.0f);
    EXPECT_EQ(sky.y, -192.0f);
}

TEST_F(SkyTest, ASavedPositionFarOutsideTheWrapRangeIsLoggedAndBroughtBack) {
    const struct {
        int saved;
        float x;
        bool logged;
    } cases[] = {{-512, 512, false}, {1535, 511, false}, {2000, 976, false}, {99999, 671, true}, {-99999, 353, true}};
    for (const auto& c : cases) {
        prefs_->SetInt("SkyPosX", c.saved, TPrefsDB::kCurrentUser, false);
        Sky sky(*prefs_);
        EXPECT_EQ(sky.x, c.x) << c.saved;
        EXPECT_EQ(LogHas("Sky: saved \"SkyPosX\" " + std::to_string(c.saved) + " is out of range"), c.logged)
            << c.saved;
    }
}

// The sky drawn on a GL device 1024 pixels wide: a picture of four upright stripes, each 256 pixels wide.
class SkyDrawTest : public game_test::GameTest {
protected:
    static constexpr int kWidth = 1024, kHeight = 64;
    static constexpr std::uint32_t kStripes[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    static constexpr std::uint32_t kBackground = 0xFF000000u;

    SkyDrawTest() : GameTest({game_test::Device::kGl, kWidth, kHeight, kBackground}) {}
    void SetUp() override {
        GameTest::SetUp();
        const std::uint32_t w = 1024, h = 512;
        std::vector<std::uint32_t> texels(std::size_t{w} * h);
        for (std::uint32_t i = 0; i < texels.size(); ++i) texels[i] = kStripes[(i % w) / 256];
        Put("qen/sky.png", Png(w, h, texels));
    }

    std::vector<std::uint32_t> DrawFrame(Sky& sky) {
        return Frame([&] { sky.Draw(); });
    }
};

TEST_F(SkyDrawTest, TheSkyWrapsAroundTheScreenAtItsPositionAndSlide) {
    const std::uint32_t R = kStripes[0], G = kStripes[1], B = kStripes[2], Y = kStripes[3];
    const int columns[4] = {10, 300, 600, 900};
    const struct {
        int savedX;
        TVec2 slide;
        std::uint32_t expected[4];  // at the four columns
    } cases[] = {
        {512, {0, 0}, {R, G, B, Y}},
        {0, {0, 0}, {B, Y, R, G}},                                               // a second copy on the right
        {1000, {0, 0}, {B, Y, R, G}},                                            // a second copy on the left
        {512, {-256, 0}, {G, B, Y, R}},                                          // the slide moves it
        {512, {0, -100}, {kBackground, kBackground, kBackground, kBackground}},  // slid up off the rows
    };
    for (const auto& c : cases) {
        prefs_->SetInt("SkyPosX", c.savedX, TPrefsDB::kCurrentUser, false);
        Sky sky(*prefs_);
        sky.AskPicture();
        sky.SetSlide(c.slide);
        const std::vector<std::uint32_t> pixels = DrawFrame(sky);
        for (int i = 0; i < 4; ++i) {
            for (const int row : {0, kHeight / 2}) {
                EXPECT_TRUE(TS50::testing::RgbNear(pixels[std::size_t(row) * kWidth + columns[i]], c.expected[i], 8))
                    << "x " << c.savedX << " slide " << c.slide.x << "," << c.slide.y << " column " << columns[i]
                    << " row " << row << std::hex << ": " << pixels[std::size_t(row) * kWidth + columns[i]];
            }
        }
    }
}

}  // namespace
