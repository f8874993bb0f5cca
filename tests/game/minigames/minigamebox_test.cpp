/*
 * Plays the pouring puzzle through its six buttons and compares the amounts in the three vessels
 * after each series of presses. The fixture writes a folder of pictures, opens the puzzle on it
 * and turns a button's name into a click at that button's centre. From there the tests cover the
 * pouring rule, clicks that miss, the solver, creation by class name and folders with a picture
 * left out. Pouring moves the content about without changing its total of 10, and no amount
 * reached here finishes the puzzle.
 */
#include "game/minigames/minigamebox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameBox;
using Amounts = MinigameBox::Amounts;

// The six pour buttons 80 x 40 in a row from (100, 100), 100 apart, in the order b12, b21, b13, b31, b32, b23.
class MinigameBoxTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/41box";
    static inline const std::vector<std::string> kButtons = {"b12", "b21", "b13", "b31", "b32", "b23"};

    std::unique_ptr<MinigameBox> Open(const std::string& leaveOut = "") {
        std::vector<Pic> pics;
        // Each button gets three pictures at one place. The expression !*look is true for the
        // plain one alone, as its suffix has no characters.
        for (std::size_t i = 0; i < kButtons.size(); ++i)
            for (const char* look : {"", "_hover", "_click"})
                pics.push_back({kButtons[i] + look, 100 + 100 * static_cast<int>(i), 100, 80, 40, !*look});
        for (const char* unit : {"c01", "c02", "c03"}) pics.push_back({unit, 10, 700, 20, 30, false});
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
        auto box = std::make_unique<MinigameBox>(kDir);
        // Takes the sounds of the opening off the record, so that the later check for silence
        // concerns pouring alone.
        Played();
        return box;
    }
    static void Press(MinigameBox& box, const std::string& button) {
        // The click lands in the middle of the 80 x 40 button: b21 has index 1, so it is pressed
        // at (240, 120). A name that is not in the list clicks nothing.
        for (std::size_t i = 0; i < kButtons.size(); ++i)
            if (kButtons[i] == button) Click(box, 140 + 100 * static_cast<int>(i), 120);
    }
};

TEST_F(MinigameBoxTest, EachButtonPoursUntilTheSourceIsEmptyOrTheTargetFull) {
    struct Case {
        std::vector<std::string> presses;
        Amounts after;
    };
    // The results fit vessels holding 10, 7 and 3, where a pour moves the smaller of what the
    // source has and what the target can still take. In the last case the amounts run 7 0 3, 7 3
    // 0, 4 3 3, 4 6 0, 1 6 3, and the final pour finds room for just 1, giving 1 7 2.
    const Case cases[] = {
        {{}, {10, 0, 0}},
        {{"b12"}, {3, 7, 0}},
        {{"b13"}, {7, 0, 3}},
        {{"b21"}, {10, 0, 0}},        // out of an empty vessel
        {{"b12", "b12"}, {3, 7, 0}},  // into a full one
        {{"b12", "b23"}, {3, 4, 3}},
        {{"b12", "b23", "b31"}, {6, 4, 0}},
        {{"b12", "b23", "b31", "b23", "b32"}, {6, 4, 0}},
        {{"b13", "b32", "b13", "b32", "b13", "b32"}, {1, 7, 2}},
    };
    for (const Case& c : cases) {
        auto box = Open();
        EXPECT_FALSE(box->closeRequested);
        for (const std::string& press : c.presses) Press(*box, press);
        const Amounts amount = box->GetView().amount;
        EXPECT_EQ(amount, c.after) << c.presses.size();
        EXPECT_EQ(amount[0] + amount[1] + amount[2], 10);
        EXPECT_TRUE(Played().empty()) << "pouring is silent";
        EXPECT_FALSE(box->IsDone());
        EXPECT_FALSE(box->IsSolved());
    }
}

TEST_F(MinigameBoxTest, ClicksBesideTheButtonsPourNothingAndTheCloseButtonLeavesUnreported) {
    auto box = Open();
    EXPECT_FALSE(box->smallFrame);
    EXPECT_FALSE(box->showInventory);
    // The first three points lie one pixel outside b12, which covers x from 100 to 179 and y from
    // 100.
    for (const auto& [x, y] : {std::make_pair(99, 120), std::make_pair(180, 120), std::make_pair(140, 99),
                               std::make_pair(500, 500), std::make_pair(-5, -5)})
        Click(*box, x, y);
    EXPECT_EQ(box->GetView().amount, (Amounts{10, 0, 0}));
    Click(*box, 995, 25);  // the big frame's close button
    EXPECT_TRUE(box->closeRequested);
    EXPECT_FALSE(box->IsSolved());
}

TEST_F(MinigameBoxTest, TheSolverMeasuresFiveAndFiveButTheVesselsNeverFinish) {
    auto box = Open();
    // One pour beforehand makes the solver start from 7 0 3 instead of the opening amounts.
    Press(*box, "b13");
    auto solver = Brassmoor::MakeSolver("MinigameBox");
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(RunSolver(*box, *solver, [&] { box->Update(); }), -1) << "no done state to reach";
    EXPECT_EQ(box->GetView().amount, (Amounts{5, 5, 0}));
    EXPECT_EQ(solver->Next(*box).kind, Brassmoor::SolverStep::kFinished);

    Brassmoor::MinigameArgs args;
    // The class list gives back a maker for the name, and the cast proves that it builds this very
    // puzzle.
    auto fromList = Brassmoor::FindMinigameClass("MinigameBox")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigameBox*>(fromList.get()), nullptr);
}

TEST_F(MinigameBoxTest, AMissingUnitOrButtonPictureClosesTheVessels) {
    for (const char* missing : {"c01", "b32"}) {
        auto box = Open(missing);
        EXPECT_TRUE(box->HasFailed()) << missing;
        // The pictures of b12 are present in both cases, so it is the failed opening that keeps
        // this press from pouring.
        Press(*box, "b12");
        EXPECT_EQ(box->GetView().amount, (Amounts{10, 0, 0})) << missing;
    }
}

}  // namespace
}  // namespace game_test
