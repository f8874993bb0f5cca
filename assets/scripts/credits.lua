-- The credits: the text of credits/credits.txt scrolls up, roles left and names right of the middle, headings in
-- brass. Any click on Close, Enter or Escape ends them.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  Window {
    name = "creditsframe", x = kCenter, y = kCenter, w = 640, h = 520,
    Bitmap { name = "panel", x = 0, y = 0, w = kMax, h = kMax, image = ui .. "field.png", autoscale = true },
    CreditsWindow { name = "credits", x = 20, y = 20, w = 600, h = 420, file = "credits/credits.txt",
                    time = 30000, intropause = 1500, columngap = 40, columnwidth = 240, fontsize = 24,
                    fontcolor = Color(240, 230, 200), headercolor = Color(230, 190, 90) },
    Button { name = "close", label = "CREDITS_CLOSE", close = true, default = true, cancel = true, x = kCenter,
             y = kMax - 60, graphics = button, sound = "sounds/click.ogg" },
  },
}
