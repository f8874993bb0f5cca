/*
 * Checks what a puzzle gets from its base class alone: the help name built from its folder, the
 * change from close to done button, the moment from which the mouse counts, and failing. The tests
 * drive a bare puzzle through clicks and direct calls, then read its flags and the buttons of its
 * current frame. Being done, asking to close and being solved are separate states, so they are
 * checked apart.
 */
#include "game/minigames/minigamebase.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/minigames/puzzletest.h"

namespace game_test {
namespace {

// A puzzle with nothing of its own over the in-memory frames of HostingTest.
class PlainPuzzle : public Brassmoor::MinigameBase {
public:
    using MinigameBase::MinigameBase;
    void Finish(bool sound) { SetDone(sound); }
};

using MinigameBaseTest = HostingTest;

int CountButtons(const Brassmoor::LevelImages& frame, const char* name, bool enabled) {
    int count = 0;
    // The comparison adds 1 only when name and enabled state both match, so asking once with true
    // and once with false tells a disabled button from an absent one.
    for (const auto& button : frame.GetButtons()) count += button.name == name && button.enabled == enabled;
    return count;
}

TEST(MinigameHelpNameTest, IsHelpAndTheFolderNameAfterItsLastSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"levels/34astro", "help/34astro"}, {"11code", "help/11code"}, {"a/b/c", "help/c"}, {"levels/", "help/"}};
    // A name without a slash is kept whole, and a path ending in a slash leaves nothing after
    // "help/".
    for (const auto& [dir, help] : cases) EXPECT_EQ(std::string(Brassmoor::MinigameHelpName(dir).CStr()), help) << dir;
}

TEST_F(MinigameBaseTest, SetDoneSwapsCloseForDoneOnTheCurrentFrameOnceAndBothOnlyAskToClose) {
    PlainPuzzle puzzle("levels/plain");
    Brassmoor::LevelImages& frame = puzzle.CurrentFrame();
    EXPECT_EQ(CountButtons(frame, "bclose", true), 1);
    EXPECT_EQ(CountButtons(frame, "bdone", true), 0);
    puzzle.Finish(true);
    // The second call must change nothing: the counts below stay at one button each.
    puzzle.Finish(true);
    EXPECT_TRUE(puzzle.IsDone());
    EXPECT_EQ(CountButtons(frame, "bclose", false), 1);
    EXPECT_EQ(CountButtons(frame, "bdone", true), 1);
    EXPECT_FALSE(frame.LookupImage("bclose")->visible);
    EXPECT_TRUE(frame.LookupImage("bdone")->visible);
    EXPECT_FALSE(puzzle.closeRequested);
    EXPECT_FALSE(puzzle.IsSolved());
    // bclose is disabled by now, so a click at its place has to be answered by bdone.
    puzzle.OnMouseDown(kClose[0], kClose[1]);
    puzzle.OnMouseUp(kClose[0], kClose[1]);
    EXPECT_TRUE(puzzle.closeRequested);
    EXPECT_FALSE(puzzle.IsSolved());
}

TEST_F(MinigameBaseTest, TheMouseReachesTheFrameOnlyAfterAPressInsideThePuzzleAndFromThenOnAlways) {
    PlainPuzzle puzzle("levels/plain");
    puzzle.OnMouseMove(kClose[0], kClose[1]);
    puzzle.OnMouseUp(kClose[0], kClose[1]);
    EXPECT_FALSE(puzzle.closeRequested);
    EXPECT_EQ(puzzle.CurrentFrame().GetButtons()[0].state, Brassmoor::LevelImages::Button::kNormal);
    // This press hits no button, yet it is what lets the later movement reach the frame and turn
    // the button to hover.
    puzzle.OnMouseDown(10, 10);
    puzzle.OnMouseUp(10, 10);
    puzzle.OnMouseMove(kClose[0], kClose[1]);
    EXPECT_EQ(puzzle.CurrentFrame().GetButtons()[0].state, Brassmoor::LevelImages::Button::kHover);
    EXPECT_TRUE(puzzle.WasPressed());
}

TEST_F(MinigameBaseTest, FailLogsAsksToCloseAndCountsAsUnsolved) {
    PlainPuzzle puzzle("levels/plain");
    puzzle.Fail("the course is damaged");
    EXPECT_TRUE(puzzle.closeRequested);
    EXPECT_TRUE(puzzle.HasFailed());
    EXPECT_TRUE(LogHas("Minigame levels/plain: the course is damaged; the puzzle closes unsolved"));
}

}  // namespace
}  // namespace game_test
