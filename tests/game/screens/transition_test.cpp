/*
 * Drives the window that fades a dialog out and in, made by a Lua script inside the dialog
 * gameWindow_. Tick moves the test's clock and then calls the window's OnTimer, so that the fades'
 * times, the close message and the drawn pixels can be checked at exact milliseconds. Without the
 * fade flag the fade-in waits for the Lua function StartFadeIn; with it the fade-in runs at once
 * and the dialog closes by itself. The last test opens the window on an empty fade-in file.
 */
#include "game/screens/transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"
#include "tests/game/screens/menutest.h"

namespace game_test {
namespace {

using Brassmoor::AniAnimation;
using Brassmoor::TTransition;

class TransitionTest : public MenuTest {
protected:
    // The dialog is renamed first because the close message sent with fade = true finds its dialog
    // by the name "transition".
    TTransition* OpenTransition(bool fade) {
        gameWindow_->SetName("transition");
        const std::string code = std::string("Transition{ name = 'fade', x = 0, y = 0, w = 1024, h = 768, fade = ") +
                                 (fade ? "true" : "false") + " }()";
        manager_->RunScriptWithWindow(gameWindow_, code.c_str());
        return TS50::CheckedCast<TTransition>(gameWindow_->FindChild("fade", -1));
    }
    // The clock moves before the timer runs, so the first tick already sees 20 ms. False means
    // that the window has ended its timer.
    bool Tick(TTransition& transition) {
        time_.Advance(20);
        return transition.OnTimer();
    }
    // Looks for the pointer itself without reading through gameWindow_, so it can still be asked
    // once the dialog has closed.
    bool OnStack() const {
        const auto& stack = manager_->GetModalStack();
        return std::find(stack.begin(), stack.end(), gameWindow_) != stack.end();
    }
    AniAnimation* Fade(TTransition& transition, const char* name) {
        return transition.GetImages()->FindAnimation(name);
    }
};

// Without "fade" the fade-out plays until Lua starts the fade-in; nothing closes the dialog.
TEST_F(TransitionTest, TheFadeOutPlaysUntilStartFadeInAndTheFadeInStartsOnTheNextTick) {
    TTransition* transition = OpenTransition(false);
    ASSERT_NE(transition, nullptr);
    AniAnimation* out = Fade(*transition, "fadeout");
    AniAnimation* in = Fade(*transition, "fadein");
    ASSERT_TRUE(out && in);
    struct Step {
        bool startFadeIn;
        int outTime, inTime;
        bool inPlaying;
    };
    // In the third row StartFadeIn comes before the tick to 60 ms: that tick sets the fade-in
    // playing at 0, and the next brings it to 20. The second call, in the last row, does not
    // restart it: its time goes on from 20 to 40.
    const Step steps[] = {{false, 20, 0, false},
                          {false, 40, 0, false},
                          {true, 60, 0, true},
                          {false, 80, 20, true},
                          {true, 100, 40, true}};
    for (const Step& step : steps) {
        if (step.startFadeIn) {
            ASSERT_TRUE(Lua("assert(StartFadeIn() == false)"));
        }
        EXPECT_TRUE(Tick(*transition));
        EXPECT_EQ(out->time, step.outTime);
        EXPECT_EQ(in->playing, step.inPlaying);
        EXPECT_EQ(in->time, step.inTime);
    }
    // Two more seconds, well past the one second that closes a dialog with the fade flag. The
    // messages are then processed, as a close message still waiting would leave the dialog on the
    // stack.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(Tick(*transition));
    manager_->ProcessMessages();
    EXPECT_TRUE(OnStack());
}

// With "fade" the fade-in plays at once and one close message for "transition" goes up at the first tick at or
// after one second, which closes the dialog of that name.
TEST_F(TransitionTest, WithFadeTheFadeInPlaysAndOneCloseMessageFollowsAfterASecond) {
    TTransition* transition = OpenTransition(true);
    EXPECT_FALSE(Fade(*transition, "fadeout")->playing);
    int ticks = 0;
    while (ticks < 100 && Tick(*transition)) {
        ++ticks;
        EXPECT_TRUE(OnStack());
        EXPECT_TRUE(Fade(*transition, "fadein")->playing);
    }
    EXPECT_EQ(ticks, 49) << "the 50th tick, at 1000 ms, sends the message and ends the timer";
    EXPECT_FALSE(OnStack());
}

// The fades on the screen, per tick: the fade-out darkens the background to black in half a second.
TEST_F(TransitionTest, TheFadeOutDarkensTheScreenTickByTick) {
    TTransition* transition = OpenTransition(false);
    int last = 0x41;
    for (int tick = 0; tick <= 30; ++tick) {
        const auto frame = Frame([&] { transition->Draw(); });
        const int red = static_cast<int>((At(frame, 32, 32) >> 16) & 0xFF);
        // At tick 10, 200 ms have passed: 0x40 is 64, and 64 * (1 - 0.4) gives 38. From tick 25,
        // at 500 ms, black is expected.
        const int expected = tick * 20 >= 500 ? 0 : static_cast<int>(0x40 * (1.0f - tick * 20 / 500.0f));
        EXPECT_NEAR(red, expected, 3) << "tick " << tick;
        EXPECT_LE(red, last);
        last = red;
        Tick(*transition);
    }
}

TEST_F(TransitionTest, StartFadeInGoesWithItsWindowAndAMissingFadeIsSkipped) {
    // The empty file has to be there before the window opens and loads its fades.
    Write("assets/levels/addimages/fadein.ani", "");
    TTransition* transition = OpenTransition(true);
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(LogHas("has no animation \"fadein\""));
    EXPECT_EQ(Fade(*transition, "fadein"), nullptr);
    EXPECT_TRUE(Lua("StartFadeIn()"));
    EXPECT_TRUE(Tick(*transition));
    // The window is taken out of its dialog before the delete, and StartFadeIn must go with it, or
    // a script could still call it with no window behind it.
    gameWindow_->RemoveChild(transition);
    delete transition;
    EXPECT_TRUE(Lua("assert(StartFadeIn == nil)"));
}

}  // namespace
}  // namespace game_test
