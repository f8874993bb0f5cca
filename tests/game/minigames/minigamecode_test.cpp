#include "game/minigames/minigamecode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameCode;

// A lock whose wheels stand in 40 x 50 windows at x 100, 200 and 300 (centres 120, 220, 320; digits at rest at
// y 225), each window its sector, and the button "but" at (500, 500).
class MinigameCodeTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/11code";

    std::vector<Pic> Pictures(const std::string& leaveOut = "") {
        std::vector<Pic> pics = {{"bg", 80, 150, 300, 160, false},
                                 {"box", 90, 190, 280, 70, false},
                                 {"glass", 90, 190, 280, 70, false},
                                 {"bg2", 200, 200, 40, 50, false},
                                 {"bg3", 300, 200, 40, 50, false},
                                 {"_num1", 100, 200, 40, 50},
                                 {"_num2", 200, 200, 40, 50},
                                 {"_num3", 300, 200, 40, 50},
                                 {"but", 500, 500, 60, 30},
                                 {"but_hover", 500, 500, 60, 30, false},
                                 {"but_click", 500, 500, 60, 30, false}};
        for (int digit = 0; digit < 10; ++digit)
            pics.push_back({"inum" + std::to_string(digit), 100, 200, 40, 50, false});
        // "name*" leaves out every picture whose name begins with name.
        const bool prefix = !leaveOut.empty() && leaveOut.back() == '*';
        const std::string left = prefix ? leaveOut.substr(0, leaveOut.size() - 1) : leaveOut;
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (prefix ? p.name.rfind(left, 0) != 0 : p.name != left) kept.push_back(p);
        return kept;
    }
    std::unique_ptr<MinigameCode> Open(int code, const std::string& leaveOut = "") {
        Folder(kDir, Pictures(leaveOut));
        Help("11code");
        auto lock = std::make_unique<MinigameCode>(kDir, code);
        Played();
        return lock;
    }
    static std::vector<int> Digits(const MinigameCode& lock) {
        const MinigameCode::View view = lock.GetView();
        return {view.digits[0], view.digits[1], view.digits[2]};
    }
    static bool Rolling(const MinigameCode& lock) {
        const MinigameCode::View view = lock.GetView();
        return view.rolling[0] || view.rolling[1] || view.rolling[2];
    }
    static void Rest(MinigameCode& lock) {
        for (int i = 0; i < 40 && Rolling(lock); ++i) lock.Update();
    }
};

TEST_F(MinigameCodeTest, OpensRollingOntoOneOneOneAndComesToRestWithinTwentyOneTicks) {
    auto lock = Open(713);
    EXPECT_FALSE(lock->closeRequested);
    EXPECT_TRUE(lock->smallFrame);
    EXPECT_TRUE(lock->showInventory);
    EXPECT_EQ(Digits(*lock), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(Rolling(*lock));
    Ticks(*lock, 19);
    EXPECT_TRUE(Rolling(*lock));
    Ticks(*lock, 2);
    EXPECT_FALSE(Rolling(*lock));
    EXPECT_FALSE(lock->IsSolved());
}

// Clicks on the wheel windows: inside turns the wheel one digit on, the window's edge row and column lie outside
// the sector (its inside is strict), and a click on a rolling wheel only hurries the rolling ones on.
TEST_F(MinigameCodeTest, AClickTurnsOnlyTheRestingWheelUnderIt) {
    struct Case {
        const char* what;
        int x, y;
        std::vector<int> digits;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"first window", 120, 225, {2, 1, 1}, {"sfxMgCodeMove"}},
        {"third window, near its corner", 338, 248, {1, 1, 2}, {"sfxMgCodeMove"}},
        {"left edge of the first window", 100, 225, {1, 1, 1}, {}},
        {"top edge of the second window", 220, 200, {1, 1, 1}, {}},
        {"between the windows", 170, 225, {1, 1, 1}, {}},
        {"off the lock", 5, 700, {1, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        auto lock = Open(713);
        Rest(*lock);
        Click(*lock, c.x, c.y);
        EXPECT_EQ(Digits(*lock), c.digits) << c.what;
        EXPECT_EQ(Played(), c.sounds) << c.what;
    }
}

TEST_F(MinigameCodeTest, AClickOnARollingWheelDoesNotTurnItButHurriesEveryRollingWheel) {
    auto lock = Open(713);
    Rest(*lock);
    lock->OnMouseDown(120, 225);
    EXPECT_EQ(Digits(*lock), (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(lock->GetView().rolling[0]);
    // Each further press on the rolling wheel is one more roll step; a tick is another.
    int presses = 1;
    while (lock->GetView().rolling[0] && presses < 30) {
        lock->OnMouseDown(120, 225);
        ++presses;
    }
    EXPECT_LE(presses, 21) << "twenty steps of 0.05 bring a wheel to rest";
    EXPECT_EQ(Digits(*lock), (std::vector<int>{2, 1, 1})) << "a rolling wheel does not turn";
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgCodeMove"}));
}

TEST_F(MinigameCodeTest, TheButtonTriesTheCodeAndOnlyTheRightCodeFinishes) {
    auto lock = Open(213);
    Rest(*lock);
    Click(*lock, 530, 515);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgCodeFalse"}));
    EXPECT_FALSE(lock->IsDone());
    EXPECT_EQ(Digits(*lock), (std::vector<int>{1, 1, 1})) << "a wrong code resets nothing";

    Click(*lock, 120, 225);
    Rest(*lock);
    Click(*lock, 320, 225);
    Rest(*lock);
    Click(*lock, 320, 225);
    Rest(*lock);
    EXPECT_EQ(Digits(*lock), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(lock->IsSolved()) << "solved as soon as the wheels show it";
    EXPECT_FALSE(lock->IsDone()) << "but finished only by the button";
    Played();
    Click(*lock, 530, 515);
    EXPECT_TRUE(lock->IsDone());
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgDone"}));

    Click(*lock, 120, 225);
    Click(*lock, 530, 515);
    EXPECT_EQ(Digits(*lock), (std::vector<int>{2, 1, 3})) << "a finished lock takes no more input";
    EXPECT_TRUE(Played().empty());
    EXPECT_FALSE(lock->closeRequested);
}

TEST_F(MinigameCodeTest, TheSolverOpensTheLockFromTheStartAndFromAnyWheelState) {
    for (const int code : {713, 0, 999, 111, 90}) {
        for (const int scramble : {0, 1, 2}) {
            auto lock = Open(code);
            for (int i = 0; i < scramble * 4; ++i) {
                Click(*lock, 120 + 100 * (i % 3), 225);
                if (i % 2) Rest(*lock);
            }
            char digits[8];
            std::snprintf(digits, sizeof digits, "%03d", code);
            auto solver = Brassmoor::MakeSolver("MinigameCode", game_test::ClueOf("11code", "wheels", digits));
            ASSERT_NE(solver, nullptr);
            EXPECT_GT(RunSolver(*lock, *solver, [&] { lock->Update(); }), 0) << code << " scramble " << scramble;
            EXPECT_TRUE(lock->IsSolved()) << code;
        }
    }
}

// The solver knows only what the scene's clue shows: with another code on the clue it sets that code and the lock
// stays shut; with no clue for this lock, or one in another form, it stops and says why.
TEST_F(MinigameCodeTest, TheSolverSetsTheCodeItsClueShowsNeverTheLocksOwn) {
    auto lock = Open(713);
    auto misled = Brassmoor::MakeSolver("MinigameCode", game_test::ClueOf("11code", "wheels", "714"));
    EXPECT_EQ(RunSolver(
                  *lock, *misled, [&] { lock->Update(); }, 200),
              -1);
    EXPECT_EQ(Digits(*lock), (std::vector<int>{7, 1, 4}));
    EXPECT_FALSE(lock->IsDone());
    for (const auto& clues :
         {game_test::ClueOf("11lamp", "wheels", "713"), game_test::ClueOf("11code", "knobs", "713")}) {
        auto blind = Open(713);
        TS50::TString why;
        auto solver = Brassmoor::MakeSolver("MinigameCode", clues);
        EXPECT_EQ(RunSolver(
                      *blind, *solver, [&] { blind->Update(); }, 200, &why),
                  -1);
        EXPECT_EQ(std::string(why.CStr()), "no clue shows the wheels' code");
        EXPECT_FALSE(blind->IsDone());
    }
}

TEST_F(MinigameCodeTest, TheClassListOpensTheLockWithTheOpenersCode) {
    Folder(kDir, Pictures());
    Brassmoor::MinigameArgs args;
    args.name = "11code";
    args.code = 111;
    const Brassmoor::MinigameFactory factory = Brassmoor::FindMinigameClass("MinigameCode");
    ASSERT_NE(factory, nullptr);
    auto lock = factory(kDir, args);
    Ticks(*lock, 21);
    EXPECT_TRUE(lock->IsSolved());
}

// A lock without its pictures, without a wheel's area or its button (which would leave it unplayable), or with a
// code its three wheels cannot show, is refused with a log line: it asks to be closed, has failed, never counts as
// solved, and takes clicks, ticks and the button without harm. The button's pressed picture alone still makes it.
TEST_F(MinigameCodeTest, DamagedDataClosesTheLockUnsolved) {
    struct Case {
        const char* leaveOut;
        int code;
        const char* log;
    };
    const Case cases[] = {
        {"inum7", 111, "the lock's pictures are missing"},
        {"bg3", 111, "the lock's pictures are missing"},
        {"_num2", 111, "the lock lacks _num2; the puzzle closes unsolved"},
        {"_num*", 111, "the lock lacks _num1, _num2, _num3;"},
        {"but*", 111, "the lock lacks the button \"but\";"},
        {"", 1000, "code 1000 has more than three digits"},
        {"", -1, "code -1 has more than three digits"},
    };
    for (const Case& c : cases) {
        const std::size_t mark = LogText().size();
        auto lock = Open(c.code, c.leaveOut);
        EXPECT_TRUE(lock->closeRequested) << c.leaveOut << c.code;
        EXPECT_TRUE(lock->HasFailed()) << c.leaveOut << c.code;
        EXPECT_NE(LogText().find(c.log, mark), std::string::npos) << c.log;
        Ticks(*lock, 30);
        Click(*lock, 120, 225);
        Click(*lock, 530, 515);
        EXPECT_FALSE(lock->IsSolved());
        EXPECT_FALSE(lock->IsDone());
    }
    for (const char* kept : {"but", "but_hover"}) {
        auto lock = Open(111, kept);
        EXPECT_FALSE(lock->closeRequested) << "without " << kept;
    }
}

}  // namespace
}  // namespace game_test
