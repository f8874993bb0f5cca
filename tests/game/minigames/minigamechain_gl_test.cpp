/*
 * Draws the puzzle of repeating a shown order of sticks and reads pixels to check its words, its
 * lamps and its buttons. The fixture builds the picture folder and has two helpers that are used
 * in turn: one ticks until the player may act, the other presses the sticks in the order just
 * shown. Each order repeated without a mistake lights a lamp, and ten lit lamps finish the puzzle.
 * A wrong stick turns the lamps to the error colour and brings up its word until an order is shown
 * again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/minigamechain.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using Brassmoor::MinigameChain;
using TS50::testing::RgbNear;

constexpr std::uint32_t kChainBack = 0xFF303030u, kStick = 0xFF8080FFu, kLamp = 0xFFFFFF00u;
constexpr std::uint32_t kLit = 0xFF00FF00u, kError = 0xFFFF0000u, kChainDone = 0xFF00FFFFu, kChainClose = 0xFFFF00FFu;
constexpr std::uint32_t kWatch = 0xFF804000u, kTurn = 0xFF008040u, kWrong = 0xFF800000u, kAgain = 0xFF4000C0u;

// Sticks of 40 x 100 from (100 s, 300); lamps of 20 x 20 from (100 + 30 (i - 1), 600), centred 10 pixels in; the
// big frame's buttons at the top-right corner; the words "watch", "turn" and "wrong" one over the other at (600,
// 100), 40 x 40, and the button "again" at (800, 400), 60 x 30.
class MinigameChainGlTest : public PuzzleGlTest {
protected:
    void SetUp() override {
        PuzzleGlTest::SetUp();
        if (HasFatalFailure()) return;
        PutPicture("levels/mgbig/bclose", 40, 40, kChainClose);
        PutPicture("levels/mgbig/bdone", 40, 40, kChainDone);
        Put("levels/mgbig/images.lua", "addImage(\"bclose\", 960, 20, true)\naddImage(\"bdone\", 960, 20, false)\n");
        // The list of images grows together with the pictures, so names and places are made from
        // the same loop numbers.
        std::string lua = "addImage(\"back\", 0, 0, true)\n";
        PutPicture("levels/glchain/back", 1024, 768, kChainBack);
        for (int s = 1; s <= 4; ++s) {
            PutPicture("levels/glchain/stick" + std::to_string(s), 40, 100, kStick);
            lua += "addImage(\"stick" + std::to_string(s) + "\", " + std::to_string(100 * s) + ", 300, true)\n";
        }
        for (int i = 1; i <= 10; ++i) {
            PutPicture("levels/glchain/progress" + std::to_string(i), 20, 20, kLamp);
            lua += "addImage(\"progress" + std::to_string(i) + "\", " + std::to_string(70 + 30 * i) + ", 600, false)\n";
        }
        PutPicture("levels/glchain/progressdone", 20, 20, kLit);
        PutPicture("levels/glchain/progresserror", 20, 20, kError);
        // These two are hidden in the corner because the place in the list does not matter to the
        // tests: they look for both colours at the lamps' places.
        lua += "addImage(\"progressdone\", 0, 0, false)\naddImage(\"progresserror\", 0, 0, false)\n";
        for (const auto& [name, colour] :
             {std::pair<const char*, std::uint32_t>{"watch", kWatch}, {"turn", kTurn}, {"wrong", kWrong}}) {
            PutPicture(std::string("levels/glchain/") + name, 40, 40, colour);
            lua += std::string("addImage(\"") + name + "\", 600, 100, false)\n";
        }
        PutPicture("levels/glchain/again", 60, 30, kAgain);
        lua += "addImage(\"again\", 800, 400, false)\n";
        Put("levels/glchain/images.lua", lua);
    }
    // Returns at once if it is already the player's turn. After 400 ticks it stops without a word,
    // and the checks that follow have to notice.
    void ToTurn(MinigameChain& chain) {
        for (int i = 0; i < 400 && chain.GetView().state != MinigameChain::kWaiting; ++i) Tick(chain);
    }
    void Repeat(MinigameChain& chain) {
        for (const int signal : chain.GetView().shown) {
            // Signals count from 0 and sticks from 1, so signal 2 is pressed at x = 320, the
            // middle of the stick that starts at 300.
            chain.OnMouseDown(100 * (signal + 1) + 20, 350);
            chain.OnMouseUp(100 * (signal + 1) + 20, 350);
            Tick(chain);
        }
    }
    // The middle of lamp i: lamp 1 starts at 100 and is 20 wide, which gives 110.
    static int LampX(int i) { return 80 + 30 * i; }
};

// Words say what goes on: watch while the order is shown, the player's turn (with the button that shows the order
// once more) and a wrong stick until the next order shows; the button shows the same order again from its start.
TEST_F(MinigameChainGlTest, WordsSayWhatGoesOnAndAgainShowsTheSameOrderOnceMore) {
    MinigameChain chain("levels/glchain", [] { return 1 + std::rand() % 3; });
    // Draws a frame, saves it and returns the pixel in the middle of the place the three words
    // share. The argument only names the saved picture, which is why the shot called "again" is
    // later compared with the colour of "watch".
    const auto word = [&](const char* what) {
        const std::vector<std::uint32_t> frame = Frame([&] { chain.Draw(); });
        SaveShot(frame, std::string("minigamechain_") + what + ".png");
        return At(frame, 620, 120);
    };
    const auto againShown = [&] { return RgbNear(At(Frame([&] { chain.Draw(); }), 830, 415), kAgain); };
    Tick(chain, 30);
    EXPECT_TRUE(RgbNear(word("watch"), kWatch));
    EXPECT_FALSE(againShown());

    ToTurn(chain);
    EXPECT_TRUE(RgbNear(word("turn"), kTurn));
    EXPECT_TRUE(againShown());
    const std::vector<int> order = chain.GetView().shown;
    // The middle of the 60 x 30 button at (800, 400).
    chain.OnMouseDown(830, 415);
    chain.OnMouseUp(830, 415);
    // The state changes with the click itself, before any tick has run.
    EXPECT_EQ(chain.GetView().state, MinigameChain::kShowing);
    Tick(chain);
    EXPECT_TRUE(RgbNear(word("again"), kWatch));
    EXPECT_FALSE(againShown());
    ToTurn(chain);
    EXPECT_EQ(chain.GetView().shown, order) << "the same order";
    EXPECT_EQ(chain.GetView().progress, 0);

    // Picks the stick after the right one, going round at the end. If the order starts with signal
    // 3, stick 4 is right and this gives stick 1; for signal 0 it gives stick 2 instead of 1.
    const int wrong = (order[0] + 1) % 4 + 1;
    chain.OnMouseDown(100 * wrong + 20, 350);
    chain.OnMouseUp(100 * wrong + 20, 350);
    EXPECT_TRUE(RgbNear(word("wrong"), kWrong));
    // The word must still stand after 60 ticks, and another 60 must be enough for the order to be
    // showing again.
    Tick(chain, 60);
    EXPECT_TRUE(RgbNear(At(Frame([&] { chain.Draw(); }), 620, 120), kWrong)) << "until the next order shows";
    Tick(chain, 60);
    EXPECT_EQ(chain.GetView().state, MinigameChain::kShowing);
    EXPECT_TRUE(RgbNear(At(Frame([&] { chain.Draw(); }), 620, 120), kWatch));
}

TEST_F(MinigameChainGlTest, TheLampsShowProgressErrorsAndTheFinish) {
    MinigameChain chain("levels/glchain", [] { return 1 + std::rand() % 3; });
    Tick(chain, 30);
    std::vector<std::uint32_t> frame = Frame([&] { chain.Draw(); });
    SaveShot(frame, "minigamechain_start.png");
    EXPECT_TRUE(RgbNear(At(frame, 120, 350), kStick));
    // Stick 3 ends at 340 and stick 4 starts at 400, so the background shows between them.
    EXPECT_TRUE(RgbNear(At(frame, 360, 350), kChainBack));
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(RgbNear(At(frame, LampX(i), 610), kChainBack)) << i;
    EXPECT_TRUE(RgbNear(At(frame, 980, 40), kChainClose));

    for (int lamp = 0; lamp < 3; ++lamp) {
        ToTurn(chain);
        Repeat(chain);
    }
    ToTurn(chain);
    // The next lamp is off for part of its blinking, so the test ticks until its picture is
    // switched on, for at most 15 ticks, before it draws.
    for (int i = 0; i < 15 && !chain.GetImages().LookupImage("progress4")->visible; ++i) Tick(chain);
    frame = Frame([&] { chain.Draw(); });
    SaveShot(frame, "minigamechain_middle.png");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(RgbNear(At(frame, LampX(i), 610), kLit)) << i;
    EXPECT_TRUE(RgbNear(At(frame, LampX(4), 610), kLamp)) << "the next lamp blinks";
    EXPECT_TRUE(RgbNear(At(frame, LampX(5), 610), kChainBack));

    const int wrong = (chain.GetView().shown[0] + 1) % 4 + 1;
    // There is no release here: the error has to show from the press alone.
    chain.OnMouseDown(100 * wrong + 20, 350);
    frame = Frame([&] { chain.Draw(); });
    SaveShot(frame, "minigamechain_error.png");
    // The error covers the whole row, lamps already lit and lamps not yet reached alike.
    for (const int i : {1, 4, 10}) EXPECT_TRUE(RgbNear(At(frame, LampX(i), 610), kError)) << i;
    Tick(chain, 10);
    frame = Frame([&] { chain.Draw(); });
    EXPECT_TRUE(RgbNear(At(frame, LampX(1), 610), kChainBack)) << "the error blinks";

    // Plays on until all ten lamps are lit. A failure recorded before or during the loop ends it,
    // so a puzzle that is stuck does not keep the test running once a check has failed.
    while (chain.GetView().progress < 10 && !HasFailure()) {
        ToTurn(chain);
        Repeat(chain);
    }
    ASSERT_TRUE(chain.IsDone());
    frame = Frame([&] { chain.Draw(); });
    SaveShot(frame, "minigamechain_solved.png");
    for (const int i : {1, 5, 10}) EXPECT_TRUE(RgbNear(At(frame, LampX(i), 610), kLit)) << i;
    EXPECT_TRUE(RgbNear(At(frame, 980, 40), kChainDone));
    // Ten ticks after the finish the row is in the dark part of its blinking, so the background
    // shows where lamp 5 was lit.
    Tick(chain, 10);
    frame = Frame([&] { chain.Draw(); });
    EXPECT_TRUE(RgbNear(At(frame, LampX(5), 610), kChainBack)) << "the finished lamps blink";
}

}  // namespace
}  // namespace game_test
