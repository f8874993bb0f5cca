-- The chess-piece sample: a toon-shaded, inked pawn and a tower turn in opposite directions. Drag the pieces'
-- window with the left button; the extra buttons and the wheel nudge it. Close (or Escape) ends it.
local ui = "pictures/ui/"
local dialog = ReadFile("scripts/dialogframe.lua")
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, Color(240, 230, 200) } },
  Window {
    name = "chessframe", x = kCenter, y = kCenter, w = 520, h = 500,
    dialog.Panel(),
    ChessPiece { name = "chesspiece", x = 20, y = 20, w = 480, h = 400 },
    Button { name = "close", label = "CHESS_CLOSE", close = true, cancel = true, x = kCenter, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg" },
  },
}
