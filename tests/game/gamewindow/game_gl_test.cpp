#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/startgame.h"
#include "game/gamewindow/game.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/screens/windowtypes.h"
#include "tests/support/game/gametest.h"

namespace game_test {
namespace {

using Brassmoor::TGame;

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

bool Near(std::uint32_t pixel, std::uint32_t colour) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
        if (a - b > 8 || b - a > 8) return false;
    }
    return true;
}

// The game window drawn on the GL device over two scenes on disk: "12" a red square at (100, 100), "13" a blue one
// at (600, 100), each 100 x 100.
class GameWindowGlTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const auto& [level, colour, x] : {std::tuple{"12", kRed, 100}, std::tuple{"13", kBlue, 600}}) {
            const std::string dir = std::string("assets/levels/") + level;
            WritePngFile(dir + "/square.png", 100, 100, std::vector<std::uint32_t>(100 * 100, colour));
            Write(dir + "/images.lua", "addImage(\"square\", " + std::to_string(x) + ", 100, true)\n");
            Write(dir + "/start.lua", "");
        }
        Write("assets/levels/12/logic.lua",
              "function timerFinished(name) actionChangeLevel('13', 0, 0) end\n"
              "if actionGetGlobal('armed') == 0 then actionSetGlobal('armed', 1) actionTimer('go', 100) end\n");
        Write("assets/levels/13/logic.lua", "");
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

    TGame* game_ = nullptr;
};

TEST_F(GameWindowGlTest, ATimerFiringInTheDrawPassStartsItsChangeOnTheNextTickAndTheSlideDrawsBothScenes) {
    std::vector<std::uint32_t> pixels = DrawGame();
    EXPECT_TRUE(Near(At(pixels, 150, 150), kRed));
    EXPECT_FALSE(Near(At(pixels, 650, 150), kBlue));

    time_.Advance(150);
    DrawGame();
    // The timer fired inside the draw pass: the next scene is not built there.
    EXPECT_FALSE(game_->IsSliding());
    EXPECT_EQ(game_->GetNextImages(), nullptr);
    time_.Advance(20);
    game_->OnTimer();
    ASSERT_TRUE(game_->IsSliding());
    EXPECT_EQ(std::string(game_->GetNextImages()->GetDir().CStr()), "levels/13");

    // dx = dy = 0: both scenes in place for the whole slide, the old one under the new.
    for (int i = 0; i < 50; ++i) {
        time_.Advance(20);
        game_->OnTimer();
    }
    pixels = DrawGame();
    EXPECT_TRUE(Near(At(pixels, 150, 150), kRed));
    EXPECT_TRUE(Near(At(pixels, 650, 150), kBlue));
    while (game_->IsSliding()) {
        time_.Advance(20);
        game_->OnTimer();
    }
    pixels = DrawGame();
    EXPECT_FALSE(Near(At(pixels, 150, 150), kRed));
    EXPECT_TRUE(Near(At(pixels, 650, 150), kBlue));
}

}  // namespace
}  // namespace game_test
