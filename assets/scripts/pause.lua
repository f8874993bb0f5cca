-- The pause in the game window: Escape or "continue" go back to the scene, "menu" ends the scene for the main menu.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  Window {
    name = "pause", x = kCenter, y = kCenter, w = 360, h = 150,
    Bitmap { name = "panel", x = 0, y = 0, w = kMax, h = kMax, image = ui .. "field.png", autoscale = true },
    Text { name = "title", label = "PAUSE_TITLE", x = 0, y = 16, w = kMax, h = 40,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 22, cream } },
    Button { name = "continue", label = "PAUSE_CONTINUE", close = true, default = true, cancel = true,
             x = 48, y = kMax - 60, graphics = button, sound = "sounds/click.ogg" },
    Button { name = "menu", label = "PAUSE_MENU", close = true, x = kMax - 144, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg",
             command = function() SendGameMessage("quitmenu") end },
  },
}
