-- The question before quitting. A closing button leaves its name as the dialog's result: "yes" quits; "no" and
-- Escape stay.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  Window {
    name = "quitverify", x = kCenter, y = kCenter, w = 360, h = 150,
    Bitmap { name = "panel", x = 0, y = 0, w = kMax, h = kMax, image = ui .. "field.png", autoscale = true },
    Text { name = "question", label = "QUIT_QUESTION", x = 0, y = 16, w = kMax, h = 40,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 22, cream } },
    Button { name = "yes", label = "QUIT_YES", close = true, default = true, x = 48, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg" },
    Button { name = "no", label = "QUIT_NO", close = true, cancel = true, x = kMax - 144, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg" },
  },
}
