/*
 * Lets a walk script work the main menu through buttons, keys and drags. The C++ side only reads
 * the menu and looks up the current one on each call; the Lua side acts, then asks again to see
 * what changed. BindMenuCalls joins the two by binding the questions and running the Lua text,
 * whose calls first wait with Until for the menu or its pieces.
 */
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
    // Both pointers are tested before the modal comparison uses them. With a dialog on top, the
    // top modal is no longer the menu's own parent, so the answer is false even while the buttons
    // show.
    return menu && menu->ButtonsShown() && manager && menu->GetModalParent() == manager->GetTopModal();
}

// The loose pieces the player sees, as a list of their centres {x, y} in drawing order, the topmost last; nothing
// while no menu shows its board.
int WalkPieces(lua_State* L) {
    TMainMenu* menu = TMainMenu::Current();
    MenuPuzzleBoard* board = menu && menu->BoardShown() ? menu->GetBoard() : nullptr;
    // Returning no value reads as nil in Lua, while a board with no loose pieces left gives an
    // empty table. LayPiece tests for nil before it takes a length, or uses `or {}` to count both
    // as zero.
    if (!board || board->GetMode() != 0) return 0;
    lua_newtable(L);
    int n = 0;
    for (const MenuPuzzleBoard::Piece& piece : board->GetPieces()) {
        lua_newtable(L);
        // Fractions are dropped, so 990.4 reads as 990: the script compares centres with its heap
        // point by exact equality.
        lua_pushinteger(L, static_cast<int>(piece.position.x));
        lua_rawseti(L, -2, 1);
        lua_pushinteger(L, static_cast<int>(piece.position.y));
        lua_rawseti(L, -2, 2);
        // Pops the finished pair into the outer list. Indices run from 1 without gaps, so # gives
        // the piece count and the last index is the topmost piece.
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

// LayPiece judges a drop by the piece count: if it has not fallen, the next drag starts from the
// slot just tried. Each piece gets one captured frame, taken before its slots are ranked. The
// score adds hue distance / 180 to three times the lightness difference: hues 350 and 10 are 20
// apart, so with lightness 0.1 apart it is 0.11 + 0.3 = 0.41. The slot at column 0, row 0 has its
// centre at (88, 80) and is sampled at (70, 80).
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

-- The board's slots as the player sees them: 16 x 12 cells of 56 pixels from (60, 52). An empty slot shows its
-- piece's colour faintly, a laid one in full.
local kColumns, kRows, kCell, kLeft, kTop = 16, 12, 56, 60, 52
-- Where the loose pieces are heaped while the stage is laid, so that they hide no slot: the bottom right corner,
-- right of the board's last column (always laid, it ends at x 956) and below its last row.
local kHeapX, kHeapY = 990, 740
local kFaint = 0.28  -- an empty slot's colour is nearly grey: less saturated than this

-- Hue (degrees), saturation and lightness of a pixel of the captured frame.
local function Colour(x, y)
  local p = _Pixel(x, y)
  if not p then return nil end
  local r, g, b = math.floor(p / 65536) % 256 / 255, math.floor(p / 256) % 256 / 255, p % 256 / 255
  local hi, lo = math.max(r, g, b), math.min(r, g, b)
  local l, d = (hi + lo) / 2, hi - lo
  if d == 0 then return 0, 0, l end
  local s = l > 0.5 and d / (2 - hi - lo) or d / (hi + lo)
  local h
  if hi == r then
    h = (g - b) / d % 6
  elseif hi == g then
    h = (b - r) / d + 2
  else
    h = (r - g) / d + 4
  end
  return h * 60, s, l
end

-- The empty slots, the one whose colour is nearest the piece's (hue, then lightness) first. A piece's colour is read
-- at its centre, on its pipe; a slot's on its pipe too, between the chapter's number in the slot's middle and the
-- edge a laid neighbour's cut reaches over.
local function SlotsLike(h, l)
  local slots = {}
  for row = 0, kRows - 1 do
    for col = 0, kColumns - 1 do
      local x, y = kLeft + kCell * col + kCell / 2, kTop + kCell * row + kCell / 2
      local along = (col + row) % 2 == 0
      local sh, ss, sl = Colour(along and x - 18 or x, along and y or y - 18)
      if ss and ss < kFaint then
        local dh = math.abs(sh - h)
        slots[#slots + 1] = { x = x, y = y, d = math.min(dh, 360 - dh) / 180 + 3 * math.abs(sl - l) }
      end
    end
  end
  table.sort(slots, function(a, b)
    if a.d ~= b.d then return a.d < b.d end
    if a.y ~= b.y then return a.y < b.y end
    return a.x < b.x
  end)
  return slots
end

function LayPiece()
  _Trace("call LayPiece")
  -- The first menu of a start shows its board after its opening, about 20 s.
  Until(function() return _Pieces() ~= nil and #_Pieces() > 0 end, 1500, "loose pieces on the menu's board")
  -- The pieces go on the heap one by one, the topmost first: a press on its centre takes it, as every piece above
  -- it is on the heap already.
  for _ = 1, 200 do
    local pieces, loose = _Pieces() or {}, nil
    for i = #pieces, 1, -1 do
      if pieces[i][1] ~= kHeapX or pieces[i][2] ~= kHeapY then
        loose = pieces[i]
        break
      end
    end
    if not loose then break end
    Drag(loose[1], loose[2], kHeapX, kHeapY, 4)
  end
  -- The heap's top piece goes to the empty slot that looks most like it; a drop that does not take it there goes on
  -- to the next likeliest.
  local laid, missed = 0, 0
  for _ = 1, 200 do
    local count = #(_Pieces() or {})
    if count == 0 then break end
    _CaptureFrame(2)
    local h, _, l = Colour(kHeapX, kHeapY)
    local x, y, home = kHeapX, kHeapY, false
    for _, slot in ipairs(SlotsLike(h or 0, l or 0)) do
      Drag(x, y, slot.x, slot.y, 4)
      if #(_Pieces() or {}) < count then
        home = true
        break
      end
      missed = missed + 1
      x, y = slot.x, slot.y
    end
    if not home then _Fail("expect", "no empty slot of the board takes the piece", 2) end
    laid = laid + 1
  end
  _Trace("laid " .. laid .. " pieces, " .. missed .. " drops missed")
  Until(MenuReady, 100, "the stage to be laid")
end
)lua";

}  // namespace

void BindMenuCalls(TS50::TScript& script, TS50::TLuaBindings& bindings) {
    bindings.Bind(script, "MenuReady", &WalkMenuReady);
    bindings.Bind(script, "_Pieces", &WalkPieces);
    // Running the text only sets locals and defines functions. Globals such as Until, Button and
    // Drag are looked up when a walk makes a call, so they must exist by then.
    script.DoLuaString(kMenuCalls);
}

}  // namespace Brassmoor
