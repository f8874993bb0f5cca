/*
 * Runs a stream of rising bubbles that the player pops to collect pieces of one item. The
 * constructor checks the inventory and the set, measures where contents and the clickable area lie
 * relative to the "bubble" picture, and fills the list. OnPress marks a bubble as dead and may
 * launch a piece; the next Update moves the bubbles, replaces the dead ones and advances the
 * flights. The end is judged by the inventory's count, not by the pops. A refused puzzle has
 * broken set, which the other methods test before they use pictures or inventory.
 */
#include "game/minigames/minigamebubbles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/minigames/puzzlepoints.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr const char* kSector = "_sector";

bool InTaskList(const GameItems& inventory, const TString& item) {
    for (const GameItems::Task& task : inventory.tasks)
        if (task.item1.name == item || task.item2.name == item) return true;
    return false;
}

void DrawCentred(const LevelImages::Image* image, TVec2 at) {
    if (image && image->texture) image->texture->DrawSprite(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
}

}  // namespace

MinigameBubbles::MinigameBubbles(const TString& folder, GameItems* items, const TString& itemName)
    : MinigameBase(folder), inventory(items), item(itemName) {
    smallFrame = false;
    if (!inventory) {
        Refuse("there is no inventory to fill");
        return;
    }
    flying = std::make_unique<FlyingItems>(*inventory);
    // Taken once at opening and then counted down by pops, not read again from the inventory:
    // needing 5 and holding 2 gives 3. Free play gets a fixed 100 pieces to give.
    remaining = item == "final" ? 100 : inventory->GetItemNeeded(item) - inventory->GetItemCount(item);
    // An item no task asks for counts 0 of 0 and so is complete at once: the opener's name is wrong, and the log
    // says which, though the puzzle finishes at its first tick as it would for a complete item.
    if (item != "final" && !InTaskList(*inventory, item)) {
        TS50::DebugOut(
            TString::Format("MinigameBubbles: \"%s\" asks for the item \"%s\", which no task has; it is "
                            "done at once",
                            dir, TS50::EscapeForLog(item)));
    }
    sky = images->FindImage("sky");
    frame = images->FindImage("frame");
    bubble = images->FindImage("bubble");
    images->ListImagesByFirstChar(eNames, 'e');
    images->ListImagesByFirstChar(iNames, 'i');
    if (!sky || !frame || !bubble) {
        Refuse("the sky, the frame or the bubble picture is missing");
        return;
    }
    if (eNames.empty() || iNames.empty()) {
        Refuse("the set needs at least one 'e' and one 'i' picture");
        return;
    }
    const LevelImages::Sector* sector = images->FindSector(kSector);
    int hitX = 0, hitY = 0;
    // The middle of the sector's extent may lie outside its shape, so it is tested first and a
    // search follows when it misses.
    if (sector && images->IsPointInSector((sector->x0 + sector->x1) / 2, (sector->y0 + sector->y1) / 2, kSector)) {
        hitX = (sector->x0 + sector->x1) / 2;
        hitY = (sector->y0 + sector->y1) / 2;
    } else if (!FindSectorPoint(*images, kSector, hitX, hitY)) {
        Refuse("a bubble has nothing to click (the sector \"_sector\")");
        return;
    }
    hitOffset = TS50::Vec2Sub(TVec2(static_cast<float>(hitX), static_cast<float>(hitY)), bubble->pos);
    // Kept in the order of the names, so that a bubble's content index serves both lists.
    for (const TString& name : eNames) eOffsets.push_back(TS50::Vec2Sub(images->LookupImage(name)->pos, bubble->pos));
    for (const TString& name : iNames) iOffsets.push_back(TS50::Vec2Sub(images->LookupImage(name)->pos, bubble->pos));
    for (int i = 0; i < kBubbleCount; ++i) AddBubble();
    // AddBubble starts bubbles at y 900 to 999; the first ten are spread over 900 to 1599 instead,
    // so that they do not all rise in one cluster.
    for (Bubble& b : bubbles) b.pos.y = static_cast<float>(900 + std::rand() % 700);
}

MinigameBubbles::~MinigameBubbles() = default;

// Leaves solved false, and Update returns early from then on, so the game window finds the puzzle
// unsolved when it closes it.
void MinigameBubbles::Refuse(const char* why) {
    TS50::DebugOut(TString::Format("MinigameBubbles: \"%s\" cannot be played: %s", dir, why));
    broken = true;
    closeRequested = true;
}

void MinigameBubbles::AddBubble() {
    Bubble b;
    b.pos.x = static_cast<float>(300 + std::rand() % 400);
    b.pos.y = static_cast<float>(900 + std::rand() % 100);
    b.piece = std::rand() % 20 > 16;
    b.phase = static_cast<float>(std::rand() % 1000) / 1000.0f;
    const int count = static_cast<int>(b.piece ? iNames.size() : eNames.size());
    // The constructor refuses an empty list before it makes the first bubble; with a count of 0
    // this would divide by zero.
    b.content = std::rand() % count;
    bubbles.push_back(b);
}

// Both u and v swing between 0 and 1, so a tick moves a bubble at most 1.5 pixels sideways and
// always 5.6 to 9.8 pixels up. At phase 0 the step is (1.5, -5.6); at phase 0.5, where v is 0, it
// rises by 9.8. The factor 0.73 gives the sideways swing a longer period than the rise, so the
// path does not simply repeat.
void MinigameBubbles::Move(Bubble& b) {
    const float u = (std::cos(b.phase * 0.73f * TS50::kTwoPi) + 1.0f) * 0.5f;
    const float v = (std::cos(b.phase * TS50::kTwoPi) + 1.0f) * 0.5f;
    b.phase += kPhaseStep;
    b.pos += TVec2((u - 0.5f) * 3.0f, (v * 0.3f - 0.7f) * 14.0f);
    if (b.pos.y < -100.0f) b.alive = false;
}

void MinigameBubbles::Update() {
    if (broken) {
        images->Update();
        return;
    }
    // More pieces than needed (given elsewhere) must not keep the puzzle from finishing.
    if (item != "final" && inventory->GetItemCount(item) >= inventory->GetItemNeeded(item)) {
        solved = true;
        SetDone(true);
    }
    for (Bubble& b : bubbles) Move(b);
    const auto dead = std::remove_if(bubbles.begin(), bubbles.end(), [](const Bubble& b) { return !b.alive; });
    // Counts clicked bubbles and those that left at the top alike, so the list is back at ten
    // after each tick.
    const int popped = static_cast<int>(bubbles.end() - dead);
    bubbles.erase(dead, bubbles.end());
    for (int i = 0; i < popped; ++i) AddBubble();
    flying->Update();
    images->Update();
}

int MinigameBubbles::BubbleAt(int x, int y) const {
    if (broken) return -1;
    for (std::size_t i = 0; i < bubbles.size(); ++i) {
        const Bubble& b = bubbles[i];
        // A bubble already popped waits for the next tick to be replaced; it can no longer be hit.
        if (!b.alive) continue;
        // The sector stays where the "bubble" picture lies in the set, so the click is shifted
        // back instead. With the picture at (100, 100) and a bubble at (400, 300), a click at
        // (410, 305) is tested at (110, 105).
        const int dx = static_cast<int>(b.pos.x - bubble->pos.x);
        const int dy = static_cast<int>(b.pos.y - bubble->pos.y);
        if (images->IsPointInSector(x - dx, y - dy, kSector)) return static_cast<int>(i);
    }
    return -1;
}

bool MinigameBubbles::OnPress(int x, int y) {
    if (done || broken) return true;
    const int hit = BubbleAt(x, y);
    if (hit < 0) return true;
    Bubble& b = bubbles[static_cast<std::size_t>(hit)];
    b.alive = false;
    // Once nothing remains, piece bubbles still pop with their sound but send nothing to the
    // panel.
    if (b.piece && remaining > 0) {
        --remaining;
        const LevelImages::Image* content = images->LookupImage(iNames[static_cast<std::size_t>(b.content)]);
        // The flight starts where Draw last showed the piece inside the bubble.
        flying->Add(item, content->texture, TS50::Vec2Add(b.pos, iOffsets[static_cast<std::size_t>(b.content)]));
    }
    PlayGameSound("sfxMgBubbles");
    return true;
}

void MinigameBubbles::Draw() {
    if (!broken) {
        DrawCentred(sky, sky->pos);
        for (const Bubble& b : bubbles) {
            DrawCentred(bubble, b.pos);
            const auto index = static_cast<std::size_t>(b.content);
            const TString& name = b.piece ? iNames[index] : eNames[index];
            const TVec2 offset = b.piece ? iOffsets[index] : eOffsets[index];
            DrawCentred(images->LookupImage(name), TS50::Vec2Add(b.pos, offset));
        }
        DrawCentred(frame, frame->pos);
    }
    MinigameBase::Draw();
    // Drawn last so that the pieces pass over the frame and the help picture. It is tested apart
    // from broken, since only a puzzle without an inventory has no flights object.
    if (flying) flying->Draw();
}

MinigameBubbles::View MinigameBubbles::GetView() const {
    View view;
    // Points at the live list, so the view must not outlive the puzzle, and its bubbles change
    // with the next tick or press.
    view.bubbles = &bubbles;
    view.remaining = remaining;
    if (flying) {
        for (const FlyingItems::Flight& flight : flying->GetFlights()) view.flights.push_back(flight.current);
    }
    view.done = done;
    view.freePlay = item == "final";
    view.broken = broken;
    view.hitOffset = hitOffset;
    return view;
}

// A null args.items still yields a puzzle, one that refuses itself and asks for the close.
std::unique_ptr<MinigameBase> NewMinigameBubbles(const TString& dir, const MinigameArgs& args) {
    return std::make_unique<MinigameBubbles>(dir, args.items, args.item);
}

}  // namespace Brassmoor
