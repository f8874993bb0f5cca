-- A new player: a name field and OK, which makes the player (the current one from then on) when the name is not
-- empty; Escape and "cancel" make none.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  Window {
    name = "newplayer", x = kCenter, y = kCenter, w = 400, h = 180,
    Bitmap { name = "panel", x = 0, y = 0, w = kMax, h = kMax, image = ui .. "field.png", autoscale = true },
    Text { name = "title", label = "NEWPLAYER_TITLE", x = 0, y = 12, w = kMax, h = 36,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 22, cream } },
    Bitmap { name = "field", x = 100, y = 60, image = ui .. "field.png" },
    TextEdit { name = "playername", x = 106, y = 62, w = 190, h = 24, length = 16, ignore = "<>",
               flags = kVAlignCenter },
    Button { name = "ok", label = "NEWPLAYER_OK", close = true, default = true, x = 48, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg",
             command = function()
               local name = GetLabel("playername")
               if name ~= "" then CreateNewUser(name) end
             end },
    Button { name = "cancel", label = "NEWPLAYER_CANCEL", close = true, cancel = true, x = kMax - 144,
             y = kMax - 60, graphics = button, sound = "sounds/click.ogg" },
  },
}
