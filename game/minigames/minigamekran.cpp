/*
 * Lets the player drag five handles between a tray and ten sockets and finishes when the right
 * five sockets are filled. A press picks a handle into held, moves shift it, and a release or the
 * pointer leaving ends the drag through OnMouseLeave, which calls Drop and then tests for the
 * solution. The array placed records the socket of each handle, with -1 for a handle on none, and
 * is what both the free-socket search and IsSolved read. Once done, Update advances valveTurn and
 * Draw turns the mounted handles by the angle derived from it.
 */
#include "game/minigames/minigamekran.h"

#include <algorithm>
#include <cmath>

#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

// The position in this list is the socket number, counted from 0. The two closest places are about
// 92 pixels apart, so the catch circles of about 14 pixels never overlap and a dropped handle can
// be in reach of one socket at most.
const std::array<TVec2, MinigameKran::kSockets> MinigameKran::kSocketPlaces = {
    TVec2(105.0f, 185.0f), TVec2(285.0f, 183.0f), TVec2(497.0f, 183.0f), TVec2(560.0f, 250.0f), TVec2(167.0f, 409.0f),
    TVec2(542.0f, 600.0f), TVec2(545.0f, 700.0f), TVec2(307.0f, 702.0f), TVec2(160.0f, 706.0f), TVec2(925.0f, 550.0f)};
// Must stay in ascending order, because IsSolved compares it element by element with a sorted copy
// of placed.
const std::array<int, MinigameKran::kHandles> MinigameKran::kRightSockets = {1, 2, 6, 7, 9};

namespace {

void DrawTurned(const LevelImages::Image* image, float angle) {
    if (image && image->texture) image->texture->DrawSprite(image->pos.x, image->pos.y, 1.0f, 1.0f, angle, 0);
}

}  // namespace

MinigameKran::MinigameKran(const TString& dir) : MinigameBase(dir) {
    smallFrame = false;
    showInventory = false;
    // The array starts out as zeros, and 0 is a valid socket number, so -1 has to be written for
    // "on no socket".
    placed.fill(-1);
    images->ListImagesByFirstChar(trayNames, 's');
    images->ListImagesByFirstChar(mountedNames, 'm');
    // Later code indexes both name lists up to kHandles, so a set with other numbers is refused
    // before the first such access.
    if (trayNames.size() != kHandles || mountedNames.size() != kHandles) {
        broken = true;
        Fail(TString::Format("the set holds %d tray and %d mounted handle pictures, not %d of each",
                             static_cast<int>(trayNames.size()), static_cast<int>(mountedNames.size()), kHandles));
        return;
    }
    bool ok = true;
    RequirePicture(*images, "water", ok);
    for (int k = 0; k < kHandles; ++k) {
        LevelImages::Image* tray = RequirePicture(*images, trayNames[k], ok);
        LevelImages::Image* mounted = RequirePicture(*images, mountedNames[k], ok);
        // Every handle starts in the tray, and a handle taken from the tray is the mounted picture lifted from
        // the tray picture's place, so that it stays under the pointer.
        if (tray && mounted) {
            tray->SetShown(true);
            mounted->SetShown(false);
            mounted->pos = tray->pos;
        }
    }
    if (!ok) {
        broken = true;
        Fail("a handle picture or \"water\" is missing");
    }
}

MinigameKran::~MinigameKran() = default;

// A press while a handle is still held (its release never came) first drops it, before the frame sees the press;
// taking another handle instead would leave the first neither in the tray nor on a socket.
void MinigameKran::OnPressBegins() { OnMouseLeave(); }

bool MinigameKran::OnPress(int x, int y) {
    if (done || broken) return true;
    lastX = x;
    lastY = y;
    held = nullptr;
    // Handles are tried from the last to the first, and the first hit wins. heldIndex changes at
    // each step and is left at 0 when nothing is hit, so it has a meaning only while held is set.
    for (int k = kHandles - 1; k >= 0; --k) {
        heldIndex = k;
        if (images->HitTestImage(trayNames[k], x, y, true)) {
            images->FindImage(trayNames[k])->SetShown(false);
            held = images->FindImage(mountedNames[k]);
            break;
        }
        if (images->HitTestImage(mountedNames[k], x, y, true)) {
            held = images->FindImage(mountedNames[k]);
            // The picture is hidden while it is dragged because Draw paints the held handle
            // itself, above the other pictures. Clearing placed frees the socket, so the handle
            // can be put back on the same one.
            held->SetShown(false);
            placed[k] = -1;
            break;
        }
    }
    return true;
}

bool MinigameKran::OnMove(int x, int y) {
    if (!held) return false;
    // Moving by the pointer's change rather than to its position keeps the point where the handle
    // was grabbed under the pointer.
    held->pos.x += static_cast<float>(x - lastX);
    held->pos.y += static_cast<float>(y - lastY);
    lastX = x;
    lastY = y;
    return true;
}

bool MinigameKran::OnRelease(int x, int y) {
    OnMouseLeave();
    return true;
}

bool MinigameKran::OnMouseLeave() {
    if (held) {
        // Drop works on held, so held is cleared only afterwards. The solved test runs only when a
        // handle was really dropped, since nothing else can fill a socket.
        Drop();
        held = nullptr;
        if (IsSolved()) {
            SetDone(true);
            images->FindImage("water")->visible = false;
            // From here on Draw paints the mounted handles turned, so their ordinary pictures must
            // go or they would show unturned as well.
            for (const TString& name : mountedNames) images->FindImage(name)->SetShown(false);
        }
    }
    held = nullptr;
    return true;
}

void MinigameKran::Drop() {
    const int k = heldIndex;
    for (int j = 0; j < kSockets; ++j) {
        if (std::find(placed.begin(), placed.end(), j) != placed.end()) continue;
        const TVec2 d(kSocketPlaces[j].x - held->pos.x, kSocketPlaces[j].y - held->pos.y);
        // The limit itself still catches: an offset of (10, 10) gives 200 and snaps, while (11, 9)
        // gives 202 and does not.
        if (d.x * d.x + d.y * d.y > kCatchDistanceSquared) continue;
        held->pos = kSocketPlaces[j];
        placed[k] = j;
        held->SetShown(true);
        PlayGameSound("sfxMgKran");
        return;
    }
    // With no socket in reach the tray picture returns and the mounted one stays hidden, moved
    // back to the tray place so that the next grab starts there.
    LevelImages::Image* tray = images->FindImage(trayNames[k]);
    tray->SetShown(true);
    held->pos = tray->pos;
}

bool MinigameKran::IsSolved() {
    if (broken) return false;
    // Sorting a copy makes it irrelevant which handle sits where: 9, 1, 7, 2, 6 becomes 1, 2, 6,
    // 7, 9 and matches. A handle on no socket sorts to the front as -1 and spoils the match.
    std::array<int, kHandles> sockets = placed;
    std::sort(sockets.begin(), sockets.end());
    return sockets == kRightSockets;
}

void MinigameKran::Update() {
    if (done && valveTurn < 1.0f) valveTurn += 0.03f;
    images->Update();
}

// Eases from 0 to 1 radian with a quick start and a soft end: valveTurn 0 gives b = 1 and angle 0,
// 0.5 gives b = 0.5 and already 0.9375, and 1 gives b = 0 and angle 1.
float MinigameKran::ValveAngle() const {
    const float b = (std::cos(valveTurn * TS50::kPi) + 1.0f) * 0.5f;
    return 1.0f - b * b * b * b;
}

void MinigameKran::Draw() {
    images->DrawAll();
    if (held && held->texture) held->texture->DrawSprite(held->pos.x, held->pos.y, 1.0f, 1.0f, 0.0f, 0);
    if (done) {
        const float angle = ValveAngle();
        for (const TString& name : mountedNames) DrawTurned(images->LookupImage(name), angle);
    }
    MinigameBase::Draw();
}

MinigameKran::View MinigameKran::GetView() const {
    View view;
    view.held = held ? heldIndex : -1;
    view.valveTurn = valveTurn;
    view.done = done;
    // A broken set may have fewer names or pictures than the loop needs, so its view carries no
    // handles.
    if (broken) return view;
    for (int k = 0; k < kHandles; ++k) {
        HandleView handle;
        handle.trayName = trayNames[k];
        handle.mountedName = mountedNames[k];
        const LevelImages::Image* tray = images->LookupImage(trayNames[k]);
        const LevelImages::Image* mounted = images->LookupImage(mountedNames[k]);
        handle.tray = tray->pos;
        handle.inTray = tray->visible;
        handle.pos = mounted->pos;
        handle.socket = placed[k];
        view.handles.push_back(handle);
    }
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameKran(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameKran>(dir);
}

}  // namespace Brassmoor
