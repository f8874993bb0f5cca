#include "game/gamewindow/puzzlehost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigametestlock.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "tests/game/minigames/puzzletest.h"

namespace game_test {
namespace {

using Brassmoor::PuzzleHost;
using PuzzlePhase = PuzzleHost::Phase;

// The game window's puzzle host on its own, over in-memory files: the test lock "lock" (press b2, then b1) with
// its frame sets and help page, and a scene whose logic counts each puzzle it hears of as finished into the
// player's value "finished_<name>".
class PuzzleHostTest : public PuzzleTest {
protected:
    static constexpr const char* kLock = "MinigameTestLock";

    void SetUp() override {
        PuzzleTest::SetUp();
        FrameSets(900, 100, 40, true);
        Lock("lock", "a(2, 1)");
        Help("lock");
        Put("levels/s/images.lua", "");
        Put("levels/s/start.lua",
            "function minigameFinished(name) actionSetGlobal('finished_' .. name, "
            "actionGetGlobal('finished_' .. name) + 1) end");
        scene_ = std::make_unique<Brassmoor::LevelImages>("levels/s");
        logic_ = std::make_unique<Brassmoor::LevelLogic>("levels/s", *scene_, nullptr, items_.get(), *prefs_);
    }
    void TearDown() override {
        host_.Drop();
        logic_.reset();
        scene_.reset();
        PuzzleTest::TearDown();
    }

    static Brassmoor::MinigameArgs Args(const char* name) {
        Brassmoor::MinigameArgs args;
        args.name = name;
        return args;
    }
    // Load steps, one a tick, while the host loads; how many.
    int StepWhileLoading(int most = 100) {
        int steps = 0;
        for (; steps < most && host_.GetPhase() == PuzzlePhase::kLoading; ++steps)
            host_.LoadStep(items_.get(), scene_.get());
        return steps;
    }
    int Finished(const char* name) {
        return prefs_->GetInt(TS50::TString("logicScript_finished_") + name, 0, TS50::TPrefsDB::kCurrentUser);
    }
    std::string Asked() const { return host_.GetAskedName().CStr(); }

    PuzzleHost host_;
    std::unique_ptr<Brassmoor::LevelImages> scene_;
    std::unique_ptr<Brassmoor::LevelLogic> logic_;
};

// Each phase, what moves it on and what it answers meanwhile: a puzzle kept for later does not load until asked
// to, a loading one opens at the step that finds its pictures whole, and an open one goes at the tick that finds it
// asking to close, the scene told only of a solved one.
TEST_F(PuzzleHostTest, EachPhaseIsMovedOnByItsOwnStep) {
    struct Step {
        const char* what;
        std::function<void()> act;
        PuzzlePhase phase;
        std::string asked;  // GetAskedName after the step
        bool open;          // a puzzle to hand input to
    };
    const Step steps[] = {
        {"closed: a load step and a tick do nothing",
         [&] {
             EXPECT_FALSE(host_.LoadStep(items_.get(), scene_.get()));
             host_.Tick(logic_.get());
         },
         PuzzlePhase::kClosed, "", false},
        {"kept for later", [&] { host_.Defer(kLock, Args("lock")); }, PuzzlePhase::kPending, "lock", false},
        {"kept: a load step does not start it", [&] { EXPECT_FALSE(host_.LoadStep(items_.get(), scene_.get())); },
         PuzzlePhase::kPending, "lock", false},
        {"the kept one starts loading", [&] { host_.LoadPending(); }, PuzzlePhase::kLoading, "lock", false},
        {"loading: a tick leaves it loading", [&] { host_.Tick(logic_.get()); }, PuzzlePhase::kLoading, "lock", false},
        {"the step that finds its pictures whole opens it", [&] { EXPECT_GE(StepWhileLoading(), 1); },
         PuzzlePhase::kOpen, "lock", true},
        {"open: a tick without a close keeps it", [&] { host_.Tick(logic_.get()); }, PuzzlePhase::kOpen, "lock", true},
        {"asking to close unsolved, it goes at the tick",
         [&] {
             host_.Get()->closeRequested = true;
             host_.Tick(logic_.get());
         },
         PuzzlePhase::kClosed, "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(host_.GetPhase(), step.phase);
        EXPECT_EQ(Asked(), step.asked);
        EXPECT_EQ(host_.Get() != nullptr, step.open);
        EXPECT_EQ(std::string(host_.GetName().CStr()), step.open ? "lock" : "");
        EXPECT_EQ(std::string(host_.GetClass().CStr()), step.open ? kLock : "");
    }
    EXPECT_EQ(Finished("lock"), 0) << "an unsolved puzzle is not reported";
}

// An open puzzle that is solved is reported to the scene once, at the tick that finds it asking to close, under
// the name it was opened under; the ticks after it report nothing more.
TEST_F(PuzzleHostTest, ASolvedPuzzleIsReportedOnceAtTheTickThatClosesIt) {
    host_.Load(kLock, Args("lock"));
    StepWhileLoading();
    ASSERT_EQ(host_.GetPhase(), PuzzlePhase::kOpen);
    ASSERT_NE(dynamic_cast<Brassmoor::MinigameTestLock*>(host_.Get()), nullptr);
    Click(*host_.Get(), 520, 320);
    Click(*host_.Get(), 320, 320);
    ASSERT_TRUE(host_.Get()->IsSolved());
    host_.Tick(logic_.get());
    EXPECT_EQ(Finished("lock"), 0) << "open until it asks to close";
    host_.Get()->closeRequested = true;
    for (int i = 0; i < 3; ++i) host_.Tick(logic_.get());
    EXPECT_EQ(host_.GetPhase(), PuzzlePhase::kClosed);
    EXPECT_EQ(Finished("lock"), 1);
}

// A drop, for the window's teardown, from every phase leaves no puzzle and reports none, and the host opens the
// next puzzle afresh.
TEST_F(PuzzleHostTest, ADropFromEveryPhaseLeavesNoPuzzleAndReportsNone) {
    const struct {
        const char* what;
        std::function<void()> reach;
        PuzzlePhase phase;
    } cases[] = {
        {"kept for later", [&] { host_.Defer(kLock, Args("lock")); }, PuzzlePhase::kPending},
        {"loading", [&] { host_.Load(kLock, Args("lock")); }, PuzzlePhase::kLoading},
        {"open",
         [&] {
             host_.Load(kLock, Args("lock"));
             StepWhileLoading();
         },
         PuzzlePhase::kOpen},
        {"open and solved, asking to close",
         [&] {
             host_.Load(kLock, Args("lock"));
             StepWhileLoading();
             Click(*host_.Get(), 520, 320);
             Click(*host_.Get(), 320, 320);
             host_.Get()->closeRequested = true;
         },
         PuzzlePhase::kOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.reach();
        ASSERT_EQ(host_.GetPhase(), c.phase);
        host_.Drop();
        EXPECT_EQ(host_.GetPhase(), PuzzlePhase::kClosed);
        EXPECT_EQ(host_.Get(), nullptr);
        EXPECT_EQ(Asked(), "");
        host_.Tick(logic_.get());
        EXPECT_EQ(Finished("lock"), 0);
        // The next puzzle loads its frame sets again and opens.
        host_.Load(kLock, Args("lock"));
        EXPECT_GE(StepWhileLoading(), 1);
        EXPECT_EQ(host_.GetPhase(), PuzzlePhase::kOpen);
        host_.Drop();
    }
}

}  // namespace
}  // namespace game_test
