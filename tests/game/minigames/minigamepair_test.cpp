/*
 * Plays a card-pairing puzzle through clicks at fixed pixels and checks what is selected, heard,
 * shown and kept. The fixture lays out a made-up picture folder and builds the puzzle from it, and
 * the helpers turn card names into click positions and the puzzle's view back into names. Sounds
 * are read through a call that also empties the list, so each check covers just what was played
 * since the one before. Stored progress outlives a puzzle object within a test, which the
 * reopening test relies on.
 */
#include "game/minigames/minigamepair.h"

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

using Brassmoor::MinigamePair;

// Seven cards in a row, 60 x 80 each, 100 apart from x 100, y 300: the pairs n2a/n2b and n4a/n4b and the clue
// cards n1a, n3a, n7a (no partners). Card i's sector covers it; its highlight lies on it, hidden.
class MinigamePairTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/22pair";
    // The order fixes the layout: a card's index gives its x, so n4a at index 4 spans x 500 to
    // 560. Reordering the names would break the literal coordinates in the click table.
    static inline const std::vector<std::string> kCards = {"n1a", "n2a", "n2b", "n3a", "n4a", "n4b", "n7a"};

    // Lays out three pictures per card on the same box, leaving out the one named by leaveOut,
    // then builds the puzzle.
    std::unique_ptr<MinigamePair> Open(const std::string& leaveOut = "") {
        std::vector<Pic> pics;
        for (std::size_t i = 0; i < kCards.size(); ++i) {
            const int x = 100 + 100 * static_cast<int>(i);
            for (const std::string& name : {kCards[i], "_" + kCards[i], "s" + kCards[i]})
                if (name != leaveOut) pics.push_back({name, x, 300, 60, 80, name[0] != 's'});
        }
        Folder(kDir, pics);
        Help("22pair");
        auto pairs = std::make_unique<MinigamePair>(kDir);
        // Throws away sounds from opening, so a test's first Played() starts from an empty list.
        Played();
        return pairs;
    }
    static void ClickCard(MinigamePair& pairs, const std::string& card) {
        // Aims at the middle of the card: n2b at index 2 is clicked at (330, 340). A name that
        // isn't in kCards clicks nothing.
        for (std::size_t i = 0; i < kCards.size(); ++i)
            if (kCards[i] == card) Click(pairs, 130 + 100 * static_cast<int>(i), 340);
    }
    static std::string Selected(const MinigamePair& pairs) {
        const MinigamePair::View view = pairs.GetView();
        // A negative index means no card is selected and must be caught before it is used on the
        // cards.
        return view.first < 0 ? "" : view.cards[view.first].name.CStr();
    }
    bool Visible(MinigamePair& pairs, const std::string& name) {
        // The lookup result is used unchecked, so the name must be a picture that Open laid out.
        return pairs.GetImages().FindImage(name.c_str())->visible;
    }
};

TEST_F(MinigamePairTest, CardsBelongTogetherByTheirSecondToLastCharacter) {
    EXPECT_TRUE(MinigamePair::BelongTogether("n2a", "n2b"));
    EXPECT_TRUE(MinigamePair::BelongTogether("n2a", "x2q"));
    EXPECT_FALSE(MinigamePair::BelongTogether("n2a", "n3a"));
    EXPECT_FALSE(MinigamePair::BelongTogether("n", "n")) << "too short to have one";
    EXPECT_FALSE(MinigamePair::BelongTogether("n2a", "2"));
}

TEST_F(MinigamePairTest, ClicksSelectACardAndASecondOneEitherPairsOrTakesTheSelection) {
    struct Case {
        const char* what;
        int x, y;
        const char* selected;
        std::vector<std::string> sounds;
    };
    // The rows run in order on one puzzle, each starting from the selection the previous row left.
    // The last row pairs only because n4a was selected just before it.
    const Case cases[] = {
        {"first card", 230, 340, "n2a", {}},
        {"the same card again keeps it", 201, 301, "n2a", {}},
        {"a wrong second card becomes the selection", 430, 340, "n3a", {}},
        {"a click outside every card clears it", 30, 340, "", {}},
        {"between two cards is outside", 180, 340, "", {}},
        {"on the edge of a sector's box is outside", 500, 340, "", {}},
        {"a card", 501, 301, "n4a", {}},
        {"its partner takes the pair", 630, 340, "", {"sfxMgPair"}},
    };
    auto pairs = Open();
    EXPECT_EQ(pairs->GetView().count, 7);
    EXPECT_TRUE(pairs->smallFrame);
    EXPECT_TRUE(pairs->showInventory);
    for (const Case& c : cases) {
        Click(*pairs, c.x, c.y);
        EXPECT_EQ(Selected(*pairs), c.selected) << c.what;
        EXPECT_EQ(Played(), c.sounds) << c.what;
    }
    // Seven cards less the pair taken; n2a and n2b are still there, so the puzzle isn't done yet.
    EXPECT_EQ(pairs->GetView().count, 5);
    EXPECT_FALSE(Visible(*pairs, "n4a"));
    EXPECT_FALSE(Visible(*pairs, "n4b"));
    EXPECT_FALSE(Visible(*pairs, "sn4a")) << "the highlights flash and fade";
    EXPECT_FALSE(pairs->GetImages().FindSector("_n4b")->enabled);
    ClickCard(*pairs, "n4a");
    EXPECT_EQ(Selected(*pairs), "") << "a taken card's place is empty";
    EXPECT_FALSE(pairs->IsDone());
}

TEST_F(MinigamePairTest, TheLastPairShowsTheClueAndIsDoneButNeverSolved) {
    auto pairs = Open();
    // Here the b card comes first, so a pair must be taken in either order.
    ClickCard(*pairs, "n2b");
    ClickCard(*pairs, "n2a");
    ClickCard(*pairs, "n4b");
    ClickCard(*pairs, "n4a");
    // Two pairs give one pair sound: the last one is announced by the done sound instead.
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgPair", "sfxMgDone"}));
    EXPECT_TRUE(pairs->IsDone());
    EXPECT_FALSE(pairs->IsSolved());
    for (const char* clue : {"sn1a", "sn3a", "sn7a"}) EXPECT_TRUE(Visible(*pairs, clue)) << clue;
    for (const char* card : {"n1a", "n3a", "n7a"}) {
        EXPECT_TRUE(Visible(*pairs, card)) << card;
        ClickCard(*pairs, card);
        EXPECT_EQ(Selected(*pairs), "") << "the clue cards take no clicks";
    }
    pairs->OnButton("bdone");
    EXPECT_TRUE(pairs->closeRequested);
    EXPECT_FALSE(pairs->IsSolved()) << "closing is never reported";
}

// Progress lives in the player's stored picture and sector states: a reopened puzzle has the taken cards gone, and
// one reopened after the end shows the clue at once and reads done again, without its sound.
TEST_F(MinigamePairTest, TakenPairsAndTheClueSurviveClosingAndReopening) {
    {
        // The inner scope destroys this puzzle before the next is opened, so what the next one
        // shows must come from stored state.
        auto pairs = Open();
        ClickCard(*pairs, "n2a");
        ClickCard(*pairs, "n2b");
    }
    {
        auto pairs = Open();
        EXPECT_EQ(pairs->GetView().count, 5);
        EXPECT_FALSE(Visible(*pairs, "n2a"));
        EXPECT_FALSE(pairs->GetImages().FindSector("_n2b")->enabled);
        ClickCard(*pairs, "n4a");
        ClickCard(*pairs, "n4b");
        EXPECT_TRUE(pairs->IsDone());
    }
    auto pairs = Open();
    EXPECT_EQ(pairs->GetView().count, 3);
    EXPECT_TRUE(pairs->IsDone());
    EXPECT_FALSE(pairs->closeRequested);
    for (const char* clue : {"sn1a", "sn3a", "sn7a"}) EXPECT_TRUE(Visible(*pairs, clue)) << clue;
    for (const char* sector : {"_n1a", "_n3a", "_n7a"}) EXPECT_FALSE(pairs->GetImages().FindSector(sector)->enabled);
    EXPECT_TRUE(Played().empty());
}

TEST_F(MinigamePairTest, TheSolverTakesEveryPairDownToTheClue) {
    auto pairs = Open();
    ClickCard(*pairs, "n7a");  // a selection without a partner
    auto solver = Brassmoor::MakeSolver("MinigamePair");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(RunSolver(*pairs, *solver, [&] { pairs->Update(); }), 0);
    EXPECT_TRUE(pairs->IsDone());
    EXPECT_EQ(pairs->GetView().count, 3);

    Brassmoor::MinigameArgs args;
    // The class list is searched by name, and the cast gives null if the object made is of another
    // class.
    auto fromList = Brassmoor::FindMinigameClass("MinigamePair")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigamePair*>(fromList.get()), nullptr);
}

TEST_F(MinigamePairTest, ACardWithoutItsHighlightOrSectorClosesThePuzzle) {
    // One paired card's highlight, one paired card's sector and one clue card's highlight: each
    // alone must fail the puzzle.
    for (const char* missing : {"sn2a", "_n4b", "sn7a"}) {
        auto pairs = Open(missing);
        EXPECT_TRUE(pairs->HasFailed()) << missing;
        ClickCard(*pairs, "n2a");
        ClickCard(*pairs, "n2b");
        EXPECT_EQ(Selected(*pairs), "") << missing;
        // An empty selection would also follow a successful pairing, so the silence is what shows
        // that the two clicks did nothing.
        EXPECT_TRUE(Played().empty()) << missing;
    }
    // Checked after the loop, this message comes from the second round, where "_n4b" was left out.
    EXPECT_NE(LogText().find("card \"n4b\" has no sector"), std::string::npos);
}

}  // namespace
}  // namespace game_test
