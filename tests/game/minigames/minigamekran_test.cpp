/*
 * Checks the valve board's rules on a made-up picture folder, without looking at drawn frames. A
 * handle goes from the tray to the pointer on a press, and from there to a free socket nearby or
 * back to the tray on release; the tests follow that path through the view's held, socket, pos and
 * inTray values. Once the five right sockets are filled the board is done, the valves turn over a
 * number of ticks and input is ignored. Further tests cover interrupted drags, the solver with
 * good and bad plans, reopening, and picture sets the board must refuse.
 */
#include "game/minigames/minigamekran.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameKran;

// Five tray handles of 40 x 40 centred at (800, 120 + 60 k); their mounted bars (40 x 16) lie at the top-left of
// the screen in the folder, and "water" (100 x 50) at (600, 600).
class MinigameKranTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/51kran";

    // Takes the index from 0, so the handles' centres run from y 120 to y 360 and handle k has the
    // picture "s" followed by k + 1.
    static int TrayY(int k) { return 120 + 60 * k; }
    std::vector<Pic> Pictures() const {
        std::vector<Pic> pics = {{"back", 0, 0, 16, 16}, {"water", 600, 600, 100, 50}};
        for (int k = 0; k < 5; ++k) pics.push_back({"s" + std::to_string(k + 1), 780, TrayY(k) - 20, 40, 40});
        for (int k = 0; k < 5; ++k) pics.push_back({"m" + std::to_string(k + 1), 0, 0, 40, 16, false});
        return pics;
    }
    // Building the board may leave sounds in the list; Played empties it so that tests see only
    // those of their own moves.
    std::unique_ptr<MinigameKran> Open(const std::vector<Pic>& pics) {
        Folder(kDir, pics);
        Help("51kran");
        auto board = std::make_unique<MinigameKran>(kDir);
        Played();
        return board;
    }
    std::unique_ptr<MinigameKran> Open() { return Open(Pictures()); }
    // The plan a scene shows: the named sockets' pictures (40 x 40 round their places) marked.
    static std::shared_ptr<Brassmoor::PuzzleClues> Plan(const std::vector<int>& sockets) {
        // The marked sockets become one comma-separated text: {1, 2} gives "hole1,hole2".
        std::string names;
        for (const int j : sockets) names += (names.empty() ? "hole" : ",hole") + std::to_string(j);
        auto clues = game_test::ClueOf("51kran", "marks", names);
        // Every socket gets its rectangle, marked or not, so only the names in the clue tell the
        // solver which ones to use.
        for (int j = 0; j < MinigameKran::kSockets; ++j) {
            const auto& at = MinigameKran::kSocketPlaces[j];
            clues->AddPicture(std::string(kDir) + "/hole" + std::to_string(j),
                              {static_cast<int>(at.x) - 20, static_cast<int>(at.y) - 20, 40, 40});
        }
        return clues;
    }

    // Handle k from the tray, its centre dropped at socket j moved by (dx, dy).
    static void FromTray(MinigameKran& board, int k, int j, int dx = 0, int dy = 0) {
        // The press is on the handle's exact centre, so the pointer and the centre coincide and
        // (dx, dy) is the centre's distance from the socket at release. Handle k must still be in
        // the tray for the press to find it.
        const auto& socket = MinigameKran::kSocketPlaces[j];
        Drag(board, 800, TrayY(k), static_cast<int>(socket.x) + dx, static_cast<int>(socket.y) + dy);
    }
    // The handle on socket from moved onto socket to.
    static void Between(MinigameKran& board, int from, int to) {
        const auto& a = MinigameKran::kSocketPlaces[from];
        const auto& b = MinigameKran::kSocketPlaces[to];
        Drag(board, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
    }
    // Lists the socket of each handle in handle order, with -1 for one that is on no socket.
    static std::vector<int> Sockets(const MinigameKran& board) {
        std::vector<int> sockets;
        for (const auto& handle : board.GetView().handles) sockets.push_back(handle.socket);
        return sockets;
    }
    // Every handle not on a socket lies in the tray, shown, with its bar hidden on the tray picture's place.
    static void ExpectRestInTray(MinigameKran& board) {
        for (const auto& handle : board.GetView().handles) {
            // Mounted handles are skipped, so this can be called in the middle of a game to check
            // just the remaining ones.
            if (handle.socket >= 0) continue;
            EXPECT_TRUE(handle.inTray) << handle.trayName.CStr();
            EXPECT_EQ(handle.pos.x, handle.tray.x) << handle.mountedName.CStr();
            EXPECT_EQ(handle.pos.y, handle.tray.y) << handle.mountedName.CStr();
            EXPECT_FALSE(board.GetImages().FindImage(handle.mountedName)->visible) << handle.mountedName.CStr();
        }
    }
};

TEST_F(MinigameKranTest, OpensWithEveryHandleInTheTrayInTheBigFrameWithoutInventory) {
    auto board = Open();
    EXPECT_FALSE(board->closeRequested);
    EXPECT_FALSE(board->smallFrame);
    EXPECT_FALSE(board->showInventory);
    EXPECT_EQ(Sockets(*board), (std::vector<int>{-1, -1, -1, -1, -1}));
    // The last entry shows that index k pairs the tray picture and the bar of the same number, k +
    // 1.
    EXPECT_EQ(board->GetView().handles[4].trayName, "s5");
    EXPECT_EQ(board->GetView().handles[4].mountedName, "m5");
    ExpectRestInTray(*board);
    EXPECT_FALSE(board->IsSolved());
}

// Handle 0 lifted from the tray follows the pointer, its bar hidden and drawn by the puzzle, and is dropped with
// its centre at socket 1 moved by (dx, dy): it is caught when the squared distance is at most 200.
TEST_F(MinigameKranTest, AHandleIsCaughtBySocketsWithinAboutFourteenPixels) {
    struct Case {
        int dx, dy;
        bool caught;
    };
    // The offsets sit on both sides of the limit: 14 * 14 = 196 and 10 * 10 + 10 * 10 = 200 are
    // caught, as is 14 * 14 + 2 * 2 = 200, while 15 * 15 = 225 and 10 * 10 + 11 * 11 = 221 are
    // not.
    const Case cases[] = {{0, 0, true},   {14, 0, true},   {15, 0, false}, {0, -14, true},
                          {10, 10, true}, {10, 11, false}, {-14, 2, true}, {-300, 200, false}};
    for (const Case& c : cases) {
        auto board = Open();
        board->OnMouseDown(800, TrayY(0));
        EXPECT_EQ(board->GetView().held, 0);
        EXPECT_FALSE(board->GetView().handles[0].inTray) << "lifted off the tray";
        // Socket 1 lies at (285, 183), so the offsets of the case are added to that place.
        board->OnMouseMove(285 + c.dx, 183 + c.dy);
        EXPECT_EQ(board->GetView().handles[0].pos.x, 285.0f + static_cast<float>(c.dx)) << "follows the pointer";
        board->OnMouseUp(285 + c.dx, 183 + c.dy);
        EXPECT_EQ(board->GetView().held, -1);
        EXPECT_EQ(Sockets(*board)[0], c.caught ? 1 : -1) << c.dx << ", " << c.dy;
        EXPECT_EQ(Played(), c.caught ? std::vector<std::string>{"sfxMgKran"} : std::vector<std::string>{});
        if (c.caught) {
            // A caught handle gives up the offset it was dropped with, and its own bar picture,
            // hidden during the drag, is shown again.
            EXPECT_EQ(board->GetView().handles[0].pos.x, 285.0f) << "put exactly on the socket";
            EXPECT_EQ(board->GetView().handles[0].pos.y, 183.0f);
            EXPECT_TRUE(board->GetImages().FindImage("m1")->visible);
        }
        ExpectRestInTray(*board);
    }
}

TEST_F(MinigameKranTest, APressTakesTheHighestNumberedVisibleHandleUnderIt) {
    struct Case {
        const char* what;
        int x, y;
        int held;
    };
    // A tray handle's border column misses while the next pixel hits: handle 4 begins at x 780, so
    // 781 takes it. Handles 1 and 2 end at y 199 and begin at y 220, which leaves y 210 between
    // them free.
    const Case cases[] = {
        {"tray handle 2", 800, TrayY(2), 2},
        {"tray handle 4 just inside its top-left corner", 781, TrayY(4) - 19, 4},
        {"tray handle 4 on its left border", 780, TrayY(4), -1},
        {"tray handle 4 near its bottom-right corner", 818, TrayY(4) + 18, 4},
        {"between two tray handles", 800, TrayY(1) + 30, -1},
        {"left of the tray", 777, TrayY(0), -1},
        {"the mounted handle 3 on socket 5", 542, 600, 3},
        {"the mounted handle 1 on socket 9", 925, 550, 1},
        {"a free socket", 105, 185, -1},
        {"off the screen", -40, 900, -1},
    };
    for (const Case& c : cases) {
        auto board = Open();
        // Two handles are mounted first, so the cases can press bars on sockets as well as
        // pictures in the tray.
        FromTray(*board, 3, 5);
        FromTray(*board, 1, 9);
        ASSERT_EQ(Sockets(*board), (std::vector<int>{-1, 9, -1, 5, -1}));
        board->OnMouseDown(c.x, c.y);
        EXPECT_EQ(board->GetView().held, c.held) << c.what;
        if (c.held >= 0) {
            // The socket is given up on the press, not on the release, so it is already free while
            // the handle is being dragged.
            EXPECT_EQ(board->GetView().handles[c.held].socket, -1) << c.what << ": it leaves its socket";
        }
    }
}

TEST_F(MinigameKranTest, AnOccupiedSocketSendsTheHandleBackAndATakenOffHandleFreesItsSocket) {
    auto board = Open();
    FromTray(*board, 0, 1);
    // The offset (3, -2) has a squared distance of 13, well inside the catching range, so only the
    // handle already there can be the reason for the refusal.
    FromTray(*board, 1, 1, 3, -2);
    EXPECT_EQ(Sockets(*board), (std::vector<int>{1, -1, -1, -1, -1})) << "socket 1 was taken";
    ExpectRestInTray(*board);
    // Moving handle 0 on to socket 3 must clear its hold on socket 1; otherwise the next drop
    // there would be sent back again.
    Between(*board, 1, 3);
    EXPECT_EQ(Sockets(*board), (std::vector<int>{3, -1, -1, -1, -1}));
    FromTray(*board, 1, 1);
    EXPECT_EQ(Sockets(*board), (std::vector<int>{3, 1, -1, -1, -1})) << "socket 1 is free again";
    const auto& socket = MinigameKran::kSocketPlaces[1];
    Drag(*board, static_cast<int>(socket.x), static_cast<int>(socket.y), 400, 450);
    EXPECT_EQ(Sockets(*board), (std::vector<int>{3, -1, -1, -1, -1})) << "dropped off every socket";
    ExpectRestInTray(*board);
}

TEST_F(MinigameKranTest, AnyFiveHandlesOnTheRightSocketsFinishTheBoardAndNothingElseDoes) {
    // The same five sockets in three orders: which handle sits on which of them must not matter.
    const std::vector<std::vector<int>> orders = {{1, 2, 6, 7, 9}, {9, 7, 6, 2, 1}, {6, 1, 9, 2, 7}};
    for (const std::vector<int>& order : orders) {
        auto board = Open();
        // Handle 0 is parked on a wrong socket while the other four go to right ones, so the final
        // move alone completes the set and a board with all handles mounted is seen to stay
        // unsolved.
        FromTray(*board, 0, 0);
        for (int k = 1; k < 5; ++k) FromTray(*board, k, order[k]);
        EXPECT_FALSE(board->IsSolved()) << "a handle on socket 0 blocks it";
        EXPECT_FALSE(board->IsDone());
        Between(*board, 0, order[0]);
        EXPECT_TRUE(board->IsSolved()) << order[0];
        EXPECT_TRUE(board->IsDone());
        const std::vector<std::string> played = Played();
        ASSERT_FALSE(played.empty());
        // The last move may also play the sound of mounting, so only the end of the list is
        // compared.
        EXPECT_EQ(played.back(), "sfxMgDone");
        // The picture is no longer visible as a state but still has some alpha left, which is how
        // a fade in progress looks.
        EXPECT_FALSE(board->GetImages().FindImage("water")->visible) << "the water fades";
        EXPECT_GT(board->GetImages().FindImage("water")->alpha, 0.0f) << "not at once";
        for (int k = 1; k <= 5; ++k) {
            // The folder's bar pictures must vanish completely and at once, or a level bar would
            // stay on screen beneath each turning one.
            const auto* bar = board->GetImages().FindImage(("m" + std::to_string(k)).c_str());
            EXPECT_FALSE(bar->visible || bar->alpha > 0.0f) << "the puzzle draws the turning valves itself";
        }
        EXPECT_FALSE(board->closeRequested);
    }
}

TEST_F(MinigameKranTest, AfterTheSolveTheValvesTurnAboutARadianAndNoHandleMoves) {
    auto board = Open();
    for (int k = 0; k < 5; ++k) FromTray(*board, k, MinigameKran::kRightSockets[k]);
    ASSERT_TRUE(board->IsDone());
    EXPECT_EQ(board->ValveAngle(), 0.0f);
    Ticks(*board, 17);
    // The turn slows towards its end: at half its course the angle is 1 - 0.5 to the fourth power
    // = 0.9375, already close to the final radian. The tolerance allows for 17 ticks not being
    // exactly half.
    EXPECT_NEAR(board->ValveAngle(), 1.0f - 0.5f * 0.5f * 0.5f * 0.5f, 0.02f) << "half way";
    Ticks(*board, 17);
    EXPECT_NEAR(board->ValveAngle(), 1.0f, 0.001f);
    // The raw turn value is compared as well as the angle, since it must stop growing once the
    // valves have come to rest.
    const float turn = board->GetView().valveTurn;
    Ticks(*board, 10);
    EXPECT_EQ(board->GetView().valveTurn, turn) << "stops past 1";
    EXPECT_FALSE(board->GetImages().FindImage("water")->alpha > 0.0f);

    // Socket 2 holds a handle at this point, so the drag would lift it if the finished board still
    // took input.
    const auto& socket = MinigameKran::kSocketPlaces[2];
    Drag(*board, static_cast<int>(socket.x), static_cast<int>(socket.y), 400, 400);
    EXPECT_EQ(board->GetView().held, -1);
    EXPECT_TRUE(board->IsSolved());
    EXPECT_EQ(Sockets(*board), (std::vector<int>{1, 2, 6, 7, 9}));
}

TEST_F(MinigameKranTest, LeavingTheWindowDropsTheHandleAsAReleaseWould) {
    auto board = Open();
    board->OnMouseDown(800, TrayY(2));
    // This point is close enough to socket 2 for a catch, so leaving the window here must mount
    // the handle rather than send it back.
    board->OnMouseMove(500, 185);
    EXPECT_TRUE(board->OnMouseLeave());
    EXPECT_EQ(Sockets(*board), (std::vector<int>{-1, -1, 2, -1, -1}));
    board->OnMouseDown(800, TrayY(3));
    board->OnMouseMove(20, 20);
    board->OnMouseLeave();
    EXPECT_EQ(Sockets(*board)[3], -1);
    ExpectRestInTray(*board);
    // A later move must not find a handle to carry; a forgotten held index would pull handle 3 out
    // of the tray.
    board->OnMouseMove(100, 100);
    EXPECT_EQ(board->GetView().handles[3].pos.y, static_cast<float>(TrayY(3))) << "nothing is held any more";
}

// A press that comes while a handle is still held (its release was never passed on) drops that handle first; it
// used to be forgotten, hidden in the tray and off every socket, and the board could no longer be finished.
TEST_F(MinigameKranTest, APressWhileAHandleIsHeldDropsItFirst) {
    auto board = Open();
    board->OnMouseDown(800, TrayY(0));
    board->OnMouseMove(285, 183);
    // One press does two things here: it drops handle 0, which hangs over socket 1 and is caught,
    // and then takes handle 1 from the tray.
    board->OnMouseDown(800, TrayY(1));
    EXPECT_EQ(Sockets(*board)[0], 1) << "handle 0 went onto the socket under it";
    EXPECT_EQ(board->GetView().held, 1);
    board->OnMouseMove(30, 30);
    // No handle lies under this press, so handle 1 goes back to the tray from (30, 30) and nothing
    // is picked up in its place.
    board->OnMouseDown(300, 400);
    EXPECT_EQ(board->GetView().held, -1);
    EXPECT_EQ(Sockets(*board), (std::vector<int>{1, -1, -1, -1, -1}));
    ExpectRestInTray(*board);
    // Finishing the board from here shows that none of the five handles was lost by the
    // interrupted drags.
    auto solver = Brassmoor::MakeSolver("MinigameKran", Plan({1, 2, 6, 7, 9}));
    EXPECT_GT(RunSolver(*board, *solver, [&] { board->Update(); }), 0);
    EXPECT_TRUE(board->IsDone());
}

TEST_F(MinigameKranTest, TheSolverFinishesFromTheStartAndFromHandlesOnWrongSockets) {
    for (const bool mixed : {false, true}) {
        auto board = Open();
        if (mixed) {
            // The mixed start has handles on the wrong sockets 0 and 8, on the right sockets 1 and
            // 9, and one still in the tray, so the solver has to move some and may leave others.
            FromTray(*board, 4, 0);
            FromTray(*board, 2, 1);
            FromTray(*board, 0, 8);
            FromTray(*board, 3, 9);
        }
        auto solver = Brassmoor::MakeSolver("MinigameKran", Plan({1, 2, 6, 7, 9}));
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(*board, *solver, [&] { board->Update(); }), 0) << mixed;
        EXPECT_TRUE(board->IsDone());
        std::vector<int> sockets = Sockets(*board);
        // The solver is free to choose which handle goes to which marked socket, so the sockets
        // are compared as a sorted set.
        std::sort(sockets.begin(), sockets.end());
        EXPECT_EQ(sockets, (std::vector<int>{1, 2, 6, 7, 9}));
    }
    Brassmoor::MinigameArgs args;
    EXPECT_NE(dynamic_cast<MinigameKran*>(Brassmoor::FindMinigameClass("MinigameKran")(kDir, args).get()), nullptr);
}

// The solver puts the handles where the scene's plan marks them, wherever that is: on a plan that marks other
// sockets the board stays unsolved; with no plan, or one whose mark lies on no socket, it stops and says why.
TEST_F(MinigameKranTest, TheSolverTakesTheSocketsFromThePlan) {
    auto misled = Open();
    // These are exactly the five sockets that are not right, so the board can be done only if the
    // solver ignores the plan it was given.
    auto solver = Brassmoor::MakeSolver("MinigameKran", Plan({0, 3, 4, 5, 8}));
    TS50::TString why;
    // The run is limited to 100, and its result of -1 comes with the solver's own reason in why.
    EXPECT_EQ(RunSolver(
                  *misled, *solver, [&] { misled->Update(); }, 100, &why),
              -1);
    std::vector<int> sockets = Sockets(*misled);
    std::sort(sockets.begin(), sockets.end());
    EXPECT_EQ(sockets, (std::vector<int>{0, 3, 4, 5, 8}));
    EXPECT_FALSE(misled->IsDone());
    EXPECT_EQ(std::string(why.CStr()), "every handle is on a marked socket but the board is not done");

    // Giving "hole9" a new rectangle moves that mark's centre to (320, 320), where no socket lies,
    // although the clue still names it. The solver must treat this plan like a null one.
    auto offSocket = Plan({1, 2, 6, 7, 9});
    offSocket->AddPicture(std::string(kDir) + "/hole9", {300, 300, 40, 40});
    for (const auto& clues : {std::shared_ptr<Brassmoor::PuzzleClues>(), offSocket}) {
        auto board = Open();
        auto blind = Brassmoor::MakeSolver("MinigameKran", clues);
        EXPECT_EQ(RunSolver(
                      *board, *blind, [&] { board->Update(); }, 100, &why),
                  -1);
        EXPECT_EQ(std::string(why.CStr()), "no plan marks the sockets");
    }
}

// Nothing of a board in progress is kept: opened again, every handle lies in the tray.
TEST_F(MinigameKranTest, OpeningAgainStartsWithEveryHandleInTheTray) {
    {
        // The inner scope destroys the first board before the second opens, so anything it kept on
        // closing would show up in the new one.
        auto board = Open();
        FromTray(*board, 0, 1);
        FromTray(*board, 1, 4);
    }
    // The board is built directly, because the folder written by the first Open is still in place.
    auto again = std::make_unique<MinigameKran>(kDir);
    EXPECT_EQ(Sockets(*again), (std::vector<int>{-1, -1, -1, -1, -1}));
    ExpectRestInTray(*again);
}

// A set without five tray and five mounted handles, or without their pictures or "water", cannot be played: the
// board closes unsolved instead of indexing past its lists or waiting for ever.
TEST_F(MinigameKranTest, DamagedDataClosesTheBoardUnsolved) {
    struct Case {
        const char* what;
        std::vector<std::string> leaveOut;
        std::vector<Pic> add;
        const char* log;
    };
    // Handles are gathered by the first letter of the picture's name, which is why "sky" counts as
    // a sixth tray handle. The counts may be right and the set still unusable, as the case without
    // "water" shows.
    const Case cases[] = {
        {"four tray handles", {"s5"}, {}, "4 tray and 5 mounted"},
        {"four mounted handles", {"m3"}, {}, "5 tray and 4 mounted"},
        {"a sixth picture beginning with s", {}, {{"sky", 0, 0, 8, 8}}, "6 tray and 5 mounted"},
        {"no water", {"water"}, {}, "a handle picture or \"water\" is missing"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        std::vector<Pic> pics;
        for (const Pic& p : Pictures())
            if (std::find(c.leaveOut.begin(), c.leaveOut.end(), p.name) == c.leaveOut.end()) pics.push_back(p);
        pics.insert(pics.end(), c.add.begin(), c.add.end());
        // Each case writes to a folder of its own, from "levels/kran1" on, so its picture set
        // stays apart from those of the others.
        const std::string dir = "levels/kran" + std::to_string(++folder);
        Folder(dir, pics);
        auto board = std::make_unique<MinigameKran>(dir.c_str());
        EXPECT_TRUE(board->closeRequested) << c.what;
        EXPECT_TRUE(board->HasFailed()) << c.what;
        EXPECT_NE(LogText().find(c.log), std::string::npos) << c.what;
        // Plays the winning moves on the refused board, then leaves the window and lets it tick:
        // none of this may fail on the short lists or turn the board into a solved one.
        for (int k = 0; k < 5; ++k) FromTray(*board, k, MinigameKran::kRightSockets[k]);
        board->OnMouseLeave();
        Ticks(*board, 3);
        EXPECT_FALSE(board->IsSolved()) << c.what;
        EXPECT_FALSE(board->IsDone()) << c.what;
    }
}

}  // namespace
}  // namespace game_test
