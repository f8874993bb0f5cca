/*
 * Drives a puzzle in which four sticks must repeat a shown sequence of signals, and checks its
 * timing, hit areas, lamps, solver and behaviour with missing pictures. Open sets up a folder of
 * pictures and a puzzle over it, with scripted random draws where a test must know the sequence. A
 * test then ticks with ToTurn until clicks count, clicks through Stick or Repeat, and reads the
 * outcome from GetView and the recorded sounds. Reading the sounds with Played also empties the
 * record, so each reading covers only what happened since the one before.
 */
#include "game/minigames/minigamechain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameChain;

// Sticks of 40 x 100 from (100, 300) at every 100 pixels (stick s spans x 100 s .. 100 s + 39), lamps of 20 x 20
// from (100, 600) at every 30 pixels.
class MinigameChainTest : public PuzzleTest {
protected:
    static constexpr int kStickTop = 300;

    // The folder and its help are set up before the constructor runs, because the puzzle is given
    // nothing but the folder's name and the generator. The last Played discards anything heard
    // while opening, so a test starts with an empty record.
    std::unique_ptr<MinigameChain> Open(const std::function<int()>& random, const std::string& leaveOut = "",
                                        const std::string& dir = "levels/21chain") {
        std::vector<Pic> pics;
        for (int s = 1; s <= 4; ++s) pics.push_back({"stick" + std::to_string(s), 100 * s, kStickTop, 40, 100});
        for (int i = 1; i <= 10; ++i) pics.push_back({"progress" + std::to_string(i), 70 + 30 * i, 600, 20, 20, false});
        pics.push_back({"progressdone", 0, 0, 20, 20, false});
        pics.push_back({"progresserror", 0, 0, 20, 20, false});
        std::vector<Pic> kept;
        // Filtering by name lets a test open an incomplete set without a picture list of its own.
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(dir, kept);
        Help("21chain");
        auto chain = std::make_unique<MinigameChain>(dir.c_str(), random);
        Played();
        return chain;
    }
    // Ticks until the player's turn (at most a pause and five signals).
    static void ToTurn(MinigameChain& chain) {
        // The longest round takes about 50 + 5 x 50 = 300 ticks, so 400 leaves room and still ends
        // the loop if the turn never comes. The fatal assertion below leaves only this helper; the
        // calling test runs on.
        for (int i = 0; i < 400 && chain.GetView().state != MinigameChain::kWaiting; ++i) chain.Update();
        ASSERT_EQ(chain.GetView().state, MinigameChain::kWaiting);
    }
    // A click in the middle of stick s (1 to 4).
    static void Stick(MinigameChain& chain, int s) { Click(chain, 100 * s + 20, kStickTop + 50); }
    // Repeats the current sequence right.
    static void Repeat(MinigameChain& chain) {
        // The sequence is copied first, since the clicks below move the puzzle on while the loop
        // still reads it. Signals count from 0 and sticks from 1, hence the + 1: signals 2, 0 mean
        // sticks 3, 1.
        const std::vector<int> sequence = chain.GetView().shown;
        for (const int signal : sequence) Stick(chain, signal + 1);
    }
};

TEST_F(MinigameChainTest, SequencesGrowWithTheLampsAndNoSignalFollowsItself) {
    // The argument is the number of lamps already lit. Both sides of the steps from 2 to 3 and
    // from 4 to 5 signals are pinned, so a shift by one lamp shows up.
    EXPECT_EQ(MinigameChain::SequenceLength(0), 2);
    EXPECT_EQ(MinigameChain::SequenceLength(2), 2);
    EXPECT_EQ(MinigameChain::SequenceLength(3), 3);
    EXPECT_EQ(MinigameChain::SequenceLength(8), 4);
    EXPECT_EQ(MinigameChain::SequenceLength(9), 5);

    struct Case {
        std::vector<int> draws;
        std::vector<int> sequence;
    };
    // In the last row -1 becomes 3, the drawn 3 then repeats it and is dropped, and 2 takes the
    // second place. Without bringing negatives into 0 to 3, the first signal would belong to no
    // stick.
    const Case cases[] = {
        {{2, 1}, {2, 1}},
        {{3, 3, 3, 0}, {3, 0}},  // a repeat is drawn again
        {{6, 5}, {2, 1}},        // the draws are taken mod 4
        {{-1, 3, 2}, {3, 2}},    // a negative draw too, and it counts as its remainder
    };
    for (const Case& c : cases) {
        auto chain = Open(Draws(c.draws));
        ToTurn(*chain);
        EXPECT_EQ(chain->GetView().shown, c.sequence);
    }
    // A generator stuck on one value still gives a sequence that changes at every step.
    auto stuck = Open([] { return 1; });
    ToTurn(*stuck);
    // Redrawing until the value differs would never end here, so the second place has to come out
    // as something other than the drawn 1; it is 2.
    EXPECT_EQ(stuck->GetView().shown, (std::vector<int>{1, 2}));
}

TEST_F(MinigameChainTest, APauseThenEachSignalForFiftyTicksThenThePlayersTurn) {
    auto chain = Open(Draws({2, 0}));
    EXPECT_FALSE(chain->closeRequested);
    EXPECT_FALSE(chain->smallFrame);
    EXPECT_FALSE(chain->showInventory);
    // Counted from the opening, the checks fall on ticks 2, 51, 52, 102 and 151: start sound, last
    // silent tick, first signal, second signal, player's turn. Any change to the pause or signal
    // length moves these numbers together.
    Ticks(*chain, 2);
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgChainStart"});
    Ticks(*chain, 49);
    EXPECT_EQ(chain->GetView().state, MinigameChain::kShowing);
    EXPECT_TRUE(Played().empty());
    Ticks(*chain, 1);
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgChainSignal"});
    // Signal 2 plays the animation named signal3, as the picture names count from 1.
    EXPECT_TRUE(chain->GetImages().FindAnimation("signal3")->playing);
    EXPECT_FALSE(chain->GetImages().FindAnimation("signal1")->playing);
    Ticks(*chain, 50);
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgChainSignal"});
    EXPECT_TRUE(chain->GetImages().FindAnimation("signal1")->playing);
    EXPECT_FALSE(chain->GetImages().FindAnimation("signal3")->playing) << "a signal given goes dark";
    EXPECT_EQ(chain->GetView().state, MinigameChain::kShowing);
    Ticks(*chain, 49);
    EXPECT_EQ(chain->GetView().state, MinigameChain::kWaiting);
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgChainWhait"});

    // The next lamp blinks every ten ticks; the others stay dark.
    std::vector<bool> shown;
    for (int i = 0; i < 30; ++i) {
        chain->Update();
        shown.push_back(chain->GetImages().LookupImage("progress1")->visible);
        EXPECT_FALSE(chain->GetImages().LookupImage("progress2")->visible);
    }
    // Updates 0 to 9 form one stretch, 10 to 19 the opposite one, and 20 starts the first again.
    // Whether the lamp begins lit or dark is left open.
    EXPECT_NE(shown[0], shown[10]);
    EXPECT_EQ(shown[0], shown[9]);
    EXPECT_EQ(shown[0], shown[20]);
}

TEST_F(MinigameChainTest, SticksAnswerOnlyOnThePlayersTurnAndOnlyWhereTheyAre) {
    struct Case {
        const char* what;
        int x, y;
        int progress, state;
        std::vector<std::string> sounds;
    };
    // The sequence is 2 (stick 3), then 0 (stick 1); progress starts at 0.
    const Case cases[] = {
        {"the right stick", 320, 350, 0, MinigameChain::kWaiting, {}},
        {"the right stick, just inside its top-left corner", 301, 301, 0, MinigameChain::kWaiting, {}},
        {"the right stick's left border line", 300, 350, 0, MinigameChain::kWaiting, {}},
        {"the right stick, its bottom-right corner", 339, 399, 0, MinigameChain::kWaiting, {}},
        {"between two sticks", 360, 350, 0, MinigameChain::kWaiting, {}},
        {"below the sticks", 320, 402, 0, MinigameChain::kWaiting, {}},
        {"off the screen", -5, 2000, 0, MinigameChain::kWaiting, {}},
        {"a wrong stick", 220, 350, 0, MinigameChain::kError, {"sfxMgChainError"}},
        {"a wrong stick's right edge", 439, 350, 0, MinigameChain::kError, {"sfxMgChainError"}},
    };
    // Every row gets a fresh puzzle, because a wrong stick would leave it in the error state for
    // the next row.
    for (const Case& c : cases) {
        auto chain = Open(Draws({2, 0}));
        ToTurn(*chain);
        Played();
        chain->OnMouseDown(c.x, c.y);
        EXPECT_EQ(chain->GetView().progress, c.progress) << c.what;
        EXPECT_EQ(chain->GetView().state, c.state) << c.what;
        EXPECT_EQ(Played(), c.sounds) << c.what;
        // A right first stick and a miss both leave the state waiting and the progress at 0, so
        // only the index tells them apart. The bounds are strict: x = 300 is a miss although the
        // picture starts there, while 339 still hits.
        const bool right = c.state == MinigameChain::kWaiting && c.x > 300 && c.x < 340 && c.y > 300 && c.y < 400;
        EXPECT_EQ(chain->GetView().index, right ? 1 : 0) << c.what;
    }
}

TEST_F(MinigameChainTest, ARightSequenceLightsALampAndAWrongStickPutsOneOut) {
    // The draws are used in pairs, as both zero and one lit lamp ask for two signals: {2, 0}, then
    // {1, 3}, then {1, 0}.
    auto chain = Open(Draws({2, 0, 1, 3, 1, 0, 2, 0, 2}));
    ToTurn(*chain);
    Stick(*chain, 3);
    Stick(*chain, 1);
    EXPECT_EQ(chain->GetView().progress, 1);
    EXPECT_EQ(chain->GetView().state, MinigameChain::kPause);
    EXPECT_TRUE(chain->GetImages().FindAnimation("stick1on")->playing);

    ToTurn(*chain);
    EXPECT_EQ(chain->GetView().shown, (std::vector<int>{1, 3}));
    Stick(*chain, 2);
    Stick(*chain, 2);  // wrong: stick 4 was next
    EXPECT_EQ(chain->GetView().progress, 0);
    EXPECT_EQ(chain->GetView().state, MinigameChain::kError);
    // Stick 4 is the very one that was due, so this shows that even a right click does not count
    // during the error.
    Stick(*chain, 4);  // ignored while the error blinks
    EXPECT_EQ(chain->GetView().state, MinigameChain::kError);
    Ticks(*chain, 46);
    EXPECT_EQ(chain->GetView().state, MinigameChain::kPause) << "fifty ticks of error";
    ToTurn(*chain);
    // After a mistake a new sequence is drawn; the failed {1, 3} is not shown again.
    EXPECT_EQ(chain->GetView().shown, (std::vector<int>{1, 0}));

    // A wrong stick in the very first sequence leaves no lamp to put out.
    auto first = Open(Draws({2, 0}));
    ToTurn(*first);
    Stick(*first, 4);
    EXPECT_EQ(first->GetView().progress, 0);
}

TEST_F(MinigameChainTest, TenLampsFinishItAndThenTheSticksRest) {
    // Open({}) passes an empty function, so no draws are scripted; the seed makes whatever comes
    // from std::rand the same in every run.
    std::srand(5);
    auto chain = Open({});
    for (int lamp = 0; lamp < 10; ++lamp) {
        ToTurn(*chain);
        EXPECT_EQ(static_cast<int>(chain->GetView().shown.size()), MinigameChain::SequenceLength(lamp));
        EXPECT_FALSE(chain->IsSolved());
        // Clearing the record before each repeat leaves just the sounds of the tenth one for the
        // check after the loop.
        Played();
        Repeat(*chain);
    }
    EXPECT_TRUE(chain->IsSolved());
    EXPECT_TRUE(chain->IsDone());
    EXPECT_EQ(chain->GetView().state, MinigameChain::kFinished);
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgDone"});
    // Two hundred ticks would cover a pause and the first signals of another round, so a finished
    // puzzle that started again would be caught.
    Ticks(*chain, 200);
    Stick(*chain, 1);
    EXPECT_EQ(chain->GetView().state, MinigameChain::kFinished);
    EXPECT_EQ(chain->GetView().progress, 10);
    EXPECT_TRUE(Played().empty());
}

TEST_F(MinigameChainTest, TheSolverRepeatsEverySequenceFromTheStartAndAfterAMistake) {
    for (const unsigned seed : {1u, 99u}) {
        std::srand(seed);
        auto chain = Open({});
        auto solver = Brassmoor::MakeSolver("MinigameChain");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(
                      *chain, *solver, [&] { chain->Update(); }, 5000),
                  0)
            << seed;
        EXPECT_TRUE(chain->IsSolved());
    }
    // From three lamps, with a wrong stick in the middle of the showing.
    auto chain = Open({});
    for (int lamp = 0; lamp < 3; ++lamp) {
        ToTurn(*chain);
        Repeat(*chain);
    }
    ToTurn(*chain);
    // Picks the stick after the right one, wrapping round: for signal 3 the right stick is 4 and
    // this gives (3 + 1) % 4 + 1 = 1. It can never be the right one.
    const int wrong = (chain->GetView().shown[0] + 1) % 4 + 1;
    Stick(*chain, wrong);
    ASSERT_EQ(chain->GetView().progress, 2);
    // The error has run out by then. The new solver has seen none of the earlier rounds and must
    // light the eight lamps still dark.
    Ticks(*chain, 60);
    auto solver = Brassmoor::MakeSolver("MinigameChain");
    EXPECT_GT(RunSolver(
                  *chain, *solver, [&] { chain->Update(); }, 5000),
              0);
    EXPECT_TRUE(chain->IsDone());

    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameChain")("levels/21chain", args);
    EXPECT_NE(dynamic_cast<MinigameChain*>(fromList.get()), nullptr);
}

TEST_F(MinigameChainTest, ASetWithoutItsSticksOrLampsClosesUnsolved) {
    for (const char* missing : {"stick4", "progress10", "progressdone"}) {
        // Each case has its own folder, such as levels/21chainnostick4, so no case shares a
        // picture set with another.
        auto chain = Open(Draws({}), missing, std::string("levels/21chainno") + missing);
        EXPECT_TRUE(chain->closeRequested) << missing;
        EXPECT_TRUE(chain->HasFailed()) << missing;
        EXPECT_NE(LogText().find("the stick or lamp pictures are missing"), std::string::npos) << missing;
        // This is as long as ToTurn ever waits, so a puzzle still running in spite of its failure
        // would have reached the player's turn before the click.
        Ticks(*chain, 400);
        Stick(*chain, 1);
        EXPECT_FALSE(chain->IsSolved());
        EXPECT_EQ(Brassmoor::MakeSolver("MinigameChain")->Next(*chain).kind, Brassmoor::SolverStep::kStuck);
    }
}

}  // namespace
}  // namespace game_test
