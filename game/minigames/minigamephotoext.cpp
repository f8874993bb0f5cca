/*
 * Runs a puzzle in which loose pieces are dropped onto their finished places, each piece moving
 * between loose, dragged and placed. A drag never changes a picture's position: it only adds up in
 * dx and dy, which Draw and the drop test both add to the piece's reference point. OnMouseLeave
 * ends each drag, whether it came from a release, the pointer leaving or a new press, and settles
 * the piece's state. The counter and IsSolved both count the placed states.
 */
#include "game/minigames/minigamephotoext.h"

#include "core/render/drawspec.h"
#include "core/render/texture.h"
#include "core/text/fontcache.h"
#include "core/text/textgraphic.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

void DrawAt(const LevelImages::Image* image) {
    if (image && image->texture) image->texture->DrawSprite(image->pos.x, image->pos.y, 1.0f, 1.0f, 0.0f, 0);
}

}  // namespace

MinigamePhotoExt::MinigamePhotoExt(const TString& dir) : MinigameBase(dir) {
    smallFrame = false;
    showInventory = false;
    // Only the number of these names is used; the pictures are then fetched by index. A set with
    // i0, i1 and a third name such as "ibg" counts three pieces and so demands i2 and p2a.
    images->ListImagesByFirstChar(finishedNames, 'i');
    bool ok = true;
    for (int i = 0; i < static_cast<int>(finishedNames.size()); ++i) {
        Piece piece;
        piece.loose = RequirePicture(*images, TString::Format("p%da", i), ok);
        // The shadow and the reference may be missing: DrawAt skips a null image and
        // ReferencePoint falls back to the loose piece.
        piece.shadow = images->LookupImage(TString::Format("p%ds", i));
        piece.finished = RequirePicture(*images, TString::Format("i%d", i), ok);
        piece.reference = images->LookupImage(TString::Format("p%dm", i));
        pieces.push_back(piece);
    }
    total = static_cast<int>(pieces.size());
    dragged = -1;
    images->actionAnimationAdd("add");
    // A piece without its loose or finished picture can never be placed, and a set without pieces could never
    // finish: either would only close with the scene told it was solved.
    if (total == 0) {
        broken = true;
        CloseDamagedPuzzle(*this, "there are no pieces");
    } else if (!ok) {
        broken = true;
        CloseDamagedPuzzle(*this, "a piece's pictures are missing");
    }
}

MinigamePhotoExt::~MinigamePhotoExt() = default;

// Without a reference picture this reads piece.loose, so the caller must know that the loose
// picture exists.
TVec2 MinigamePhotoExt::ReferencePoint(const Piece& piece) const {
    return piece.reference ? piece.reference->pos : piece.loose->pos;
}

int MinigamePhotoExt::Placed() const {
    int placed = 0;
    for (const Piece& piece : pieces) placed += piece.state == kPlaced;
    return placed;
}

// A press while a piece is still dragged (its release never came) first drops it, before the frame sees the press.
void MinigamePhotoExt::OnPressBegins() { OnMouseLeave(); }

bool MinigamePhotoExt::OnPress(int x, int y) {
    lastX = x;
    lastY = y;
    // The earlier drag must have been settled by OnPressBegins. A piece left in kDragged with no
    // index here would be neither drawn nor open to a hit.
    dragged = -1;
    if (broken) return true;
    for (int i = 0; i < total; ++i) {
        // Placed pieces are passed over, and the lowest index wins where loose ones overlap.
        if (pieces[i].state == kLoose && images->HitTestImage(TString::Format("p%da", i), x, y, false)) {
            dragged = i;
            pieces[i].state = kDragged;
            break;
        }
    }
    return true;
}

bool MinigamePhotoExt::OnMove(int x, int y) {
    if (dragged < 0) return false;
    // Adds the step since the last event. The sums start at zero because OnMouseLeave clears them
    // after each drag.
    dx += x - lastX;
    dy += y - lastY;
    lastX = x;
    lastY = y;
    return true;
}

bool MinigamePhotoExt::OnRelease(int x, int y) {
    OnMouseLeave();
    return true;
}

bool MinigamePhotoExt::OnMouseLeave() {
    if (dragged >= 0) {
        Piece& piece = pieces[dragged];
        const TVec2 ref = ReferencePoint(piece);
        const float qx = ref.x + static_cast<float>(dx) - piece.finished->pos.x;
        const float qy = ref.y + static_cast<float>(dy) - piece.finished->pos.y;
        // The limit is 20 pixels, squared: a drop 12 and 15 pixels off gives 369 and is accepted,
        // while 12 and 16 gives exactly 400 and is not.
        if (qx * qx + qy * qy < 400.0f) {
            // The state must change before IsSolved, which counts placed pieces; otherwise the
            // last piece would not finish the puzzle.
            piece.state = kPlaced;
            piece.finished->visible = true;
            if (IsSolved()) {
                SetDone(true);
            } else {
                PlayGameSound("sfxMgPhotoExt");
            }
        } else {
            // Being loose again is enough to send the piece back, as its picture never left its
            // starting position.
            piece.state = kLoose;
        }
    }
    dx = dy = 0;
    dragged = -1;
    return true;
}

// In an empty set 0 placed equals a total of 0, so broken has to be tested as well.
bool MinigamePhotoExt::IsSolved() { return !broken && Placed() == total; }

TString MinigamePhotoExt::CounterText() const {
    return TString::Format("<font color '2f354c'><b>%d / %d</b></font>", Placed(), total);
}

void MinigamePhotoExt::Draw() {
    // The set is drawn in parts so that the counter and the pieces lie over its images and
    // animations but under its effects.
    images->DrawImages();
    images->DrawAnimations();
    if (!counter)
        counter = std::make_unique<TS50::TTextGraphic>("", 60, 30, 0, TS50::kDefaultFontName, 10,
                                                       TS50::TColor(0.0f, 0.0f, 0.0f, 1.0f));
    counter->SetText(CounterText());
    counter->Draw(TVec2(830.0f, 270.0f), 60, 2.0f, 1.0f, nullptr);
    for (const Piece& piece : pieces) {
        if (piece.state != kLoose) continue;
        DrawAt(piece.shadow);
        DrawAt(piece.loose);
    }
    if (dragged >= 0 && pieces[dragged].loose->texture) {
        const Piece& piece = pieces[dragged];
        const TVec2 ref = ReferencePoint(piece);
        // The picture is drawn at the point the drop will test, not at its own position plus the
        // drag. With the loose piece at (100, 500), its reference at (130, 480) and a drag of
        // (200, -100), it is drawn at (330, 380).
        piece.loose->texture->Draw(
            TS50::TDrawSpec(TVec2(ref.x + static_cast<float>(dx), ref.y + static_cast<float>(dy)), 1.0f, 1.0f, 0));
    }
    images->DrawFx();
    MinigameBase::Draw();
}

MinigamePhotoExt::View MinigamePhotoExt::GetView() const {
    View view;
    for (const Piece& piece : pieces) {
        PieceView p;
        p.state = piece.state;
        // A damaged set still has its entries here, possibly with null pictures, so each pointer
        // is tested before use.
        if (piece.loose) {
            p.loose = piece.loose->pos;
            p.reference = ReferencePoint(piece);
            if (piece.loose->texture)
                p.size = TVec2(static_cast<float>(piece.loose->texture->GetWidth()),
                               static_cast<float>(piece.loose->texture->GetHeight()));
        }
        if (piece.finished) p.place = piece.finished->pos;
        view.pieces.push_back(p);
    }
    view.dragged = dragged;
    view.placed = Placed();
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigamePhotoExt(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigamePhotoExt>(dir);
}

}  // namespace Brassmoor
