#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A pairs game that hands out a clue: the player selects two cards at a time, and two that belong together (the
// second-to-last characters of their names match) vanish. When three cards are left their highlights stay on for
// good and show the clue; the puzzle is then done but never counts as solved, so closing it is never reported. Its
// progress is the stored state of its pictures and sectors, kept per player across closing and reopening: reopened
// on the clue, it is done again (its done button, not its close button) and shows the clue.
//
// Pictures: the cards are those whose names begin with 'n'; card N has the click sector "_" + N and the highlight
// "s" + N. The clue is the three cards "n7a", "n1a" and "n3a", which must have no partner. The optional picture
// "words" is shown with the clue, and "wrongpair" is drawn for a while after two cards that are no pair (drawn by the
// puzzle, not shown, so that it leaves no stored state). Frame and panel as the base's.
class MinigamePair : public MinigameBase {
public:
    // What a player sees of the cards, for the solver.
    struct Card {
        TS50::TString name;
        bool onTable = false;  // shown and its sector enabled
    };
    struct View {
        std::vector<Card> cards;
        int first = -1;
        int count = 0;
        bool done = false;
    };

    explicit MinigamePair(const TS50::TString& dir);
    ~MinigamePair() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

    static bool BelongTogether(const TS50::TString& a, const TS50::TString& b);

protected:
    bool OnPress(int x, int y) override;

private:
    int CardAt(int x, int y) const;
    bool PairTest();
    void ShowClue();
    void DrawHighlight(int card);

    std::vector<TS50::TString> names;
    int first = -1, second = -1;
    int count = 0;
    int noPairTicks = 0;  // "wrongpair" is drawn while above 0
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigamePair(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
