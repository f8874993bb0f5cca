/*
 * Lets a walk script look at the game window's scene and act on it. Small C++ functions look the
 * window up afresh through TGame::Current() on each call, so none keeps a pointer to a scene that
 * may since have gone. A Lua chunk builds the clicking calls on top: it turns a name into a point
 * with _Where and hands that point to Click. RegisterWalkCalls must run before a walk can use any
 * of this, since it gives the walk runner the binder, the preferences source and the scene query.
 */
#include <cstring>
#include <luajit-2.1/lua.hpp>

#include "core/prefs/prefsdb.h"
#include "core/script/luabind.h"
#include "core/script/script.h"
#include "core/walk/walkrunner.h"
#include "game/app/playermanager.h"
#include "game/gamewindow/game.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/screens/menuwalk.h"

namespace Brassmoor {

namespace {

using TS50::TString;

// The walk's questions and actions on the scene in the game window. Each answers nothing useful while no game
// window stands, so a walk waits for one with Until(Scene) first.

TString WalkScene() {
    TGame* game = TGame::Current();
    return game && !game->IsTornDown() ? game->GetLevel() : TString();
}

bool WalkVisible(TString name) {
    TGame* game = TGame::Current();
    LevelImages* images = game ? game->GetImages() : nullptr;
    return images && images->logicImageVisible(name);
}

// Reads the current player's stored value, not the scene, so it needs no game window: the name
// "door" reads the key "logicScript_door". A flag never stored and a missing player manager both
// give 0.
int WalkFlag(TString name) {
    TS50::TPrefsDB* prefs = gPlayerManager ? gPlayerManager->prefs.get() : nullptr;
    return prefs ? prefs->GetInt(TString("logicScript_") + name, 0, TS50::TPrefsDB::kCurrentUser) : 0;
}

bool WalkHasTask(TString name) {
    TGame* game = TGame::Current();
    return game && game->GetItems() && game->GetItems()->logicTaskExist(name);
}

int WalkCount(TString item) {
    TGame* game = TGame::Current();
    return game && game->GetItems() ? game->GetItems()->GetItemCount(item) : 0;
}

// Still: no slide, no flight under way and no scene change waiting.
bool WalkIdle() {
    TGame* game = TGame::Current();
    // The logic is null until the first scene has taken its slots, so waiting for stillness also
    // waits out that scene's build.
    if (!game || game->IsTornDown() || game->IsSliding() || !game->GetLogic()) return false;
    FlyingItems* flying = game->GetLogic()->GetFlyingItems();
    return !flying || flying->GetFlights().empty();
}

void WalkHint() {
    if (TGame* game = TGame::Current()) game->doTip();
}

// The screen point of a shown picture, an enabled sector or a task item's panel slot ("item:" + name); nothing
// when there is none.
int WalkWhere(lua_State* L) {
    // Returning 0 gives Lua no values, so x is nil in the callers' tests. A sector is looked up
    // before a picture: a disabled sector ends the search even when a picture shares its name.
    const TString name = TS50::LuaToString(L, 1);
    TGame* game = TGame::Current();
    LevelImages* images = game ? game->GetImages() : nullptr;
    if (!images) return 0;
    if (std::strncmp(name.CStr(), "item:", 5) == 0) {
        GameItems* items = game->GetItems();
        const TS50::TVec2 at = items ? items->GetItemPos(name.Substring(5)) : TS50::TVec2();
        // The point (0, 0) stands for "no slot", which is also what the default vector gives when
        // the window has no items.
        if (at.x == 0.0f && at.y == 0.0f) return 0;
        lua_pushinteger(L, static_cast<int>(at.x));
        lua_pushinteger(L, static_cast<int>(at.y));
        return 2;
    }
    if (const LevelImages::Sector* sector = images->FindSector(name)) {
        if (!sector->enabled) return 0;
        // The middle of the sector, moved with the scene: x0 = 100, x1 = 200 and an offset of -40
        // give 150 - 40 = 110.
        lua_pushinteger(L, (sector->x0 + sector->x1) / 2 + static_cast<int>(images->offset.x));
        lua_pushinteger(L, (sector->y0 + sector->y1) / 2 + static_cast<int>(images->offset.y));
        return 2;
    }
    const LevelImages::Image* image = images->LookupImage(name);
    if (!image || !image->visible) return 0;
    lua_pushinteger(L, static_cast<int>(image->pos.x + images->offset.x));
    lua_pushinteger(L, static_cast<int>(image->pos.y + images->offset.y));
    return 2;
}

// UseItem finds both points before its first click, so a missing target fails with nothing clicked
// and the item still in its slot.
constexpr const char* kSceneCalls = R"lua(
function ClickOn(name)
  local x, y = _Where(name)
  if not x then _Fail("expect", "nothing to click named " .. tostring(name) .. " in scene " .. Scene(), 2) end
  _Trace("call ClickOn " .. tostring(name))
  Click(x, y)
end

function UseItem(item, target)
  local x, y = _Where("item:" .. tostring(item))
  if not x then _Fail("expect", "no panel slot for the item " .. tostring(item), 2) end
  local tx, ty = _Where(target)
  if not tx then _Fail("expect", "nothing named " .. tostring(target) .. " to use " .. tostring(item) .. " on", 2) end
  _Trace("call UseItem " .. tostring(item) .. " " .. tostring(target))
  Click(x, y)
  Click(tx, ty)
end

function Hint()
  _Trace("call Hint")
  _Hint()
  _Frame()
end

function Idle(limit)
  return Until(_Idle, limit or 500, "the scene to be still")
end

function Probe(name)
  return _Where(name)
end
)lua";

// The chunk's functions find _Where, _Idle and _Hint by name when they run, so a name changed here
// must change in kSceneCalls too.
void BindSceneCalls(TS50::TScript& script, TS50::TLuaBindings& bindings) {
    bindings.Bind(script, "Scene", &WalkScene);
    bindings.Bind(script, "Visible", &WalkVisible);
    bindings.Bind(script, "Flag", &WalkFlag);
    bindings.Bind(script, "HasTask", &WalkHasTask);
    bindings.Bind(script, "Count", &WalkCount);
    bindings.Bind(script, "_Idle", &WalkIdle);
    bindings.Bind(script, "_Hint", &WalkHint);
    bindings.Bind(script, "_Where", &WalkWhere);
    script.DoLuaString(kSceneCalls);
    BindMenuCalls(script, bindings);
}

TS50::TPrefsDB* PlayerPrefs() { return gPlayerManager ? gPlayerManager->prefs.get() : nullptr; }

}  // namespace

void RegisterWalkCalls() {
    TS50::TWalkRunner::SetGameCalls(&BindSceneCalls);
    TS50::TWalkRunner::SetPrefsSource(&PlayerPrefs);
    TS50::TWalkRunner::SetSceneQuery(&WalkScene);
}

}  // namespace Brassmoor
