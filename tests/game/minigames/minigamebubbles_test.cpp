/*
 * Plays the bubble puzzle without looking at pixels, from how bubbles are made and move to how
 * popped pieces fill an item. The fixture writes a picture folder, opens the puzzle on it with a
 * task for three pieces and steps clock, update and drawing together. Tests read the live bubble
 * list from the puzzle's view to find where to click, then compare the remaining need, the
 * inventory, the saved inventory, the sounds and the log. Positions change with every tick, so a
 * click point has to be worked out from the current list just before it is used.
 */
#include "game/minigames/minigamebubbles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameBubbles;
using Bubble = Brassmoor::MinigameBubbles::Bubble;

// "bubble" is 60 x 60 from (0, 0), centre (30, 30), with the sector "_sector" over it (its mask the full square, so
// a click hits when it lies strictly inside); the decorations "e1" and "e2" lie 5 pixels up and left of its centre,
// the piece "i1" 5 down and right. The task "diver" asks for 3 pieces of "scoba".
class MinigameBubblesTest : public PuzzleTest {
protected:
    static constexpr int kBubbleCentre = 30;

    void SetUp() override {
        PuzzleTest::SetUp();
        items_->actionTaskAdd("diver", "scoba", 3, "", 0);
    }
    // The puzzle holds a pointer to the inventory, so it goes first, before the base class takes
    // its own things down.
    void TearDown() override {
        bubbles_.reset();
        PuzzleTest::TearDown();
    }

    // Writes the pictures into a new folder and remembers it for Open. Without a list of images
    // the full, playable set is used; a test that passes its own list decides which pictures the
    // puzzle gets to see.
    std::string Folder(const char* images = nullptr, int sectorSize = 60) {
        dir_ = NewDir("bubbles");
        for (const char* name : {"sky", "frame", "e1", "e2", "i1"}) Picture(name, 10, 10, 0xFF808080u, dir_);
        Picture("bubble", 60, 60, 0xFF808080u, dir_);
        Picture("_sector", sectorSize, sectorSize, 0xFF808080u, dir_);
        Build(images ? images : R"(
            addImage("sky", 0, 0, true)
            addImage("frame", 0, 0, true)
            addImage("bubble", 0, 0, true)
            addImage("_sector", 0, 0, true)
            addImage("e1", 20, 20, true)
            addImage("e2", 20, 20, true)
            addImage("i1", 30, 30, true)
        )",
              "", dir_);
        return dir_;
    }
    // Makes the default folder only if a test has not set one up, so opening again reuses the same
    // pictures and the same inventory.
    MinigameBubbles& Open(const char* item = "scoba", bool withItems = true) {
        if (dir_.empty()) Folder();
        // Closes the old puzzle first; otherwise the new one would be built while the old one
        // still exists, since the assignment destroys it only afterwards.
        bubbles_.reset();
        bubbles_ = std::make_unique<MinigameBubbles>(dir_.c_str(), withItems ? items_.get() : nullptr, item);
        return *bubbles_;
    }
    // This refers to the puzzle's own list, so a test that compares across a pop or a tick has to
    // copy what it needs beforehand.
    const std::vector<Bubble>& Bubbles() const { return *bubbles_->GetView().bubbles; }
    void Tick() {
        time_.Advance(20);
        bubbles_->Update();
        bubbles_->Draw();
    }
    // A point that hits bubble i where it lies (rx, ry from the sector's corner).
    int HitX(std::size_t i, int rx = 30) const { return static_cast<int>(Bubbles()[i].pos.x - kBubbleCentre) + rx; }
    int HitY(std::size_t i, int ry = 30) const { return static_cast<int>(Bubbles()[i].pos.y - kBubbleCentre) + ry; }
    // Ticks until some bubble is a piece bubble that a click at its centre pops (no bubble earlier in the list lies
    // over it there); its index.
    std::size_t PieceBubble() {
        // Looks before ticking, so a bubble that already qualifies is returned without moving the
        // game on. The search gives up after 500 ticks.
        for (int tick = 0; tick < 500; ++tick) {
            for (std::size_t i = 0; i < Bubbles().size(); ++i) {
                if (Bubbles()[i].piece && Bubbles()[i].alive &&
                    bubbles_->BubbleAt(HitX(i), HitY(i)) == static_cast<int>(i))
                    return i;
            }
            Tick();
        }
        // This records the failure without leaving the test, so an index is still returned; 0 is
        // valid as long as the list has bubbles.
        ADD_FAILURE() << "no piece bubble came up";
        return 0;
    }
    void Click(int x, int y) {
        bubbles_->OnMouseDown(x, y);
        bubbles_->OnMouseUp(x, y);
    }
    // Gives back the result of the solver loop, where -1 stands for a puzzle that was not brought
    // to its end.
    int Solve() {
        auto solver = Brassmoor::MakeSolver("MinigameBubbles");
        EXPECT_TRUE(solver);
        return RunSolver(
            *bubbles_, *solver, [&] { Tick(); }, 5000);
    }

    std::string dir_;
    std::unique_ptr<MinigameBubbles> bubbles_;
};

TEST_F(MinigameBubblesTest, OpeningMakesTenBubblesFromTheSharedGeneratorInItsOrder) {
    std::srand(2024);
    struct Expected {
        int x, y;
        bool piece;
        float phase;
        int content;
    } expected[10];
    // Repeats the draws in the order the puzzle must make them, as one draw more or less would
    // shift all later values. A bubble carries a piece when the draw from 0 to 19 is 17, 18 or 19,
    // so 3 times in 20. With one piece picture the content is always 0, but the draw is still
    // made.
    for (Expected& e : expected) {
        e.x = 300 + std::rand() % 400;
        e.y = 900 + std::rand() % 100;
        e.piece = std::rand() % 20 > 16;
        e.phase = static_cast<float>(std::rand() % 1000) / 1000.0f;
        e.content = std::rand() % (e.piece ? 1 : 2);
    }
    // The heights are drawn anew once all ten bubbles exist, now from 900 to 1599. The first
    // height is thrown away, yet its draw has to stay in the sequence.
    for (Expected& e : expected) e.y = 900 + std::rand() % 700;

    // The same seed again gives the puzzle the numbers that the expected values were made from.
    std::srand(2024);
    MinigameBubbles& game = Open();
    EXPECT_FALSE(game.smallFrame);
    EXPECT_TRUE(game.showInventory);
    EXPECT_EQ(game.GetRemaining(), 3);
    ASSERT_EQ(Bubbles().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        // Exact comparison is right here, as whole numbers of this size fit a float without
        // rounding.
        EXPECT_EQ(Bubbles()[i].pos.x, static_cast<float>(expected[i].x));
        EXPECT_EQ(Bubbles()[i].pos.y, static_cast<float>(expected[i].y));
        EXPECT_EQ(Bubbles()[i].piece, expected[i].piece);
        EXPECT_EQ(Bubbles()[i].phase, expected[i].phase);
        EXPECT_EQ(Bubbles()[i].content, expected[i].content);
        EXPECT_TRUE(Bubbles()[i].alive);
    }
}

TEST_F(MinigameBubblesTest, BubblesWobbleUpAndTenAreAlwaysThere) {
    Open();
    std::vector<Bubble> before = Bubbles();
    Tick();
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Both u and v swing between 0 and 1. At phase 0 both are 1, so the bubble moves 1.5 to
        // the right and 5.6 up; at phase 0.5 v is 0 and it rises 9.8. A tick therefore lifts a
        // bubble by 5.6 to 9.8 pixels and never lowers it.
        const float u = (std::cos(before[i].phase * 0.73f * 2.0f * 3.1415927f) + 1.0f) * 0.5f;
        const float v = (std::cos(before[i].phase * 2.0f * 3.1415927f) + 1.0f) * 0.5f;
        EXPECT_FLOAT_EQ(Bubbles()[i].pos.x, before[i].pos.x + (u - 0.5f) * 3.0f);
        EXPECT_FLOAT_EQ(Bubbles()[i].pos.y, before[i].pos.y + (v * 0.3f - 0.7f) * 14.0f);
        EXPECT_FLOAT_EQ(Bubbles()[i].phase, before[i].phase + 0.009f);
    }
    // At 5.6 pixels a tick or more, 400 ticks make at least 2240 pixels, enough to carry even a
    // bubble that starts at 1599 past the limit of -100. So each opening bubble has to be replaced
    // during this loop.
    for (int tick = 0; tick < 400; ++tick) {
        Tick();
        ASSERT_EQ(Bubbles().size(), 10u);
        for (const Bubble& b : Bubbles()) ASSERT_GE(b.pos.y, -100.0f) << "gone bubbles are replaced at once";
    }
}

TEST_F(MinigameBubblesTest, AClickPopsABubbleOnlyStrictlyInsideItsSector) {
    // The sector is 60 wide, so 1 and 59 are the outermost offsets that hit, while 0 and 60 lie on
    // its edge and miss.
    const struct {
        int rx, ry;
        bool pops;
    } cases[] = {{30, 30, true}, {1, 1, true},    {59, 59, true},  {0, 30, false},
                 {30, 0, false}, {60, 30, false}, {30, 60, false}, {-200, 30, false}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << ", " << c.ry);
        // Index 0 names a different bubble after a pop and a tick, so the old one is kept as a
        // copy.
        const Bubble target = Bubbles()[0];
        const int sounds = Heard("sfxMgBubbles");
        const int hit = bubbles_->BubbleAt(HitX(0, c.rx), HitY(0, c.ry));
        Click(HitX(0, c.rx), HitY(0, c.ry));
        if (c.pops) {
            EXPECT_EQ(hit, 0);
            EXPECT_FALSE(Bubbles()[0].alive);
            EXPECT_EQ(Heard("sfxMgBubbles"), sounds + 1);
            Tick();  // replaced at the end of the list
            EXPECT_NE(Bubbles()[0].pos.x, target.pos.x);
        } else {
            // Another bubble may lie at this point, so the answer can be its index as well as -1;
            // it just must not be bubble 0.
            EXPECT_NE(hit, 0);
            EXPECT_TRUE(Bubbles()[0].alive);
        }
    }
}

TEST_F(MinigameBubblesTest, APopReleasesAPieceOnlyFromAPieceBubbleWhilePiecesAreMissing) {
    MinigameBubbles& game = Open();
    for (int pops = 1; pops <= 5; ++pops) {
        SCOPED_TRACE(testing::Message() << "pop " << pops);
        const std::size_t i = PieceBubble();
        const int sounds = Heard("sfxMgBubbles");
        Click(HitX(i), HitY(i));
        Click(HitX(i), HitY(i));  // the same spot again before the tick: the popped bubble is gone
        // Over the five pops the need runs 2, 1, 0, 0, 0.
        EXPECT_EQ(game.GetRemaining(), std::max(0, 3 - pops)) << "one piece per piece bubble, none past the need";
        EXPECT_EQ(items_->GetItemCount("scoba"), std::min(3, pops));
        // The third piece completes the item as it flies: the next tick finds the puzzle done, and nothing pops.
        if (pops <= 3) {
            // The second click can reach another bubble lying under the first, so more than one
            // sound is allowed.
            EXPECT_GE(Heard("sfxMgBubbles"), sounds + 1);
        } else {
            EXPECT_EQ(Heard("sfxMgBubbles"), sounds);
        }
        Tick();
    }
    // Gives the last pieces time to land, which must not raise the count above 3 or play the
    // finishing sound twice.
    for (int tick = 0; tick < 60; ++tick) Tick();
    EXPECT_EQ(items_->GetItemCount("scoba"), 3);
    EXPECT_TRUE(game.IsDone());
    EXPECT_TRUE(game.IsSolved());
    EXPECT_EQ(Heard("sfxMgDone"), 1);
    const int sounds = Heard("sfxMgBubbles");
    Click(HitX(0), HitY(0));
    EXPECT_EQ(Heard("sfxMgBubbles"), sounds) << "nothing pops once done";
}

TEST_F(MinigameBubblesTest, OverlappingBubblesPopOneAtATimeInListOrder) {
    dir_ = NewDir("bubbles");
    for (const char* name : {"sky", "frame", "e1", "i1"}) Picture(name, 10, 10, 0xFF808080u, dir_);
    Picture("bubble", 60, 60, 0xFF808080u, dir_);
    // At -420 and 900 wide the sector keeps its centre at 30, that of the bubble, and reaches 450
    // to each side. Opening bubbles differ by at most 399 in x, so they overlap across the whole
    // width and only their heights can keep them apart.
    Picture("_sector", 900, 900, 0xFF808080u, dir_);
    Build(R"(
        addImage("sky", 0, 0, true) addImage("frame", 0, 0, true) addImage("bubble", 0, 0, true)
        addImage("_sector", -420, -420, true) addImage("e1", 0, 0, true) addImage("i1", 0, 0, true)
    )",
          "", dir_);
    Open();
    const int x = HitX(0), y = HitY(0);
    std::vector<int> order;
    // No tick runs between the clicks, so the list keeps its order and popped bubbles stay in it
    // as dead entries. Ten clicks are enough for ten bubbles.
    for (int click = 0; click < 10; ++click) {
        const int hit = bubbles_->BubbleAt(x, y);
        if (hit < 0) break;
        order.push_back(hit);
        Click(x, y);
    }
    ASSERT_GE(order.size(), 2u) << "the bubbles overlap at the spot";
    for (std::size_t k = 1; k < order.size(); ++k) EXPECT_GT(order[k], order[k - 1]);
    EXPECT_EQ(order[0], 0);
}

// An item no task has counts 0 of 0, complete as it stands: the opener named the wrong item, and the opening says
// which in one log line, while the puzzle finishes at its first tick all the same.
TEST_F(MinigameBubblesTest, TheItemCompleteAtOpeningOrNotAskedForFinishesAtTheFirstTick) {
    const struct {
        const char* item;
        int collected;
        int lines;
    } cases[] = {{"scoba", 3, 0}, {"nothing", 0, 1}, {"final", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The log goes on growing over the cases, so only the text written after this point is
        // searched.
        const std::size_t mark = LogText().size();
        const std::string line = std::string("asks for the item \"") + c.item + "\", which no task has";
        const auto lines = [&] {
            const std::string log = LogText().substr(mark);
            int n = 0;
            for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
            return n;
        };
        while (items_->GetItemCount("scoba") < c.collected) items_->actionItemAdd("scoba");
        MinigameBubbles& game = Open(c.item);
        // The item "final" means free play: it starts with 100 pieces to release and does not
        // finish by itself.
        const bool freePlay = std::string(c.item) == "final";
        EXPECT_EQ(game.GetRemaining(), freePlay ? 100 : 0);
        EXPECT_FALSE(game.IsDone());
        Tick();
        Tick();
        // Counted after two ticks, so a line repeated on each tick would show up here.
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(game.IsSolved(), !freePlay);
        EXPECT_EQ(game.IsDone(), !freePlay);
    }
}

TEST_F(MinigameBubblesTest, AnItemWithMorePiecesThanNeededStillFinishes) {
    // Three pieces stand against a need of two, so being complete has to mean reaching the need,
    // not matching it exactly.
    items_->loadTask("extra", "fins", 2, 3, "", 0, 0);
    MinigameBubbles& game = Open("fins");
    Tick();
    EXPECT_TRUE(game.IsSolved());
}

TEST_F(MinigameBubblesTest, FreePlayReleasesPiecesThatHopInPlaceAndIsNeverSolved) {
    MinigameBubbles& game = Open("final");
    EXPECT_EQ(game.GetRemaining(), 100);
    const std::size_t i = PieceBubble();
    Click(HitX(i), HitY(i));
    EXPECT_EQ(game.GetRemaining(), 99);
    for (int tick = 0; tick < 60; ++tick) Tick();
    EXPECT_FALSE(game.IsDone());
    EXPECT_FALSE(game.IsSolved());
    auto solver = Brassmoor::MakeSolver("MinigameBubbles");
    EXPECT_EQ(RunSolver(game, *solver, [&] { Tick(); }), -1) << "the solver leaves free play to be closed";
}

TEST_F(MinigameBubblesTest, APoppedPieceCountsAndIsSavedAtOnceAndCountsOnceWhenThePuzzleClosesInItsFlight) {
    Open();
    const std::size_t i = PieceBubble();
    Click(HitX(i), HitY(i));
    // A single tick leaves the piece in the air, which is the moment this test needs for closing
    // the puzzle.
    Tick();
    ASSERT_EQ(bubbles_->GetView().flights.size(), 1u);
    EXPECT_EQ(items_->GetItemCount("scoba"), 1) << "counted as it starts flying";
    EXPECT_EQ(ReloadedItems()->GetItemCount("scoba"), 1);
    // Destroys the puzzle in mid-flight. The piece was counted at the click, so closing must
    // neither lose it nor add it a second time.
    bubbles_.reset();
    EXPECT_EQ(items_->GetItemCount("scoba"), 1);
    EXPECT_EQ(ReloadedItems()->GetItemCount("scoba"), 1);
    MinigameBubbles& again = Open();
    EXPECT_EQ(again.GetRemaining(), 2) << "a reopened puzzle asks only for the missing pieces";
}

TEST_F(MinigameBubblesTest, TheSolverFillsTheItemFromTheStartAndFromAPartlyFilledOne) {
    for (const int collected : {0, 2}) {
        SCOPED_TRACE(testing::Message() << collected << " collected");
        while (items_->GetItemCount("scoba") < collected) items_->actionItemAdd("scoba");
        MinigameBubbles& game = Open();
        EXPECT_GT(Solve(), 0);
        EXPECT_TRUE(game.IsSolved());
        EXPECT_EQ(items_->GetItemCount("scoba"), 3);
    }
}

TEST_F(MinigameBubblesTest, ASetThatCannotBePlayedIsRefusedWithALogLine) {
    // Each case takes away one thing the puzzle needs: the decoration, the piece, the bubble
    // picture, the sector and, last, the inventory with an otherwise complete set.
    const struct {
        const char* images;
        bool withItems;
        const char* why;
    } cases[] = {
        {R"(addImage("sky", 0, 0, true) addImage("frame", 0, 0, true) addImage("bubble", 0, 0, true)
            addImage("_sector", 0, 0, true) addImage("i1", 30, 30, true))",
         true, "at least one 'e'"},
        {R"(addImage("sky", 0, 0, true) addImage("frame", 0, 0, true) addImage("bubble", 0, 0, true)
            addImage("_sector", 0, 0, true) addImage("e1", 30, 30, true))",
         true, "at least one 'e'"},
        {R"(addImage("sky", 0, 0, true) addImage("frame", 0, 0, true) addImage("_sector", 0, 0, true)
            addImage("e1", 30, 30, true) addImage("i1", 30, 30, true))",
         true, "the bubble picture is missing"},
        {R"(addImage("sky", 0, 0, true) addImage("frame", 0, 0, true) addImage("bubble", 0, 0, true)
            addImage("e1", 30, 30, true) addImage("i1", 30, 30, true))",
         true, "nothing to click"},
        {nullptr, false, "no inventory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Folder(c.images);
        // Refusals of earlier cases are still in the log, so the test looks for exactly one more.
        const int refusals = LogCount("cannot be played");
        MinigameBubbles& game = Open("scoba", c.withItems);
        EXPECT_EQ(LogCount("cannot be played"), refusals + 1);
        EXPECT_TRUE(LogHas(c.why));
        EXPECT_TRUE(game.closeRequested);
        // A refused puzzle still gets clicks and ticks until it is closed, and has to take them
        // without any bubbles to work on.
        Click(330, 330);
        Tick();
        EXPECT_FALSE(game.IsSolved());
        EXPECT_EQ(game.BubbleAt(330, 330), -1);
    }
}

}  // namespace
}  // namespace game_test
