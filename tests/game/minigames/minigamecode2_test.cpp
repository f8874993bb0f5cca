/*
 * Checks the four-knob lock by opening it on a made-up picture folder and clicking at fixed screen
 * points. The fixture builds the lock and then empties the sound list, so what a test later reads
 * from Played comes from its own clicks; reading the list also clears it. The tests cover single
 * presses, the turn that opens the lock, a solver that is handed the code as a clue, and data the
 * lock must refuse.
 */
#include "game/minigames/minigamecode2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameCode2;

// Four 70 x 70 knobs side by side from (280, 380), 125 pixels apart (centres x 315, 440, 565, 690, y 415).
class MinigameCode2Test : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/34code";

    std::unique_ptr<MinigameCode2> Open(int code, const std::string& leaveOut = "") {
        std::vector<Pic> pics;
        for (int i = 1; i <= 4; ++i) {
            // The numbers in the names count from 1 and the places from 0: "b03" lies at 280 + 125
            // * 2 = 530 and covers x 530 to 599.
            pics.push_back({"b0" + std::to_string(i), 280 + 125 * (i - 1), 380, 70, 70, false});
            pics.push_back({"n" + std::to_string(i), 0, 0, 40, 40, false});
        }
        for (const char* name : {"na", "nb", "nc", "nd"}) pics.push_back({name, 0, 0, 8, 8, false});
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
        Help("34code");
        auto lock = std::make_unique<MinigameCode2>(kDir, code);
        Played();
        return lock;
    }
    // Joins the digits from left to right without separators, so the result compares directly with
    // std::to_string of a four-digit code.
    static std::string Digits(const MinigameCode2& lock) {
        std::string digits;
        for (const int d : lock.GetView().digits) digits += std::to_string(d);
        return digits;
    }
};

// A knob answers a press on its own pixels, hidden as it is; one press turns one knob.
TEST_F(MinigameCode2Test, APressOnAKnobStepsItsDigitThroughOneToFour) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> presses;
        const char* digits;
    };
    // The knobs start on 3, so one press gives 4 and two wrap round to 1. The second knob covers x
    // 405 to 474 and the fourth x 655 to 724; the first column does not count as inside, the last
    // one does.
    const Case cases[] = {
        {"none", {}, "3333"},
        {"first knob's centre", {{315, 415}}, "4333"},
        {"round to 1", {{315, 415}, {315, 415}}, "1333"},
        {"once round", {{690, 415}, {690, 415}, {690, 415}, {690, 415}}, "3333"},
        {"last knob's bottom-right pixel", {{724, 449}}, "3334"},
        {"second knob's second column", {{406, 415}}, "3433"},
        {"second knob's left column (the hit test's inside is strict)", {{405, 415}}, "3333"},
        {"between the knobs", {{380, 415}}, "3333"},
        {"above the knobs", {{315, 300}}, "3333"},
    };
    for (const Case& c : cases) {
        // None of the cases reaches 1111, so the lock stays shut and goes on taking presses.
        auto lock = Open(1111);
        for (const auto& [x, y] : c.presses) Click(*lock, x, y);
        EXPECT_EQ(Digits(*lock), c.digits) << c.what;
        // One sound is expected for each press that turned a knob. Digits still at 3333 after some
        // presses mean either a full round of four turns, hence four sounds, or a miss, hence
        // none.
        EXPECT_EQ(Played(), std::vector<std::string>(std::string(c.digits) == "3333" && !c.presses.empty()
                                                         ? c.presses.size() % 4 == 0 ? 4 : 0
                                                         : c.presses.size(),
                                                     "sfxMgCode2"))
            << c.what;
    }
}

TEST_F(MinigameCode2Test, TheLockOpensOnTheTurnThatSetsTheCodeAndThenTakesNoInput) {
    auto lock = Open(3132);
    // From 3333 the second knob needs two turns (3, 4, 1) and the fourth needs three (3, 4, 1, 2),
    // so the lock must stay shut until the fifth click.
    Click(*lock, 440, 415);
    EXPECT_FALSE(lock->IsDone());
    Click(*lock, 440, 415);
    Click(*lock, 690, 415);
    Click(*lock, 690, 415);
    EXPECT_EQ(Digits(*lock), "3131");
    EXPECT_FALSE(lock->IsSolved());
    Played();
    Click(*lock, 690, 415);
    EXPECT_EQ(Digits(*lock), "3132");
    EXPECT_TRUE(lock->IsSolved());
    EXPECT_TRUE(lock->IsDone());
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgCode2", "sfxMgDone"}));
    Click(*lock, 690, 415);
    EXPECT_EQ(Digits(*lock), "3132");
    EXPECT_TRUE(Played().empty());
}

TEST_F(MinigameCode2Test, TheSolverOpensTheLockFromTheStartAndFromOtherDigits) {
    for (const int code : {3132, 1111, 4444, 3333, 2413}) {
        for (const int scramble : {0, 3, 7}) {
            auto lock = Open(code);
            // The knob index i * 3 % 4 runs 0, 3, 2, 1 and then repeats, so three presses leave
            // 4344 and seven leave 1411.
            for (int i = 0; i < scramble && !lock->IsDone(); ++i) Click(*lock, 315 + 125 * (i * 3 % 4), 415);
            // Scrambling can open the lock by itself: the fourth press reaches 4444, which leaves
            // the solver nothing to do for that code.
            if (lock->IsDone()) continue;
            auto solver =
                Brassmoor::MakeSolver("MinigameCode2", game_test::ClueOf("34code", "knobs", std::to_string(code)));
            ASSERT_NE(solver, nullptr);
            EXPECT_GE(RunSolver(*lock, *solver, [&] { lock->Update(); }), 0) << code << " scramble " << scramble;
            EXPECT_TRUE(lock->IsSolved()) << code;
            EXPECT_EQ(Digits(*lock), std::to_string(code));
        }
    }
}

TEST_F(MinigameCode2Test, DamagedDataClosesTheLockUnsolved) {
    struct Case {
        const char* leaveOut;
        int code;
        const char* log;
    };
    // Code 3333 is what the knobs show at the start, so a lock with missing pictures must stay
    // unsolved even though its digits would match.
    const Case cases[] = {
        {"b03", 3333, "the lock's pictures are missing"},       {"n4", 3333, "the lock's pictures are missing"},
        {"", 3532, "code 3532 is not four digits of 1 to 4"},   {"", 333, "code 333 is not four digits of 1 to 4"},
        {"", 13333, "code 13333 is not four digits of 1 to 4"}, {"", -3333, "code -3333 is not four digits of 1 to 4"},
    };
    for (const Case& c : cases) {
        auto lock = Open(c.code, c.leaveOut);
        EXPECT_TRUE(lock->closeRequested) << c.log;
        EXPECT_NE(LogText().find(c.log), std::string::npos) << c.log;
        Ticks(*lock, 10);
        for (int i = 0; i < 4; ++i) Click(*lock, 315 + 125 * i, 415);
        EXPECT_FALSE(lock->IsSolved());
        EXPECT_FALSE(lock->IsDone());
    }
}

}  // namespace
}  // namespace game_test
