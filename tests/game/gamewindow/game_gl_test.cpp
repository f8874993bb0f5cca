#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/render/texture.h"
#include "game/app/windowtypes.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/frameoverlay.h"
#include "game/gamewindow/game.h"
#include "game/player/playclock.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "tests/support/game/gametest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using Brassmoor::TGame;
using TS50::testing::kBlue;
using TS50::testing::kRed;
using TS50::testing::RgbNear;

// The game window drawn on the GL device over two scenes on disk: "12" a red square at (100, 100), "13" a blue one
// at (600, 100), each 100 x 100.
class GameWindowGlTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        OpenOnTheScenes();
        TickUntilShown(game_);
    }
    void OpenOnTheScenes(const std::string& logic13 = "") {
        for (const auto& [level, colour, x] : {std::tuple{"12", kRed, 100}, std::tuple{"13", kBlue, 600}}) {
            const std::string dir = std::string("assets/levels/") + level;
            WritePngFile(dir + "/square.png", 100, 100, std::vector<std::uint32_t>(100 * 100, colour));
            Write(dir + "/images.lua", "addImage(\"square\", " + std::to_string(x) + ", 100, true)\n");
            Write(dir + "/start.lua", "");
        }
        Write("assets/levels/12/logic.lua",
              "function timerFinished(name) actionChangeLevel('13', 0, 0) end\n"
              "if actionGetGlobal('armed') == 0 then actionSetGlobal('armed', 1) actionTimer('go', 100) end\n");
        Write("assets/levels/13/logic.lua", logic13);
        Mount();
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
        manager_->RunScriptWithWindow(gameWindow_,
                                      "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768, "
                                      "level = '12' }()");
        game_ = dynamic_cast<TGame*>(gameWindow_->FindChild("game", -1));
        ASSERT_NE(game_, nullptr);
    }
    void TearDown() override {
        manager_.reset();
        Brassmoor::gPlayClock.reset();
        GameTest::TearDown();
    }
    std::vector<std::uint32_t> DrawGame() {
        return Frame([this] { game_->Draw(); });
    }
    // One tick 20 ms on.
    void Tick() {
        time_.Advance(20);
        game_->OnTimer();
    }
    bool Building() const { return game_->GetChangePhase() == Brassmoor::SceneChange::Phase::kBuilding; }

    TGame* game_ = nullptr;
};

TEST_F(GameWindowGlTest, ATimerFiringInTheDrawPassStartsItsChangeOnTheNextTickAndTheSlideDrawsBothScenes) {
    std::vector<std::uint32_t> pixels = DrawGame();
    EXPECT_TRUE(RgbNear(At(pixels, 150, 150), kRed, 8));
    EXPECT_FALSE(RgbNear(At(pixels, 650, 150), kBlue, 8));

    time_.Advance(150);
    DrawGame();
    // The timer fired inside the draw pass: the next scene is not built there.
    EXPECT_FALSE(game_->IsSliding());
    EXPECT_EQ(game_->GetNextImages(), nullptr);
    Tick();
    ASSERT_TRUE(Building());
    EXPECT_EQ(std::string(game_->GetNextImages()->GetDir().CStr()), "levels/13");
    for (int i = 0; i < 20 && Building(); ++i) Tick();
    ASSERT_TRUE(game_->IsSliding());

    // dx = dy = 0: both scenes in place for the whole slide, the old one under the new.
    for (int i = 0; i < 50; ++i) {
        time_.Advance(20);
        game_->OnTimer();
    }
    pixels = DrawGame();
    EXPECT_TRUE(RgbNear(At(pixels, 150, 150), kRed, 8));
    EXPECT_TRUE(RgbNear(At(pixels, 650, 150), kBlue, 8));
    while (game_->IsSliding()) {
        time_.Advance(20);
        game_->OnTimer();
    }
    pixels = DrawGame();
    EXPECT_FALSE(RgbNear(At(pixels, 150, 150), kRed, 8));
    EXPECT_TRUE(RgbNear(At(pixels, 650, 150), kBlue, 8));
}

// The window's first scene is built as a change builds the next one; until it stands the window draws nothing of it
// and a click reaches neither the scene nor the effects, and once it stands it shows whole.
class GameWindowArrivalGlTest : public GameWindowGlTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        OpenOnTheScenes();
    }
    void ClickSquare() {
        game_->OnMouseMove({150, 150});
        game_->OnMouseDown({150, 150});
        game_->OnMouseUp({150, 150});
    }
};

// The hint meter one short of full under the hidden hint button: a click on it reaches the scene's hint system
// through the window, which answers that the meter is not full yet.
class GameWindowMeterGlTest : public GameWindowGlTest {
protected:
    static constexpr std::uint32_t kMeter = 0xFF40A0A0u, kNotFull = 0xFF00FFFFu;
    void SetUp() override {
        GameTest::SetUp();
        WritePngFile("assets/qen/tip.png", 33, 63, std::vector<std::uint32_t>(33 * 63, kMeter));
        WritePngFile("assets/qen/tipnotfull.png", 40, 20, std::vector<std::uint32_t>(40 * 20, kNotFull));
        prefs_->SetInt("gameTips", Brassmoor::LevelTips::kMaxCount - 1, TS50::TPrefsDB::kCurrentUser, false);
        OpenOnTheScenes();
        TickUntilShown(game_);
    }
};

TEST_F(GameWindowMeterGlTest, AClickOnTheMeterNotFullIsAnsweredOnScreen) {
    Tick();
    std::vector<std::uint32_t> pixels = DrawGame();
    EXPECT_TRUE(RgbNear(At(pixels, 972, 60), kMeter, 8)) << "the meter is drawn";
    EXPECT_FALSE(RgbNear(At(pixels, 846, 110), kNotFull, 8));
    game_->OnMouseMove({983, 40});
    game_->OnMouseDown({983, 40});
    game_->OnMouseUp({983, 40});
    Tick();
    pixels = DrawGame();
    EXPECT_TRUE(RgbNear(At(pixels, 846, 110), kNotFull, 8)) << "not full yet";
}

TEST_F(GameWindowArrivalGlTest, TheFirstSceneIsBuiltAStepPerTickAndShowsAndTakesClicksOnlyOnceItStands) {
    ASSERT_FALSE(game_->IsShown());
    EXPECT_EQ(game_->GetLogic(), nullptr);
    int ticks = 0;
    for (; !game_->IsShown() && ticks < 50; ++ticks) {
        SCOPED_TRACE(ticks);
        EXPECT_TRUE(game_->IsChanging());
        const std::vector<std::uint32_t> pixels = DrawGame();
        EXPECT_FALSE(RgbNear(At(pixels, 150, 150), kRed, 8));
        ClickSquare();
        EXPECT_EQ(game_->GetClickEffect(), nullptr);
        Tick();
    }
    EXPECT_GT(ticks, 1) << "built at once";
    ASSERT_TRUE(game_->IsShown());
    ASSERT_NE(game_->GetLogic(), nullptr);
    EXPECT_FALSE(game_->IsChanging());
    EXPECT_EQ(prefs_->GetInt("logicScript_armed", 0, TS50::TPrefsDB::kCurrentUser), 1) << "the scene's logic started";
    EXPECT_TRUE(RgbNear(At(DrawGame(), 150, 150), kRed, 8));
    ClickSquare();
    EXPECT_NE(game_->GetClickEffect(), nullptr);
}

// While a change builds its scene, a step per tick, the window draws the old scene alone, as before the change; the
// new one shows only once it is whole, sliding in.
TEST_F(GameWindowGlTest, TheOldSceneDrawsAloneWhileTheNextIsBuiltAndTheNewOneShowsOnceWhole) {
    DrawGame();
    time_.Advance(150);
    DrawGame();  // the timer asks for the change
    Tick();      // which starts
    int ticks = 0;
    for (; Building() && ticks < 20; ++ticks) {
        SCOPED_TRACE(ticks);
        ASSERT_NE(game_->GetNextImages(), nullptr);
        const std::vector<std::uint32_t> pixels = DrawGame();
        EXPECT_TRUE(RgbNear(At(pixels, 150, 150), kRed, 8));
        EXPECT_FALSE(RgbNear(At(pixels, 650, 150), kBlue, 8));
        Tick();
    }
    EXPECT_GT(ticks, 1);
    ASSERT_TRUE(game_->IsSliding());
    EXPECT_NE(game_->GetNextLogic(), nullptr);
    Tick();
    // dx = dy = 0: both scenes in place, the new one over the old.
    const std::vector<std::uint32_t> pixels = DrawGame();
    EXPECT_TRUE(RgbNear(At(pixels, 150, 150), kRed, 8));
    EXPECT_TRUE(RgbNear(At(pixels, 650, 150), kBlue, 8));
}

// A click on a piece of the next scene as drawn, before the scene has come to rest, takes it: the piece drawn under
// the pointer is the one clicked, though the slide would still have moved it.
class GameWindowSlideClickGlTest : public GameWindowGlTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        OpenOnTheScenes("if logicImageClick('square') then actionSetGlobal('took', 1) end\n");
        TickUntilShown(game_);
    }
};

TEST_F(GameWindowSlideClickGlTest, AClickOnAPieceAsDrawnWhileTheNextSceneSettlesTakesIt) {
    ASSERT_TRUE(game_->GetLogic()->GetScript().DoLuaString("actionChangeLevel('13', 0, -768)"));
    for (int i = 0; i < 50 && !game_->IsSliding(); ++i) Tick();
    ASSERT_TRUE(game_->IsSliding());
    // Coming down from above: on until it is drawn 42 px or less higher than where it comes to rest.
    while (game_->IsSliding() && game_->GetNextImages()->offset.y < -42.0f) {
        Tick();
        DrawGame();
    }
    ASSERT_TRUE(game_->IsSliding());
    const int drawnY = static_cast<int>(game_->GetNextImages()->offset.y);
    ASSERT_LT(drawnY, 0);
    // Scene 13's square, 100 x 100 at (600, 100) at rest, as drawn now: its top rows lie above where it will rest.
    const int x = 650, y = 100 + drawnY + 2;
    ASSERT_LT(y, 100);
    const std::vector<std::uint32_t> pixels = DrawGame();
    ASSERT_TRUE(RgbNear(At(pixels, x, y), kBlue, 8));
    game_->OnMouseMove({x, y});
    game_->OnMouseDown({x, y});
    game_->OnMouseUp({x, y});
    EXPECT_EQ(prefs_->GetInt("logicScript_took", 0, TS50::TPrefsDB::kCurrentUser), 1);
    EXPECT_FALSE(game_->IsChanging());
    EXPECT_STREQ(game_->GetLevel().CStr(), "13");
    // At rest where the slide would have left it.
    EXPECT_TRUE(RgbNear(At(DrawGame(), 650, 150), kBlue, 8));
    EXPECT_FALSE(RgbNear(At(DrawGame(), 650, 95), kBlue, 8));
}

// The spark effect of the scene sliding in is made with the change, so that the slide's last frame does not load
// its script; the player still sees it start when the slide has ended: an effect moves only once drawn, and this
// one is first drawn after the end.
TEST_F(GameWindowGlTest, TheNextScenesSparkIsMadeWithTheChangeAndFirstDrawnOnceTheSlideHasEnded) {
    DrawGame();
    time_.Advance(150);
    DrawGame();  // the timer that starts the change
    for (int i = 0; i < 20 && !game_->IsSliding(); ++i) Tick();
    ASSERT_TRUE(game_->IsSliding());
    const std::shared_ptr<Brassmoor::TFxSprite> spark = game_->GetNextSparkEffect();
    ASSERT_NE(spark, nullptr);
    ASSERT_NE(spark->GetParticleSystem().GetScript(), nullptr) << "the spark script did not load";
    EXPECT_NE(game_->GetSparkEffect(), spark);
    for (int tick = 0; game_->IsSliding(); ++tick) {
        if (tick % 8 == 0) DrawGame();
        time_.Advance(20);
        Brassmoor::GetFxAnimTask()->Step();
        game_->OnTimer();
        ASSERT_FALSE(spark->WasDrawn()) << "tick " << tick;
        ASSERT_EQ(spark->GetParticleSystem().GetParticleCount(), 0) << "tick " << tick;
    }
    EXPECT_EQ(game_->GetSparkEffect(), spark);
    EXPECT_EQ(game_->GetNextSparkEffect(), nullptr);
    DrawGame();
    EXPECT_TRUE(spark->WasDrawn());
}

// The frame over the scene drawn as the strips around its see-through middle, against the whole picture drawn
// over the same scene: a frame with an open middle (a border of graded colours and alphas, a notch at an inner
// corner, see-through texels of other colours in the middle), and one whose centre is not see-through.
class FrameOverlayGlTest : public GameTest {};

TEST_F(FrameOverlayGlTest, TheStripsAroundTheSeeThroughMiddleDrawTheSamePixelsAsTheWholePicture) {
    constexpr int kW = 1024, kH = 768;
    std::vector<std::uint32_t> scene(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            scene[y * kW + x] = 0xFF000000u | static_cast<std::uint32_t>(x / 4) << 16 | (y / 3) << 8 | ((x + y) & 0xFF);
    WritePngFile("assets/qen/scene.png", kW, kH, scene);
    auto frame = [&](bool open) {
        std::vector<std::uint32_t> texels(kW * kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool middle = x >= 60 && x < kW - 60 && y >= 50 && y < kH - 50;
                const bool notch = x >= 60 && x < 80 && y >= 50 && y < 70;
                const std::uint32_t colour = static_cast<std::uint32_t>(x * 7 + y) & 0xFFFFFFu;
                const std::uint32_t alpha = middle && !notch && open ? 0u : 40u + (x + y) % 216;
                texels[y * kW + x] = alpha << 24 | colour;
            }
        }
        return texels;
    };
    WritePngFile("assets/qen/open.png", kW, kH, frame(true));
    WritePngFile("assets/qen/closed.png", kW, kH, frame(false));
    Mount();
    const auto back = TS50::TTexture::Get("qen/scene");
    ASSERT_NE(back, nullptr);
    back->LoadNow();
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open middle" : "no see-through centre");
        const auto picture = TS50::TTexture::Get(open ? "qen/open" : "qen/closed");
        ASSERT_NE(picture, nullptr);
        picture->LoadNow();
        Brassmoor::FrameOverlay overlay(picture);
        overlay.Measure();
        ASSERT_TRUE(overlay.IsMeasured());
        const TS50::TRect hole = overlay.GetHole();
        if (open) {
            // Within the see-through middle, and most of it.
            EXPECT_TRUE(TS50::TRect(60, 50, kW - 60, kH - 50).Covers(hole));
            EXPECT_GT((hole.right - hole.left) * (hole.bottom - hole.top), (kW - 120) * (kH - 100) * 9 / 10);
        } else {
            EXPECT_TRUE(hole.right <= hole.left || hole.bottom <= hole.top);
        }
        const auto whole = Frame([&] {
            back->DrawSprite(512.0f, 384.0f, 1.0f, 1.0f, 0.0f, 0);
            picture->DrawSprite(512.0f, 384.0f, 1.0f, 1.0f, 0.0f, 0);
        });
        const auto strips = Frame([&] {
            back->DrawSprite(512.0f, 384.0f, 1.0f, 1.0f, 0.0f, 0);
            overlay.Draw(512.0f, 384.0f);
        });
        ASSERT_EQ(strips.size(), whole.size());
        int mismatches = 0;
        for (std::size_t i = 0; i < whole.size() && mismatches < 4; ++i) {
            if (!RgbNear(strips[i], whole[i], 0)) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << ": "
                              << RgbNear(strips[i], whole[i], 0).message();
            }
        }
    }
}

}  // namespace
}  // namespace game_test
