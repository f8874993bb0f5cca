/*
 * Runs a spy view without drawing, driven by a small script whose effects are counted in the
 * player's saved values. A click passes through the view to the script, which may raise a counter,
 * start a timer or send the piece to the item list; the tests then read the counters and the item
 * count back. The view works on the fixture's item list and clock, so tasks must be added before
 * the click that needs them, and time moves only when a test advances it. Closing the view is part
 * of the behaviour under test, as it can still run script code.
 */
#include "game/minigames/minigamespy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/items/flyingitems.h"
#include "game/minigames/minigameclasses.h"
#include "game/scene/levellogic.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameSpy;

// The piece "ie03" (20 x 20, centre (210, 210)) lies in the view; the sector "_lamp" covers (400, 300) to
// (440, 340). The logic counts its runs and lamp clicks in the player's values and sends the piece to the item
// "e11" while the task "engine" asks for it.
constexpr const char* kLogic = R"(
    actionSetGlobal("runs", actionGetGlobal("runs") + 1)
    if logicImageClick("ie03") and logicTaskExist("engine") then actionImageToItem("ie03", "e11") end
    if logicSectorClick("_lamp") then
      actionSetGlobal("lamp", actionGetGlobal("lamp") + 1)
      actionTimer("lamp", 100)
    end
    function timerFinished(name) actionSetGlobal("fired", actionGetGlobal("fired") + 1) end
)";

class MinigameSpyTest : public PuzzleTest {
protected:
    // The view goes first: its destructor can still fire a pending timer, whose script writes the
    // player's values, and it was built with a plain pointer to the fixture's item list.
    void TearDown() override {
        spy_.reset();
        PuzzleTest::TearDown();
    }

    // Closes the view before, writes a fresh folder and opens a new view on it. The files must be
    // in place before the constructor runs, since the start script has already run when it
    // returns. The reference stays valid until spy_ is reset or Open is called again.
    MinigameSpy& Open(const char* logic = kLogic, const char* start = "actionSetGlobal(\"started\", 1)") {
        spy_.reset();
        dir_ = NewDir("spy");
        Picture("ie03", 20, 20, 0xFF808080u, dir_);
        Picture("_lamp", 40, 40, 0xFF808080u, dir_);
        Build(R"(
            addImage("ie03", 200, 200, true)
            addImage("_lamp", 400, 300, true)
        )",
              "", dir_);
        Put(dir_ + "/start.lua", start);
        Put(dir_ + "/logic.lua", logic);
        spy_ = std::make_unique<MinigameSpy>(dir_.c_str(), items_.get());
        return *spy_;
    }
    void Click(int x, int y) {
        spy_->OnMouseDown(x, y);
        spy_->OnMouseUp(x, y);
    }
    // The script's globals are kept among the player's values under the prefix "logicScript_"; one
    // never set reads as 0, so the counters need no set-up.
    int Global(const char* name) { return Pref(std::string("logicScript_") + name, 0); }

    std::string dir_;
    std::unique_ptr<MinigameSpy> spy_;
};

TEST_F(MinigameSpyTest, TheViewIsDoneFromTheStartInTheSmallFrameAndNeverSolved) {
    MinigameSpy& spy = Open();
    EXPECT_EQ(Global("started"), 1) << "the folder's start logic ran";
    EXPECT_TRUE(spy.IsDone());
    EXPECT_TRUE(spy.smallFrame);
    EXPECT_TRUE(spy.showInventory);
    EXPECT_EQ(Heard("sfxMgDone"), 0) << "done without the sound";
    // The button only raises closeRequested; the view itself lives on until its owner destroys it.
    spy.OnButton("bdone");
    EXPECT_TRUE(spy.closeRequested);
    EXPECT_FALSE(spy.IsSolved()) << "closing never reports a finished puzzle";
}

TEST_F(MinigameSpyTest, ClicksRunTheLogicAndPointerMovesDoNot) {
    MinigameSpy& spy = Open();
    // The counter is read after opening and not assumed to be 0, so the test holds even if opening
    // the view runs the logic.
    const int runsAtOpening = Global("runs");
    const struct {
        int x, y;
        int lamp;
        const char* what;
    } cases[] = {
        {420, 320, 1, "inside the sector"},     {400, 320, 0, "on the sector's left edge"},
        {439, 339, 1, "the last pixel inside"}, {440, 320, 0, "just right of it"},
        {-5, 900, 0, "outside the screen"},
    };
    int runs = runsAtOpening;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int lamp = Global("lamp");
        spy.OnMouseMove(c.x, c.y);
        EXPECT_EQ(Global("runs"), runs) << "a move runs nothing";
        Click(c.x, c.y);
        // The expected count goes up by one for the press and release together, and the macro
        // evaluates the increment once. A click that hits nothing, even at (-5, 900), still runs
        // the script.
        EXPECT_EQ(Global("runs"), ++runs) << "every click runs the logic once";
        EXPECT_EQ(Global("lamp"), lamp + c.lamp);
    }
}

TEST_F(MinigameSpyTest, TimersOfTheViewFireOnItsTicksAndAtClosing) {
    MinigameSpy& spy = Open();
    Click(420, 320);
    // The timer was set for 100 and the clock has not moved, so this tick must not fire it.
    spy.Update();
    EXPECT_EQ(Global("fired"), 0);
    time_.Advance(100);
    spy.Update();
    EXPECT_EQ(Global("fired"), 1) << "fired on the tick, not while drawing";
    // This second timer gets neither time nor a tick, so only the destructor can bring the count
    // to 2.
    Click(420, 320);
    spy_.reset();
    EXPECT_EQ(Global("fired"), 2) << "a pending timer fires when the view closes";
}

TEST_F(MinigameSpyTest, APieceTakenIsCountedAndSavedInItsFlightOnceAndStaysTakenOnReopening) {
    // The script sends the piece off only while the task "engine" exists; without this line the
    // click would leave it lying there.
    items_->actionTaskAdd("engine", "e11", 7, "", 0);
    MinigameSpy& spy = Open();
    Click(210, 210);
    ASSERT_FALSE(spy.GetImages().LookupImage("ie03")->visible);
    // Ten ticks are too few for the piece to land, so the counts below are taken during the
    // flight.
    for (int tick = 0; tick < 10; ++tick) spy.Update();
    ASSERT_EQ(spy.GetLogic().GetFlyingItems()->GetFlights().size(), 1u);
    EXPECT_EQ(items_->GetItemCount("e11"), 1) << "counted as it was taken";
    EXPECT_EQ(ReloadedItems()->GetItemCount("e11"), 1) << "saved with the player's tasks";
    spy_.reset();
    EXPECT_EQ(items_->GetItemCount("e11"), 1) << "not again as the view closes";

    // The list asks for the piece to be visible again, so a hidden piece after reopening can come
    // only from what the player's values remember. The view is built directly on the same dir_
    // because Open would take a new folder.
    Put(dir_ + "/images.lua", "addImage(\"ie03\", 200, 200, true)");
    spy_ = std::make_unique<MinigameSpy>(dir_.c_str(), items_.get());
    EXPECT_FALSE(spy_->GetImages().LookupImage("ie03")->visible) << "the player's remembered flag";
    Click(210, 210);
    spy_.reset();
    EXPECT_EQ(items_->GetItemCount("e11"), 1) << "taken once";
}

TEST_F(MinigameSpyTest, TheViewOffersItsVisiblePicturesAndEnabledSectorsAtPointsThatHitThem) {
    MinigameSpy& spy = Open();
    auto view = spy.GetView();
    // A fatal check, as the lines below index both spots.
    ASSERT_EQ(view.spots.size(), 2u);
    EXPECT_EQ(view.spots[0].name, "ie03");
    EXPECT_TRUE(spy.GetImages().HitTestImage("ie03", view.spots[0].x, view.spots[0].y, true));
    EXPECT_EQ(view.spots[1].name, "_lamp");
    EXPECT_TRUE(spy.GetImages().IsPointInSector(view.spots[1].x, view.spots[1].y, "_lamp"));

    spy.GetImages().actionSectorEnable("_lamp", false);
    spy.GetImages().actionImageShowFast("ie03", false);
    // The view is asked for anew because the first result is a copy taken before the two changes.
    EXPECT_TRUE(spy.GetView().spots.empty());
}

TEST_F(MinigameSpyTest, TheSolverClicksWhatTheViewShowsThenFinishes) {
    items_->actionTaskAdd("engine", "e11", 7, "", 0);
    MinigameSpy& spy = Open();
    auto solver = Brassmoor::MakeSolver("MinigameSpy");
    ASSERT_TRUE(solver);
    const int steps = RunSolver(spy, *solver, [&] {
        // Each solver step moves the clock by 20, so the lamp's timer of 100 runs out after five
        // of them. Without this the solver would wait on a clock that stands still.
        time_.Advance(20);
        spy.Update();
    });
    EXPECT_GT(steps, 0);
    EXPECT_EQ(Global("lamp"), 1);
    EXPECT_EQ(Global("fired"), 1);
    spy_.reset();
    EXPECT_EQ(items_->GetItemCount("e11"), 1);
}

TEST_F(MinigameSpyTest, AFolderWithoutFilesOpensAnEmptyViewThatTheSolverCloses) {
    auto spy = Brassmoor::FindMinigameClass("MinigameSpy")("levels/nospy", {"nospy", "", 0, "", 0, items_.get()});
    ASSERT_TRUE(spy);
    EXPECT_TRUE(LogHas("levels/nospy")) << "the missing files are logged";
    spy->OnMouseDown(500, 400);
    auto solver = Brassmoor::MakeSolver("MinigameSpy");
    // With nothing to click and the view done from the start, the solver needs no step at all,
    // hence 0.
    EXPECT_EQ(RunSolver(*spy, *solver, [&] { spy->Update(); }), 0);
}

}  // namespace
}  // namespace game_test
