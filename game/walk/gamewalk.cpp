#include "game/walk/gamewalk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <luajit-2.1/lua.hpp>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/prefs/prefsdb.h"
#include "core/script/luabind.h"
#include "core/script/script.h"
#include "core/walk/walkrunner.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "game/gamewindow/game.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigamebase.h"
#include "game/player/playermanager.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "game/scene/scenename.h"
#include "game/sound/gamesound.h"
#include "game/walk/menuwalk.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using TS50::TString;

// The walk's questions and actions on the scene in the game window. Each answers nothing useful while no game
// window shows a scene, so a walk waits for one with Until(Scene) first.

TString WalkScene() {
    TGame* game = TGame::Current();
    return game && !game->IsTornDown() && game->IsShown() ? game->GetLevel() : TString();
}

bool WalkVisible(TString name) {
    TGame* game = TGame::Current();
    LevelImages* images = game ? game->GetImages() : nullptr;
    return images && images->logicImageVisible(name);
}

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
    if (!game || game->IsTornDown() || game->IsChanging() || !game->GetLogic()) return false;
    FlyingItems* flying = game->GetLogic()->GetFlyingItems();
    return !flying || flying->GetFlights().empty();
}

// Whether a scene change is asked for or builds its next scene, or a puzzle asked for has still to open: the player
// still sees the scene as it was, its slide not yet begun, the puzzle not yet shown.
bool WalkSettling() {
    TGame* game = TGame::Current();
    if (!game || game->IsTornDown()) return false;
    const PuzzleHost::Phase puzzle = game->GetPuzzlePhase();
    return (game->IsChanging() && !game->IsSliding()) || puzzle == PuzzleHost::Phase::kLoading ||
           (puzzle == PuzzleHost::Phase::kPending && !game->IsChanging());
}

// Whether a click at the screen point (x, y) reaches the scene and nothing else: inside the frame's opening, clear of
// the hint button over the meter and of the inventory panel (its item slots, and the whole of it while it is open).
bool OpenToClicks(const GameItems* items, float x, float y) {
    constexpr float kFrame = 12.0f, kPanelEdge = 996.0f, kOpenPanelEdge = 800.0f, kSlotReach = 30.0f;
    if (x < kFrame || y < kFrame || y > 768.0f - kFrame) return false;
    if (x >= 950.0f && y <= 90.0f) return false;
    if (!items) return x <= kPanelEdge;
    if (x > (items->shown > 0.0f ? kOpenPanelEdge : kPanelEdge)) return false;
    for (const GameItems::Task& task : items->tasks) {
        for (const GameItems::TaskItem* item : {&task.item1, &task.item2}) {
            if (item->placed && std::fabs(item->pos.x - x) < kSlotReach && std::fabs(item->pos.y - y) < kSlotReach)
                return false;
        }
    }
    return true;
}

// The current scene's hint meter: its count, the flyers caught and still on their way to it, and the screen points
// ({x, y}) of the flyers a player can click now; nothing while no scene is shown.
int WalkFlyers(lua_State* L) {
    TGame* game = TGame::Current();
    LevelLogic* logic = game && !game->IsTornDown() ? game->GetLogic() : nullptr;
    if (!logic) return 0;
    const LevelTips& tips = logic->GetTips();
    lua_pushinteger(L, tips.count);
    lua_pushinteger(L, static_cast<lua_Integer>(std::count_if(tips.flyers.begin(), tips.flyers.end(),
                                                              [](const LevelTips::TipFlyer& f) { return f.caught; })));
    lua_newtable(L);
    int index = 0;
    for (const LevelTips::TipFlyer& flyer : tips.flyers) {
        const float x = std::round(tips.screenOffset.x + flyer.base.x + flyer.offset.x);
        const float y = std::round(tips.screenOffset.y + flyer.base.y + flyer.offset.y);
        if (flyer.caught || !OpenToClicks(game->GetItems(), x, y)) continue;
        lua_createtable(L, 2, 0);
        lua_pushinteger(L, static_cast<int>(x));
        lua_rawseti(L, -2, 1);
        lua_pushinteger(L, static_cast<int>(y));
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, ++index);
    }
    return 3;
}

// Whether a hint flyer not caught is within radius of the screen point (x, y): a click there would go to the flyer.
bool WalkFlyerNear(int x, int y, float radius) {
    TGame* game = TGame::Current();
    LevelLogic* logic = game && !game->IsTornDown() ? game->GetLogic() : nullptr;
    if (!logic) return false;
    const LevelTips& tips = logic->GetTips();
    return std::any_of(tips.flyers.begin(), tips.flyers.end(), [&](const LevelTips::TipFlyer& flyer) {
        const float dx = tips.screenOffset.x + flyer.base.x + flyer.offset.x - static_cast<float>(x);
        const float dy = tips.screenOffset.y + flyer.base.y + flyer.offset.y - static_cast<float>(y);
        return !flyer.caught && dx * dx + dy * dy <= radius * radius;
    });
}

// Where the hint being shown points, in scene coordinates (a picture's centre); nothing when no hint shows.
int WalkHintTarget(lua_State* L) {
    TGame* game = TGame::Current();
    LevelLogic* logic = game ? game->GetLogic() : nullptr;
    if (!logic || !logic->GetTips().showing) return 0;
    lua_pushinteger(L, static_cast<int>(std::lround(logic->GetTips().tipTarget.x)));
    lua_pushinteger(L, static_cast<int>(std::lround(logic->GetTips().tipTarget.y)));
    return 2;
}

// Where the current scene's hint would point now; nothing when it would show none. The hint's own search with the
// scene's actions held back, so asking changes nothing.
int WalkHintPeek(lua_State* L) {
    TGame* game = TGame::Current();
    LevelLogic* logic = game ? game->GetLogic() : nullptr;
    TS50::TVec2 target;
    if (!logic || !logic->PeekTip(target)) return 0;
    lua_pushinteger(L, static_cast<int>(std::lround(target.x)));
    lua_pushinteger(L, static_cast<int>(std::lround(target.y)));
    return 2;
}

// The screen point of a sector's centre, or nothing when the sector is disabled.
int PushSectorCentre(lua_State* L, const LevelImages& images, const LevelImages::Sector& sector) {
    if (!sector.enabled) return 0;
    lua_pushinteger(L, (sector.x0 + sector.x1) / 2 + static_cast<int>(images.offset.x));
    lua_pushinteger(L, (sector.y0 + sector.y1) / 2 + static_cast<int>(images.offset.y));
    return 2;
}

// The screen point of a shown picture, an enabled sector or a task item's panel slot ("item:" + name); nothing
// when there is none.
int WalkWhere(lua_State* L) {
    const TString name = TS50::LuaToString(L, 1);
    TGame* game = TGame::Current();
    LevelImages* images = game ? game->GetImages() : nullptr;
    if (!images) return 0;
    if (std::strncmp(name.CStr(), "item:", 5) == 0) {
        GameItems* items = game->GetItems();
        const TS50::TVec2 at = items ? items->GetItemPos(name.Substring(5)) : TS50::TVec2();
        if (at.x == 0.0f && at.y == 0.0f) return 0;
        lua_pushinteger(L, static_cast<int>(at.x));
        lua_pushinteger(L, static_cast<int>(at.y));
        return 2;
    }
    if (const LevelImages::Sector* sector = images->FindSector(name)) return PushSectorCentre(L, *images, *sector);
    const LevelImages::Image* image = images->LookupImage(name);
    if (!image || !image->visible) return 0;
    lua_pushinteger(L, static_cast<int>(image->pos.x + images->offset.x));
    lua_pushinteger(L, static_cast<int>(image->pos.y + images->offset.y));
    return 2;
}

// A picture's key point (a flat spot of one colour) as the sample's index records it: the picture's place in its
// set and the key's, and the colour there.
struct KeyRecord {
    int x = 0, y = 0, w = 0, h = 0;
    int keyX = 0, keyY = 0;
    std::uint32_t rgb = 0;
};

// The index's pictures that have a key, by "levels/<scene>/<picture>"; read once per path.
const std::map<std::string, KeyRecord>& SampleKeys(const TString& path) {
    static std::string readPath;
    static std::map<std::string, KeyRecord> keys;
    if (readPath == path.CStr()) return keys;
    readPath = path.CStr();
    keys.clear();
    std::ifstream in(readPath, std::ios::binary);
    if (!in) {
        TS50::DebugOut(TString::Format("Walk: the sample index %s cannot be read; Probe knows no key colour", path));
        return keys;
    }
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name, keyX, keyY, colour;
        KeyRecord record;
        if (!(fields >> kind) || kind != "picture") continue;
        if (!(fields >> name >> record.x >> record.y >> record.w >> record.h >> keyX >> keyY >> colour) || keyX == "-")
            continue;
        record.keyX = std::atoi(keyX.c_str());
        record.keyY = std::atoi(keyY.c_str());
        record.rgb = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16)) & 0xFFFFFFu;
        keys[name] = record;
    }
    return keys;
}

// The screen point of a shown picture's key and its colour (0xRRGGBB), and whether the picture has faded in
// fully; nothing and the reason when the scene, the picture or its record is missing.
int WalkKeyPoint(lua_State* L) {
    const TString name = TS50::LuaToString(L, 1);
    TGame* game = TGame::Current();
    LevelImages* images = game && !game->IsTornDown() ? game->GetImages() : nullptr;
    const LevelImages::Image* image = images ? images->LookupImage(name) : nullptr;
    const TS50::TWalkRunner* walk = TS50::TWalkRunner::Current();
    const char* missing = !images                     ? "no scene is shown"
                          : !image || !image->visible ? "the picture is not shown"
                          : !walk                     ? "no walk runs"
                                                      : nullptr;
    if (missing) {
        lua_pushnil(L);
        lua_pushstring(L, missing);
        return 2;
    }
    const auto& keys = SampleKeys(walk->GetOptions().sampleIndex);
    const auto record = keys.find((LevelFolder(game->GetLevel()) + "/" + name).CStr());
    if (record == keys.end()) {
        lua_pushnil(L);
        TS50::LuaPushString(
            L, TString::Format("the sample index %s has no key colour for it", walk->GetOptions().sampleIndex));
        return 2;
    }
    const KeyRecord& key = record->second;
    const float x = image->pos.x + images->offset.x + static_cast<float>(key.keyX) - key.x - key.w / 2.0f;
    const float y = image->pos.y + images->offset.y + static_cast<float>(key.keyY) - key.y - key.h / 2.0f;
    lua_pushinteger(L, static_cast<int>(std::lround(x)));
    lua_pushinteger(L, static_cast<int>(std::lround(y)));
    lua_pushinteger(L, static_cast<lua_Integer>(key.rgb));
    lua_pushboolean(L, image->alpha >= 1.0f);
    return 4;
}

// ---- The check of what a player can click ("checks=1") ----

// A thing the sample's index labels in a scene: a picture or a sector, with the point a player aims at in set
// coordinates (a picture's key relative to its centre, a sector's hit point).
struct LabelledThing {
    std::string name;
    bool sector = false;
    int x = 0, y = 0;
};

// The labelled pictures and sectors of the index, by folder ("levels/23"); read once per path.
const std::map<std::string, std::vector<LabelledThing>>& SampleLabels(const TString& path) {
    static std::string readPath;
    static std::map<std::string, std::vector<LabelledThing>> labels;
    if (readPath == path.CStr()) return labels;
    readPath = path.CStr();
    labels.clear();
    std::ifstream in(readPath, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name, keyX, keyY, state, label;
        int x = 0, y = 0, w = 0, h = 0;
        if (!(fields >> kind) || (kind != "picture" && kind != "sector")) continue;
        LabelledThing thing;
        thing.sector = kind == "sector";
        if (!(fields >> name >> x >> y >> w >> h >> keyX >> keyY)) continue;
        if (!thing.sector && !(fields >> state)) continue;
        if (!(fields >> state >> label) || (!thing.sector && state != "shown" && state != "hidden")) continue;
        const std::size_t slash = name.rfind('/');
        if (slash == std::string::npos) continue;
        thing.name = name.substr(slash + 1);
        if (thing.sector) {
            thing.x = std::atoi(keyX.c_str());
            thing.y = std::atoi(keyY.c_str());
        } else if (keyX != "-") {
            thing.x = std::atoi(keyX.c_str()) - x - w / 2;
            thing.y = std::atoi(keyY.c_str()) - y - h / 2;
        }
        labels[name.substr(0, slash)].push_back(thing);
    }
    return labels;
}

// Whether a held action shows the player an answer: takes a thing, opens a puzzle or a scene, changes a picture or
// shows words (a message is a banner shown). A sound, a value or a timer alone shows nothing.
bool Answers(const char* action) {
    static const char* const kShown[] = {
        "actionImageToItem",     "actionItemAdd",      "actionChangeLevel",  "actionQuit",
        "actionQuitPuzzle",      "actionMsg",          "actionImageShow",    "actionImageShowFast",
        "actionImageShowLevel",  "actionAnimationAdd", "actionAnimationDel", "actionAnimationSetTime",
        "actionAnimationSetBack"};
    if (std::strncmp(action, "actionMg", 8) == 0) return true;
    return std::any_of(std::begin(kShown), std::end(kShown),
                       [action](const char* shown) { return std::strcmp(action, shown) == 0; });
}

// Whether a picture drawn over the one named covers the scene point (x, y).
bool Covered(LevelImages& images, const TString& name, int x, int y) {
    const std::vector<TString>& order = images.GetDrawOrder();
    auto it = std::find(order.begin(), order.end(), name);
    if (it == order.end()) return false;
    for (++it; it != order.end(); ++it) {
        if (!images.FindSector(*it) && images.HitTestImage(*it, x, y, true)) return true;
    }
    return false;
}

// What the check has found, each once: "<scene> <what>".
std::set<std::string>& Findings() {
    static std::set<std::string> findings;
    return findings;
}

void Report(const std::string& finding) {
    TS50::TWalkRunner* walk = TS50::TWalkRunner::Current();
    if (!walk || !Findings().insert(finding).second) return;
    const TString line = walk->WalkLine();
    std::ofstream(std::string(walk->GetOptions().folder.CStr()) + "/checks.txt", std::ios::app)
        << finding << " (at " << (line.IsEmpty() ? "the start" : line.Substring(0, line.Length() - 2).CStr()) << ")\n";
}

// What the last check saw: the scene, its shown pictures and enabled sectors, the item held.
std::string& CheckedState() {
    static std::string state;
    return state;
}

// Checks the scene a player sees while it is still, once per state and after every click of the walk (acted):
// a click on every labelled picture or sector the player can see and reach takes it, opens something or shows words
// (tried with the scene's actions held back, so nothing changes), and the hint points somewhere. Findings go to
// "checks.txt" in the walk's folder, each once, with the walk's line it was met after. Answers whether the scene was
// still.
bool WalkChecking() {
    const TS50::TWalkRunner* walk = TS50::TWalkRunner::Current();
    return walk && walk->GetOptions().checks;
}

bool WalkCheckScene(bool acted) {
    TGame* game = TGame::Current();
    TS50::TWindowManager* manager = TS50::GetWindowManager();
    const TS50::TWalkRunner* walk = TS50::TWalkRunner::Current();
    if (!walk || !WalkIdle() || WalkSettling() || !game->IsShown() || game->GetMinigame() || game->IsSliding() ||
        !manager || game->GetModalParent() != manager->GetTopModal())
        return false;
    LevelLogic* logic = game->GetLogic();
    LevelImages* images = game->GetImages();
    GameItems* items = game->GetItems();
    if (!images || !items || items->HasSelectedItem() || logic->GetTips().showing) return false;
    std::string state = game->GetLevel().CStr();
    std::vector<TString> names;
    images->ListImageNames(names);
    for (const TString& name : names) {
        const LevelImages::Sector* sector = images->FindSector(name);
        const LevelImages::Image* image = images->LookupImage(name);
        if ((sector && sector->enabled) || (!sector && image && image->visible))
            state += " " + std::string(name.CStr());
    }
    if (!acted && state == CheckedState()) return true;
    CheckedState() = state;

    const std::string scene = game->GetLevel().CStr();
    const auto& labels = SampleLabels(walk->GetOptions().sampleIndex);
    const auto things = labels.find(LevelFolder(game->GetLevel()).CStr());
    if (things != labels.end()) {
        for (const LabelledThing& thing : things->second) {
            int point[2] = {thing.x, thing.y};
            if (thing.sector) {
                if (!images->IsPointInSector(thing.x, thing.y, thing.name.c_str())) continue;
            } else {
                const LevelImages::Image* image = images->LookupImage(thing.name.c_str());
                if (!image || !image->visible) continue;
                point[0] += static_cast<int>(image->pos.x);
                point[1] += static_cast<int>(image->pos.y);
                if (Covered(*images, thing.name.c_str(), point[0], point[1])) continue;
            }
            if (!OpenToClicks(items, static_cast<float>(point[0]) + images->offset.x,
                              static_cast<float>(point[1]) + images->offset.y))
                continue;
            const std::vector<const char*> held = logic->TryClick(point);
            if (std::none_of(held.begin(), held.end(), Answers))
                Report(scene + " " + (thing.sector ? "sector " : "picture ") + thing.name +
                       ": a click takes nothing, opens nothing and says nothing");
        }
    }
    TS50::TVec2 target;
    if (!logic->PeekTip(target)) Report(scene + ": the hint points nowhere");
    return true;
}

// The open puzzle's instance and class names; nothing when none is open.
int WalkMinigame(lua_State* L) {
    TGame* game = TGame::Current();
    if (!game || !game->GetMinigame()) return 0;
    TS50::LuaPushString(L, game->GetMinigameName());
    TS50::LuaPushString(L, game->GetMinigameClass());
    return 2;
}

// The open puzzle; null when none is open.
MinigameBase* OpenPuzzle() {
    TGame* game = TGame::Current();
    return game && !game->IsTornDown() ? game->GetMinigame() : nullptr;
}

LevelImages* PuzzleImages() {
    MinigameBase* puzzle = OpenPuzzle();
    return puzzle ? &puzzle->GetImages() : nullptr;
}

// The screen point of a picture of the open puzzle's set (shown or not), or the centre of an enabled sector of it;
// nothing when there is none. A walk aims its own clicks and drags with it: a player sees where the pieces are.
int WalkPuzzleWhere(lua_State* L) {
    const TString name = TS50::LuaToString(L, 1);
    LevelImages* images = PuzzleImages();
    if (!images) return 0;
    if (const LevelImages::Sector* sector = images->FindSector(name)) return PushSectorCentre(L, *images, *sector);
    const LevelImages::Image* image = images->LookupImage(name);
    if (!image) return 0;
    lua_pushinteger(L, static_cast<int>(std::lround(image->pos.x + images->offset.x)));
    lua_pushinteger(L, static_cast<int>(std::lround(image->pos.y + images->offset.y)));
    return 2;
}

// Whether a picture of the open puzzle's set is shown (its visible flag).
bool WalkPuzzleVisible(TString name) {
    LevelImages* images = PuzzleImages();
    const LevelImages::Image* image = images ? images->LookupImage(name) : nullptr;
    return image && image->visible;
}

// Whether the open puzzle is finished (its frame shows the done button).
bool WalkPuzzleDone() {
    const MinigameBase* puzzle = OpenPuzzle();
    return puzzle && puzzle->IsDone();
}

// How often the game asked to play the named sound effect since it started.
int WalkHeard(TString name) { return gGameSound ? gGameSound->TimesPlayed(name) : 0; }

// The solver of the puzzle Solve is playing, and that puzzle; a new Solve starts a new one.
struct WalkSolver {
    std::unique_ptr<MinigameSolver> solver;
    const MinigameBase* puzzle = nullptr;
};

WalkSolver& Solver() {
    static WalkSolver solver;
    return solver;
}

bool WalkSolverStart() {
    TGame* game = TGame::Current();
    WalkSolver& current = Solver();
    current.puzzle = game ? game->GetMinigame() : nullptr;
    const TS50::TWalkRunner* walk = TS50::TWalkRunner::Current();
    current.solver = current.puzzle ? MakeSolver(game->GetMinigameClass(),
                                                 PuzzleClues::FromFile(walk ? walk->GetOptions().sampleIndex : ""))
                                    : nullptr;
    return current.solver != nullptr;
}

// The solver's next step: kind ("click", "drag", "wait", "finished", "stuck"), x, y, toX, toY, frames, why, and
// for a bending drag the list of its points between, x and y in turn.
int WalkSolverNext(lua_State* L) {
    TGame* game = TGame::Current();
    WalkSolver& current = Solver();
    SolverStep step;
    if (!current.solver || !game || game->GetMinigame() != current.puzzle || !current.puzzle) {
        step.kind = SolverStep::kStuck;
        step.why = "the puzzle it was playing is gone";
    } else {
        step = current.solver->Next(*current.puzzle);
    }
    static const char* const kKinds[] = {"click", "drag", "wait", "finished", "stuck"};
    lua_pushstring(L, kKinds[step.kind]);
    lua_pushinteger(L, step.x);
    lua_pushinteger(L, step.y);
    lua_pushinteger(L, step.toX);
    lua_pushinteger(L, step.toY);
    lua_pushinteger(L, step.frames);
    TS50::LuaPushString(L, step.why);
    if (step.through.empty()) return 7;
    lua_createtable(L, static_cast<int>(2 * step.through.size()), 0);
    int slot = 0;
    for (const auto& [x, y] : step.through) {
        lua_pushinteger(L, x);
        lua_rawseti(L, -2, ++slot);
        lua_pushinteger(L, y);
        lua_rawseti(L, -2, ++slot);
    }
    return 8;
}

// The screen point of the open puzzle's done button, or of the frame button named by the argument ("bclose");
// nothing when it shows none.
int WalkDoneButton(lua_State* L) {
    TGame* game = TGame::Current();
    MinigameBase* puzzle = game ? game->GetMinigame() : nullptr;
    if (!puzzle) return 0;
    const TString wanted = lua_type(L, 1) == LUA_TSTRING ? TString(lua_tostring(L, 1)) : TString("bdone");
    LevelImages& frame = puzzle->CurrentFrame();
    for (const LevelImages::Button& button : frame.GetButtons()) {
        if (!button.enabled || button.name != wanted) continue;
        const LevelImages::Image* image = frame.LookupImage(button.hitName);
        if (!image) return 0;
        lua_pushinteger(L, static_cast<int>(image->pos.x + frame.offset.x));
        lua_pushinteger(L, static_cast<int>(image->pos.y + frame.offset.y));
        return 2;
    }
    return 0;
}

constexpr const char* kSceneCalls = R"lua(
-- With the check on, the scene is checked before each frame once it is still: at the start and after every click.
if _Checking() then
  local frame, button = _Frame, _ButtonEvent
  local acted = true
  function _ButtonEvent(which, down)
    button(which, down)
    if not down then acted = true end
  end
  function _Frame()
    if _CheckScene(acted) then acted = false end
    return frame()
  end
end

-- Waits, as a player would, while a hint flyer is near the point: a click there would catch the flyer and not reach
-- the scene. The flyer may move a step (up to about 10 pixels) before the press lands.
local function clearOfFlyers(x, y, level)
  if Minigame() then return end
  for _ = 1, 300 do
    if not _FlyerNear(x, y, 24) then return end
    _Frame()
  end
  _Fail("limit", "a hint flyer stayed at " .. x .. " " .. y .. " for 300 frames", level + 1)
end

-- After a click that starts a scene change or opens a puzzle, waits as a player does for what it started to show:
-- the slide to the next scene beginning, or the puzzle.
local function untilShown(level)
  if not _Settling() then return end
  for waited = 1, 500 do
    _Frame()
    if not _Settling() then
      _Trace((Minigame() and "the puzzle " .. Minigame() .. " opened" or "the slide to " .. Scene() .. " began")
             .. " after " .. waited)
      return
    end
  end
  _Fail("limit", "the scene change or puzzle the click started did not show in 500 frames", level + 1)
end

function ClickOn(name)
  local x, y = _Where(name)
  if not x then _Fail("expect", "nothing to click named " .. tostring(name) .. " in scene " .. Scene(), 2) end
  _Trace("call ClickOn " .. tostring(name))
  clearOfFlyers(x, y, 2)
  Click(x, y)
  untilShown(2)
end

function UseItem(item, target)
  local x, y = _Where("item:" .. tostring(item))
  if not x then _Fail("expect", "no panel slot for the item " .. tostring(item), 2) end
  local tx, ty = _Where(target)
  if not tx then _Fail("expect", "nothing named " .. tostring(target) .. " to use " .. tostring(item) .. " on", 2) end
  _Trace("call UseItem " .. tostring(item) .. " " .. tostring(target))
  clearOfFlyers(x, y, 2)
  Click(x, y)
  clearOfFlyers(tx, ty, 2)
  Click(tx, ty)
  untilShown(2)
end

-- Presses the hint button as a player does; it is shown only while the meter is full or the open puzzle has a help
-- page to show, and the walk fails when it is not.
function Hint()
  _Trace("call Hint")
  local x, y = _WindowCentre("tip")
  if not x then
    local count = _Flyers()
    _Fail("expect", "the hint button is not shown (the meter holds " .. tostring(count) .. " of 30"
          .. (Minigame() and ", a puzzle is open" or "") .. ")", 2)
  end
  Click(x, y)
end

-- Catches hint flyers through the mouse, as a player does, until the meter is full.
-- Only flyers in the frame's opening are clicked, clear of the hint button and the inventory panel, and only as many
-- as the meter still takes: one caught for a full meter would add to the next hint's.
function FillMeter(limit)
  limit = limit or 5000
  _Trace("call FillMeter")
  for _ = 0, limit do
    local count, flying, flyers = _Flyers()
    if not count then _Fail("expect", "no scene to catch hint flyers in", 2) end
    if count >= 30 then
      _Trace("the meter is full")
      return
    end
    if Minigame() then _Fail("expect", "a puzzle is open over the hint flyers", 2) end
    local target = count + flying < 30 and flyers[1] or nil
    if target then
      -- Pointed at and pressed in one frame: the flyer is still where it was seen.
      _Move(target[1], target[2])
      _ButtonEvent(0, true)
      _Frame()
      _ButtonEvent(0, false)
    end
    _Frame()
  end
  _Fail("limit", "the meter was not full after " .. limit .. " frames", 2)
end

-- Whether a hint asked for now would point at the named picture: a query, it shows nothing, leaves the meter and
-- changes nothing in the scene.
function HintOn(name)
  local x, y = _HintPeek()
  local px, py = _Where(tostring(name))
  _Trace("hint at " .. tostring(x) .. " " .. tostring(y))
  return x ~= nil and px ~= nil and math.abs(x - px) <= 1 and math.abs(y - py) <= 1
end

function Idle(limit)
  return Until(_Idle, limit or 500, "the scene to be still")
end

local function channelsNear(a, b, tolerance)
  for _, scale in ipairs({ 1, 256, 65536 }) do
    local ca, cb = math.floor(a / scale) % 256, math.floor(b / scale) % 256
    if math.abs(ca - cb) > tolerance then return false end
  end
  return true
end

-- The frame drawn for real shows the picture's key colour at its key point, within the tolerance (6 by default)
-- in each channel.
function Probe(name, tolerance)
  name = tostring(name)
  local x, y, want, opaque = _KeyPoint(name)
  if not x then _Fail("expect", "Probe " .. name .. " in scene " .. Scene() .. ": " .. y, 2) end
  _Trace("call Probe " .. name)
  for _ = 1, 200 do
    if opaque then break end
    _Frame()
    x, y, want, opaque = _KeyPoint(name)
    if not x then _Fail("expect", "Probe " .. name .. " in scene " .. Scene() .. ": " .. y, 2) end
  end
  if not opaque then _Fail("limit", "Probe " .. name .. ": the picture did not finish fading in", 2) end
  _CaptureFrame(2)
  local got = _Pixel(x, y)
  if not got then _Fail("expect", string.format("Probe %s: (%d, %d) is outside the frame", name, x, y), 2) end
  if not channelsNear(got, want, tolerance or 6) then
    _Fail("expect", string.format("Probe %s: the frame shows %06X at (%d, %d), not the key colour %06X", name, got,
          x, y, want), 2)
  end
end

function Minigame()
  return _Minigame()
end

-- Clicks the middle of a picture or an enabled sector of the open puzzle, as a player aims at what he sees.
function ClickIn(name)
  local x, y = PuzzleWhere(tostring(name))
  if not x then _Fail("expect", "the open puzzle has nothing named " .. tostring(name) .. " to click", 2) end
  _Trace("call ClickIn " .. tostring(name))
  Click(x, y)
end

-- Plays the open puzzle with its class's solver through the mouse, presses its done button and waits for it to
-- close; answers the number of steps the solver took before it saw the done state. A puzzle without a goal (the
-- pouring vessels) is played with ending "close": once its solver is finished the close button leaves it.
function Solve(limit, ending)
  local button = ending == "close" and "bclose" or "bdone"
  limit = math.floor(tonumber(limit) or 0)
  if limit <= 0 then _Fail("script", "Solve needs a limit above 0 steps", 2) end
  local name, class = _Minigame()
  if not name then _Fail("expect", "no puzzle is open to solve", 2) end
  if not _SolverStart() then _Fail("expect", "the puzzle class " .. class .. " has no solver", 2) end
  _Trace("call Solve " .. name .. " " .. class .. " " .. limit)
  for step = 1, limit do
    if _Minigame() ~= name then _Fail("expect", "the puzzle " .. name .. " closed before it was solved", 2) end
    local kind, x, y, tx, ty, frames, why, through = _SolverNext()
    _Trace("solver " .. kind .. " " .. x .. " " .. y .. " " .. tx .. " " .. ty .. " " .. frames .. " " .. why)
    if kind == "click" then
      Click(x, y)
    elseif kind == "drag" and through then
      Move(x, y)
      _ButtonEvent(0, true)
      _Frame()
      for i = 1, #through, 2 do Move(through[i], through[i + 1]) end
      Move(tx, ty)
      _ButtonEvent(0, false)
      _Frame()
    elseif kind == "drag" then
      Drag(x, y, tx, ty, 8)
    elseif kind == "wait" then
      for _ = 1, math.max(1, frames) do _Frame() end
    elseif kind == "stuck" then
      _Fail("expect", "the solver of " .. class .. " is stuck: " .. why, 2)
    else
      local bx, by = _DoneButton(button)
      if not bx then
        _Fail("expect", "the solver of " .. class .. " finished but " .. name .. " shows no " .. button .. " button", 2)
      end
      Click(bx, by)
      for waited = 0, 50 do
        if _Minigame() ~= name then
          _Trace((button == "bdone" and "solved " or "played and closed ") .. name .. " in " .. (step - 1) .. " steps")
          untilShown(2)
          return step - 1
        end
        _Frame()
      end
      _Fail("limit", "the puzzle " .. name .. " did not close after its done button", 2)
    end
  end
  _Fail("limit", "the solver of " .. class .. " took more than " .. limit .. " steps", 2)
end
)lua";

void BindSceneCalls(TS50::TScript& script, TS50::TLuaBindings& bindings) {
    bindings.Bind(script, "Scene", &WalkScene);
    bindings.Bind(script, "Visible", &WalkVisible);
    bindings.Bind(script, "Flag", &WalkFlag);
    bindings.Bind(script, "HasTask", &WalkHasTask);
    bindings.Bind(script, "Count", &WalkCount);
    bindings.Bind(script, "_Idle", &WalkIdle);
    bindings.Bind(script, "_Settling", &WalkSettling);
    bindings.Bind(script, "_Flyers", &WalkFlyers);
    bindings.Bind(script, "_FlyerNear", &WalkFlyerNear);
    bindings.Bind(script, "_HintTarget", &WalkHintTarget);
    bindings.Bind(script, "_HintPeek", &WalkHintPeek);
    bindings.Bind(script, "_Where", &WalkWhere);
    bindings.Bind(script, "_KeyPoint", &WalkKeyPoint);
    bindings.Bind(script, "_Minigame", &WalkMinigame);
    bindings.Bind(script, "_SolverStart", &WalkSolverStart);
    bindings.Bind(script, "_SolverNext", &WalkSolverNext);
    bindings.Bind(script, "_DoneButton", &WalkDoneButton);
    bindings.Bind(script, "PuzzleWhere", &WalkPuzzleWhere);
    bindings.Bind(script, "PuzzleVisible", &WalkPuzzleVisible);
    bindings.Bind(script, "PuzzleDone", &WalkPuzzleDone);
    bindings.Bind(script, "Heard", &WalkHeard);
    bindings.Bind(script, "_Checking", &WalkChecking);
    bindings.Bind(script, "_CheckScene", &WalkCheckScene);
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
