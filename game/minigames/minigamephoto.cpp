/*
 * Runs a jigsaw whose loose pieces are dragged home one at a time. The constructor notes each
 * piece's place and scatters it; looseNames and targets then shrink together as pieces snap, and
 * an empty list means solved unless broken is set. A press brings a piece to the end of both
 * lists, moves shift its picture, and a release or the pointer leaving tests the distance to its
 * target. Loose pieces are drawn from the list, placed ones by the picture set.
 */
#include "game/minigames/minigamephoto.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/base/debuglog.h"
#include "core/render/texture.h"
#include "game/items/gameitems.h"
#include "game/minigames/puzzlepoints.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

MinigamePhoto::MinigamePhoto(const TString& folder, int pieceCount) : MinigameBase(folder) {
    smallFrame = false;
    showInventory = false;
    LevelImages::Image* final = images->FindImage("final");
    if (final) final->SetShown(false);

    images->ListImagesByFirstChar(looseNames, 'p');
    for (const TString& name : looseNames) {
        LevelImages::Image* piece = images->LookupImage(name);
        // The place must be read before the scatter below overwrites pos.
        targets.push_back(piece->pos);
        if (!piece->texture) {
            Refuse("a piece has no picture");
            return;
        }
        const int hw = static_cast<int>(piece->texture->GetWidth() / 2);
        const int hh = static_cast<int>(piece->texture->GetHeight() / 2);
        // A piece wider or taller than the scatter area still lands at its left or top edge.
        const int rangeX = std::max(1, kScatterWidth - 2 * hw);
        // The minimum of 1 also keeps the remainder from dividing by zero. A picture 100 high
        // gives a range of 450 and a centre y of 150 to 599, so it stays within 100 to 649.
        const int rangeY = std::max(1, kScatterHeight - 2 * hh);
        const int x = std::rand() % rangeX + hw + kScatterLeft;
        const int y = std::rand() % rangeY + hh + kScatterTop;
        piece->pos = TVec2(static_cast<float>(x), static_cast<float>(y));
        // Hidden in the set because Draw paints loose pieces itself; a snap makes the piece
        // visible again.
        piece->visible = false;
    }
    if (looseNames.empty()) {
        Refuse("the set has no pieces");
        return;
    }
    if (!final) {
        Refuse("the set has no finished picture");
        return;
    }
    // With 12 pieces, a count of 5 keeps the first five, while 0 or 12 and above keeps them all.
    // The pieces cut here were hidden in the loop and stay so.
    if (pieceCount > 0 && pieceCount < static_cast<int>(looseNames.size())) {
        looseNames.resize(static_cast<std::size_t>(pieceCount));
        targets.resize(static_cast<std::size_t>(pieceCount));
    }
}

MinigamePhoto::~MinigamePhoto() = default;

void MinigamePhoto::Refuse(const char* why) {
    TS50::DebugOut(TString::Format("MinigamePhoto: \"%s\" cannot be played: %s", dir, why));
    // Emptying the lists leaves nothing to press or draw, but an empty list also reads as solved,
    // so broken must be set for IsSolved to answer false.
    broken = true;
    looseNames.clear();
    targets.clear();
    closeRequested = true;
}

bool MinigamePhoto::IsSolved() { return !broken && looseNames.empty(); }

bool MinigamePhoto::OnPress(int x, int y) {
    lastPoint[0] = x;
    lastPoint[1] = y;
    held = nullptr;
    heldIndex = -1;
    // Searching from the end finds the topmost piece first. The hit piece trades places with the
    // last one, in both lists so that each name keeps its own target: a hit on 2 of 0 to 4 swaps
    // entries 2 and 4.
    for (int k = static_cast<int>(looseNames.size()) - 1; k >= 0; --k) {
        if (!images->HitTestImage(looseNames[k], x, y, false)) continue;
        const std::size_t last = looseNames.size() - 1;
        std::swap(looseNames[k], looseNames[last]);
        std::swap(targets[k], targets[last]);
        heldIndex = static_cast<int>(last);
        held = images->LookupImage(looseNames[last]);
        break;
    }
    return true;
}

bool MinigamePhoto::OnMove(int x, int y) {
    if (!held) return false;
    held->pos += TVec2(static_cast<float>(x - lastPoint[0]), static_cast<float>(y - lastPoint[1]));
    lastPoint[0] = x;
    lastPoint[1] = y;
    return true;
}

bool MinigamePhoto::OnRelease(int x, int y) {
    OnMouseLeave();
    return true;
}

bool MinigamePhoto::OnMouseLeave() {
    // Squared distances spare a root: a drop 6 and 7 pixels off gives 85 and snaps, while 6 and 8
    // gives exactly 100 and does not.
    if (held && TS50::Vec2Sub(held->pos, targets[heldIndex]).LengthSquared() < kSnapDistanceSquared) {
        held->pos = targets[heldIndex];
        held->visible = true;
        looseNames.erase(looseNames.begin() + heldIndex);
        targets.erase(targets.begin() + heldIndex);
        if (looseNames.empty()) {
            std::vector<TString> pieces;
            // looseNames is empty by now, so the pieces to hide are listed afresh from the set.
            images->ListImagesByFirstChar(pieces, 'p');
            for (const TString& name : pieces) images->LookupImage(name)->visible = false;
            images->actionImageShow("final", true);
            images->actionAnimationAdd("final");
            SetDone(true);
        } else {
            PlayGameSound("sfxMgPhoto");
        }
    }
    held = nullptr;
    heldIndex = -1;
    return true;
}

void MinigamePhoto::Draw() {
    images->DrawAll();
    images->DrawImageList(looseNames);
    MinigameBase::Draw();
}

MinigamePhoto::View MinigamePhoto::GetView() const {
    View view;
    view.done = done;
    view.broken = broken;
    for (std::size_t i = 0; i < looseNames.size(); ++i) {
        Piece piece{looseNames[i], images->LookupImage(looseNames[i])->pos, targets[i]};
        piece.hittable = FindImageHitPoint(*images, piece.name, false, piece.hitX, piece.hitY);
        view.loose.push_back(piece);
    }
    return view;
}

std::unique_ptr<MinigameBase> NewMinigamePhoto(const TString& dir, const MinigameArgs& args) {
    // Without a named item or an item store the count is 0, which puts the whole jigsaw in play.
    const int pieceCount = args.item.IsEmpty() || !args.items ? 0 : args.items->GetItemCount(args.item);
    return std::make_unique<MinigamePhoto>(dir, pieceCount);
}

}  // namespace Brassmoor
