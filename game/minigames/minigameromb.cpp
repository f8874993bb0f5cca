/*
 * Slides the pieces with occupancy as the truth and the picture positions derived from it. A press
 * changes occupancy at once and stores the way back to the old place as an offset; Place then puts
 * the picture at its new place plus a shrinking share of that offset. Each Place call is also one
 * step of the slides under way, so an extra call would speed them up.
 */
#include "game/minigames/minigameromb.h"

#include <cmath>
#include <vector>

#include "core/base/numbers.h"
#include "game/minigames/puzzledata.h"
#include "game/minigames/puzzlepoints.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

TString PieceName(int i) { return TString::Format("s0%d", i); }

}  // namespace

MinigameRomb::MinigameRomb(const TString& folder) : MinigameBase(folder) {
    bool ok = true;
    for (int i = 0; i < kPieces; ++i) pieces[i] = RequirePicture(*images, PieceName(i), ok);
    if (!ok) {
        Fail("the piece pictures \"s00\" to \"s03\" are missing");
        return;
    }
    TVec2 sum;
    for (int i = 0; i < kPieces; ++i) {
        // These positions are the goal, so they must be read before Place moves the pictures to
        // the starting arrangement.
        places[i] = pieces[i]->pos;
        sum += places[i];
    }
    places[kCentre] = TVec2(sum.x / kPieces, sum.y / kPieces);
    Place();
}

MinigameRomb::~MinigameRomb() = default;

int MinigameRomb::PlaceOf(int piece) const {
    for (int place = 0; place < kPlaces; ++place)
        if (occupancy[place] == piece) return place;
    return -1;
}

void MinigameRomb::Place() {
    // Positions are set afresh on each call, so the offsets added below do not pile up.
    for (int place = 0; place < kPlaces; ++place)
        if (occupancy[place] >= 0) pieces[occupancy[place]]->pos = places[place];
    for (int i = 0; i < kPieces; ++i) {
        if (!(progress[i] > 0.0f)) continue;
        // The share of the offset still left: progress 1 gives 1, the old place; 0.5 gives 0.5 to
        // the fourth power, 0.0625.
        const double f = std::pow((std::cos((1.0 - progress[i]) * TS50::kPiDouble) + 1.0) / 2.0, 4.0);
        pieces[i]->pos += TVec2(offsets[i].x * static_cast<float>(f), offsets[i].y * static_cast<float>(f));
        progress[i] -= 0.1f;
    }
}

bool MinigameRomb::OnPress(int x, int y) {
    if (done || failed) return true;
    int piece = -1;
    // There is no break, so where pieces overlap the highest index wins; GetView avoids the higher
    // pieces to match.
    for (int i = 0; i < kPieces; ++i)
        if (images->HitTestImage(PieceName(i), x, y, true)) piece = i;
    if (piece < 0) return false;
    const int from = PlaceOf(piece);
    int target = -1;
    // -1 pads the lists, so n is tested before it indexes occupancy. At the start place 2 is
    // empty, so pieces 1 and 3 can move.
    for (const int n : kNeighbours[from]) {
        if (n >= 0 && occupancy[n] < 0) {
            target = n;
            break;
        }
    }
    if (target < 0) return true;
    occupancy[target] = piece;
    occupancy[from] = -1;
    offsets[piece] = TS50::Vec2Sub(places[from], places[target]);
    progress[piece] = 1.0f;
    Place();
    PlayGameSound("sfxMgRomb");
    return true;
}

void MinigameRomb::Update() {
    if (!failed) {
        Place();
        if (IsSolved()) SetDone(true);
    }
    images->Update();
}

bool MinigameRomb::IsSolved() {
    if (failed) return false;
    if (done) return true;
    // Four pieces at home leave the centre empty, so it needs no test. Checking progress lets the
    // last slide finish first.
    for (int i = 0; i < kPieces; ++i)
        if (occupancy[i] != i || progress[i] > 0.0f) return false;
    return true;
}

void MinigameRomb::Draw() {
    images->DrawAll();
    MinigameBase::Draw();
}

MinigameRomb::View MinigameRomb::GetView() const {
    View view;
    view.occupancy = occupancy;
    view.places = places;
    view.done = done;
    view.broken = failed;
    if (failed) return view;
    for (int i = 0; i < kPieces; ++i) {
        view.sliding[i] = progress[i] > 0.0f;
        std::vector<TString> higher;
        for (int j = i + 1; j < kPieces; ++j) higher.push_back(PieceName(j));
        view.hittable[i] = FindImageHitPointAvoiding(*images, PieceName(i), higher, true, view.hitX[i], view.hitY[i]);
    }
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameRomb(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameRomb>(dir);
}

}  // namespace Brassmoor
