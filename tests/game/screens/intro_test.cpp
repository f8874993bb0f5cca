/*
 * Opens the intro window by script inside the game window and drives it by hand: each tick moves
 * the test clock on and then calls the intro's timer. One test follows the clock to the return to
 * the menu and watches the modal stack; the other compares one pixel of drawn frames before and
 * after the opening.
 */
#include "game/screens/intro.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/scene/levelimages.h"
#include "game/screens/menupuzzleboard.h"
#include "game/screens/menusequence.h"
#include "tests/game/screens/menutest.h"

namespace game_test {
namespace {

using Brassmoor::TIntro;

// Compares pointers only and never looks into the window, so it can be asked about a dialog that
// has already left the stack.
bool OnStack(TS50::TWindowManager& manager, TS50::TModalWindow* window) {
    const auto& stack = manager.GetModalStack();
    return std::find(stack.begin(), stack.end(), window) != stack.end();
}

class IntroTest : public MenuTest {
protected:
    TIntro* OpenIntro() {
        manager_->RunScriptWithWindow(gameWindow_, "IntroWindow{ name = 'intro', x = 0, y = 0, w = 1024, h = 768 }()");
        return TS50::CheckedCast<TIntro>(gameWindow_->FindChild("intro", -1));
    }
    void Tick(TIntro& intro, int ms) {
        // The clock must move first, because OnTimer is to see the new time.
        time_.Advance(static_cast<std::uint32_t>(ms));
        intro.OnTimer();
    }
};

// The intro plays its opening, shows the complete falling board, and at 70 seconds returns to the menu once: a
// dialog opened while its own closing is under way stays open.
TEST_F(IntroTest, TheIntroReturnsToTheMenuOnceAtSeventySeconds) {
    TIntro* intro = OpenIntro();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetBoard()->GetMode(), 1);
    EXPECT_EQ(intro->GetBoard()->LooseCount(), 142u);
    EXPECT_FALSE(intro->GetSequence()->IsFinished());
    // 69980 ms is one 20 ms tick short of 70000, so the next tick lands exactly on the limit.
    Tick(*intro, 69980);
    EXPECT_TRUE(OnStack(*manager_, gameWindow_));
    EXPECT_FALSE(intro->HasQuit());
    Tick(*intro, 20);
    EXPECT_TRUE(intro->HasQuit());
    EXPECT_FALSE(OnStack(*manager_, gameWindow_)) << "the intro's dialog closed";

    auto* later = new TS50::TModalWindow();
    later->SetName("later");
    ASSERT_TRUE(manager_->PushModal(later));
    for (int i = 0; i < 5; ++i) Tick(*intro, 20);
    EXPECT_TRUE(OnStack(*manager_, later)) << "the intro asked for the menu again";
}

// The board is drawn only once the opening sequence has finished.
TEST_F(IntroTest, TheBoardShowsOnlyAfterTheOpening) {
    TIntro* intro = OpenIntro();
    auto frame = Frame([&] { intro->Draw(); });
    // Works out to x = 592, y = 248, the middle of a 56-pixel cell nine across and three down.
    const int x = 60 + 56 * 9 + 28, y = 52 + 56 * 3 + 28;
    EXPECT_EQ(At(frame, x, y) & 0xFFFFFFu, kBackground & 0xFFFFFFu) << "the opening plays, no board yet";
    Tick(*intro, 1000);
    // This frame is dropped; the checks below read the second one drawn after the tick.
    Frame([&] { intro->Draw(); });
    frame = Frame([&] { intro->Draw(); });
    EXPECT_TRUE(intro->GetSequence()->IsFinished());
    EXPECT_NE(At(frame, x, y) & 0xFFFFFFu, kBackground & 0xFFFFFFu) << "the board's piece at home";
}

}  // namespace
}  // namespace game_test
