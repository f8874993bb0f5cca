#include "game/walk/menuwalk.h"

#include <luajit-2.1/lua.hpp>

#include "core/script/luabind.h"
#include "core/script/script.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "game/screens/mainmenu.h"
#include "game/screens/menupuzzleboard.h"

namespace Brassmoor {

namespace {

// The menu takes the player's clicks: its buttons are shown and no dialog stands over it.
bool WalkMenuReady() {
    TMainMenu* menu = TMainMenu::Current();
    TS50::TWindowManager* manager = TS50::GetWindowManager();
    return menu && menu->ButtonsShown() && manager && menu->GetModalParent() == manager->GetTopModal();
}

// The loose pieces the player sees, as a list of {x, y, homeX, homeY}; nothing while no menu shows its board.
int WalkPieces(lua_State* L) {
    TMainMenu* menu = TMainMenu::Current();
    MenuPuzzleBoard* board = menu && menu->BoardShown() ? menu->GetBoard() : nullptr;
    if (!board || board->GetMode() != 0) return 0;
    lua_newtable(L);
    int n = 0;
    for (const MenuPuzzleBoard::Piece& piece : board->GetPieces()) {
        lua_newtable(L);
        const float values[] = {piece.position.x, piece.position.y, piece.home.x, piece.home.y};
        for (int i = 0; i < 4; ++i) {
            lua_pushinteger(L, static_cast<int>(values[i]));
            lua_rawseti(L, -2, i + 1);
        }
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

constexpr const char* kMenuCalls = R"lua(
function NewPlayer(name)
  name = tostring(name)
  _Trace("call NewPlayer " .. name)
  Until(MenuReady, 4000, "the main menu's buttons")
  if Window("gamemode2") and not Window("continue") and Value("name") == nil then
    Button("gamemode2")
  else
    Button("changeplayer")
    Until(function() return Window("new") end, 200, "the player choice")
    Button("new")
  end
  Until(function() return Window("playername") end, 200, "the name field")
  Button("playername")
  for c in name:gmatch(".") do Key(c) end
  Button("ok")
end

function Continue()
  _Trace("call Continue")
  Until(MenuReady, 4000, "the main menu's buttons")
  if Window("continue") then Button("continue") else Button("gamemode2") end
end

function LayPiece()
  _Trace("call LayPiece")
  -- The first menu of a start shows its board after its opening, about 20 s.
  Until(function() return _Pieces() ~= nil and #_Pieces() > 0 end, 1500, "loose pieces on the menu's board")
  -- The first loose piece is the one a press on its centre takes, wherever others overlap it.
  for _ = 1, 200 do
    local pieces = _Pieces()
    if not pieces or #pieces == 0 then break end
    local p = pieces[1]
    Drag(p[1], p[2], p[3], p[4], 4)
  end
  Until(MenuReady, 100, "the stage to be laid")
end
)lua";

}  // namespace

void BindMenuCalls(TS50::TScript& script, TS50::TLuaBindings& bindings) {
    bindings.Bind(script, "MenuReady", &WalkMenuReady);
    bindings.Bind(script, "_Pieces", &WalkPieces);
    script.DoLuaString(kMenuCalls);
}

}  // namespace Brassmoor
