/*
 * Runs a card game in which matching pairs are removed until three cards remain as a clue. OnPress
 * keeps the selection in first and second and hands two different cards to PairTest, which removes
 * a match, lowers count and, at 3, finishes the puzzle and calls ShowClue. The constructor
 * rebuilds count from the pictures still visible, so a board left half played goes on from there.
 * Between presses at most first is set, because each comparison ends with second back at -1.
 */
#include "game/minigames/minigamepair.h"

#include "core/base/debuglog.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

namespace {

const char* const kClue[3] = {"n7a", "n1a", "n3a"};
constexpr int kNoPairTicks = 75;

}  // namespace

// Compares one character only: "n2a" and "n2b" both have '2' there and match, while the clue cards
// have '7', '1' and '3' and match neither each other nor a card with another character in that
// place.
bool MinigamePair::BelongTogether(const TString& a, const TString& b) {
    // A name of one character has no second-to-last one: it belongs with nothing.
    if (a.Length() < 2 || b.Length() < 2) return false;
    return a.GetChar(a.Length() - 2) == b.GetChar(b.Length() - 2);
}

MinigamePair::MinigamePair(const TString& dir) : MinigameBase(dir) {
    images->ListImagesByFirstChar(names, 'n');
    bool ok = !names.empty();
    // The loop runs on after a missing piece, so one opening checks the whole set.
    for (const TString& name : names) {
        RequirePicture(*images, name, ok);
        RequirePicture(*images, TString("s") + name, ok);
        if (!images->FindSector(TString("_") + name)) {
            TS50::DebugOut(TString::Format("Minigame %s: card \"%s\" has no sector", dir, name));
            ok = false;
        }
    }
    // The highlights of the clue are required by their fixed names, whether or not the set lists
    // such cards, because ShowClue shows them.
    for (const char* clue : kClue) RequirePicture(*images, TString("s") + clue, ok);
    if (!ok) {
        broken = true;
        Fail("the cards are missing or lack their highlight or sector");
        return;
    }
    for (const TString& name : names) count += images->FindImage(name)->visible ? 1 : 0;
    // Three visible cards mean the pairs were all removed earlier, so the finished state is set up
    // again at once, without a press.
    if (count == 3) {
        SetDone(false);
        ShowClue();
    }
}

MinigamePair::~MinigamePair() = default;

void MinigamePair::ShowClue() {
    for (const char* clue : kClue) images->actionImageShow(TString("s") + clue, true);
    // With their sectors disabled the three cards no longer count as on the table in GetView,
    // though their pictures may still be visible.
    for (const char* clue : kClue) images->actionSectorEnable(TString("_") + clue, false);
    if (images->LookupImage("words")) images->actionImageShow("words", true);
}

int MinigamePair::CardAt(int x, int y) const {
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        if (images->IsPointInSector(x, y, TString("_") + names[i])) return i;
    return -1;
}

bool MinigamePair::OnPress(int x, int y) {
    if (broken) return false;
    const int card = CardAt(x, y);
    // A second card is compared only if one is already selected. Pressing the selected card again
    // changes nothing, and a press beside the cards falls through to the code below, where card is
    // -1 and clears the selection.
    if (first >= 0 && second < 0 && card >= 0) {
        if (card != first) {
            second = card;
            if (!PairTest()) {
                // After a mismatch the newer card stays selected: with card 2 selected, a press on
                // card 5 that does not match leaves first at 5, ready to be compared with the next
                // press.
                second = -1;
                first = card;
                noPairTicks = kNoPairTicks;
            }
        }
        return false;
    }
    first = second = -1;
    first = card;
    return false;
}

// Needs first and second to be valid indexes. On a match it resets both to -1; on a mismatch it
// leaves them for OnPress to sort out.
bool MinigamePair::PairTest() {
    const TString r = names[first], s = names[second];
    const bool together = BelongTogether(r, s);
    if (together) {
        images->actionImageShowFast(r, false);
        images->actionImageShowFast(s, false);
        for (const TString& name : {r, s}) {
            // The order matters: the highlight is first put up and then told to hide, so it ends
            // hidden.
            images->actionImageShowFast(TString("s") + name, true);
            images->actionImageShow(TString("s") + name, false);
        }
        images->actionSectorEnable(TString("_") + r, false);
        images->actionSectorEnable(TString("_") + s, false);
        // Read before count is lowered: going from 5 to 3 is the last pair, and the pair sound is
        // left out for it. The end is reached only from an odd number of cards, such as 9, 7, 5,
        // 3.
        const bool last = count == 5;
        count -= 2;
        first = second = -1;
        if (!last) PlayGameSound("sfxMgPair");
    }
    if (count == 3) {
        SetDone(true);
        ShowClue();
    }
    return together;
}

bool MinigamePair::IsSolved() { return false; }

void MinigamePair::Update() {
    if (noPairTicks > 0) --noPairTicks;
    MinigameBase::Update();
}

void MinigamePair::DrawHighlight(int card) {
    // An empty selection is -1 and draws nothing, so Draw can pass both selections unchecked.
    if (card < 0) return;
    const LevelImages::Image* mark = images->LookupImage(TString("s") + names[card]);
    if (mark && mark->texture) mark->texture->DrawSprite(mark->pos.x, mark->pos.y, 1.0f, 1.0f, 0.0f, 0);
}

void MinigamePair::Draw() {
    images->DrawAll();
    if (!broken) {
        DrawHighlight(first);
        DrawHighlight(second);
        const LevelImages::Image* noPair = noPairTicks > 0 ? images->LookupImage("wrongpair") : nullptr;
        if (noPair && noPair->texture) noPair->texture->DrawSprite(noPair->pos.x, noPair->pos.y, 1.0f, 1.0f, 0.0f, 0);
    }
    MinigameBase::Draw();
}

MinigamePair::View MinigamePair::GetView() const {
    View view;
    for (const TString& name : names) {
        Card card;
        card.name = name;
        const LevelImages::Image* image = images->LookupImage(name);
        const LevelImages::Sector* sector = images->FindSector(TString("_") + name);
        card.onTable = image && image->visible && sector && sector->enabled;
        view.cards.push_back(card);
    }
    view.first = first;
    view.count = count;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigamePair(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigamePair>(dir);
}

}  // namespace Brassmoor
