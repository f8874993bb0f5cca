#include "game/minigames/minigamespy.h"

#include "core/prefs/prefsdb.h"
#include "core/render/texture.h"
#include "game/app/leveltips.h"
#include "game/app/playermanager.h"
#include "game/items/flyingitems.h"
#include "game/scene/levellogic.h"

namespace Brassmoor {

using TS50::TString;

namespace {

TS50::TPrefsDB& PlayerPrefs() {
    static TS50::TPrefsDB sNoPrefs(false, "");
    return gPlayerManager && gPlayerManager->prefs ? *gPlayerManager->prefs : sNoPrefs;
}

constexpr int kSpotScanStep = 2;

// A point of the picture that its pixel test hits, scanning from the centre's row outwards; false when none does.
bool FindHitPoint(LevelImages& set, const TString& name, const LevelImages::Image& image, int& x, int& y) {
    const int cx = static_cast<int>(image.pos.x);
    const int cy = static_cast<int>(image.pos.y);
    if (set.HitTestImage(name, cx, cy, true)) {
        x = cx;
        y = cy;
        return true;
    }
    const int halfW = static_cast<int>(image.texture->GetWidth() / 2);
    const int halfH = static_cast<int>(image.texture->GetHeight() / 2);
    for (int dy = 0; dy <= halfH; dy += kSpotScanStep) {
        for (const int row : {cy + dy, cy - dy}) {
            for (int px = cx - halfW; px <= cx + halfW; px += kSpotScanStep) {
                if (set.HitTestImage(name, px, row, true)) {
                    x = px;
                    y = row;
                    return true;
                }
            }
        }
    }
    return false;
}

// A point strictly inside the sector's rectangle on its mask, nearest its middle row; false when the mask is empty.
bool FindSectorPoint(const LevelImages& set, const TString& name, int& x, int& y) {
    const LevelImages::Sector* sector = set.FindSector(name);
    if (!sector || !sector->enabled) return false;
    const int midY = (sector->y0 + sector->y1) / 2;
    const int half = (sector->y1 - sector->y0) / 2;
    for (int dy = 0; dy <= half; ++dy) {
        for (const int row : {midY + dy, midY - dy}) {
            for (int px = sector->x0 + 1; px < sector->x1; ++px) {
                if (set.IsPointInSector(px, row, name)) {
                    x = px;
                    y = row;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

MinigameSpy::MinigameSpy(const TString& folder, GameItems* items) : MinigameBase(folder) {
    logic = std::make_unique<LevelLogic>(dir, *images, nullptr, items, PlayerPrefs());
    SetDone(false);
}

// The logic lands its flights and fires its pending timers while the pictures still exist.
MinigameSpy::~MinigameSpy() { logic.reset(); }

void MinigameSpy::Update() {
    images->Update();
    if (FlyingItems* flying = logic->GetFlyingItems()) flying->Update();
    logic->GetTips().Update();
    logic->UpdateTimers();
}

bool MinigameSpy::OnMouseDown(int x, int y) {
    pressed = true;
    CurrentFrame().MouseDown(x, y);
    images->MouseDown(x, y);
    const int point[2] = {x, y};
    logic->OnClick(point);
    return true;
}

void MinigameSpy::Draw() {
    MinigameBase::Draw();
    images->DrawAll();
    logic->GetTips().Draw();
    if (FlyingItems* flying = logic->GetFlyingItems()) flying->Draw();
}

MinigameSpy::View MinigameSpy::GetView() const {
    View view;
    std::vector<TString> names;
    images->ListImageNames(names);
    for (const TString& name : names) {
        if (name == "back") continue;
        const LevelImages::Image* image = images->LookupImage(name);
        if (!image || !image->visible || !image->texture) continue;
        Spot spot{name};
        if (FindHitPoint(*images, name, *image, spot.x, spot.y)) view.spots.push_back(spot);
    }
    names.clear();
    images->ListSectorNames(names);
    for (const TString& name : names) {
        Spot spot{name};
        if (FindSectorPoint(*images, name, spot.x, spot.y)) view.spots.push_back(spot);
    }
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameSpy(const TString& dir, const MinigameArgs& args) {
    return std::make_unique<MinigameSpy>(dir, args.items);
}

}  // namespace Brassmoor
