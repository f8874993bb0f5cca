-- The question before a player is deleted with the progress and scores: "yes" leaves its name as the dialog's
-- result; "no", the default, and Escape keep the player. The chooser names the player in gDeletePlayerName.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  Window {
    name = "deleteplayer", x = kCenter, y = kCenter, w = 400, h = 170,
    Bitmap { name = "panel", x = 0, y = 0, w = kMax, h = kMax, image = ui .. "field.png", autoscale = true },
    Text { name = "question", label = "#", x = 20, y = 16, w = 360, h = 70,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 20, cream } },
    Button { name = "yes", label = "PLAYER_DELETE_YES", close = true, x = 48, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg" },
    Button { name = "no", label = "PLAYER_DELETE_NO", close = true, default = true, cancel = true,
             x = kMax - 144, y = kMax - 60, graphics = button, sound = "sounds/click.ogg" },
  },
}
SetLabel("question", GetString("PLAYER_DELETE_QUESTION", gDeletePlayerName or ""))
