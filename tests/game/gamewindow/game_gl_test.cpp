#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/startgame.h"
#include "game/gamewindow/game.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/screens/windowtypes.h"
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
    EXPECT_TRUE(RgbNear(At(pixels, 150, 150), kRed, 8));
    EXPECT_FALSE(RgbNear(At(pixels, 650, 150), kBlue, 8));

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

}  // namespace
}  // namespace game_test
