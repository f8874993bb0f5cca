-- The extras, reached from the main menu: a column of buttons, each leaving its name as the dialog's result for the
-- main loop to follow. Back (or Escape) returns to the menu.
local ui = "pictures/ui/"
local dialog = ReadFile("scripts/dialogframe.lua")
local cream = Color(240, 230, 200)
-- Wide buttons: "Chess pieces" does not fit the plain one.
local button = { ui .. "button_wide.png", ui .. "button_wide_down.png", ui .. "button_wide_over.png" }
local function ExtrasButton(name, label, y, extra)
  local b = { name = name, label = label, close = true, x = kCenter, y = y, graphics = button,
              sound = "sounds/click.ogg" }
  for k, v in pairs(extra or {}) do b[k] = v end
  return Button(b)
end

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  Window {
    name = "extras", x = kCenter, y = kCenter, w = 320, h = 460,
    dialog.Panel(),
    Text { name = "title", label = "EXTRAS_TITLE", x = 0, y = 12, w = kMax, h = 40,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 24, cream } },
    ExtrasButton("hiscores", "EXTRAS_HISCORES", 70),
    ExtrasButton("credits", "EXTRAS_CREDITS", 130),
    ExtrasButton("movie", "EXTRAS_MOVIE", 190),
    ExtrasButton("swarm", "EXTRAS_SWARM", 250),
    ExtrasButton("chesspiece", "EXTRAS_CHESS", 310),
    ExtrasButton("back", "EXTRAS_BACK", 380, { cancel = true, default = true }),
  },
}
