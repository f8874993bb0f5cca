/*
 * Hosts a scene logic inside a puzzle window and hands it the window's clicks, updates and
 * drawing. The logic works on the puzzle's own pictures, so it is created after them and ended
 * before them. Flying items are looked up again on each update and draw, because there may be
 * none.
 */
#include "game/minigames/minigamespy.h"

#include "core/prefs/prefsdb.h"
#include "game/items/flyingitems.h"
#include "game/minigames/puzzlepoints.h"
#include "game/player/playermanager.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"

namespace Brassmoor {

using TS50::TString;

namespace {

TS50::TPrefsDB& PlayerPrefs() {
    // Stands in when there is no player manager or it has no preferences. Being static, it
    // outlives the call, so the reference returned stays valid.
    static TS50::TPrefsDB sNoPrefs(false, "");
    return gPlayerManager && gPlayerManager->prefs ? *gPlayerManager->prefs : sNoPrefs;
}

}  // namespace

MinigameSpy::MinigameSpy(const TString& folder, GameItems* items) : MinigameBase(folder) {
    logic = std::make_unique<LevelLogic>(dir, *images, nullptr, items, PlayerPrefs());
    backed = false;  // the scene shows round the view
    SetDone(false);
}

// The logic ends its flights and fires its pending timers while the pictures still exist.
MinigameSpy::~MinigameSpy() { logic.reset(); }

void MinigameSpy::Update() {
    images->Update();
    if (FlyingItems* flying = logic->GetFlyingItems()) flying->Update();
    logic->GetTips().Update();
    logic->UpdateTimers();
}

bool MinigameSpy::OnPress(int x, int y) {
    const int point[2] = {x, y};
    logic->OnClick(point);
    return true;
}

void MinigameSpy::Draw() {
    // Drawn from back to front: the frame, the scene, its tips, the flying items, and the help
    // page over them all.
    CurrentFrame().DrawAll();
    images->DrawAll();
    logic->GetTips().Draw();
    if (FlyingItems* flying = logic->GetFlyingItems()) flying->Draw();
    DrawHelp();
}

MinigameSpy::View MinigameSpy::GetView() const {
    View view;
    std::vector<TString> names;
    images->ListImageNames(names);
    for (const TString& name : names) {
        if (name == "back") continue;
        Spot spot{name};
        if (FindImageHitPoint(*images, name, true, spot.x, spot.y)) view.spots.push_back(spot);
    }
    // Drops the picture names, so that none of them can be looked up as a sector below.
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
