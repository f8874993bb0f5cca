/*
 * Checks the two-wheeled map puzzle against a small grid model kept in the test itself. Open lays
 * out made-up pictures whose centres are the homes and builds the map, AfterTurn predicts where a
 * turn takes a part, and ExpectCells compares the prediction with what the map's view reports.
 * Clicks go in through the mouse handlers and time passes by ticks, so a turn's immediate effect
 * on the places and its slower animation are checked apart. Solving is left to the solver, which
 * learns the homes from a clue built out of the same table.
 */
#include "game/minigames/minigamerot2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameRot2;
using TS50::TVec2;

// The centre of a part on the screen in pixels, with y growing downwards. The rows lie on half
// pixels because a part is 73 pixels high.
struct Cell {
    float x, y;
};

// The parts' homes: the cells of a 3 x 3 grid of 75 pixels round each wheel's centre, the centres left out.
// "p1"-"p3" the shared column, "p4"-"p8" the right wheel's own cells, "p9"-"p13" the left wheel's.
const Cell kHomes[MinigameRot2::kParts] = {
    {515, 238.5f}, {515, 313.5f}, {515, 388.5f}, {590, 238.5f}, {665, 238.5f}, {665, 313.5f}, {665, 388.5f},
    {590, 388.5f}, {440, 238.5f}, {365, 238.5f}, {365, 313.5f}, {365, 388.5f}, {440, 388.5f},
};

// Where the nineteen opening turns leave each part, worked out on the grid by hand.
const Cell kScrambled[MinigameRot2::kParts] = {
    {665, 238.5f}, {590, 238.5f}, {665, 388.5f}, {665, 313.5f}, {365, 238.5f}, {365, 313.5f}, {515, 238.5f},
    {590, 388.5f}, {440, 388.5f}, {515, 388.5f}, {515, 313.5f}, {365, 388.5f}, {440, 238.5f},
};

// The small tolerance takes up the rounding a turn may leave in a float. Neighbouring cells are 75
// pixels apart, so it cannot mistake one for another.
bool Near(const TVec2& at, const Cell& cell) {
    return std::fabs(at.x - cell.x) < 0.01f && std::fabs(at.y - cell.y) < 0.01f;
}

// Where a turn of the wheel takes a part standing on a cell: the right wheel's grid (x 515-665) a quarter turn
// clockwise about (590, 313.5), the left wheel's (x 365-515) half a turn about (440, 313.5); other cells stay.
Cell AfterTurn(const Cell& cell, int wheel) {
    // The limit of 514 lets the shared column at x 515 through. Its top cell (515, 238.5) has dx =
    // -75 and dy = -75 and goes to (665, 238.5), from top left to top right, which is clockwise
    // while y grows downwards.
    if (wheel == 0) {
        if (cell.x < 514) return cell;
        const float dx = cell.x - 590, dy = cell.y - 313.5f;
        return {590 - dy, 313.5f + dx};
    }
    // Half a turn mirrors a cell through the centre, so 880 and 627 are twice 440 and twice 313.5.
    // The shared cell (515, 313.5) goes to (365, 313.5), and a second half turn brings it back.
    if (cell.x > 516) return cell;
    return {880 - cell.x, 627 - cell.y};
}

// The fixture works on one made-up map folder. Its helpers read a part's place through Position,
// which gives the cell where a turn will end even while the turn is still being animated.
class MinigameRot2Test : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/34rot";

    // The folder has to be laid out before the map is built, since the map takes its homes from
    // the pictures. A picture at (479, 202) of 72 x 73 has its centre at (515, 238.5), the first
    // home. Naming a picture in leaveOut drops it from the folder.
    std::unique_ptr<MinigameRot2> Open(const std::string& leaveOut = "") {
        std::vector<Pic> pics;
        for (int i = 0; i < MinigameRot2::kParts; ++i)
            pics.push_back({"p" + std::to_string(i + 1), static_cast<int>(kHomes[i].x) - 36,
                            static_cast<int>(kHomes[i].y - 36.5f), 72, 73, false});
        // The finished picture covers exactly the area of the parts at home: from 365 - 36 = 329
        // to 665 + 36 = 701 across, and from 202 to 388.5 + 36.5 = 425 down.
        pics.push_back({"fin", 329, 202, 372, 223, false});
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
        Help("34rot");
        auto map = std::make_unique<MinigameRot2>(kDir);
        // Reading the sounds also empties their list, so a test sees only those played after the
        // opening.
        Played();
        return map;
    }
    static std::vector<Cell> Cells(const MinigameRot2& map) {
        std::vector<Cell> cells;
        for (const MinigameRot2::Part& part : map.GetView().parts) {
            const TVec2 at = MinigameRot2::Position(part);
            cells.push_back({at.x, at.y});
        }
        return cells;
    }
    static void ExpectCells(const MinigameRot2& map, const std::vector<Cell>& cells, const std::string& what) {
        const MinigameRot2::View view = map.GetView();
        for (int i = 0; i < MinigameRot2::kParts; ++i) {
            const TVec2 at = MinigameRot2::Position(view.parts[i]);
            EXPECT_TRUE(Near(at, cells[i])) << what << ": p" << i + 1 << " at (" << at.x << ", " << at.y
                                            << "), wanted (" << cells[i].x << ", " << cells[i].y << ")";
        }
    }
    // Every part on a home of its group (parts of a group stand in for each other).
    static void ExpectGroupsHome(const MinigameRot2& map, const std::string& what) {
        // Comparing part by part with kHomes would be too strict after a solve, because two parts
        // of a group may have ended on each other's homes.
        const MinigameRot2::View view = map.GetView();
        for (int i = 0; i < MinigameRot2::kParts; ++i) {
            const TVec2 at = MinigameRot2::Position(view.parts[i]);
            bool home = false;
            for (int j = 0; j < MinigameRot2::kParts; ++j)
                home = home || (view.parts[j].group == view.parts[i].group && Near(at, kHomes[j]));
            EXPECT_TRUE(home) << what << ": p" << i + 1 << " at (" << at.x << ", " << at.y << ")";
        }
    }
    // The degrees of the turn still to be animated: the full angle right after a click, zero or
    // less once the turn has run out.
    static float Remainder(const MinigameRot2& map, int part) { return map.GetView().parts[part].remainder; }
    // The scene's clue: part i outlined (72 x 73) round homes[i].
    static std::shared_ptr<Brassmoor::PuzzleClues> Homes(const std::vector<Cell>& homes) {
        // Builds the list "p1,p2" and so on up to "p13", then gives each name a rectangle whose
        // centre is the wanted home, by the same subtraction of 36 and 36.5 as in Open.
        std::string names;
        for (int i = 1; i <= MinigameRot2::kParts; ++i) names += (i == 1 ? "p" : ",p") + std::to_string(i);
        auto clues = ClueOf("34rot", "places", names);
        for (int i = 0; i < MinigameRot2::kParts; ++i)
            clues->AddPicture(std::string(kDir) + "/p" + std::to_string(i + 1),
                              {static_cast<int>(homes[i].x) - 36, static_cast<int>(homes[i].y - 36.5f), 72, 73});
        return clues;
    }
    static std::shared_ptr<Brassmoor::PuzzleClues> TrueHomes() {
        return Homes(std::vector<Cell>(std::begin(kHomes), std::end(kHomes)));
    }
    // Turns the map back to its homes with the solver, through the mouse.
    static void SolveIt(MinigameRot2& map) {
        // The update passed to RunSolver lets the animation move on between the solver's actions.
        // A positive result means that it finished, and -1 that it gave up.
        auto solver = Brassmoor::MakeSolver("MinigameRot2", TrueHomes());
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(map, *solver, [&] { map.Update(); }), 0);
        EXPECT_TRUE(map.IsDone());
    }
};

TEST_F(MinigameRot2Test, OpensScrambledByTheFixedTurnsWithNothingLeftToAnimate) {
    auto map = Open();
    EXPECT_FALSE(map->closeRequested);
    // Wrong opening turns, or the right ones in another order, would leave at least one part off
    // this table.
    ExpectCells(*map, std::vector<Cell>(std::begin(kScrambled), std::end(kScrambled)), "opened");
    for (int i = 0; i < MinigameRot2::kParts; ++i) EXPECT_EQ(Remainder(*map, i), 0.0f) << i;
    const MinigameRot2::View view = map->GetView();
    for (int i = 0; i < MinigameRot2::kParts; ++i) {
        EXPECT_TRUE(Near(view.parts[i].home, kHomes[i])) << i;
        // The groups follow the homes: the shared column is 2, the right wheel's own cells are 3
        // and the left wheel's are 1.
        EXPECT_EQ(view.parts[i].group, i < 3 ? 2 : i < 8 ? 3 : 1) << i;
    }
    EXPECT_FALSE(map->IsSolved());
    Ticks(*map, 3);
    EXPECT_FALSE(map->IsDone());
    EXPECT_FALSE(map->GetImages().logicImageVisible("fin"));
}

// Only x decides: right of 590 turns wheel 0, left of 440 turns wheel 1, and both centres with
// everything between them turn nothing. The two screen corners show that the height does not
// matter. The handler answers true even where no wheel turns.
TEST_F(MinigameRot2Test, AClickBesideAWheelsCentreTurnsItAndOtherClicksDoNothing) {
    struct Case {
        const char* what;
        int x, y;
        int wheel;  // -1 none
    };
    const Case cases[] = {
        {"just right of the right centre", 591, 313, 0},
        {"on the right centre", 590, 313, -1},
        {"between the centres", 515, 313, -1},
        {"on the left centre", 440, 313, -1},
        {"just left of the left centre", 439, 313, 1},
        {"the screen's right edge, below the board", 1023, 767, 0},
        {"the screen's left edge, above the board", 0, 0, 1},
    };
    for (const Case& c : cases) {
        // A new map for each case keeps an earlier turn from changing the places or the sounds of
        // the next. The expected cells are worked out before the click, which moves the parts at
        // once.
        auto map = Open();
        std::vector<Cell> expected = Cells(*map);
        if (c.wheel >= 0)
            for (Cell& cell : expected) cell = AfterTurn(cell, c.wheel);
        EXPECT_TRUE(map->OnMouseDown(c.x, c.y)) << c.what;
        ExpectCells(*map, expected, c.what);
        EXPECT_EQ(Played(), c.wheel >= 0 ? std::vector<std::string>{"sfxMgMapRot"} : std::vector<std::string>{})
            << c.what;
        map->OnMouseUp(c.x, c.y);
    }
}

// Both turns run at the same pace: 90 degrees in 9 ticks and 180 in 18 are ten degrees a tick.
// Checking one tick before the end as well catches a turn that runs too fast.
TEST_F(MinigameRot2Test, AQuarterTurnAnimatesForNineTicksAHalfTurnForEighteen) {
    struct Case {
        int x, wheel, ticks;
    };
    for (const Case& c : {Case{700, 0, 9}, Case{300, 1, 18}}) {
        auto map = Open();
        map->OnMouseDown(c.x, 313);
        // The part is looked up after the click, because the parts in the shared column join the
        // turning wheel only then. The parts of one wheel share their remainder, so whichever is
        // found last will do.
        int moving = -1;
        for (int i = 0; i < MinigameRot2::kParts; ++i)
            if (map->GetView().parts[i].wheel == c.wheel) moving = i;
        ASSERT_GE(moving, 0);
        EXPECT_EQ(Remainder(*map, moving), c.wheel == 0 ? 90.0f : 180.0f);
        Ticks(*map, c.ticks - 1);
        EXPECT_GT(Remainder(*map, moving), 0.0f) << c.wheel;
        Ticks(*map, 1);
        EXPECT_LE(Remainder(*map, moving), 0.0f) << c.wheel;
    }
}

TEST_F(MinigameRot2Test, AClickDuringATurnEndsItAtOnceAndStartsTheNext) {
    auto map = Open();
    map->OnMouseDown(700, 313);
    Ticks(*map, 3);
    // Three ticks into the right wheel's turn the places already are those of its end, so only the
    // left wheel's turn has to be added to them.
    std::vector<Cell> expected = Cells(*map);
    for (Cell& cell : expected) cell = AfterTurn(cell, 1);
    map->OnMouseDown(300, 313);
    ExpectCells(*map, expected, "second turn");
    // The cut-off turn must leave no remainder on the right wheel, while the parts now on the left
    // wheel, those from the shared column included, have the full half turn ahead.
    const MinigameRot2::View view = map->GetView();
    for (int i = 0; i < MinigameRot2::kParts; ++i)
        EXPECT_EQ(view.parts[i].remainder, view.parts[i].wheel == 1 ? 180.0f : 0.0f) << i;
}

// The shared column goes with whichever wheel turns: p11 stands there at the opening, on the right wheel.
TEST_F(MinigameRot2Test, APartInTheMiddleZoneChangesWheelsWhenTheOtherWheelTurns) {
    auto map = Open();
    ASSERT_TRUE(Near(MinigameRot2::Position(map->GetView().parts[10]), {515, 313.5f}));
    EXPECT_EQ(map->GetView().parts[10].wheel, 0);
    map->OnMouseDown(300, 313);
    EXPECT_EQ(map->GetView().parts[10].wheel, 1);
    EXPECT_TRUE(Near(MinigameRot2::Position(map->GetView().parts[10]), {365, 313.5f}));
    // The second left turn brings p11 back to (515, 313.5). From there dx = -75 and dy = 0, so the
    // right wheel takes it to (590, 238.5).
    map->OnMouseDown(300, 313);
    map->OnMouseDown(700, 313);
    EXPECT_EQ(map->GetView().parts[10].wheel, 0);
    EXPECT_TRUE(Near(MinigameRot2::Position(map->GetView().parts[10]), {590, 238.5f}));
}

TEST_F(MinigameRot2Test, SolvedOnceTheLastTurnHasRunThenTheFinishedMapShowsAndTurnsAreRefused) {
    auto map = Open();
    SolveIt(*map);
    EXPECT_TRUE(map->IsSolved());
    EXPECT_EQ(Played(),
              (std::vector<std::string>{"sfxMgMapRot", "sfxMgMapRot", "sfxMgMapRot", "sfxMgMapRot", "sfxMgMapRot",
                                        "sfxMgMapRot", "sfxMgMapRot", "sfxMgMapRot", "sfxMgMapRot", "sfxMgMapRot",
                                        "sfxMgMapRot", "sfxMgMapRot", "sfxMgMapRot", "sfxMgDone"}))
        << "thirteen turns, the shortest way";
    ExpectGroupsHome(*map, "solved");
    // The places are noted as the solver left them, since parts of a group may have changed homes
    // and kHomes need not match one by one.
    const std::vector<Cell> solved = Cells(*map);
    EXPECT_TRUE(map->GetImages().logicImageVisible("fin"));

    map->OnMouseDown(700, 313);
    map->OnMouseDown(300, 313);
    ExpectCells(*map, solved, "after clicks");
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgMapRot", "sfxMgMapRot"})) << "the clicks still sound";
    EXPECT_TRUE(map->IsSolved());
}

// The only state kept is the finished map's shown flag: a map opened again after the solve shows it at once,
// scrambled again underneath, and can be solved again.
TEST_F(MinigameRot2Test, TheFinishedMapIsShownAgainWhenTheMapIsOpenedLater) {
    {
        // The inner block destroys the first map before the second is built, so the shown flag can
        // reach the second only through the stored preference.
        auto map = Open();
        SolveIt(*map);
    }
    EXPECT_EQ(Pref("levels/34rot_fin", -1), 1);
    // Built directly on the folder that is already there, without laying it out again through
    // Open.
    auto again = std::make_unique<MinigameRot2>(kDir);
    EXPECT_TRUE(again->GetImages().logicImageVisible("fin"));
    ExpectCells(*again, std::vector<Cell>(std::begin(kScrambled), std::end(kScrambled)), "reopened");
    // The flag brings back the picture only. The parts are scrambled, so the puzzle does not count
    // as done.
    EXPECT_FALSE(again->IsDone());
    SolveIt(*again);
}

TEST_F(MinigameRot2Test, TheSolverFinishesTheMapFromAnotherReachableState) {
    auto map = Open();
    // Four ticks are fewer than either turn needs, so each click after the first cuts a running
    // turn short, and the solver starts while the last one is still moving.
    for (const int x : {700, 300, 700, 700, 300, 700}) {
        map->OnMouseDown(x, 313);
        Ticks(*map, 4);
    }
    EXPECT_FALSE(map->IsSolved());
    SolveIt(*map);
    // The class list must lead from the name to the same class that the tests build directly.
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameRot2")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigameRot2*>(fromList.get()), nullptr);
}

// The solver turns the parts to where the scene's clue outlines them, wherever that is: on a clue that shows the
// map a quarter turn of the right wheel away from whole, the map stays unsolved; with no clue it stops and says why.
TEST_F(MinigameRot2Test, TheSolverTakesThePartsHomesFromTheClue) {
    // Only p1 to p8 get other homes, p1 for example (665, 238.5) instead of (515, 238.5), while
    // the left wheel's own cells stay. The layout is one right turn from whole and so can be
    // reached, which means the solver ends because the map is not whole and not for want of a way.
    std::vector<Cell> turned;
    for (const Cell& home : kHomes) turned.push_back(AfterTurn(home, 0));
    auto misled = Open();
    auto solver = Brassmoor::MakeSolver("MinigameRot2", Homes(turned));
    TS50::TString why;
    EXPECT_EQ(RunSolver(
                  *misled, *solver, [&] { misled->Update(); }, 400, &why),
              -1);
    EXPECT_EQ(std::string(why.CStr()), "every part stands where the clue shows but the map is not whole");
    // GroupsHome compares with the homes stored in the parts, so a copy is given the clue's homes.
    // The map itself still measures by its own and stays unsolved.
    Brassmoor::MinigameRot2::Parts shown = misled->GetView().parts;
    for (int i = 0; i < MinigameRot2::kParts; ++i) shown[i].home = TVec2(turned[i].x, turned[i].y);
    EXPECT_TRUE(MinigameRot2::GroupsHome(shown)) << "every group where the clue shows it";
    EXPECT_FALSE(misled->IsSolved());
    EXPECT_FALSE(misled->IsDone());

    // One map serves all three runs because none of them may turn it. The clues are none at all,
    // one that names three of the thirteen parts, and one of another kind.
    auto map = Open();
    const std::vector<Cell> before = Cells(*map);
    for (const auto& clues : {std::shared_ptr<Brassmoor::PuzzleClues>(), ClueOf("34rot", "places", "p1,p2,p3"),
                              ClueOf("34rot", "outline", "")}) {
        auto blind = Brassmoor::MakeSolver("MinigameRot2", clues);
        EXPECT_EQ(RunSolver(
                      *map, *blind, [&] { map->Update(); }, 100, &why),
                  -1);
        EXPECT_EQ(std::string(why.CStr()), "no clue shows where the parts belong");
        ExpectCells(*map, before, "nothing turned");
    }
}

TEST_F(MinigameRot2Test, AMapWithoutItsPicturesClosesUnsolvedAndIgnoresClicks) {
    for (const char* leaveOut : {"p7", "p13", "fin"}) {
        // The log keeps growing over the loop, so the search starts at its length before this
        // opening. Otherwise the message of an earlier round would satisfy it.
        const std::size_t logged = LogText().size();
        auto map = Open(leaveOut);
        EXPECT_TRUE(map->closeRequested) << leaveOut;
        EXPECT_TRUE(map->HasFailed()) << leaveOut;
        EXPECT_NE(LogText().find("the map's part pictures or its finished picture are missing", logged),
                  std::string::npos);
        // Both sides are clicked and twenty ticks pass, more than the eighteen of a half turn, so
        // a turn that had started would have sounded and run out by the checks.
        map->OnMouseDown(700, 313);
        map->OnMouseDown(300, 313);
        Ticks(*map, 20);
        map->Draw();
        EXPECT_FALSE(map->IsSolved()) << leaveOut;
        EXPECT_FALSE(map->IsDone()) << leaveOut;
        EXPECT_TRUE(Played().empty()) << leaveOut;
    }
}

}  // namespace
}  // namespace game_test
